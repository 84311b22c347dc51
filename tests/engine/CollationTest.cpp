/*
 * Pins down the German text rules the engine sorts and matches by, first by calling the functions
 * directly, then through SQL on the fixture's open database. The ordering tests work together: one
 * fixes the expected order of neighbours in sample lists, the other checks that the comparison
 * behaves as a strict total order. The SQL test repeats a few of the same cases to show that the
 * connection uses these rules too.
 */
#include "EngineFixture.h"

#include "engine/Text.h"

#include <algorithm>

using namespace engine;

TEST(Uniqwt, GermanOrder) {
    // Each list is in ascending UNIQWT order.
    const std::vector<std::vector<const char*>> orders = {
        {"Adam", "Ärmel", "Bauer", "Österreich", "Zöller"},
        {"Muller", "Müller", "Mullerin", "Mülleröl"},
        {"ABC", "abc", "Abd"}, // equal letters: code points decide (upper case first)
        {"Strasse", "Straße", "Strassen"},
        {"Meier", "Meier Anna", "Meierhof"}, // a blank sorts before letters
        {"1 Zug", "10", "9", "a"},
        {"Elan", "Élan", "Emil"},
    };
    // Only neighbours are compared here; that the order also holds across a gap is checked in the
    // next test.
    for (const auto& list : orders)
        for (size_t i = 0; i + 1 < list.size(); ++i)
            EXPECT_LT(uniqwtCompare(QString::fromUtf8(list[i]), QString::fromUtf8(list[i + 1])), 0)
                << list[i] << " < " << list[i + 1];
}

TEST(Uniqwt, DistinctTextsAreNeverEqualAndOrderIsTotal) {
    const QStringList words = {"Straße", "Strasse", "STRASSE", "strasse", "Straße ", "Müller", "Muller",
                               "MÜLLER", "Mueller", "",        " ",       "a",       "A",      "ä",
                               "Ä",      "ss",      "ß",       "sz",      "Zoe",     "Zoë"};
    // Runs over all ordered pairs, each word with itself included, so zero must come out for
    // identical texts and for nothing else.
    for (const QString& a : words)
        for (const QString& b : words) {
            const int ab = uniqwtCompare(a, b);
            EXPECT_EQ(ab == 0, a == b) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(ab, -uniqwtCompare(b, a)) << a.toStdString() << " / " << b.toStdString();
        }
    QStringList sorted = words;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return uniqwtCompare(a, b) < 0; });
    for (qsizetype i = 0; i + 2 < sorted.size(); ++i) // transitive along the sorted list
        EXPECT_LT(uniqwtCompare(sorted[i], sorted[i + 2]), 0);
    // "Strasse" and "Straße" stand next to each other, with no other spelling between them.
    const qsizetype a = sorted.indexOf("Strasse"), b = sorted.indexOf("Straße");
    // Either order passes here; GermanOrder fixes "Strasse" as the first of the two.
    EXPECT_EQ(std::abs(a - b), 1);
}

TEST(TextRules, UpperShortEqLike) {
    EXPECT_EQ(germanUpper("müller straße é").toStdString(), "MÜLLER STRAßE É");
    // The shorter text must be a prefix of the other, whichever side it is on. Blanks count as
    // characters: "12  " fails against "1234", though a trimmed "12" would match.
    struct Eq {
        const char* a;
        const char* b;
        bool eq;
    } eqs[] = {{"Müller", "Mü", true}, {"Mü", "Müller", true},   {"Müller  ", "Müller", true},
               {"", "abc", true},      {"Müller", "Mul", false}, {"abc", "ABC", false}, {"12  ", "1234", false}};
    for (const Eq& e : eqs)
        EXPECT_EQ(shortEq(QString::fromUtf8(e.a), QString::fromUtf8(e.b)), e.eq) << e.a << " / " << e.b;
    // Case is ignored for umlauts too, but u and ü stay different. The pattern must cover the
    // whole text, so "a%b" fails on the trailing " x".
    struct Like {
        const char* pattern;
        const char* text;
        bool match;
    } likes[] = {{"mü%", "MÜLLER", true},
                 {"%straße%", "Hauptstraße 1", true},
                 {"M_ller", "Müller", true},
                 {"%ö%", "Österreich", true},
                 {"mu%", "Müller", false},
                 {"a%b", "acb x", false},
                 {"", "", true},
                 {"%", "", true}};
    for (const Like& l : likes)
        EXPECT_EQ(germanLike(QString::fromUtf8(l.pattern), QString::fromUtf8(l.text)), l.match)
            << l.pattern << " / " << l.text;
    EXPECT_TRUE(germanLike("100!%", "100%", u'!'));
    // As a wildcard the % would match the last 0; escaped, it stands only for itself.
    EXPECT_FALSE(germanLike("100!%", "1000", u'!'));
}

TEST_F(EngineDb, SqlFunctionsAndCollationAreRegistered) {
    auto v = [&](const QString& sql, const std::vector<Value>& p = {}) {
        return db.queryValue(sql, p).value();
    };
    EXPECT_EQ(v("SELECT vupper(?)", {Value("Jürgen")}), Value("JÜRGEN"));
    EXPECT_EQ(v("SELECT short_eq(?, ?)", {Value("Müller"), Value("Mü")}), Value(1));
    EXPECT_TRUE(v("SELECT short_eq(NULL, 'a')").isNull());
    // SQLite's built-in LIKE folds only ASCII letters, so a match of Ö with ö shows the
    // replacement at work.
    EXPECT_EQ(v("SELECT ? LIKE ?", {Value("ÖSTERREICH"), Value("öst%")}), Value(1));
    EXPECT_EQ(v("SELECT ? LIKE ? ESCAPE '!'", {Value("5%"), Value("5!%")}), Value(1));
    EXPECT_EQ(v("SELECT 'Ärmel' < 'Bauer' COLLATE UNIQWT"), Value(1));
    // In UTF-8 Ä starts with byte C3, which is above B at 42.
    EXPECT_EQ(v("SELECT 'Ärmel' < 'Bauer'"), Value(0)); // MACHINE: plain byte order
    EXPECT_EQ(v("SELECT 'Straße' = 'Strasse' COLLATE UNIQWT"), Value(0));
}
