// Key expressions of index tags. A tag's key is the plain concatenation of its parts as the
// original built it (fixed-width text padded with blanks, DTOS dates, numbers as digits…). The one
// SQL expression here yields exactly that key; the tag's index is created on it, and cursors use
// the very same text for ORDER BY and seeks so that SQLite picks the index.
#pragma once

#include "engine/EngineError.h"
#include "engine/TableDef.h"
#include "engine/Value.h"

#include <QString>
#include <vector>

namespace engine {

// True when the tag's index is a plain column index: a single whole field part (text, date,
// number, logical) whose stored values sort like the padded key.
bool isPlainColumnTag(const TableDef& table, const TagDef& tag);

// The key expression without collation: "mkqnr",
// substr("venr" || '    ', 1, 4) || substr("mkqnr" || '            ', 1, 12), …
// Columns are unqualified unless `qualifier` (a table alias of a join) is given: "m"."mkqnr"; SQLite
// still uses the index for the qualified form.
Result<QString> tagKeyExpr(const TableDef& table, const TagDef& tag, const QString& qualifier = {});
// The expression as indexed and as cursors must use it: UNIQWT tags add COLLATE UNIQWT.
Result<QString> tagKeySql(const TableDef& table, const TagDef& tag, const QString& qualifier = {});

// A seek key in the form the key expression yields, from one value per part (fewer values give a
// leading partial key for prefix seeks). Plain column tags give the value in its stored form.
Result<Value> padKey(const TableDef& table, const TagDef& tag, const std::vector<Value>& values);

// The key the original built for one row (values by field name of `table`), the reference for tests.
Result<Value> rowKey(const TableDef& table, const TagDef& tag, const std::vector<Value>& rowValues);

} // namespace engine
