// Small helpers for prepared statements with bound values on the one connection.
// Every value reaches SQL bound; identifiers only through quoteIdent from TableDefs and the catalogue.
#pragma once

#include "engine/EngineError.h"
#include "engine/Value.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// "name" with embedded double quotes doubled; `order`, `as`, `straße` all become safe identifiers.
QString quoteIdent(const QString& name);
// "schema"."name"
QString qualified(const QString& schema, const QString& name);

// An EngineError from a SQLite result code and the connection's message (UNIQUE → 1884 …).
EngineError sqliteError(sqlite3* db, int rc, const QString& sql = {});

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    static Result<Statement> prepare(sqlite3* db, const QString& sql);

    Status bind(int idx, const Value& v);             // 1-based
    Status bind(const QString& name, const Value& v); // ":name"
    Status bindAll(const std::vector<Value>& values); // positions 1..n
    // One step: true when a row is available, false when done.
    Result<bool> step();
    // Runs to the end (statements without rows).
    Status run();
    void reset(); // reset and clear bindings, ready to bind and run again
    // Reset, keeping the bindings (and SQLite's buffers for them): for a statement that is bound
    // in full before every run.
    void rewind();

    int columnCount() const;
    QString columnName(int col) const;
    Value column(int col) const;                    // by storage class
    Value column(int col, const FieldDef& f) const; // as the field's kind
    int64_t columnInt(int col) const;
    QString columnText(int col) const;
    bool columnIsNull(int col) const;

    sqlite3_stmt* handle() const { return stmt_; }
    bool isValid() const { return stmt_ != nullptr; }
    QString sql() const { return sql_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    // The bytes of each text parameter, bound without a copy; kept until bound anew (one buffer
    // per parameter, allocated once at prepare, so the bound bytes never move).
    std::vector<std::vector<char>> texts_;
};

using Row = std::vector<Value>;

// One statement (or several without parameters when `params` is empty) run to its end.
Status exec(sqlite3* db, const QString& sql, const std::vector<Value>& params = {});
// All rows, columns by storage class.
Result<std::vector<Row>> queryRows(sqlite3* db, const QString& sql, const std::vector<Value>& params = {});
// First column of the first row; NULL when there is no row.
Result<Value> queryValue(sqlite3* db, const QString& sql, const std::vector<Value>& params = {});

} // namespace engine
