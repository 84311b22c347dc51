// Filter texts: the conditions the builder writes, and reading texts into bound filters that
// select the same rows as hand-written SQL.
#include "datastore/area_schema.h"
#include "forms/filter_fixture.h"
#include "forms/filter_text.h"

#include <gtest/gtest.h>

namespace ftest {
namespace {

using engine::Value;
using forms::FilterField;
using forms::WriteOutcome;

// A fixed year handed to the parser, so that ages and years of membership do not depend on the day
// the tests run.
constexpr int kYear = 2026;

// One call of the writer: field expression, type letter, operator and typed value, then the
// expected outcome and text. The text is empty unless the outcome is Written.
struct WriteCase {
    const char* feldKurz;
    const char* typ;
    const char* op;
    const char* value;
    forms::WriteOutcome outcome;
    const char* text;
};

TEST(FilterTextWriter, WritesEachTypeAndPseudoField) {
    // Type letters and the names of the calculated fields are read without regard to case, and
    // blanks behind such a name are ignored. A value that is no date is Incomplete, but an unknown
    // yes/no word such as "JA" in capitals gives Nothing. For the telephone kind, 999 with == or
    // <= asks for no telephone and with != or >= for one; <, > and like have no meaning there and
    // write nothing.
    const WriteCase cases[] = {
        {"mitgl.fname", "C", "==", " Müller ", forms::WriteOutcome::Written, "mitgl.fname == 'Müller'"},
        {"mitgl.fname", "c", "like", "Mül", forms::WriteOutcome::Written, "mitgl.fname like 'Mül%'"},
        {"mitgl.fname", "C", "!=", "O'Neil", forms::WriteOutcome::Written, "mitgl.fname != 'O''Neil'"},
        {"mitgl.geboren", "D", "<", "10.05.1980", forms::WriteOutcome::Written,
         "mitgl.geboren < CTOD('10.05.1980')"},
        {"mitgl.geboren", "D", "==", "31.02.2000", forms::WriteOutcome::Incomplete, ""},
        {"mitgl.geboren", "D", "==", "morgen", forms::WriteOutcome::Incomplete, ""},
        {"mitgl.beitrag", "Y", ">", "12,50", forms::WriteOutcome::Written, "mitgl.beitrag > 12.50"},
        {"mitgl.bankeinzug", "L", "==", "Ja", forms::WriteOutcome::Written, "mitgl.bankeinzug == .t."},
        {"mitgl.bankeinzug", "L", "==", "j", forms::WriteOutcome::Written, "mitgl.bankeinzug == .t."},
        {"mitgl.bankeinzug", "l", "!=", "Nein", forms::WriteOutcome::Written, "mitgl.bankeinzug != .f."},
        {"mitgl.bankeinzug", "L", "==", ".f.", forms::WriteOutcome::Written, "mitgl.bankeinzug == .f."},
        {"mitgl.bankeinzug", "L", "==", "JA", forms::WriteOutcome::Nothing, ""},
        {"mitgl.bankeinzug", "L", "==", "vielleicht", forms::WriteOutcome::Nothing, ""},
        {"MIALTER", "N", ">=", "40", forms::WriteOutcome::Written, "YEAR(DATE())-YEAR(geboren) >= 40"},
        {"mialter  ", "I", "<", "30", forms::WriteOutcome::Written, "YEAR(DATE())-YEAR(geboren) < 30"},
        {"JAHREVE", "N", "==", "25", forms::WriteOutcome::Written, "YEAR(DATE())-YEAR(eintritt) == 25"},
        {"JAHREDSB", "N", ">", "10", forms::WriteOutcome::Written, "YEAR(DATE())-YEAR(eintrdsb) > 10"},
        {"JahreZORV", "N", "<=", "5", forms::WriteOutcome::Written, "YEAR(DATE())-YEAR(eintrzorv) <= 5"},
        {"MIGEBMO", "N", "==", "5", forms::WriteOutcome::Written, "MONTH(geboren) == 5"},
        {"MIGEBDAY", "N", "!=", "10", forms::WriteOutcome::Written, "DAY(geboren) != 10"},
        {"STATUS", "N", "==", "2", forms::WriteOutcome::Written, "status.status == 2"},
        {"MITGLTEL.TELBEZ_ID", "N", "==", "999", forms::WriteOutcome::Written, "MITGLTEL.TELBEZ_ID IS NULL"},
        {"MITGLTEL.TELBEZ_ID", "N", "<=", "999", forms::WriteOutcome::Written, "MITGLTEL.TELBEZ_ID IS NULL"},
        {"MITGLTEL.TELBEZ_ID", "N", "!=", "999", forms::WriteOutcome::Written,
         "MITGLTEL.TELBEZ_ID IS NOT NULL"},
        {"MITGLTEL.TELBEZ_ID", "N", ">=", "999", forms::WriteOutcome::Written,
         "MITGLTEL.TELBEZ_ID IS NOT NULL"},
        {"MITGLTEL.TELBEZ_ID", "N", "<", "999", forms::WriteOutcome::Nothing, ""},
        {"MITGLTEL.TELBEZ_ID", "N", ">", "999", forms::WriteOutcome::Nothing, ""},
        {"MITGLTEL.TELBEZ_ID", "N", "like", "999", forms::WriteOutcome::Nothing, ""},
        {"MITGLTEL.TELBEZ_ID", "N", "==", "3", forms::WriteOutcome::Written, "MITGLTEL.TELBEZ_ID == 3"},
        {"MITGLTEL.TELBEZ_ID", "N", "==", "9999", forms::WriteOutcome::Nothing, ""},
        {"mitgl.abt_id", "N", "==", "2", forms::WriteOutcome::Written, "mitgl.abt_id == 2"},
    };
    for (const WriteCase& c : cases) {
        // Only expression and type letter change from case to case; name and table stay the same
        // and the list table is empty.
        const forms::FilterField f{"Feld", c.feldKurz, "mitgl", "", c.typ};
        const auto w = forms::writeCondition(f, c.op, c.value);
        EXPECT_EQ(w.outcome, c.outcome) << c.feldKurz << " " << c.op << " " << c.value;
        EXPECT_EQ(w.text, QString::fromUtf8(c.text)) << c.feldKurz << " " << c.op << " " << c.value;
        // Without a written condition there is no text to read back.
        if (w.outcome != forms::WriteOutcome::Written)
            continue;
        // Whatever the builder writes is read back.
        const auto parsed = forms::parseFilterText(
            w.text, *forms::PoolExpressions::of("Mitglieder", datastore::area_table), kYear);
        // The message is fetched only after a failure, since a successful result carries no error.
        EXPECT_TRUE(parsed.ok()) << w.text.toStdString() << ": "
                                 << (parsed ? "" : parsed.error().message.toStdString());
    }
}

TEST(FilterTextWriter, ConnectorsLeaveTheTextOpen) {
    // A text is open when it ends in a connector in capitals, with or without blanks behind it; a
    // small "or" does not count.
    EXPECT_TRUE(forms::filterTextIsOpen("mitgl.plz == '1' AND"));
    EXPECT_TRUE(forms::filterTextIsOpen("mitgl.plz == '1' OR  "));
    EXPECT_FALSE(forms::filterTextIsOpen("mitgl.plz == '1' or"));
    EXPECT_FALSE(forms::filterTextIsOpen("Alle"));
}

// Gives the parser tests the member database of the fixture under a suite name of their own.
class FilterTextParser : public FilterFixture {};

// handSql is only the condition that follows WHERE. It is written by hand, so the expected rows do
// not come from the parser itself.
struct ParseCase {
    const char* text;
    const char* handSql;
};

TEST_F(FilterTextParser, SelectsTheRowsOfTheHandWrittenCondition) {
    // Shows the rules that decide which rows match. Trailing blanks do not count in a text
    // comparison, 'mül%' finds Müller and MÜLLER alike, and AND binds tighter than OR. An empty
    // date counts as day 0 and year 0, so member 3 without an entry date gets 2026 - 0 = 2026
    // years. Amounts are stored in ten-thousandths: 20.5 is compared with 205000. Of the ages 46,
    // 36, 51, 2026 and 25 only member 5 is below 30.
    const ParseCase cases[] = {
        {"Alle", "1"},
        {"Alle   ", "1"},
        {"mitgl.fname == 'Maier'", "mitgl.mid = 5"},
        {"mitgl.fname == 'Maier   '", "mitgl.mid = 5"},
        {"fname != 'Maier'", "mitgl.mid <> 5"},
        {"mitgl.fname == 'O''Neil'", "mitgl.mid = 2"},
        {"mitgl.fname like 'mül%'", "mitgl.mid IN (1, 4)"},
        {"mitgl.fname like 'M_ier%'", "mitgl.mid = 5"},
        {"mitgl.vname == 'Hans' OR mitgl.vname == 'Anna' AND mitgl.status == 1",
         "mitgl.vname = 'Hans' OR (mitgl.vname = 'Anna' AND mitgl.status = 1)"},
        {"mitgl.vname == 'Anna' AND mitgl.status == 1 OR mitgl.vname == 'Eva'", "mitgl.mid IN (3, 5)"},
        {"MONTH(geboren) == 5", "mitgl.mid IN (1, 5)"},
        {"month(geboren) == 5", "mitgl.mid IN (1, 5)"},
        {"DAY(geboren) == 0", "mitgl.mid = 4"},
        {"YEAR(DATE())-YEAR(geboren) >= 40", "2026 - zyear(mitgl.geboren) >= 40"},
        {"MIALTER < 30", "mitgl.mid = 5"},
        {"YEAR(DATE())-YEAR(eintritt) == 2026", "mitgl.mid = 3"},
        {"mitgl.geboren < CTOD('01.01.1990')", "mitgl.geboren < '1990-01-01'"},
        {"mitgl.geboren == CTOD('  .  .    ')", "mitgl.mid = 4"},
        {"mitgl.beitrag > 20.5", "mitgl.beitrag > 205000"},
        {"mitgl.beitrag <= 3", "mitgl.beitrag <= 30000"},
        {"mitgl.bankeinzug == .t.", "mitgl.bankeinzug = 1"},
        {"mitgl.bankeinzug != .T.", "mitgl.bankeinzug = 0"},
        {"status.status == 2", "status.status = 2"},
        {"STATUS == 1", "status.status = 1"},
        {"status.statusbez IS NULL", "mitgl.mid = 4"},
        {"status.statusbez IS NOT NULL AND mitgl.vname == 'Anna'", "mitgl.mid IN (2, 3)"},
        {"mitgl.fname   ==   'Mahler'", "mitgl.mid = 3"},
    };
    // The pool decides which columns and calculated fields a text may use, and can be shared by
    // all the cases because parsing only reads it.
    const auto pool = forms::PoolExpressions::of("Mitglieder", datastore::area_table);
    ASSERT_TRUE(pool);
    for (const ParseCase& c : cases) {
        const auto f = forms::parseFilterText(QString::fromUtf8(c.text), *pool, kYear);
        // Has to end the test on a failure, because the filter is taken out of the result right
        // below.
        ASSERT_TRUE(f.ok()) << c.text << ": " << f.error().message.toStdString();
        // Compares the rows found and not the SQL, so the parser may word its condition
        // differently.
        EXPECT_EQ(mids(f.value()), mids(QString::fromUtf8(c.handSql))) << c.text;
        // No value of the text stands in the SQL.
        for (const char* literal : {"Maier", "Neil", "mül", "1990", "20.5", "Anna", "Hans"})
            EXPECT_FALSE(f.value().sql().contains(QString::fromUtf8(literal))) << c.text;
    }
}

TEST_F(FilterTextParser, BindsEveryValue) {
    const auto pool = forms::PoolExpressions::of("Mitglieder", datastore::area_table);
    auto f = forms::parseFilterText(
        "mitgl.fname == 'O''Neil' OR MIALTER > 40 AND mitgl.geboren >= CTOD('1.2.1970')", *pool, kYear);
    ASSERT_TRUE(f.ok());
    // Values are bound in the order in which they stand in the text. MIALTER brings two of them,
    // the given year and then the 40. The doubled quote is a single one again, and the date
    // 1.2.1970 is accepted without leading zeros.
    const std::vector<Value> expected = {Value("O'Neil"), Value(kYear), Value(40),
                                         Value(*engine::Date::parseGerman("01.02.1970"))};
    // The sizes are compared first, so that the loop does not read past the end of the bound
    // values.
    ASSERT_EQ(f.value().params().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(f.value().params()[i].toText(), expected[i].toText()) << i;
    // Values are compared as text above, which does not tell a date from a string of the same
    // wording; the kind is therefore checked as well.
    EXPECT_EQ(f.value().params()[3].kind(), Value::Kind::Date);
}

TEST_F(FilterTextParser, RefusesTextOutsideTheGrammar) {
    // Everything outside the small grammar must fail as a whole and not be read in part. "Alle" is
    // accepted in this spelling only. In 'a'' the two quotes stand for one quote inside the text,
    // so the string has no end. Brackets, a single =, a decimal comma, a connector with nothing
    // behind it and two conditions without a connector are refused too, as is a value whose type
    // does not fit the column.
    const char* refused[] = {
        "alle",
        "",
        "   ",
        "mitgl.unbekannt == 1",
        "lvve.sb == 1",                             // a column of another pool's table
        "mitgltel.tel_email == 'x'",                // a table the member lists do not offer
        "mitgl.fname == (SELECT fname FROM mitgl)", // a subquery
        "upper(mitgl.fname) == 'A'",                // a function
        "mitgl.fname == 'a'; DROP TABLE mitgl",     // a semicolon
        "mitgl.fname == 'a' OR 1 == 1",
        "mitgl.fname == 'abc", // unclosed quote
        "mitgl.fname == 'a''",
        "mitgl.fname == 'a' AND",
        "mitgl.fname == 'a' OR",
        "mitgl.fname = 'a'",
        "mitgl.fname == 5",              // a number for a text field
        "mitgl.geboren == '01.01.2000'", // text for a date
        "mitgl.geboren == CTOD('31.02.2000')",
        "mitgl.beitrag > 1,5",
        "mitgl.bankeinzug == 1",
        "MIALTER == abc",
        "(mitgl.fname == 'a')",
        "mitgl.fname == 'a' mitgl.vname == 'b'",
        "mitgl.fname IS EMPTY",
    };
    const auto pool = forms::PoolExpressions::of("Mitglieder", datastore::area_table);
    for (const char* text : refused) {
        // Texts go to the parser only and are not run; a refusal is an error result.
        const auto f = forms::parseFilterText(QString::fromUtf8(text), *pool, kYear);
        EXPECT_FALSE(f.ok()) << text;
    }
    // The table is still there after the attempts.
    EXPECT_EQ(mids("1").size(), 5);
}

TEST(FilterTextPools, EachPoolHasItsOwnColumns) {
    // An unknown pool name gives an empty pointer, so the result has to be tested before it is
    // dereferenced.
    EXPECT_FALSE(forms::PoolExpressions::of("Unbekannt", datastore::area_table));
    const auto offices = forms::PoolExpressions::of("Funktionsträger", datastore::area_table);
    ASSERT_TRUE(offices);
    // Both tables belong to this pool, and conditions on them can be joined in one text.
    EXPECT_TRUE(forms::parseFilterText("lvve.sb == 3 AND mitglfkt.aktiv == .t.", *offices, kYear).ok());
    // The same condition is accepted for the pool "Mitglieder" further up, so it is the pool and
    // not the grammar that refuses it.
    EXPECT_FALSE(forms::parseFilterText("status.status == 1", *offices, kYear).ok());
    // A bare name is taken only where one table of the pool has it.
    EXPECT_TRUE(forms::parseFilterText("aktiv == .t.", *offices, kYear).ok());
    EXPECT_FALSE(forms::parseFilterText("venr == '1'", *offices, kYear).ok());
    // Offers a calculated field, but no status table.
    const auto years = forms::PoolExpressions::of("Mitgliedsjahre", datastore::area_table);
    ASSERT_TRUE(years);
    EXPECT_TRUE(forms::parseFilterText("JAHREZORV > 3", *years, kYear).ok());
    EXPECT_FALSE(forms::parseFilterText("status.status == 1", *years, kYear).ok());
}

} // namespace
} // namespace ftest
