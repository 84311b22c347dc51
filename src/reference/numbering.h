// Keys of new rows and the delete check of the reference tables.
//
// - Next number: the largest key over the table, its rows marked deleted (until the pack) and the
//   cursor's buffered rows, plus 1; with a fixed start never below it.
// - Typed key: a query over the committed rows not marked deleted tells whether another row has
//   the key; the row being edited keeps its own committed key out of the test.
// - Delete check: a committed row of a referring table that holds the key blocks the delete.
#pragma once

#include "engine/Cursor.h"
#include "forms/key_used.h"
#include "reference/ref_table_def.h"

namespace reference {

// How the table's key field is compared.
forms::KeyKind keyKind(const engine::Cursor& c, const QString& field);

// The next number for `field`: largest over all rows (deleted and buffered included) + 1, at least
// `first`.
engine::Result<int64_t> nextNumber(const engine::Cursor& c, const QString& field, int64_t first = 1);

// The key a new row starts with under the table's scheme; a null value when the scheme sets none
// (auto-increment, derived).
engine::Result<engine::Value> proposedKey(const engine::Cursor& c, const RefTableDef& def);

// Whether another committed row of the cursor's table holds `key` in `field`; the current row's
// own committed row is left out.
engine::Result<bool> keyTaken(const engine::Cursor& c, const QString& field, const engine::Value& key);

// Whether a row of one of the referring tables holds `key`.
engine::Result<bool> keyReferenced(engine::Database& db, const std::vector<DeleteReference>& refs,
                                   const engine::Value& key, forms::KeyKind kind);

} // namespace reference
