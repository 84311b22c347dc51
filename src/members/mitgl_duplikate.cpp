#include "members/mitgl_duplikate.h"

#include "engine/Value.h"

namespace members {

namespace {

// The Soundex digit of an upper-case letter A to Z; '0' for the vowels and Y, '-' for H and W,
// which do not separate two letters of the same code.
char codeOf(QChar c) {
    switch (c.unicode()) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
        return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
        return '2';
    case 'D':
    case 'T':
        return '3';
    case 'L':
        return '4';
    case 'M':
    case 'N':
        return '5';
    case 'R':
        return '6';
    case 'H':
    case 'W':
        return '-';
    default:
        return '0';
    }
}

// The letters A to Z of the text in upper case, German umlauts and ß spelt out in them.
QString lettersOf(const QString& text) {
    QString out;
    for (QChar c : text.trimmed().toUpper()) {
        switch (c.unicode()) {
        case 0x00C4: // Ä
            out += u'A';
            break;
        case 0x00D6: // Ö
            out += u'O';
            break;
        case 0x00DC: // Ü
            out += u'U';
            break;
        case 0x00DF: // ß (upper-casing a QString keeps it)
        case 0x1E9E: // capital ß
            out += QStringLiteral("SS");
            break;
        default:
            if (c >= u'A' && c <= u'Z')
                out += c;
        }
    }
    return out;
}

} // namespace

QString mitgl_duplikate::dup_key(const QString& text) {
    const QString letters = lettersOf(text);
    if (letters.isEmpty())
        return {};
    QString key(letters[0]);
    char last = codeOf(letters[0]);
    for (int i = 1; i < letters.size() && key.size() < 4; ++i) {
        const char code = codeOf(letters[i]);
        if (code == '-')
            continue; // H and W keep the code before them
        if (code != '0' && code != last)
            key += QLatin1Char(code);
        last = code;
    }
    while (key.size() < 4)
        key += u'0';
    return key;
}

int64_t mitgl_duplikate::dup_mitglied(engine::Database& db, const QString& dupFname, const QString& dupVname,
                                      const engine::Date& geboren) {
    using engine::Value;
    const engine::Date born = geboren.hasValue() ? geboren : engine::Date::empty();
    auto mid =
        db.queryValue(QStringLiteral("SELECT mid FROM area.mitgl WHERE dup_fname = ? AND dup_vname = ? "
                                     "AND coalesce(geboren, '') = ? ORDER BY mid LIMIT 1"),
                      {Value(dupFname.trimmed()), Value(dupVname.trimmed()), Value(born)});
    return mid.ok() && !mid->isNull() ? mid->toInt() : 0;
}

} // namespace members
