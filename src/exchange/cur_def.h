// The staging cursor definitions of the driver table `imptbl` (its field `cur_def`), read by a
// strict parser. A definition is the data layer's create-cursor statement:
//
//   CREATE CURSOR r_plz (plz C(5), plzort C(50), la C(3))
//
// The name must be r_<dtable>; each column is an identifier (letters, digits, "_", starting with a
// letter) and one of the types C(n), N(p[,s]), I, D, L, M, Y; trailing columns may carry the mark
// OPTIONAL (a text line may then end before them). Keywords and type letters ignore case; column
// names are kept in lower case. Anything else makes the definition refused: the stored text itself
// never reaches SQL, the staging table is made from the parsed columns with quoted identifiers.
#pragma once

#include "engine/TableDef.h"

#include <QString>
#include <optional>
#include <vector>

namespace exchange {

struct CursorColumn {
    engine::FieldDef field; // name, type, width and decimals
    bool optional = false;
};

struct CursorDef {
    QString name; // "r_<dtable>"
    std::vector<CursorColumn> columns;

    // Columns that every data line must fill (the ones before the first optional column).
    int required() const;
    // Position of a column by name (case-insensitive); -1 when the cursor has none.
    int columnIndex(const QString& column) const;
    // CREATE TEMP TABLE "temp"."r_…" ("col" TYPE, …) in the engine's storage types.
    QString createSql() const;
};

// The definition for `dtable`, or nullopt when the text is not a valid definition of r_<dtable>.
std::optional<CursorDef> parse_cur_def(const QString& text, const QString& dtable);

} // namespace exchange
