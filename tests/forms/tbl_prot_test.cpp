// The protocol table of the installation: made when missing, kept by the seeds, its lines written
// as the table holds them, and held by one run at a time.
#include "common/AreaTest.h"
#include "datastore/system_tables.h"
#include "forms/tbl_prot.h"

#include <QFile>

namespace vtest {
namespace {

using engine::Value;

class TblProtTest : public AreaTest {};

// The drop makes the first ensure_tbl_prot() create the table from nothing. A line is then
// written, and the later calls must leave it in place: a table dropped and made again would lose
// the row checked at the end.
TEST_F(TblProtTest, MadeWhenMissingAndKeptByEveryLaterStartAndSeedRefresh) {
    sql(QStringLiteral("DROP TABLE IF EXISTS sys.tbl_prot"));
    ASSERT_FALSE(db().hasTable(engine::kSysSchema, forms::kTblProt));
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    auto def = db().tableDef(engine::kSysSchema, forms::kTblProt);
    ASSERT_TRUE(def.ok());
    QStringList layout;
    // Each field becomes one string of name, type number and width, so a failure prints the whole
    // layout. The fields must also come in this order.
    for (const engine::FieldDef& f : def->fields)
        layout << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.width);
    EXPECT_EQ(layout, (QStringList{"mkqnr 0 12", "fname 0 45", "vname 0 30", "ptext 0 254", "oldwkj 2 4"}));

    ASSERT_TRUE(forms::WriteProtokoll(db(), kAnna, "Adler", "Anna", QStringLiteral("Zeile")).ok());
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    // Newer seed rows replace the shipped tables, never the protocol.
    QFile version(paths->tblsys() + QStringLiteral("/VERSION"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly | QIODevice::Truncate));
    version.write("999\n");
    version.close();
    ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT mkqnr, ptext FROM sys.tbl_prot")), QStringList{kAnna + "|Zeile"});
}

TEST_F(TblProtTest, LinesAreStoredAsTheTableHoldsThem) {
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    ASSERT_TRUE(forms::clear_tbl_prot(db()).ok());
    // One call of WriteProtokoll and the row it must leave: `stored` holds the five columns joined
    // by "|", with NULL spelled out.
    struct Case {
        Value mkqnr, fname, vname;
        std::optional<QString> ptext;
        std::optional<int> oldwkj;
        QString stored;
    };
    const QString wide = QString(300, u'x');
    // The first case loses the trailing blanks of the name, while the blanks inside ptext stay. A
    // missing ptext becomes "--> unbekannt", empty Values become NULL, and 300 characters are cut
    // to the 254 of the column.
    const Case cases[] = {
        {kAnna,
         "Adler   ",
         "Anna",
         QStringLiteral("Schreibweise von Name...: Adler   /Adlerr"),
         {},
         kAnna + "|Adler|Anna|Schreibweise von Name...: Adler   /Adlerr|NULL"},
        {kBernd, "Berg", "Bernd", std::nullopt, {}, kBernd + "|Berg|Bernd|--> unbekannt|NULL"},
        {"KQ9999999999",
         "1234",
         "10",
         QStringLiteral("Funktion - Unterschiedliche Mitglieder."),
         {},
         "KQ9999999999|1234|10|Funktion - Unterschiedliche Mitglieder.|NULL"},
        {Value(), Value(), Value(), wide, 2023, "NULL|NULL|NULL|" + QString(254, u'x') + "|2023"},
    };
    // The lines are all written before the first read, so ORDER BY rowid also proves that they are
    // appended in call order.
    for (const Case& c : cases)
        ASSERT_TRUE(forms::WriteProtokoll(db(), c.mkqnr, c.fname, c.vname, c.ptext, c.oldwkj).ok());
    QStringList expected;
    for (const Case& c : cases)
        expected << c.stored;
    EXPECT_EQ(
        rows(QStringLiteral("SELECT mkqnr, fname, vname, ptext, oldwkj FROM sys.tbl_prot ORDER BY rowid")),
        expected);
    ASSERT_TRUE(forms::clear_tbl_prot(db()).ok());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sys.tbl_prot")), 0);
}

TEST_F(TblProtTest, OneRunAtATimeHoldsTheProtocol) {
    // `first` stays alive through the second attempt, which must fail although it comes from a
    // different form name. Only its release() lets frm_wkj in.
    auto first = forms::hold_tbl_prot(QStringLiteral("frm_abgleich"));
    ASSERT_TRUE(first.ok());
    auto second = forms::hold_tbl_prot(QStringLiteral("frm_wkj"));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().number, engine::ErrFileInUse);
    first->release();
    EXPECT_TRUE(forms::hold_tbl_prot(QStringLiteral("frm_wkj")).ok());
}

} // namespace
} // namespace vtest
