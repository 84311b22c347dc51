// Windows-1252 conversion: every byte round-trips, the 0x80-0x9F range maps as the code page defines it.
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

// The input holds the 256 byte values in ascending order, including zero, so nothing may treat it
// as a zero-terminated string. Decoding has to give exactly one UTF-16 unit per byte, which makes
// the way back unambiguous.
TEST(Codepage, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = codepage::fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_TRUE(codepage::isRepresentable(text));
    // Starts as false so that the check below passes only if the call itself sets it.
    bool ok = false;
    EXPECT_EQ(codepage::toWindows1252(text, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(codepage::utf8ToWindows1252(codepage::windows1252ToUtf8(all)), all);
}

TEST(Codepage, HighRangeMapsToTheCodePageCharacters) {
    // Code page 1252 from 0x80 to 0x9F; the undefined bytes stand for the C1 control of their number.
    const char16_t expected[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
    };
    // The table is indexed from the start of the range: byte 0x80 is compared with entry 0, the
    // euro sign, and 0x9F with entry 31.
    for (int b = 0x80; b <= 0x9F; ++b) {
        SCOPED_TRACE(b);
        const QString decoded = codepage::fromWindows1252(QByteArray(1, char(b)));
        // Stops before decoded[0] is read from an empty string.
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), expected[b - 0x80]);
    }
    // Latin-1 range and German text.
    EXPECT_EQ(codepage::fromWindows1252("Gr\xFC\xDF"
                                        "e \x80 \xC4\xD6\xDC\xE4\xF6\xFC"),
              QStringLiteral("Grüße € ÄÖÜäöü"));
    // The expected literal is split after \xDF because a hex escape swallows every hex digit that
    // follows, and the "e" of "Grüße" is one.
    EXPECT_EQ(codepage::toWindows1252(QStringLiteral("Grüße € „Zitat“ – Ÿ")),
              QByteArray("Gr\xFC\xDF"
                         "e \x80 \x84Zitat\x93 \x96 \x9F"));
}

TEST(Codepage, Representability) {
    struct Case {
        QString text;
        bool representable;
        // The first character that has no byte, empty if there is none. "Łódź" gives "Ł" although
        // "ź" fails too, and the emoji comes back whole, as both halves of its surrogate pair.
        QString first;
    };
    const Case cases[] = {
        {QString(), true, QString()},
        {QStringLiteral("Schützenverein 1887 e.V. € ß"), true, QString()},
        {QString(QChar(0x81)) + QChar(0x9D), true, QString()}, // the undefined bytes round-trip
        {QStringLiteral("Łódź"), false, QStringLiteral("Ł")},
        {QStringLiteral("Müller \u2212 Meier"), false,
         QStringLiteral("\u2212")}, // minus sign, not the hyphen
        {QStringLiteral("Smiley 😀!"), false, QStringLiteral("😀")},
        {QString(QChar(0xFFFD)), false, QString(QChar(0xFFFD))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(codepage::isRepresentable(c.text), c.representable);
        EXPECT_EQ(codepage::firstUnrepresentable(c.text), c.first);
        // Preset to the opposite of the expected answer, so a call that left the flag alone would
        // fail in either direction.
        bool ok = !c.representable;
        codepage::toWindows1252(c.text, &ok);
        EXPECT_EQ(ok, c.representable);
    }
}

TEST(Codepage, UnrepresentableCharactersBecomeOneReplacementEach) {
    bool ok = true;
    // The emoji takes two UTF-16 units but yields one '?', so replacement works by character and
    // not by unit.
    EXPECT_EQ(codepage::toWindows1252(QStringLiteral("a😀bŁc"), &ok), QByteArray("a?b?c"));
    EXPECT_FALSE(ok);
    // The flag pointer may be null, and the replacement byte can be chosen by the caller.
    EXPECT_EQ(codepage::toWindows1252(QStringLiteral("Ł"), nullptr, '_'), QByteArray("_"));
    // Invalid UTF-8 input is not representable either.
    EXPECT_EQ(codepage::utf8ToWindows1252("a\xFF", &ok), QByteArray("a?"));
    EXPECT_FALSE(ok);
}
