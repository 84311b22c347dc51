// Putting a finished file in place of another.
#pragma once

#include <QString>

namespace platform {

// Renames `from` over an existing `to` in one step, so the target is never missing in between;
// answers whether it did.
bool renameOver(const QString& from, const QString& to);

} // namespace platform
