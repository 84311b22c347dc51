// SQL pieces shared by the cursor's parts: column lists, key conditions of seeks and links, and
// conditions tested on values that are not stored yet (buffered rows).
#pragma once

#include "engine/EngineError.h"
#include "engine/TableDef.h"
#include "engine/Value.h"

#include <QString>
#include <vector>

namespace engine {

class Database;

constexpr int kFetchBlock = 128;      // rows a cursor fetches together
constexpr int kCursorCacheRows = 512; // rows a cursor keeps before its cache starts over

// "f1", "f2", … in layout order.
QString columnList(const TableDef& def);
// The SQLite column type a field is stored with.
QString storageType(const FieldDef& f);
// The condition that finds a tag's key: equal, or (prefix) beginning with `key`. Appends its
// values to `params`. The key expression is the indexed one, so SQLite searches the index.
Result<QString> keyCondition(const TableDef& def, const TagDef& tag, const Value& key, bool prefix,
                             std::vector<Value>& params);
// Whether a row with these values (one per field of `def`) meets `condition`.
Result<bool> matchesValues(const Database& db, const TableDef& def, const QString& condition,
                           const std::vector<Value>& params, const std::vector<Value>& values);
// Order of two values of one field (NULL first); numbers, texts, dates.
int compareValues(const Value& a, const Value& b);

} // namespace engine
