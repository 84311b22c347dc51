// The name patterns of the member search: "*" stands for any run of characters, "?" for one;
// every other character matches itself, letter case as typed.
#pragma once

#include "engine/Cursor.h"

#include <QString>

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace members {

// The trimmed text with "*" appended unless it already holds one.
QString suchmuster(const QString& typed);

// The stored rows of the cursor's table that pass its filter and whose fields match all the
// patterns (field name, pattern); nullopt when the query fails. The patterns are bound values.
std::optional<std::unordered_set<int64_t>>
musterTreffer(const engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns);

// The first row from position `from` on, in the cursor's order, that is among `hits`; -1 if none.
int ersterTreffer(const engine::Cursor& c, const std::unordered_set<int64_t>& hits, int from);

// The first row from `from` on whose fields match all the patterns; -1 when none or on a failure.
int suche(const engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns, int from);

} // namespace members
