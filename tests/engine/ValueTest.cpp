/*
 * Checks the value types: parsing, rounding and formatting of Money, the conversion of a Value to
 * what a field can hold, initial values, and the states of Date. Most tests run tables of cases in
 * which an empty optional means that the input must be refused. The last test sends values through
 * forField into an SQLite table and reads them back by field type, so it ties conversion and
 * storage together. Money is compared in units of ten-thousandths, so no expected amount depends
 * on a double.
 */
#include "EngineFixture.h"

#include "engine/Value.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace engine;

// A dot is accepted only before groups of three digits, so "1.23" and "12.3456,1" fail. A fifth
// decimal is rounded: "0,00005" gives 1 unit, "-0,00004" gives 0.
TEST(Money, ParsesGermanInput) {
    struct Case {
        const char* text;
        std::optional<int64_t> units;
    } cases[] = {
        {"1.234,5", 12345000},
        {"12,3456", 123456},
        {"-5", -50000},
        {" 7,50 ", 75000},
        {"0,00005", 1},
        {"-0,00004", 0},
        {"1.234.567", 12345670000},
        {"1234", 12340000},
        {",5", 5000},
        {"+3", 30000},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.23", std::nullopt},
        {"12.3456,1", std::nullopt},
        {"1.234.", std::nullopt},
        {"-", std::nullopt},
        {"1e5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = Money::parse(QString::fromUtf8(c.text));
        // This must be an ASSERT: when both sides agree, *c.units below is known to hold a value.
        // A mismatch ends the test, so later cases do not run.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.text;
        }
    }
}

// The range is ±(2^63 - 1) ten-thousandths; text one unit past either end is refused.
TEST(Money, ParsingStaysInsideTheRange) {
    // 922337203685477 whole units times 10000 is 9223372036854770000 and fits, while
    // 922337203685478 would pass INT64_MAX. The smallest int64 value is refused too, which keeps
    // the range symmetric.
    struct Case {
        const char* text;
        std::optional<int64_t> units;
    } cases[] = {
        {"922.337.203.685.477,5807", INT64_MAX},  {"922337203685477,5808", std::nullopt},
        {"-922337203685477,5807", -INT64_MAX},    {"-922337203685477,5808", std::nullopt},
        {"922337203685477,58075", std::nullopt}, // rounds up past the end
        {"922337203685477", 9223372036854770000}, {"922337203685478", std::nullopt},
        {"99999999999999999999", std::nullopt},   {"-99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = Money::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.text;
        }
    }
}

// Halves round away from zero: -123450 units are -12,345 and print as -12,35, and 999950 units
// carry over to 100,00. An amount that rounds to zero loses its minus sign, as -40 shows.
TEST(Money, FormatsGermanWithTwoDecimals) {
    struct Case {
        int64_t units;
        const char* text;
    } cases[] = {
        {12345000, "1.234,50"},
        {0, "0,00"},
        {-50000, "-5,00"},
        {123456, "12,35"},
        {123449, "12,34"},
        {-123450, "-12,35"},
        {12345678900000, "1.234.567.890,00"},
        {40, "0,00"},
        {-40, "0,00"},
        {999950, "100,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromUnits(c.units).toString().toStdString(), c.text) << c.units;
    // The first argument is the number of decimals, and false leaves out the dots between
    // thousands.
    EXPECT_EQ(Money::fromUnits(123456).toString(4, false).toStdString(), "12,3456");
    // With no decimals 1234,5 rounds to 1235; the dot in the result separates thousands.
    EXPECT_EQ(Money::fromUnits(12345000).toString(0).toStdString(), "1.235");
    // The magnitude of this value does not fit into int64_t, so simply negating it would overflow.
    // It has to print correctly even though parse refuses the same amount.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<int64_t>::min()).toString(4, true).toStdString(),
              "-922.337.203.685.477,5808");
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<int64_t>::max()).toString(0, false).toStdString(),
              "922337203685478");
}

TEST(Money, SumsAreExactToFourPlaces) {
    Money sum;
    for (int i = 0; i < 1000; ++i)
        sum += *Money::parse("0,1");
    EXPECT_EQ(sum.units(), 1000000); // 100,0000 exactly; a double sum of 0.1 drifts
    Money cents;
    for (int i = 0; i < 3; ++i)
        cents += *Money::parse("0,0001");
    EXPECT_EQ(cents.toString(4).toStdString(), "0,0003");
    // 100000 units minus 3 times 33333 leaves exactly 1 unit.
    EXPECT_EQ((Money::fromWhole(10) - *Money::parse("3,3333") * 3).units(), 1);
}

// The cut comes before the trim: "abc   def" at width 5 is first "abc" with two blanks and then
// "abc". Leading blanks stay. Width counts characters, not UTF-8 bytes, so seven umlauts and ß fit
// into 7.
TEST(Value, TextIsCutToWidthInCharactersAndRightTrimmed) {
    struct Case {
        const char* in;
        int width;
        const char* out;
    } cases[] = {
        {"Müller", 3, "Mül"},    {"Straße 1", 6, "Straße"}, {"  links", 10, "  links"}, {"ab   ", 10, "ab"},
        {"abc   def", 5, "abc"}, {"ÄÖÜäöüß", 7, "ÄÖÜäöüß"}, {"ÄÖÜäöüßx", 7, "ÄÖÜäöüß"}, {"", 4, ""},
    };
    for (const Case& c : cases) {
        auto v = forField(C("f", c.width), Value(QString::fromUtf8(c.in)));
        ASSERT_OK(v);
        EXPECT_EQ(v->toText().toStdString(), c.out) << c.in;
    }
}

// As doubles 1.005 and 2.675 lie slightly below the written number, so rounding the binary value
// would give 1.00 and 2.67; decimal rounding is expected. A numeric field without decimals yields
// an Integer.
TEST(Value, ConversionForFieldsRoundsAndRefuses) {
    EXPECT_EQ(forField(N("n", 8, 2), Value(1.005))->toDouble(), 1.01);
    EXPECT_EQ(forField(N("n", 8, 2), Value(-2.675))->toDouble(), -2.68);
    EXPECT_EQ(forField(N("n", 4, 0), Value(2009.5))->kind(), Value::Kind::Integer);
    EXPECT_EQ(forField(N("n", 4, 0), Value(2009.5))->toInt(), 2010);
    EXPECT_EQ(forField(Y("y"), Value(3))->toMoney().units(), 30000);
    EXPECT_EQ(forField(L("l"), Value(1))->kind(), Value::Kind::Logical);
    EXPECT_EQ(forField(D("d"), Value("24.12.2009"))->toDate(), Date::of(2009, 12, 24));
    EXPECT_EQ(forField(D("d"), Value(""))->toDate(), Date::empty());
    // Text is not turned into a number, nor a number into text, even where it looks possible. A
    // date field does take German text, but only for a day that exists.
    EXPECT_EQ(forField(I("i"), Value("12")).number(), ErrTypeMismatch);
    EXPECT_EQ(forField(C("c", 5), Value(12)).number(), ErrTypeMismatch);
    EXPECT_EQ(forField(D("d"), Value("31.02.2009")).number(), ErrTypeMismatch);
    EXPECT_EQ(forField(C("c", 5, false), Value()).number(), ErrNullNotAllowed);
    EXPECT_TRUE(forField(C("c", 5), Value())->isNull());
}

// Numbers outside what a field's type holds are refused with 9, not stored as another amount.
TEST(Value, NumbersOutsideTheTypesRangeAreRefused) {
    // 1e15 needs 1e19 units, more than int64_t holds. Values inside the range are rounded:
    // INT64_MAX units are 922337203685477,5807 and become the integer 922337203685478, and
    // -1234.56785 becomes -12345679 units.
    struct Case {
        const char* what;
        FieldDef field;
        Value in;
        std::optional<Value> out; // nullopt: refused with ErrTypeMismatch
    } cases[] = {
        {"money 1e15", Y("y"), Value(1e15), std::nullopt},
        {"money -1e15", Y("y"), Value(-1e15), std::nullopt},
        {"money largest", Y("y"), Value(Money::fromUnits(INT64_MAX)), Value(Money::fromUnits(INT64_MAX))},
        {"money smallest", Y("y"), Value(Money::fromUnits(-INT64_MAX)), Value(Money::fromUnits(-INT64_MAX))},
        {"money from a whole number", Y("y"), Value(int64_t(922337203685477)),
         Value(Money::fromUnits(9223372036854770000))},
        {"money from a whole number one past", Y("y"), Value(int64_t(922337203685478)), std::nullopt},
        {"money from a number", Y("y"), Value(-1234.56785), Value(Money::fromUnits(-12345679))},
        {"money not a number", Y("y"), Value(std::nan("")), std::nullopt},
        {"integer 1e30", I("i"), Value(1e30), std::nullopt},
        {"integer from money", I("i"), Value(Money::fromUnits(INT64_MAX)), Value(int64_t(922337203685478))},
        {"numeric 1e30", N("n", 10, 0), Value(-1e30), std::nullopt},
        {"numeric with decimals, infinite", N("n", 10, 2), Value(HUGE_VAL), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = forField(c.field, c.in);
        if (!c.out) {
            EXPECT_EQ(r.number(), ErrTypeMismatch);
        } else {
            ASSERT_OK(r);
            EXPECT_EQ(*r, *c.out) << r->debugString().toStdString();
        }
    }
}

// A field that allows NULL starts as NULL, one that does not starts with the blank value of its
// type, and a default comes before both. An auto field stays NULL, as no number is chosen here.
TEST(Value, InitialValueOfNewRows) {
    EXPECT_TRUE(Value::initial(C("a", 4)).isNull());
    EXPECT_EQ(Value::initial(C("a", 4, false)), Value(""));
    EXPECT_EQ(Value::initial(D("d", false)), Value(Date::empty()));
    EXPECT_EQ(Value::initial(Y("y", false)), Value(Money()));
    EXPECT_EQ(Value::initial(withDefault(L("l"), true)), Value(true));
    EXPECT_EQ(Value::initial(withDefault(C("h", 50), "<Hinweis>")), Value("<Hinweis>"));
    EXPECT_TRUE(Value::initial(IAuto("mid")).isNull());
}

// A date can be null, empty or a day, and they sort in that order. Empty is stored as "" and a day
// as yyyy-MM-dd. As a key part, empty gives eight blanks, the length of yyyyMMdd.
TEST(Date, StatesAndForms) {
    EXPECT_TRUE(Date::fromStorage("")->isEmpty());
    EXPECT_EQ(Date::fromStorage("2009-12-24")->toGerman().toStdString(), "24.12.2009");
    EXPECT_FALSE(Date::fromStorage("2009-02-30").has_value());
    EXPECT_FALSE(Date::fromStorage("24.12.2009").has_value());
    EXPECT_EQ(Date::parseGerman("1.2.09")->toStorage().toStdString(), "2009-02-01");
    EXPECT_EQ(Date::empty().toDtos().toStdString(), "        ");
    EXPECT_TRUE(Date::null() < Date::empty());
    EXPECT_TRUE(Date::empty() < Date::of(1900, 1, 1));
    EXPECT_TRUE(Value(Date::null()).isNull());
    EXPECT_FALSE(Value(Date::empty()).isNull());
    EXPECT_EQ(DateTime::fromStorage("2009-12-24T13:05:09")->toStorage().toStdString(), "2009-12-24T13:05:09");
    // Only the form with T between date and time is accepted, so a blank in its place is refused.
    EXPECT_FALSE(DateTime::fromStorage("2009-12-24 13:05:09").has_value());
}

// Every type through a real table with keyword and umlaut names, read back as written.
TEST_F(EngineDb, ValuesRoundTripThroughStorage) {
    openArea();
    TableDef t{"order",
               {IAuto("as"), C("straße", 10), C("leer", 5, false), M("memo"), I("anzahl"), N("satz", 6, 2),
                N("jahr", 4, 0), Y("betrag"), D("geboren"), D("austritt", false), T("zeit"), L("aktiv")},
               {}};
    ASSERT_OK(db.createTable(kAreaSchema, t));
    struct Case {
        const char* name;
        std::vector<Value> values; // without the auto field
    } cases[] = {
        {"values",
         {Value("Hauptstraße 1"), Value("x"), Value::memo("Zeile 1\nZeile 2  "), Value(42), Value(12.345),
          Value(2009), Value(*Money::parse("1.234,5678")), Value(Date::of(2009, 12, 24)),
          Value(Date::empty()), Value(*DateTime::fromStorage("2009-12-24T13:05:09")), Value(true)}},
        {"nulls and empties",
         {Value(), Value(""), Value(), Value(), Value(), Value(), Value(), Value(), Value(Date::empty()),
          Value(), Value(false)}},
    };
    for (const Case& c : cases) {
        std::vector<Value> stored;
        // Index i + 1 skips the auto field. The expected values are the results of forField, not
        // the inputs: "Hauptstraße 1" is stored as "Hauptstraß" in a field of width 10.
        for (size_t i = 0; i < c.values.size(); ++i) {
            auto v = forField(t.fields[i + 1], c.values[i]);
            ASSERT_OK(v);
            stored.push_back(v.value());
        }
        QStringList cols, marks;
        for (size_t i = 1; i < t.fields.size(); ++i) {
            cols << quoteIdent(t.fields[i].name);
            marks << "?";
        }
        ASSERT_OK(db.exec(QString("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(qualified(kAreaSchema, "order"), cols.join(","), marks.join(",")),
                          stored));
        // In SQLite an integer primary key is the rowid, so this call returns the number given to
        // the auto field. It has to use the same connection as the insert, before another insert
        // replaces the value.
        const int64_t id = sqlite3_last_insert_rowid(db.handle());
        auto st = db.prepare(
            QString("SELECT * FROM %1 WHERE %2 = ?").arg(qualified(kAreaSchema, "order"), quoteIdent("as")));
        ASSERT_OK(st);
        ASSERT_OK(st->bind(1, Value(id)));
        // A step that fails and a step without a row both end the test here, before any column is
        // read.
        ASSERT_TRUE(st->step().valueOr(false));
        // SELECT * returns the columns in field order, so column i is field i. The field is passed
        // along because SQLite's storage classes do not tell a date from text or money from an
        // integer.
        for (size_t i = 1; i < t.fields.size(); ++i)
            EXPECT_EQ(st->column(int(i), t.fields[i]).debugString().toStdString(),
                      stored[i - 1].debugString().toStdString())
                << c.name << " field " << t.fields[i].name.toStdString();
    }
    // NULL and the empty date stay apart in storage.
    auto r = rows(
        QString("SELECT geboren IS NULL, austritt FROM %1 ORDER BY 1").arg(qualified(kAreaSchema, "order")));
    // The first column is 0 or 1, so the row whose geboren is NULL comes second. Its austritt must
    // read as "", not as NULL.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1][0].toInt(), 1);
    EXPECT_EQ(r[1][1], Value(""));
    // Currency sums in SQL are exact integers of ten-thousandths.
    EXPECT_EQ(
        db.queryValue(QString("SELECT sum(betrag) FROM %1").arg(qualified(kAreaSchema, "order")))->toInt(),
        12345678);
}
