// The texts with which the exchange roads (first import and synchronisation) refuse a data package
// or report on it, in one table so that both roads say the same. Every refusal is an information
// box with the caption kHinweis.
#pragma once

#include <QString>

namespace exchange {

inline const QString kHinweis = QStringLiteral("Hinweis");

namespace texts {

// The chosen file is no ZIP archive.
QString dateiformat();
// The archive holds no downloads/_<venr>/exp_info.txt.
QString keineDatenFuerVerein(const QString& venr);
// A file the road reads is not in the archive.
QString unvollstaendig(const QString& fileName);
// A line with the wrong number of fields.
QString feldanzahl(const QString& fileName, int line, int fields, int expected);
// A value that does not convert to its column's type or is too wide.
QString wertUngueltig(const QString& fileName, int line, const QString& column);
// A file in another character set than Windows-1252 or UTF-8.
QString zeichensatz(const QString& fileName);
// The member file holds no data line.
QString keineMitglieder();
// The info file holds no data line.
QString keineImportinformationen();
// The info file's club number is not the area's: three lines.
QString falscherVerein(const QString& areaVenr, const QString& packageVenr);
// A staging cursor could not be made from its definition.
QString tabellenFehler(const QString& dtable);
// Another program works in the area.
QString bereichBelegt();

} // namespace texts

} // namespace exchange
