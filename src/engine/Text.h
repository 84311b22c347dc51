// German text rules shared by the collation, the SQL functions and key building.
#pragma once

#include <QString>
#include <QStringView>

namespace engine {

// The UNIQWT order (DIN 5007, variant 1): umlauts compare as their base letters, ß as "ss",
// accents are dropped and case is folded; the shorter text counts as padded with blanks. Texts
// equal on that level are ordered by their code points (again blank-padded), then by length, so
// two distinct texts are never equal. Returns <0, 0, >0. Works on UTF-8 as SQLite hands it over.
int uniqwtCompare(const char* a, int lenA, const char* b, int lenB);
int uniqwtCompare(const QString& a, const QString& b);

// Upper case letter by letter (ä → Ä, é → É); ß stays ß so that the length does not change.
QString germanUpper(const QString& s);
// Lower case letter by letter, used for case-insensitive matching (Ä → ä; ß stays).
QString germanLower(const QString& s);

// Comparison as far as the shorter text reaches: "Müller" and "Mü" are equal, and so are "" and
// anything. Blanks count like any character ("12  " and "1234" differ), so callers compare the
// fixed-width (padded) values of fields where the width matters.
bool shortEq(const QString& a, const QString& b);

// SQL LIKE with % and _, case-insensitive for German letters (Ä matches ä); `escape` may be null.
bool germanLike(const QString& pattern, const QString& text, QChar escape = QChar());

} // namespace engine
