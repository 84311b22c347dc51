// Text form of report values: the default German form and format pictures.
//
// Number pictures use 9 (or #) for digits, "." for the thousands separator and "," for the
// decimal separator, with any text before or after: "999.999,99", "9.999", "999.999,99 €".
// Date pictures take Qt's letters: "dd.MM.yyyy", "dd.MM.yy", "MMMM yyyy", "HH:mm".
#pragma once

#include <QString>
#include <QVariant>

namespace report::format {

// Without a picture: "" for null, "Ja"/"Nein", whole numbers as digits, other numbers with a
// decimal comma and no thousands separator, dates as dd.MM.yyyy, timestamps with the time.
QString defaultText(const QVariant& value);
// A value as a spreadsheet cell: numbers (money included) as numbers, null as an empty cell,
// everything else as its defaultText (dates TT.MM.JJJJ, logical values Ja/Nein).
QVariant spreadsheetCell(const QVariant& value);

// A value through a picture; an empty picture gives defaultText. A value that the picture
// cannot take (text under a number picture) keeps its default form.
QString apply(const QVariant& value, const QString& picture);

bool isValidPicture(const QString& picture);

// True for values that count as numbers in totals and comparisons.
bool isNumber(const QVariant& value);

} // namespace report::format
