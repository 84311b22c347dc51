/*
 * Keeps at most one Transaction in tx_: endStep() commits it through finish() and puts a new one
 * in its place, and an empty tx_ means the scope is done.
 */
#include "engine/BatchScope.h"

#include "engine/Database.h"

namespace engine {

BatchScope::BatchScope(Database& db) : db_(db), tx_(std::make_unique<Transaction>(db)) {}

BatchScope::~BatchScope() {
    abandon();
}

Status BatchScope::begun() const {
    if (!tx_)
        return EngineError{ErrGeneric, QStringLiteral("Der Stapellauf ist beendet."), {}};
    return tx_->begun();
}

Status BatchScope::endStep() {
    if (Status s = finish(); !s)
        return s;
    tx_ = std::make_unique<Transaction>(db_);
    return tx_->begun();
}

Status BatchScope::finish() {
    if (Status s = begun(); !s)
        return s;
    Status s = tx_->commit();
    if (!s)
        return s;
    // Reached only after a successful commit; a failed one keeps tx_, so abandon() can still roll
    // back.
    ++steps_;
    tx_.reset();
    return {};
}

void BatchScope::abandon() {
    if (tx_)
        (void)tx_->rollback();
    tx_.reset();
}

} // namespace engine
