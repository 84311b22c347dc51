// The package's text tables and staging cursor definitions as the loader reads them.
#include "exchange/cur_def.h"
#include "exchange/package_reader.h"
#include "exchange/package_texts.h"

#include <gtest/gtest.h>

namespace {

using engine::FieldType;
using engine::Value;
using exchange::CursorDef;
using exchange::parse_cur_def;

TEST(CurDef, ValidDefinitionsGiveTheirColumnsInOrder) {
    // Surrounding blanks, mixed case, blanks inside the brackets and a missing blank after a comma
    // are all accepted. The second argument is the table, whose cursor must be called "r_" and its
    // name.
    const auto def = parse_cur_def(
        QStringLiteral(
            "  create Cursor R_LVVE ( venr C(4), Straße c( 30 ),sk I, x N(4), y n(8,2), d D, l L, m M, "
            "g Y, venrdsb C(8) optional )  "),
        QStringLiteral("lvve"));
    ASSERT_TRUE(def);
    // Cursor and column names come back in lower case: R_LVVE as r_lvve, and Straße as straße
    // below.
    EXPECT_EQ(def->name, QStringLiteral("r_lvve"));
    // Fatal on purpose, since the lines below index up to columns[9].
    ASSERT_EQ(def->columns.size(), 10u);
    // Ten columns less the one marked optional.
    EXPECT_EQ(def->required(), 9);
    EXPECT_EQ(def->columns[1].field.name, QStringLiteral("straße"));
    EXPECT_EQ(def->columns[1].field.width, 30);
    EXPECT_EQ(def->columns[3].field.type, FieldType::Numeric);
    EXPECT_EQ(def->columns[4].field.decimals, 2);
    EXPECT_EQ(def->columns[8].field.type, FieldType::Currency);
    EXPECT_TRUE(def->columns[9].optional);
    // N(4) without decimals becomes INTEGER but n(8,2) REAL; currency is INTEGER because money is
    // kept in whole units. Dates are TEXT and logicals INTEGER. The optional mark leaves no trace
    // in the SQL.
    EXPECT_EQ(def->createSql(),
              QStringLiteral("CREATE TEMP TABLE \"temp\".\"r_lvve\" (\"venr\" TEXT, \"straße\" TEXT, "
                             "\"sk\" INTEGER, \"x\" INTEGER, \"y\" REAL, \"d\" TEXT, \"l\" INTEGER, "
                             "\"m\" TEXT, \"g\" INTEGER, \"venrdsb\" TEXT)"));
}

// The table is always "plz", so a text must define r_plz to have a chance. Each text should break
// one rule only, or it no longer proves that rule.
TEST(CurDef, AnythingButADefinitionOfItsOwnCursorIsRefused) {
    for (const char* text : {
             "", "CREATE CURSOR r_plz",
             "CREATE CURSOR r_ort (plz C(5))",                  // another cursor's name
             "CREATE TABLE r_plz (plz C(5))",                   // not a cursor
             "CREATE CURSOR r_plz (plz C(5)",                   // unclosed
             "CREATE CURSOR r_plz ()",                          // no column
             "CREATE CURSOR r_plz (plz C(5), plz C(5))",        // a name twice
             "CREATE CURSOR r_plz (plz C)",                     // no width
             "CREATE CURSOR r_plz (plz C(0))",                  // width 0
             "CREATE CURSOR r_plz (plz C(255))",                // too wide
             "CREATE CURSOR r_plz (plz X(5))",                  // unknown type
             "CREATE CURSOR r_plz (plz N(4,4))",                // no whole digits
             "CREATE CURSOR r_plz (a C(5) OPTIONAL, b C(5))",   // optional before required
             "CREATE CURSOR r_plz (plz C(5)); DROP TABLE user", // text behind the definition
             "CREATE CURSOR r_plz (\"plz\" C(5))",              // quoted identifier
             "CREATE CURSOR r_plz (1plz C(5))",                 // identifier starting with a digit
             "CREATE CURSOR r_plz (plz C(5) DEFAULT 'x')",      // a clause
         }) {
        // Names the text in a failure message; otherwise all of them would report the same line.
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_cur_def(QString::fromUtf8(text), QStringLiteral("plz")));
    }
}

TEST(PackageValue, ConvertsEachFormOrRefusesIt) {
    struct Case {
        engine::FieldDef field;
        const char* raw;
        // An optional holding a null Value is not a refusal: blank text is accepted as null, while
        // nullopt means the field cannot be taken.
        std::optional<Value> expected; // nullopt: refused
    };
    const auto date = [](int y, int m, int d) { return Value(engine::Date::of(y, m, d)); };
    // Some borders are easy to miss. 99999999999 exceeds a 32-bit integer. In N(6,2) the separator
    // takes a place too: 123,45 fills all six, while 1234,5 would need seven as 1234.50. Money has
    // 10,000 units to one, so 12,5 is 125000 units and a fifth decimal is refused. Logicals take
    // "j" but not "ja", and -1 but not 2. A date needs a four-digit year and must exist in the
    // calendar; an empty one is null, but bare dots are refused.
    const std::vector<Case> cases{
        {engine::C("t", 5), "  ab  ", Value(QStringLiteral("  ab"))}, // right-trimmed only
        {engine::C("t", 5), "", Value()},
        {engine::C("t", 5), "   ", Value()},
        {engine::C("t", 5), "Müßig", Value(QStringLiteral("Müßig"))}, // width in characters
        {engine::C("t", 5), "zu lang", std::nullopt},
        {engine::M("m"), "Notiz  ", Value(QStringLiteral("Notiz"))},
        {engine::I("i"), " 42 ", Value(42)},
        {engine::I("i"), "-7", Value(-7)},
        {engine::I("i"), "4.2", std::nullopt},
        {engine::I("i"), "x", std::nullopt},
        {engine::I("i"), "99999999999", std::nullopt},
        {engine::N("n", 4, 0), "2025", Value(2025)},
        {engine::N("n", 4, 0), "12345", std::nullopt},
        {engine::N("n", 6, 2), "123,45", Value(123.45)},
        {engine::N("n", 6, 2), "123.45", Value(123.45)},
        {engine::N("n", 6, 2), "1234,5", std::nullopt},
        {engine::Y("y"), "12,5", Value(engine::Money::fromUnits(125000))},
        {engine::Y("y"), "-0.0001", Value(engine::Money::fromUnits(-1))},
        {engine::Y("y"), "1,23456", std::nullopt},
        {engine::L("l"), "T", Value(true)},
        {engine::L("l"), "f", Value(false)},
        {engine::L("l"), "1", Value(true)},
        {engine::L("l"), "-1", Value(true)},
        {engine::L("l"), "0", Value(false)},
        {engine::L("l"), "j", Value(true)},
        {engine::L("l"), "N", Value(false)},
        {engine::L("l"), "True", Value(true)},
        {engine::L("l"), "FALSE", Value(false)},
        {engine::L("l"), "ja", std::nullopt},
        {engine::L("l"), "2", std::nullopt},
        {engine::D("d"), "05.03.2024", date(2024, 3, 5)},
        {engine::D("d"), "5.3.2024", date(2024, 3, 5)},
        {engine::D("d"), "2024-03-05", date(2024, 3, 5)},
        {engine::D("d"), "20240305", date(2024, 3, 5)},
        {engine::D("d"), "", Value()},
        {engine::D("d"), "31.02.2024", std::nullopt},
        {engine::D("d"), "05.03.24", std::nullopt},
        {engine::D("d"), "2024/03/05", std::nullopt},
        {engine::D("d"), "  .  .    ", std::nullopt},
    };
    for (const Case& c : cases) {
        // The fields are named after their type letter, so the trace reads like "4.2 as i".
        SCOPED_TRACE(std::string(c.raw) + " as " + c.field.name.toStdString());
        const auto got = exchange::package_value(c.field, QString::fromUtf8(c.raw));
        // Checked first and fatally: once both sides agree, a value in `got` guarantees one in
        // c.expected, which is dereferenced below. A mismatch ends the test, leaving the later
        // cases unrun.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected) << got->debugString().toStdString();
        }
    }
}

TEST(PackageText, CharacterSets) {
    // The one text that the first three byte forms must all decode to.
    const QString umlauts = QStringLiteral("Müller;Straße");
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    // "\xDF" and "e" are separate literals because e is a hex digit and would be read into the
    // escape. Texts with NUL bytes carry their length, or they would end at the first one. The
    // UTF-8 bytes of "ü" are valid Windows-1252 as well, so UTF-8 has to be recognised first. A
    // UTF-8 mark is binding: a lone FC behind it is refused, not read as Windows-1252.
    const std::vector<Case> cases{
        {"Windows-1252",
         QByteArray("M\xFCller;Stra\xDF"
                    "e"),
         umlauts},
        {"UTF-8", umlauts.toUtf8(), umlauts},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8(), umlauts},
        {"ASCII", QByteArray("abc;def"), QStringLiteral("abc;def")},
        {"UTF-16 LE", QByteArray("\xFF\xFE", 2) + QByteArray("a\0b\0", 4), std::nullopt},
        {"UTF-16 BE", QByteArray("\xFE\xFF", 2) + QByteArray("\0a\0b", 4), std::nullopt},
        {"UTF-32 LE", QByteArray("\xFF\xFE\0\0", 4) + QByteArray("a\0\0\0", 4), std::nullopt},
        {"UTF-16 without BOM", QByteArray("a\0b\0", 4), std::nullopt},
        {"a NUL byte", QByteArray("ab\0cd", 5), std::nullopt},
        {"a byte 1252 leaves undefined", QByteArray("M\xFCller\x81"), std::nullopt},
        {"a BOM before bytes that are no UTF-8", QByteArray("\xEF\xBB\xBFM\xFCller"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares presence and text in one step, so a refusal matches only nullopt.
        EXPECT_EQ(exchange::decode_package_text(c.bytes), c.expected);
    }
}

TEST(PackageTable, LinesAndFieldsByPosition) {
    // With c optional, a line may have two or three fields.
    const auto def = parse_cur_def(QStringLiteral("CREATE CURSOR r_t (a C(3), b I, c C(2) OPTIONAL)"), "t");
    ASSERT_TRUE(def);
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList rows; // read rows "a|b|c"
        QString refusal;  // or the refusal
    };
    const std::vector<Case> cases{
        {"header only", "a;b;c\r\n", {}, {}},
        {"empty file", "", {}, {}},
        {"a header that looks like data is no row", "x;1;y\r\nab;2;cd\r\n", {"ab|2|cd"}, {}},
        {"LF and a last line without end", "h\nab;2;cd\nef;3", {"ab|2|cd", "ef|3|NULL"}, {}},
        {"empty lines carry nothing", "h\r\n\r\nab;2;\r\n\r\n", {"ab|2|NULL"}, {}},
        {"too few fields", "h\r\nab;2\r\nab\r\n", {}, "Datei t.txt, Zeile 3: 1 Felder statt 2."},
        {"too many fields", "h\r\nab;2;cd;x\r\n", {}, "Datei t.txt, Zeile 2: 4 Felder statt 3."},
        {"too wide", "h\r\nabcd;2;cd\r\n", {}, "Datei t.txt, Zeile 2, Feld a: Wert ungültig."},
        {"not a number", "h\r\nab;zwei;cd\r\n", {}, "Datei t.txt, Zeile 2, Feld b: Wert ungültig."},
        {"character set",
         QByteArray("h\r\nab\x81;2\r\n"),
         {},
         "Datei t.txt: Zeichensatz nicht lesbar (erwartet Windows-1252)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        // Called once for each data line with the converted values in column order; the default
        // Status lets the reading go on to the next line.
        const auto read = exchange::read_package_table(c.bytes, QStringLiteral("t.txt"), *def,
                                                       [&](const std::vector<Value>& row) {
                                                           QStringList cells;
                                                           // Null is spelt out so that it cannot be mistaken
                                                           // for an empty text in the joined row.
                                                           for (const Value& v : row)
                                                               cells << (v.isNull() ? "NULL" : v.toText());
                                                           got << cells.join(u'|');
                                                           return engine::Status{};
                                                       });
        EXPECT_EQ(read.refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(got, c.rows);
            // The count covers data rows only, neither the header nor empty lines: the case with
            // three empty lines gives 1.
            EXPECT_EQ(read.rows, c.rows.size());
        }
    }
}

} // namespace
