/*
 * Converts between QString and Windows-1252 through one 32-entry table for the bytes 0x80 to 0x9F;
 * outside that range a byte and its code point have the same number. Decoding indexes the table,
 * encoding searches it through byteOf. The two query functions use the same search, so they agree
 * with the encoder on what has a byte. The UTF-8 conversions go through QString, and no state is
 * kept between calls.
 */
#include "platform/codepage.h"

#include <array>

namespace platform::codepage {
namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte stands for the code point of its value.
// The five undefined bytes keep their own value (C1 controls) so that they round-trip.
constexpr std::array<char16_t, 32> kHighRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a BMP character, or -1 when 1252 has none.
int byteOf(char16_t c) {
    // 0x80 to 0x9F must reach the table: U+20AC sits at index 0 and gives 0x80, U+0081 gives 0x81,
    // but U+0080 is not in the table and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighRange.size(); ++i) {
        if (kHighRange[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte such as 0x85 would be negative and miss the range test; as
        // unsigned it takes index 5, U+2026.
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHighRange[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

bool appendWindows1252(QByteArray& out, QStringView text, char replacement) {
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // A lone surrogate fails this test and falls through to byteOf, which has no byte for it,
        // so it also costs one replacement.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // one replacement byte for the whole pair
            out.append(replacement);
            all = false;
            continue;
        }
        const int b = byteOf(c);
        if (b < 0) {
            out.append(replacement);
            all = false;
        } else {
            out.append(char(b));
        }
    }
    return all;
}

QByteArray toWindows1252(QStringView text, bool* ok, char replacement) {
    QByteArray out;
    out.reserve(text.size());
    const bool all = appendWindows1252(out, text, replacement);
    if (ok)
        *ok = all;
    return out;
}

bool isRepresentable(QStringView text) {
    for (QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

QString firstUnrepresentable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (byteOf(c) >= 0)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            return text.mid(i, 2).toString();
        return text.mid(i, 1).toString();
    }
    return {};
}

QByteArray utf8ToWindows1252(QByteArrayView utf8, bool* ok, char replacement) {
    // Malformed UTF-8 decodes to U+FFFD, which has no 1252 byte, so it too ends as the replacement
    // and clears ok.
    return toWindows1252(QString::fromUtf8(utf8), ok, replacement);
}

QByteArray windows1252ToUtf8(QByteArrayView bytes) {
    return fromWindows1252(bytes).toUtf8();
}

} // namespace platform::codepage
