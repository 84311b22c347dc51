// TrueType fonts embedded in PostScript as Type 42 fonts: the font program (the sfnts array of a
// TrueType file) and the glyph names under which the characters are shown.
#pragma once

#include <QByteArray>

namespace report::type42 {

// The PostScript array of strings holding the tables a Type 42 font needs from a TrueType file,
// each string starting at a table or glyph boundary and under 64 KB; empty when the file is no
// TrueType font this can read.
QByteArray sfnts(const QByteArray& trueType);

// The character code of `cp` in the fixed single-byte encoding of the base font (Windows-1252);
// -1 when the character is not in it.
int baseCode(char32_t cp);

// The character of a code of the base encoding; 0 where the code page has none.
char32_t character(int code);

// The glyph name of a character: the standard name for the characters of Windows-1252, else
// uniXXXX (or uXXXXXX above the BMP).
QByteArray glyphName(char32_t cp);

} // namespace report::type42
