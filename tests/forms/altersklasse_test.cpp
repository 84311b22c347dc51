// The age-class calculator on the data set's classes.
#include "common/AreaTest.h"
#include "engine/BatchScope.h"
#include "engine/Cursor.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"

namespace vtest {
namespace {

using engine::Date;
using engine::Value;
using forms::Altersklasse;

class AltersklasseTest : public AreaTest {};

Date d(int y, int m, int day) {
    return Date::of(y, m, day);
}

// Both lookups take the age as class year minus birth year, so 2015 - 1995 gives 20 even for a
// birth on 31 December. An unset year falls back to the area's year.
TEST_F(AltersklasseTest, ClassOfBirthDateSexAndYear) {
    struct Case {
        Date born;
        const char* sex;
        std::optional<int> year;
        const char* klasse;
        const char* bogen;
    };
    const Case cases[] = {
        {d(2010, 6, 1), "M", {}, "10", ""}, // 14 in the area's year 2024
        {d(2010, 6, 1), "W", {}, "11", ""},
        {d(2010, 6, 1), "M", 2025, "21", ""},   // 15: the class of his own sex before the one of both
        {d(2010, 6, 1), "W", 2025, "20", ""},   // 15: only the class of both sexes fits
        {d(1990, 2, 28), "M", {}, "30", "51"},  // 34; bow: own sex before both
        {d(1990, 2, 28), "W", {}, "31", "50"},  // 31 and 32 fit: the lower key wins
        {d(1970, 1, 1), "M", {}, "40", "51"},   // 54: the special class 05 is not a standard class
        {d(1970, 1, 1), "m", {}, "40", "51"},   // sex in any case
        {d(1995, 12, 31), "M", 2015, "21", ""}, // the year, not the day, counts: 20 in 2015
        {d(2030, 1, 1), "M", {}, "", ""},       // no class below 0
        {Date::empty(), "M", {}, "", ""},
        {Date(), "W", {}, "", ""},
        {d(1990, 2, 28), "", {}, "", ""},
    };
    Altersklasse calc(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.born.toGerman().toStdString() + " " + c.sex + " " +
                     std::to_string(c.year.value_or(0)));
        EXPECT_EQ(calc.altersklasse(c.born, QLatin1String(c.sex), c.year), QLatin1String(c.klasse));
        EXPECT_EQ(calc.bogenklasse(c.born, QLatin1String(c.sex), c.year), QLatin1String(c.bogen));
    }
    // One calculator ran all rows, including those with an empty result: finding no class, or
    // lacking a birth date or sex, is not an error.
    EXPECT_TRUE(calc.status().ok());
}

// The first lookup loads the classes and later ones use that copy: after the delete the same
// object still answers "30", while a new one finds no classes and answers "". A calculator
// therefore does not notice changes made to area.ak after its first use.
TEST_F(AltersklasseTest, ReadsTheClassTableOncePerCalculator) {
    Altersklasse calc(db());
    EXPECT_EQ(calc.altersklasse(d(1990, 2, 28), "M"), "30");
    sql("DELETE FROM area.ak");
    EXPECT_EQ(calc.altersklasse(d(1990, 2, 28), "M"), "30");
    EXPECT_EQ(Altersklasse(db()).altersklasse(d(1990, 2, 28), "M"), "");
}

// The age goes up on the birthday itself: 33 on 14 June 2024, 34 a day later. Someone born on 29
// February gets older on 1 March in a common year, so 28 February 2023 still gives 22. An empty
// birth date gives 0.
TEST_F(AltersklasseTest, CompletedYearsAroundBirthdays) {
    struct Case {
        Date born;
        QDate today;
        int age;
    };
    const Case cases[] = {
        {d(1990, 6, 15), {2024, 6, 14}, 33}, {d(1990, 6, 15), {2024, 6, 15}, 34},
        {d(2000, 2, 29), {2024, 2, 28}, 23}, {d(2000, 2, 29), {2024, 2, 29}, 24},
        {d(2000, 2, 29), {2023, 2, 28}, 22}, {d(2000, 2, 29), {2023, 3, 1}, 23},
        {d(2000, 12, 31), {2001, 1, 1}, 0},  {Date::empty(), {2024, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        // getalter_akt takes no reference date, so the current day is set around the call, for one
        // pass of the loop.
        forms::ScopedToday today(c.today);
        EXPECT_EQ(Altersklasse::getalter_akt(c.born), c.age)
            << c.born.toGerman().toStdString() << " am " << c.today.toString(Qt::ISODate).toStdString();
    }
}

class AddAltersklassenTest : public AreaTest {
protected:
    // Gives each row as "akprim|hauptak|wahlak"; the fixed sort order lets the tests compare whole
    // lists.
    QStringList classes(const QString& mkqnr) {
        return rows(
            "SELECT akprim, hauptak, wahlak FROM area.mitglak WHERE mkqnr = ? ORDER BY akprim, hauptak",
            {Value(mkqnr)});
    }
};

TEST_F(AddAltersklassenTest, MainClassAndSubstitutesReplaceTheOldRowsAndKeepNinesAndOthers) {
    struct Case {
        const char* sex;
        Date born;
        QStringList before;
        QStringList after;
    };
    const Case cases[] = {
        // Herren with the substitute 40; the substitute "0" is none.
        {"M", d(1990, 2, 28), {}, {"3000M|1|1", "4000M|0|0"}},
        // Damen with two substitutes; the old class goes, the special class "9…" stays.
        {"W",
         d(1990, 2, 28),
         {"1100W|1|1", "9000W|0|0"},
         {"3100W|1|1", "4100W|0|0", "4200W|0|0", "9000W|0|0"}},
        // A class without class decision: no substitutes.
        {"M", d(1970, 1, 1), {"3000M|1|1", "4000M|0|0"}, {"4000B|1|1"}},
        // A right row with wrong flags is replaced.
        {"M", d(2010, 6, 1), {"1000M|0|0"}, {"1000M|1|1"}},
    };
    Altersklasse calc(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sex) + " " + c.born.toGerman().toStdString());
        // Removes what the preceding case left, so that only the rows of its own `before` count as
        // old.
        sql("DELETE FROM area.mitglak WHERE mkqnr = 'X1'");
        for (const QString& r : c.before) {
            // "1100W|1|1" splits into the key "1100W" and the flags 1 and 1, undoing the format of
            // classes().
            const QStringList f = r.split(u'|');
            sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES ('X1', ?, ?, ?)",
                {Value(f[0]), Value(f[1].toInt()), Value(f[2].toInt())});
        }
        engine::BatchScope batch(db());
        EXPECT_TRUE(calc.add_altersklassen("X1", QLatin1String(c.sex), c.born));
        // The batch has to end without error before the rows are read back; otherwise the
        // comparison would say nothing about the calculator.
        ASSERT_TRUE(batch.finish().ok());
        EXPECT_EQ(classes("X1"), c.after);
        // Another member's rows are not touched.
        EXPECT_EQ(classes(kAnna), (QStringList{"3100W|1|1", "9000W|0|0"}));
    }
    EXPECT_TRUE(calc.status().ok());
}

// The row count alone would not reveal rows that were deleted and written again, so the count of
// mitglak__del has to stay the same too.
TEST_F(AddAltersklassenTest, ASecondRunChangesNothing) {
    Altersklasse calc(db());
    ASSERT_TRUE(calc.add_altersklassen("X2", "W", d(1990, 2, 28)));
    const QStringList first = classes("X2");
    const int rowsBefore = count("SELECT count(*) FROM area.mitglak");
    const int deletedBefore = count("SELECT count(*) FROM area.mitglak__del");
    ASSERT_TRUE(calc.add_altersklassen("X2", "W", d(1990, 2, 28)));
    EXPECT_EQ(classes("X2"), first);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglak"), rowsBefore);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglak__del"), deletedBefore);
}

// Given a cursor, the calculator changes rows only in its buffer and leaves the commit to the
// caller, so the store shows Anna's old rows until then.
TEST_F(AddAltersklassenTest, OnABufferedCursorTheRowsWaitForTheCallersCommit) {
    auto c =
        engine::Cursor::openTable(db(), engine::kAreaSchema, "mitglak", "ak_buf", engine::Buffering::Table);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE((*c)->setFilter(engine::Filter::equals("mkqnr", Value(kAnna))).ok());
    Altersklasse calc(db());
    // Anna (W, 1980) is 44 in 2024: Damen with its substitutes.
    ASSERT_TRUE(calc.add_altersklassen(**c, kAnna, "W", d(1980, 5, 15)));
    ASSERT_TRUE(calc.add_altersklassen(**c, kAnna, "W", d(1980, 5, 15)));
    EXPECT_EQ(classes(kAnna), (QStringList{"3100W|1|1", "9000W|0|0"}));
    // Only 4100W and 4200W are pending, as 3100W already has the right flags and 9000W is left
    // alone. The second call must find the buffered rows; adding them again would make this 4.
    EXPECT_EQ((*c)->pendingRowCount(), 2);
    ASSERT_TRUE((*c)->commit().ok());
    EXPECT_EQ(classes(kAnna), (QStringList{"3100W|1|1", "4100W|0|0", "4200W|0|0", "9000W|0|0"}));
}

// A failed save rolls its transaction back and hands the rows it wrote back to the cursor; the
// retry finds them there and writes each once.
TEST_F(AddAltersklassenTest, RowsHandedBackByARollbackAreFoundAgain) {
    for (engine::Buffering b : {engine::Buffering::Row, engine::Buffering::Table}) {
        SCOPED_TRACE(int(b));
        auto c = engine::Cursor::openTable(db(), engine::kAreaSchema, "mitglak", "ak_tx", b);
        ASSERT_TRUE(c.ok());
        engine::Cursor& ak = **c;
        ASSERT_TRUE(ak.setFilter(engine::Filter::equals("mkqnr", Value("X3"))).ok());
        Altersklasse calc(db());
        // The first pass rolls back and the second commits, both on the same cursor, so the second
        // starts with the rows the first one got back.
        for (bool commits : {false, true}) {
            engine::Transaction tx(db());
            ASSERT_TRUE(calc.add_altersklassen(ak, "X3", "W", d(1990, 3, 2)));
            // This commit succeeds in both passes; whether the rows last is decided by the
            // transaction around it.
            ASSERT_TRUE(ak.commit().ok());
            ASSERT_TRUE((commits ? tx.commit() : tx.rollback()).ok());
            EXPECT_EQ(ak.hasChanges(), !commits);
        }
        EXPECT_EQ(classes("X3"), (QStringList{"3100W|1|1", "4100W|0|0", "4200W|0|0"}));
        // The next buffering mode must start without stored rows for X3.
        sql("DELETE FROM area.mitglak WHERE mkqnr = 'X3'");
    }
}

// Each row fails one condition, and the call then returns false before replacing anything, so even
// the old rows stay. A birth in 2030 gives 2024 - 2030 = -6, for which there is no class.
TEST_F(AddAltersklassenTest, WithoutBirthDateSexOrClassNothingChanges) {
    struct Case {
        const char* sex;
        Date born;
    };
    const Case cases[] = {{"W", Date::empty()}, {"W", Date()}, {"", d(1980, 5, 15)}, {"W", d(2030, 1, 1)}};
    Altersklasse calc(db());
    for (const Case& c : cases) {
        EXPECT_FALSE(calc.add_altersklassen(kAnna, QLatin1String(c.sex), c.born));
        EXPECT_EQ(classes(kAnna), (QStringList{"3100W|1|1", "9000W|0|0"}));
    }
}

} // namespace
} // namespace vtest
