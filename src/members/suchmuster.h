// The name patterns of the member search: "*" stands for any run of characters, "?" for one;
// every other character matches itself, letter case as typed.
#pragma once

#include "engine/Cursor.h"
#include "engine/Filter.h"

#include <QString>

#include <utility>
#include <vector>

namespace members {

// The trimmed text with "*" appended unless it already holds one.
QString suchmuster(const QString& typed);

// The condition that `field` matches `pattern` (a bound value), with a range of the field's
// German order where the pattern begins with plain characters, so the field's index serves it.
engine::Filter musterBedingung(const QString& field, const QString& pattern);

// The first row from position `from` on, in the cursor's order and under its filter, whose stored
// fields match all the patterns (field name, pattern); -1 when none or on a failure.
int suche(engine::Cursor& c, const std::vector<std::pair<QString, QString>>& patterns, int from);

} // namespace members
