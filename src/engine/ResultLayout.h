// The layout of a statement's result columns: each column keeps the layout of the table field it
// comes from (through views and joins); an expression takes the layout its caller gives under
// its name, else the one its declared type suggests. A column with neither is laid out as a memo
// and marked untyped: its kind is then taken from the first value it holds.
#pragma once

#include "engine/TableDef.h"

#include <vector>

struct sqlite3_stmt;

namespace engine {

class Database;

struct ResultColumn {
    FieldDef field; // named as the result column, lower case, "_2", "_3" … for repeated names
    bool untyped = false;
};

std::vector<ResultColumn> resultLayout(const Database& db, sqlite3_stmt* statement,
                                       const std::vector<FieldDef>& given);

} // namespace engine
