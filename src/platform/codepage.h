// Windows-1252 text as the files of Windows programs hold it, converted to and from QString.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::codepage {

// Decodes Windows-1252 bytes. Every byte has a character: the five bytes 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same number, so any
// byte sequence survives a round trip through QString.
QString fromWindows1252(QByteArrayView bytes);

// Encodes text as Windows-1252. A character without a 1252 byte becomes `replacement` (one byte
// per character, also for characters outside the BMP); `ok`, when given, tells whether every
// character had its byte.
QByteArray toWindows1252(QStringView text, bool* ok = nullptr, char replacement = '?');
// The same, appended to `out` (for writers that fill one buffer); true when every character had
// its byte.
bool appendWindows1252(QByteArray& out, QStringView text, char replacement = '?');

// True when every character of the text has a Windows-1252 byte.
bool isRepresentable(QStringView text);

// The first character of the text that has no Windows-1252 byte, as its own string (a surrogate
// pair stays whole); empty when the whole text is representable. For messages.
QString firstUnrepresentable(QStringView text);

// The same conversions between UTF-8 bytes and Windows-1252 bytes.
QByteArray utf8ToWindows1252(QByteArrayView utf8, bool* ok = nullptr, char replacement = '?');
QByteArray windows1252ToUtf8(QByteArrayView bytes);

} // namespace platform::codepage
