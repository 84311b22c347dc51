// The rows of a query read once, front to back, straight from its statement: nothing is copied
// into a temporary table, and each value is read as a cursor opened on the same query would show
// it (a column as the field it comes from, through views and joins; an expression as
// Query::fields lays it out, else by its declared type, else by the kind of its first value).
// For exports that write each row as it comes.
#pragma once

#include "engine/Cursor.h"
#include "engine/EngineError.h"
#include "engine/Sql.h"
#include "engine/TableDef.h"
#include "engine/Value.h"

#include <vector>

namespace engine {

class Database;

class QueryRows {
public:
    // Prepares and binds the query; no row is read yet.
    static Result<QueryRows> open(const Database& db, const Query& q);

    // The result columns with their layout, named as a cursor names them (lower case, a repeated
    // name with _2, _3 …).
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // letters compared without case; -1 when unknown

    // The next row: true when there is one, false after the last.
    Result<bool> next();
    // Of the current row. A column without any layout takes the kind of its first value that is
    // not NULL (whole number, number, else text), as a cursor's result column does.
    Value value(int field);
    // Back before the first row, keeping the values bound; the read ends until next() is called
    // again (another program may write meanwhile).
    void restart() { statement_.rewind(); }

private:
    Statement statement_;
    std::vector<FieldDef> fields_;
    std::vector<char> untyped_; // 1: a column whose kind its first value gives
};

} // namespace engine
