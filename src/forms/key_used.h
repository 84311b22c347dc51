// Whether a stored row of an area table holds a key value: the one query behind the delete checks
// (a child row still refers to the key), the duplicate checks of typed keys and the explorer
// detail forms' `_key_used`. Table and field are looked up in the catalogue; the value is bound.
#pragma once

#include "engine/EngineError.h"
#include "engine/Value.h"

#include <QString>

#include <cstdint>

namespace engine {
class Database;
}

namespace forms {

// How the key is compared: a number as a number, a text as the trimmed text (exactly: no pattern
// characters, letter case and umlauts as typed).
enum class KeyKind { Number, Text };

// Error number of a field the table does not have (its message names field and table).
inline constexpr int kKeyFieldMissing = engine::ErrNotFound;

// True when a committed row of `table` holds `value` in `field`. Rows marked deleted do not
// count. `exceptRowId` (> 0) leaves that row out (the row being edited keeps its own key).
engine::Result<bool> keyUsed(engine::Database& db, const QString& table, const QString& field,
                             const engine::Value& value, KeyKind kind, int64_t exceptRowId = 0);

} // namespace forms
