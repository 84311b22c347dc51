// The rows an imported area's address book starts with: seven address groups and one placeholder
// address per group. The first import and the legacy import both seed them.
#pragma once

#include "engine/Database.h"

#include <cstdint>
#include <vector>

namespace exchange {

// Adds the groups "Verein" … "Sonstige" to `grp` in that order; answers their numbers.
engine::Result<std::vector<int64_t>> append_address_groups(engine::Database& db);
// Adds the seven addresses "<Bearbeite mich>", the n-th for the n-th group of `groups` (groups 1 to 7
// when none are given, as in a new area).
engine::Status append_placeholder_addresses(engine::Database& db, const std::vector<int64_t>& groups);

} // namespace exchange
