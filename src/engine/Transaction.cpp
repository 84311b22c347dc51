#include "engine/Transaction.h"

#include "engine/Database.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> savepointCounter{0};
}

Transaction::Transaction(Database& db) : db_(db) {
    if (db_.inTransaction()) {
        savepoint_ = QStringLiteral("sp%1").arg(++savepointCounter);
        begin_ = db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        begin_ = db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    active_ = begin_.ok();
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
    Status s =
        db_.exec(savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint_);
    if (s)
        active_ = false;
    return s;
}

Status Transaction::rollback() {
    if (!active_)
        return {};
    active_ = false;
    if (savepoint_.isEmpty())
        return db_.exec(QStringLiteral("ROLLBACK"));
    Status s = db_.exec(QStringLiteral("ROLLBACK TO ") + savepoint_);
    Status r = db_.exec(QStringLiteral("RELEASE ") + savepoint_);
    return s ? r : s;
}

} // namespace engine
