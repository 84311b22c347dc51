// Line breaking with the report fonts' own metrics.
#pragma once

#include "report/Fonts.h"

#include <QStringList>

namespace report {

// Breaks text into lines no wider than width (layout units): at line breaks of the text, then
// between words, and inside a word that is wider than a whole line. A width of 0 or less keeps
// each paragraph on one line. The font must be loaded.
QStringList wrapText(const FontSpec& font, const QString& text, double width);

} // namespace report
