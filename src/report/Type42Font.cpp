/*
 * Converts a TrueType file into the sfnts array of a Type 42 font and names glyphs by character.
 * sfnts checks the table directory, keeps the tables needed for drawing, writes a new directory
 * and passes everything through Strings, which cuts it into hexadecimal strings within the length
 * limit; an oversized glyph table goes through addGlyphs to be cut between glyphs. An empty result
 * means the font could not be used. Separately, baseCode and character map between characters and
 * the codes of a Windows-1252 style encoding, and glyphName draws on the same tables.
 */
#include "report/Type42Font.h"

#include <QList>

#include <algorithm>
#include <array>

namespace report::type42 {
namespace {

// A string of the sfnts array holds at most this many bytes (an even count, below 64 KB).
constexpr qsizetype kMaxString = 65534;

// Reads two bytes, most significant first, as TrueType stores its numbers; the caller must have
// checked that they lie inside the data.
quint32 be16(const uchar* p) {
    return quint32(p[0]) << 8 | p[1];
}

quint32 be32(const uchar* p) {
    return be16(p) << 16 | be16(p + 2);
}

// Appends the low 16 bits, high byte first; anything above them is dropped.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v >> 8)).append(char(v));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}

struct Table {
    QByteArray tag;
    quint32 checksum = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

// The tables a Type 42 font draws its glyphs from; the rest (names, layout features) stays out.
bool needed(const QByteArray& tag) {
    static const char* tags[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};
    return std::any_of(std::begin(tags), std::end(tags), [&](const char* t) { return tag == t; });
}

// The pointer goes into the list itself, so it holds only as long as the list is neither changed
// nor sorted.
const Table* find(const QList<Table>& tables, const char* tag) {
    for (const Table& t : tables) {
        if (t.tag == tag)
            return &t;
    }
    return nullptr;
}

// Collects the pieces into strings of at most kMaxString bytes, a new string starting only
// between pieces.
class Strings {
public:
    void add(QByteArrayView piece) {
        while (piece.size() > kMaxString) { // only for a table that cannot be cut at its own bounds
            add(piece.first(kMaxString));
            piece = piece.sliced(kMaxString);
        }
        // A piece that does not fit starts a new string instead of being split: with 40000 bytes
        // collected, a piece of 30000 would make 70000, so the 40000 are closed off first.
        if (!current_.isEmpty() && current_.size() + piece.size() > kMaxString) {
            strings_ << current_;
            current_.clear();
        }
        current_ += piece;
    }

    // Meant to be called once, at the end: it moves the last open string into the list without
    // emptying current_, so a second call would output that string twice.
    QByteArray array() {
        if (!current_.isEmpty())
            strings_ << current_;
        QByteArray out = "[\n";
        for (const QByteArray& s : strings_) {
            const QByteArray hex = s.toHex();
            out += '<';
            // 128 digits are 64 bytes per line; PostScript ignores line breaks inside a
            // hexadecimal string.
            for (qsizetype i = 0; i < hex.size(); i += 128) {
                out += QByteArrayView(hex).sliced(i, std::min<qsizetype>(128, hex.size() - i));
                out += '\n';
            }
            out += ">\n";
        }
        out += "]";
        return out;
    }

private:
    QList<QByteArray> strings_;
    QByteArray current_;
};

// The glyph table cut at glyph boundaries (taken from the loca table) into pieces that fit a string.
void addGlyphs(Strings& strings, QByteArrayView glyf, const uchar* loca, quint32 locaLength, bool longOffsets,
               quint32 glyphs) {
    // The loca table has one entry more than there are glyphs, the last marking the end; the
    // table's own length caps the count so that no read goes past it.
    const quint32 entries = std::min(glyphs + 1, locaLength / (longOffsets ? 4 : 2));
    qsizetype start = 0;
    qsizetype lastGood = 0;
    for (quint32 g = 1; g < entries; ++g) {
        // The short form stores half the offset, so an entry of 500 means byte 1000.
        const qsizetype offset =
            longOffsets ? qsizetype(be32(loca + 4 * g)) : qsizetype(be16(loca + 2 * g)) * 2;
        if (offset > glyf.size())
            break;
        // The piece ends at the last usable boundary before the limit was passed. With boundaries
        // at 60000 and 70000, the second exceeds 65534, so bytes 0 to 60000 go out and the next
        // piece starts at 60000.
        if (offset - start > kMaxString && lastGood > start) {
            strings.add(glyf.sliced(start, lastGood - start));
            start = lastGood;
        }
        // Long offsets can be odd, and a cut there would give a string of odd length.
        if (offset % 2 == 0)
            lastGood = offset;
    }
    // The rest, including the padding. A single glyph larger than a string is split by
    // Strings::add.
    strings.add(glyf.sliced(start));
}

} // namespace

QByteArray sfnts(const QByteArray& trueType) {
    const auto* p = reinterpret_cast<const uchar*>(trueType.constData());
    const qsizetype size = trueType.size();
    if (size < 12)
        return {};
    const quint32 count = be16(p + 4);
    // The header takes 12 bytes and each directory entry 16, so 17 tables need 284 bytes before
    // any entry may be read.
    if (12 + 16 * qsizetype(count) > size)
        return {};
    QList<Table> tables;
    for (quint32 i = 0; i < count; ++i) {
        const uchar* r = p + 12 + 16 * i;
        Table t{QByteArray(reinterpret_cast<const char*>(r), 4), be32(r + 4), be32(r + 8), be32(r + 12)};
        // Widened before adding, because the sum of two 32-bit values from the file could wrap and
        // pass the test.
        if (qsizetype(t.offset) + qsizetype(t.length) > size)
            return {};
        if (needed(t.tag))
            tables << t;
    }
    // Directory entries must be in tag order for lookup. Sorting comes before the find calls,
    // whose pointers would otherwise end up at other tables.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const Table* head = find(tables, "head");
    const Table* loca = find(tables, "loca");
    const Table* maxp = find(tables, "maxp");
    const Table* glyf = find(tables, "glyf");
    // The lengths cover the fields read next: two bytes at offset 50 of head and two at offset 4
    // of maxp. The tables "cvt ", "fpgm" and "prep" may be absent.
    if (!head || !loca || !maxp || !glyf || !find(tables, "hhea") || !find(tables, "hmtx") ||
        head->length < 54 || maxp->length < 6)
        return {};
    const bool longOffsets = be16(p + head->offset + 50) != 0;
    const quint32 glyphs = be16(p + maxp->offset + 4);

    // The offset table and directory of the smaller font, its tables each padded to four bytes.
    const quint32 n = quint32(tables.size());
    // Finds the largest power of two not above n, for the directory's search fields. Nine tables
    // give selector 3, range 128 and a remainder of 144 - 128 = 16.
    quint32 selector = 0;
    while ((2u << selector) <= n)
        ++selector;
    const quint32 range = (1u << selector) * 16;
    QByteArray directory(reinterpret_cast<const char*>(p), 4);
    put16(directory, n);
    put16(directory, range);
    put16(directory, selector);
    put16(directory, n * 16 - range);
    quint32 offset = 12 + 16 * n;
    for (const Table& t : tables) {
        directory += t.tag;
        // The checksum can be copied because the table's bytes are taken over unchanged.
        put32(directory, t.checksum);
        put32(directory, offset);
        put32(directory, t.length);
        // The directory records the true length, while the next offset counts the padding: a table
        // of 10 bytes moves it on by 12.
        offset += (t.length + 3) & ~3u;
    }
    Strings strings;
    strings.add(directory);
    // Same order and same padding as in the loop above, or the offsets already written would point
    // to the wrong bytes.
    for (const Table& t : tables) {
        QByteArray data(reinterpret_cast<const char*>(p + t.offset), t.length);
        data.append(QByteArray(((t.length + 3) & ~3u) - t.length, '\0'));
        // Comparing addresses identifies the glyph table, as the list has not changed since find.
        // Strings copies the bytes it gets, so data may go away after each round.
        if (&t == glyf && data.size() > kMaxString)
            addGlyphs(strings, data, p + loca->offset, loca->length, longOffsets, glyphs);
        else
            strings.add(data);
    }
    return strings.array();
}

namespace {

// Windows-1252 at 0x80..0x9F: the character of each code (0 where the code page has none) and its
// glyph name.
struct Special {
    char16_t cp;
    const char* name;
};
// An entry's index is its code minus 0x80, so the empty entries hold places: without the one at
// index 1, quotesinglbase would slide from 0x82 to 0x81.
constexpr std::array<Special, 32> kSpecials = {{
    {0x20AC, "Euro"},
    {0, nullptr},
    {0x201A, "quotesinglbase"},
    {0x0192, "florin"},
    {0x201E, "quotedblbase"},
    {0x2026, "ellipsis"},
    {0x2020, "dagger"},
    {0x2021, "daggerdbl"},
    {0x02C6, "circumflex"},
    {0x2030, "perthousand"},
    {0x0160, "Scaron"},
    {0x2039, "guilsinglleft"},
    {0x0152, "OE"},
    {0, nullptr},
    {0x017D, "Zcaron"},
    {0, nullptr},
    {0, nullptr},
    {0x2018, "quoteleft"},
    {0x2019, "quoteright"},
    {0x201C, "quotedblleft"},
    {0x201D, "quotedblright"},
    {0x2022, "bullet"},
    {0x2013, "endash"},
    {0x2014, "emdash"},
    {0x02DC, "tilde"},
    {0x2122, "trademark"},
    {0x0161, "scaron"},
    {0x203A, "guilsinglright"},
    {0x0153, "oe"},
    {0, nullptr},
    {0x017E, "zcaron"},
    {0x0178, "Ydieresis"},
}};

// Names of 0x20..0x7E and of 0xA0..0xFF, in code order.
const char* const kAscii =
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk "
    "plus comma hyphen period slash zero one two three four five six seven eight nine colon semicolon "
    "less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft "
    "backslash bracketright asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v w x y "
    "z braceleft bar braceright asciitilde";
// The position in the list gives the code, so a name or a separating space too many or too few
// would shift all later names. The no-break space and soft hyphen have uni names of their own,
// which keeps them distinct from space and hyphen.
const char* const kLatin1 =
    "uni00A0 exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine "
    "guillemotleft logicalnot uni00AD registered macron degree plusminus twosuperior threesuperior acute "
    "mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright onequarter onehalf "
    "threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave "
    "Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute "
    "Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
    "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex "
    "edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis "
    "divide oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis";

// The glyph name of each code of the base encoding (empty where it has none).
const std::array<QByteArray, 256>& baseNames() {
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::array<QByteArray, 256> names = [] {
        std::array<QByteArray, 256> n;
        const QList<QByteArray> ascii = QByteArray(kAscii).split(' ');
        const QList<QByteArray> latin1 = QByteArray(kLatin1).split(' ');
        for (int i = 0; i < ascii.size(); ++i)
            n[0x20 + i] = ascii[i];
        for (int i = 0; i < latin1.size(); ++i)
            n[0xA0 + i] = latin1[i];
        for (int i = 0; i < 32; ++i) {
            if (kSpecials[i].name)
                n[0x80 + i] = kSpecials[i].name;
        }
        return n;
    }();
    return names;
}

} // namespace

int baseCode(char32_t cp) {
    if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i) {
        // The name is tested first so that character 0 does not match an empty entry. 0x20AC is
        // found at index 0 and gives code 0x80.
        if (kSpecials[i].name && kSpecials[i].cp == cp)
            return 0x80 + i;
    }
    return -1;
}

char32_t character(int code) {
    if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))
        return char32_t(code);
    // An unassigned code such as 0x81 gives 0, the same result as a code outside the encoding.
    if (code >= 0x80 && code < 0xA0)
        return kSpecials[code - 0x80].cp;
    return 0;
}

QByteArray glyphName(char32_t cp) {
    const int code = baseCode(cp);
    if (code >= 0)
        return baseNames()[code];
    // Characters beyond the base encoding are named by their hexadecimal value: 0x151 becomes
    // uni0151, and 0x1F600, too large for four digits, becomes u01F600.
    if (cp > 0xFFFF)
        return "u" + QByteArray::number(uint(cp), 16).toUpper().rightJustified(6, '0');
    return "uni" + QByteArray::number(uint(cp), 16).toUpper().rightJustified(4, '0');
}

} // namespace report::type42
