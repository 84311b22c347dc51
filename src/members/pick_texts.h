// The texts the member editor's pick lists show for clubs and disciplines.
#pragma once

#include "engine/Value.h"

#include <QString>

namespace members {

// Club text A: `kurzbez2` when `kurzbez1` is null, else `kurzbez1` at its full width of 8
// characters directly followed by `kurzbez2`.
QString clubTextA(const engine::Value& kurzbez1, const engine::Value& kurzbez2);
// Club text B: `kurzbez2` when `kurzbez1` is null, else the trimmed `kurzbez1`, a blank, `kurzbez2`.
QString clubTextB(const engine::Value& kurzbez1, const engine::Value& kurzbez2);
// Discipline text: the first character of the code, a point, its characters 2 to 4 (trimmed
// code), a blank and the name ("1101", "Luftgewehr" -> "1.101 Luftgewehr").
QString disciplineText(const engine::Value& dz, const engine::Value& dzbez);
// The code part of it: "1101" -> "1.101", "110" -> "1.10".
QString disciplineCode(const engine::Value& dz);

} // namespace members
