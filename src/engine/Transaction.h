// RAII transaction on the connection, spanning every attached file. The outermost one is
// BEGIN IMMEDIATE … COMMIT; one opened inside another becomes a SAVEPOINT. Without commit() the
// destructor rolls back. Each one is a level of the connection (Database::beginLevel): the open
// cursors learn when it ends and hand back what they committed inside a level that is rolled back.
#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <cstdint>

namespace engine {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether BEGIN (or SAVEPOINT) succeeded; when not, commit() returns that error.
    Status begun() const { return begin_; }
    Status commit();
    Status rollback();
    bool active() const { return active_; }

private:
    Database& db_;
    Status begin_;
    int64_t level_ = 0;
    bool active_ = false;
};

} // namespace engine
