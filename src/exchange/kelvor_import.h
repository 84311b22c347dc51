// The settings import from the predecessor's settings file KELVOR.INI: seven settings of the data
// folder's section go into the open area's row of `user`, with the two converters of the
// predecessor's values.
#pragma once

#include <QString>

namespace exchange {

// Where the settings of the data database `databasePath` are kept: the settings file in the folder
// above the database's folder, and the section "SYSEINSTELLUNG" with the last two characters of the
// database folder's name. `\` and `/` both separate folders. Empty file when the path names no
// folder above the database's folder (fewer than two separators).
struct KelvorLocation {
    QString file;
    QString section;
};
KelvorLocation kelvor_location(const QString& databasePath);

// False for an empty or blank text and for a text whose leading decimal number (blanks skipped, a
// sign allowed) is 0 or missing; true otherwise ("1", "-1", "2" true; "0", "Ja", "Nein" false).
bool JaNeinToLogisch(const QString& text);

// The club number kept in the predecessor's encoded form: each pair of characters from the start
// is one decimal digit (a single last character is ignored); fewer than four digits give "0000".
QString GetVeNrFromHexValue(const QString& text);

// The digit of one pair of characters of the encoded club number: the pair read as a hexadecimal
// byte, taken when that byte is a digit character ("31" gives 1); any other pair gives no digit.
// The one place of the predecessor's mapping.
QChar veNrDigit(QStringView pair);

// Takes the settings into the open area's row (`o_bid` = oApp.aktbereich). False, nothing changed,
// for an empty path, a settings file that is not there, a file without the database folder's
// section, or without the application object. The club number is not overwritten with "0000"
// (a missing or unreadable number), since the area's club number must stay usable.
bool ImportFromKELVOR(const QString& databasePath);

} // namespace exchange
