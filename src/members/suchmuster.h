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

} // namespace members
