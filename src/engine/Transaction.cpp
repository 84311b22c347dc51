/*
 * Ties one level of the connection to an object's lifetime: the constructor begins it, and commit
 * or rollback ends it.
 */
#include "engine/Transaction.h"

#include "engine/Database.h"

namespace engine {

Transaction::Transaction(Database& db) : db_(db) {
    auto level = db_.beginLevel();
    if (level) {
        level_ = *level;
        active_ = true;
    } else {
        begin_ = level.error();
    }
}

Transaction::~Transaction() {
    if (active_)
        (void)rollback();
}

Status Transaction::commit() {
    if (!begin_)
        return begin_;
    if (!active_)
        return EngineError{ErrGeneric, QStringLiteral("Die Transaktion ist bereits beendet."), {}};
    // A failed commit leaves active_ set, so the destructor still rolls back.
    Status s = db_.commitLevel(level_);
    if (s)
        active_ = false;
    return s;
}

Status Transaction::rollback() {
    if (!active_)
        return {};
    active_ = false;
    return db_.rollbackLevel(level_);
}

} // namespace engine
