// The structure update: a new container receives the additions and a second run changes nothing;
// an older container is reconciled table by table whatever name the call list uses; status tidying;
// the PDF printer step without a printer installer.
#include "datastore/area_schema.h"
#include "datastore/mv_update.h"
#include "reorg_fixture.h"

#include <QFile>

using namespace datastore;
using engine::Value;

namespace {

// Runs the steps of MvUpdate on an area database and compares the fields, tags, views and status
// values they leave. startSequence is the common path: a test calls it on a new or damaged area
// and compares schemaSnapshot before and after. makeOlder and dropTable build the outdated states
// that single steps then have to repair. The steps report nothing to the user, so several tests
// also require that no dialog was shown.
class MvUpdateTest : public vtest::AreaDb {
protected:
    // The start sequence in the order the start program runs it.
    void startSequence() {
        // Each start gets a new MvUpdate, so a second run can rely only on what is stored in the
        // area. The object writes the printer result through the pointer to pdfOk.
        MvUpdate u(db, engine::kAreaSchema, &pdfOk);
        u.m_update_view_wkmitgl();
        u.m_update_view_vevorstand();
        u.m_add_listen();
        u.m_add_index("MITGLBU");
        u.m_add_index("KONTEN");
        // One name is enough to reconcile the tables, so the later rounds meet fields that are
        // already there and must leave them alone.
        for (const char* t :
             {"VE", "LVVE", "MITGLWK", "MITGLBU", "C_SATZ", "MELDG", "MITGLDZ", "WKMELDG", "WKAUSW"})
            u.m_add_field(t);
        u.m_add_table();
        u.m_add_table_mitglbh();
        u.m_bereinige_status();
        u.m_install_pdf_printer();
    }
    // Replaces a table by an older layout without `missing` fields.
    void makeOlder(const QString& table, const QStringList& missing) {
        // A copy, so that erasing fields does not touch the definition the update compares with.
        // The names in `missing` must be spelled as in that definition, for example venrdsb;
        // another spelling removes nothing.
        engine::TableDef def = *area_table(table);
        std::erase_if(def.fields, [&](const engine::FieldDef& f) { return missing.contains(f.name); });
        // The present table has to go first, since createTable does not replace an existing one.
        dropTable(table);
        ASSERT_TRUE(db.createTable(engine::kAreaSchema, def).ok());
    }
    void dropTable(const QString& table) {
        // A table consists of four parts: the table, its companion ending in __del, and its rows
        // in _fields and _tags. All of them have to go, or the catalogue would still describe a
        // table that does not exist.
        exec(QStringLiteral("DROP TABLE area.%1").arg(engine::quoteIdent(table)));
        exec(QStringLiteral("DROP TABLE area.%1").arg(engine::quoteIdent(table + "__del")));
        exec("DELETE FROM area._fields WHERE tbl = ?", {Value(table)});
        exec("DELETE FROM area._tags WHERE tbl = ?", {Value(table)});
    }
    // The area file's change counter, which every commit that changes the file advances.
    QByteArray changeCounter() const {
        // SQLite keeps this counter in the four bytes at offset 24 of the file header. The bytes
        // are compared only for equality, so they need no conversion; a failed open or seek gives
        // an empty array.
        QFile file(db.schemaPath("area"));
        return file.open(QIODevice::ReadOnly) && file.seek(24) ? file.read(4) : QByteArray();
    }
    // Starts as true so that the false expected after a start must have been written by the
    // printer step.
    bool pdfOk = true;
};

TEST_F(MvUpdateTest, ANewDatabaseGetsTheAdditionsAndASecondStartChangesNothing) {
    startSequence();
    EXPECT_TRUE(db.hasField("area", "mitglbu", "fuer_mid"));
    EXPECT_TRUE(db.hasField("area", "mldg", "titel"));
    EXPECT_TRUE(db.hasField("area", "buchung", "st_id"));
    EXPECT_EQ(tagNames("mitglbu"), QStringList{"mid"});
    EXPECT_EQ(tagNames("konten"), (QStringList{"id", "kontonr"}));
    EXPECT_EQ(tagNames("plz"), (QStringList{"plz", "plzort", "plzid"}));
    EXPECT_EQ(tagNames("mitgl").size(), 14); // the six extra member tags from the first start
    auto titel = db.tableDef("area", "mldg")->field("titel");
    ASSERT_TRUE(titel);
    EXPECT_EQ(titel->width, 30);
    EXPECT_FALSE(pdfOk) << "without the print output the PDF printer is not ready";
    EXPECT_TRUE(dialogs.shown().empty());

    // The snapshot shows a changed structure, the counter also a write that leaves the structure
    // as it was. Both are needed to say that the second start did nothing.
    const QString once = schemaSnapshot();
    const QByteArray counter = changeCounter();
    startSequence();
    EXPECT_EQ(schemaSnapshot(), once);
    EXPECT_EQ(changeCounter(), counter) << "a second start wrote into the area";
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(MvUpdateTest, AViewThatDiffersFromItsDefinitionOrIsMissingIsRenewed) {
    startSequence();
    const QString once = schemaSnapshot();
    // Three ways in which a view and its entry in _views can disagree: the stored definition
    // differs, the view is gone but its entry remains, or the entry is gone but the view remains.
    const char* damage[] = {"UPDATE area._views SET sel = 'SELECT 1 AS x' WHERE name = 'v_wkmitgl'",
                            "DROP VIEW area.v_vevorstand",
                            "DELETE FROM area._views WHERE name = 'v_vevorstand'"};
    for (const char* sql : damage) {
        // Each round starts from a repaired area, because the one before had to end with the same
        // snapshot.
        exec(sql);
        startSequence();
        EXPECT_EQ(schemaSnapshot(), once) << sql;
        EXPECT_TRUE(db.viewDef("area", "v_wkmitgl").ok() && db.viewDef("area", "v_vevorstand").ok()) << sql;
    }
}

TEST_F(MvUpdateTest, AnOlderDatabaseIsReconciledAndExistingRowsHoldBlankValues) {
    makeOlder("ve", {"venrdsb", "internet"});
    exec("INSERT INTO area.ve (venr, kurzbez1) VALUES ('0815', 'SV')");
    exec("INSERT INTO area.mitglbu (mid, buchtext) VALUES (7, 'Beitrag')");
    exec("INSERT INTO area.mldg (mid, fname) VALUES (7, 'Meier')");
    exec("INSERT INTO area.buchung (konto, buchtext) VALUES (1000, 'Kasse')");
    // konten keeps its table but loses its tags, and wkausw goes completely: two kinds of damage
    // that m_add_field must not be expected to repair.
    ASSERT_TRUE(db.dropAllTags("area", "konten").ok());
    dropTable("wkausw");

    // Any single name reconciles every table: "MELDG" names no table, yet mldg gets its title.
    MvUpdate u(db);
    u.m_add_field("MELDG");
    EXPECT_TRUE(db.hasField("area", "ve", "venrdsb"));
    EXPECT_TRUE(db.hasField("area", "ve", "internet"));
    // The row was inserted before the field existed. The text comparison and the null check belong
    // together, since the old row must hold a real blank and not null.
    EXPECT_EQ(db.queryValue("SELECT titel FROM area.mldg")->toText(), "");
    EXPECT_FALSE(db.queryValue("SELECT titel FROM area.mldg")->isNull());
    EXPECT_EQ(db.queryValue("SELECT fuer_mid FROM area.mitglbu")->toInt(), 0);
    EXPECT_FALSE(db.queryValue("SELECT fuer_mid FROM area.mitglbu")->isNull());
    EXPECT_FALSE(db.queryValue("SELECT st_id FROM area.buchung")->isNull());
    EXPECT_EQ(db.queryValue("SELECT venrdsb FROM area.ve")->toText(), "");
    EXPECT_EQ(db.queryValue("SELECT kurzbez1 FROM area.ve")->toText(), "SV") << "existing data kept";
    EXPECT_EQ(db.tableDef("area", "ve")->fields.back().name, "venrdsb") << "added at the end";

    // Like the field step, the index step is not bound to its argument: called with MITGLBU, it
    // brings back the tags of konten.
    u.m_add_index("MITGLBU");
    EXPECT_EQ(tagNames("konten"), (QStringList{"id", "kontonr"}));
    // Neither the field step nor the index step creates a missing table; that is left to
    // m_add_table.
    EXPECT_FALSE(db.hasTable("area", "wkausw"));
    u.m_add_table();
    ASSERT_TRUE(db.hasTable("area", "wkausw"));
    EXPECT_EQ(db.tableDef("area", "wkausw")->fields.size(), area_table("wkausw")->fields.size());
    EXPECT_TRUE(dialogs.shown().empty());

    // A new posting also gets 0 for the member charged for.
    exec("INSERT INTO area.mitglbu (mid) VALUES (8)");
    EXPECT_EQ(db.queryValue("SELECT fuer_mid FROM area.mitglbu WHERE mid = 8")->toInt(), 0);
}

TEST_F(MvUpdateTest, TheMemberTableGetsItsExtraTagsOnlyWithExactlyEightTags) {
    // The creation leaves 8 tags: the update brings them to 14.
    ASSERT_EQ(tagNames("mitgl").size(), 8);
    MvUpdate(db).m_add_index("MITGLBU");
    // Skips the 8 tags from the creation and compares the 6 added behind them, which gives 14.
    EXPECT_EQ(tagNames("mitgl").mid(8),
              (QStringList{"geschlecht", "strasse", "land", "plz", "ort", "zusatz1"}));
    // 13 and 9 tags stay as they are.
    for (int expected : {13, 9}) {
        // The counts must go down, because the loop below only removes tags: from 14 to 13, then
        // from 13 to 9. Either side of 8 to 14 counts as a state the update does not touch.
        SCOPED_TRACE(expected);
        while (tagNames("mitgl").size() > expected)
            ASSERT_TRUE(db.dropTag("area", "mitgl", tagNames("mitgl").back()).ok());
        MvUpdate(db).m_add_index("KONTEN");
        EXPECT_EQ(tagNames("mitgl").size(), expected);
    }
}

TEST_F(MvUpdateTest, StatusValuesAreTidied) {
    // One row for each case: 'a' is raised to A, null with a leaving date becomes L, null without
    // one becomes A, L is kept, and the unknown X becomes A.
    exec("INSERT INTO area.mitglve (mkqnr, venr, status, ausdat) VALUES"
         " ('KQ1', '0815', 'a', ''), ('KQ2', '0815', NULL, '2009-01-31'), ('KQ3', '0815', NULL, ''),"
         " ('KQ4', '0815', 'L', ''), ('KQ5', '0815', 'X', NULL)");
    // Only the null changes, to 0; the 9 shows that a number already present is not corrected.
    exec("INSERT INTO area.mldg (mid, status) VALUES (1, NULL), (2, 1), (3, 9)");
    MvUpdate(db).m_bereinige_status();
    auto rows = db.query("SELECT status FROM area.mitglve ORDER BY mkqnr");
    ASSERT_TRUE(rows.ok());
    QStringList got;
    for (const auto& r : *rows)
        got << r[0].toText();
    EXPECT_EQ(got, (QStringList{"A", "L", "A", "L", "A"}));
    EXPECT_EQ(count("mldg", "status IS NULL"), 0);
    EXPECT_EQ(db.queryValue("SELECT status FROM area.mldg WHERE mid = 1")->toInt(), 0);
    EXPECT_EQ(db.queryValue("SELECT status FROM area.mldg WHERE mid = 3")->toInt(), 9);
}

// Answers true for this one name, so a true flag also proves which printer name the step passes
// on.
bool readyPrinter(const QString& name) {
    return name == "ZORV-PDF";
}
bool throwingPrinter(const QString&) {
    throw std::runtime_error("kaputt");
}

TEST_F(MvUpdateTest, ThePdfPrinterStepSetsTheFlagAndNeverThrows) {
    // Begins as true, and the installers are chosen so that the flag changes at each step: false
    // without one, true with a ready printer, false after the exception.
    bool flag = true;
    MvUpdate u(db, engine::kAreaSchema, &flag);
    u.m_install_pdf_printer();
    EXPECT_FALSE(flag);
    set_pdf_printer_installer(readyPrinter);
    u.m_install_pdf_printer();
    EXPECT_TRUE(flag);
    set_pdf_printer_installer(throwingPrinter);
    u.m_install_pdf_printer();
    EXPECT_FALSE(flag);
    // The installer is global and would outlive this test; the start sequence tests expect that
    // none is set.
    set_pdf_printer_installer(nullptr);
}

TEST_F(MvUpdateTest, WithoutAnOpenAreaTheStepsDoNothing) {
    // With the area detached the whole sequence still runs, and each step has to return without a
    // message or an exception.
    ASSERT_TRUE(db.detachArea().ok());
    startSequence();
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
