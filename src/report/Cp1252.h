// Windows-1252 encoding of text files for Windows programs (spreadsheets, mail merge).
// Qt's own converters have no 1252 without ICU, hence this small table.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace report::cp1252 {

// A character without a 1252 byte becomes '?'.
QByteArray encode(QStringView text);

} // namespace report::cp1252
