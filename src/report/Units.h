// Lengths in layouts and on pages are ten-thousandths of an inch, as the stored layouts hold them.
#pragma once

namespace report::units {

constexpr double perInch = 10000.0;
constexpr double perCm = 3937.0; // the factor the layout patches use (not 3937.007...)
constexpr double perPoint = 10000.0 / 72.0;
constexpr double a4Width = 21.0 * perCm;  // 82677
constexpr double a4Height = 29.7 * perCm; // 116928.9
// Rounding slack when bands are summed up to exactly the page height (label sheets).
constexpr double epsilon = 0.5;

} // namespace report::units
