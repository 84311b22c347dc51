// The older table creator and the structure listing of the area tables.
#include "common/AppTest.h"
#include "common/QtPrinters.h"
#include "datastore/create_table_old.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/get_tab_struk.h"
#include "engine/Database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace datastore;

namespace {

// Checks CreateTable, which builds tables under their older short names, and get_tab_struk, which
// writes the structure of the area tables to CSV files. Each test begins with a new container
// attached as the area and without tables; makeAreaTables fills it with the present layouts where
// a test needs them. The results are read back from the container's catalogue and from the written
// files, so both the return value and its effect are tested.
class OldTables : public vtest::AppTest {
protected:
    void SetUp() override {
        // The base class comes first because the paths from homeFile are needed right after it.
        // The container must then be created before it can be attached.
        vtest::AppTest::SetUp();
        ASSERT_TRUE(db.open(homeFile("tblglb.db"), homeFile("tblsys.db")).ok());
        ASSERT_TRUE(db.createContainer(homeFile("mv9999.dbc")).ok());
        ASSERT_TRUE(db.attachArea(homeFile("mv9999.dbc")).ok());
    }
    void TearDown() override {
        // The open files lie in the home folder of the base class, so they are closed before its
        // own teardown runs.
        db.close();
        vtest::AppTest::TearDown();
    }
    void makeAreaTables() {
        for (const auto& entry : make_table_registry())
            ASSERT_TRUE(entry.make(db, engine::kAreaSchema).ok()) << entry.table;
    }
    // An unreadable file gives an empty array, which then fails the comparison in the test.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    engine::Database db;
};

TEST_F(OldTables, CreateTableKnowsOnlyTheOlderNames) {
    engine::EngineError error;
    // Unknown names (also the right name in the wrong case) create nothing and answer false.
    for (const char* name : {"XYZ", "blz", "MITGLVE", ""}) {
        EXPECT_FALSE(CreateTable(db, name, home(), &error)) << name;
    }
    // A false answer alone would not show that nothing was left behind, so the catalogue is
    // checked as well.
    EXPECT_TRUE(db.tableNames(engine::kAreaSchema).value().isEmpty());

    // The short name decides: MIVE creates the table mitglve, while MITGLVE itself was refused
    // above.
    ASSERT_TRUE(CreateTable(db, "MIVE", home(), &error)) << error.message.toStdString();
    const auto mive = db.tableDef(engine::kAreaSchema, "mitglve");
    ASSERT_TRUE(mive.ok());
    ASSERT_EQ(mive->fields.size(), 7u);
    EXPECT_FALSE(mive->fields[0].nullable);
    EXPECT_TRUE(mive->fields[2].nullable); // EINDAT null
    const auto tags = db.listTags(engine::kAreaSchema, "mitglve");
    ASSERT_TRUE(tags.ok());
    ASSERT_EQ(tags->size(), 3u);
    EXPECT_EQ(tags->at(2).def.name, QString("venrmnr"));

    ASSERT_TRUE(CreateTable(db, "BLZ", home(), &error));
    const auto blzTags = db.listTags(engine::kAreaSchema, "blz");
    ASSERT_TRUE(blzTags.ok());
    ASSERT_EQ(blzTags->size(), 2u);
    EXPECT_EQ(blzTags->at(0).def.kind, engine::TagKind::Primary);
    // The older users layout keeps no password column.
    const auto ben = old_table_layout("BEN");
    // Reads the layout without creating a table; field gives null for a column that the layout
    // lacks.
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->field("BENKW"), nullptr);

    // A second creation of the same table fails with the store's error; a missing folder too.
    EXPECT_FALSE(CreateTable(db, "BLZ", home(), &error));
    EXPECT_EQ(error.number, engine::ErrFileExists);
    // The folder is checked before the table is made, so la must not exist afterwards.
    EXPECT_FALSE(CreateTable(db, "LA", home() + "/fehlt", &error));
    EXPECT_EQ(error.message, QString("Das Verzeichnis \"%1/fehlt\" existiert nicht.").arg(home()));
    EXPECT_FALSE(db.hasTable(engine::kAreaSchema, "la"));
}

TEST_F(OldTables, OlderWkauswReplacesThePresentOne) {
    makeAreaTables();
    // This row exists only to be lost: the count of 0 below shows that the table was built anew
    // and not altered in place.
    ASSERT_TRUE(db.exec("INSERT INTO area.wkausw(auswid, mkqnr, venr, wkjahr, dz, ak, dzak_e, dzak_m)"
                        " VALUES ('A', 'M', 'V', '2024', 'D', 'AK', 'E', 'M')")
                    .ok());
    engine::EngineError error;
    // Unlike BLZ, which fails when its table exists, WKAUSW takes the place of the present table.
    ASSERT_TRUE(CreateTable(db, "WKAUSW", home(), &error)) << error.message.toStdString();
    const auto def = db.tableDef(engine::kAreaSchema, "wkausw");
    ASSERT_TRUE(def.ok());
    // The widths 17, 3 and 5 identify the older layout, since the table has the same name before
    // and after.
    EXPECT_EQ(def->field("auswid")->width, 17);
    EXPECT_EQ(def->field("dz")->width, 3);
    EXPECT_EQ(def->field("dzak_m")->width, 5);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.wkausw").value().toInt(), 0);
    const auto tags = db.listTags(engine::kAreaSchema, "wkausw");
    ASSERT_TRUE(tags.ok());
    EXPECT_EQ(tags->size(), 5u);
    for (const auto& tag : *tags)
        EXPECT_EQ(tag.def.collation, engine::Collation::Machine);
    EXPECT_TRUE(db.missingTags(engine::kAreaSchema, "wkausw").value().isEmpty());
}

TEST_F(OldTables, StructureListingAppendsOneFilePerTable) {
    makeAreaTables();
    // The listing follows the container's catalogue, so a field added there is listed.
    ASSERT_TRUE(db.addField(engine::kAreaSchema, "blz", engine::N("gebuehr", 6, 2)).ok());

    // Without the folder nothing is written.
    const engine::Status missing = get_tab_struk(db, home());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, QString("Das Verzeichnis \"%1\" existiert nicht.")
                                           .arg(QDir::toNativeSeparators(home() + "/tabledef")));

    ASSERT_TRUE(QDir(home()).mkdir("tabledef"));
    dialogs.expectMessage("Erledigt", "Hinweis");
    ASSERT_TRUE(get_tab_struk(db, home()).ok());
    // The number depends on the set of area tables and has to follow when that set changes.
    EXPECT_EQ(QDir(home() + "/tabledef").entryList(QDir::Files).size(), 50);
    EXPECT_FALSE(QFile::exists(home() + "/tabledef/erlwaffg.csv"));

    // The index and description columns stay empty, and names are written in capitals even for a
    // field added as gebuehr.
    const QByteArray blz = "FeldNr;Typ;Lang;NK;Index;Name;Beschreibung\r\n"
                           "1;C;8;0;;BLZ;\r\n"
                           "2;C;30;0;;BANK;\r\n"
                           "3;N;6;2;;GEBUEHR;\r\n";
    EXPECT_EQ(readFile(home() + "/tabledef/blz.csv"), blz);

    const QByteArray mitgl = readFile(home() + "/tabledef/mitgl.csv");
    const QList<QByteArray> lines = mitgl.split('\n');
    ASSERT_GE(lines.size(), 51);
    EXPECT_EQ(lines[0], "FeldNr;Typ;Lang;NK;Index;Name;Beschreibung\r");
    EXPECT_EQ(lines[1], "1;I;4;0;;MID;\r");
    // The literal is split because E is a hexadecimal digit: written together, \xDFE would be read
    // as one escape.
    EXPECT_EQ(lines[7], "7;C;35;0;;STRA\xDF"
                        "E;\r"); // Windows-1252, the ß kept
    EXPECT_EQ(lines[13], "13;D;8;0;;GEBOREN;\r");
    EXPECT_EQ(lines[22], "22;L;1;0;;BANKEINZUG;\r");
    EXPECT_EQ(lines[27], "27;Y;8;4;;BEITRAG;\r");
    EXPECT_EQ(lines[50], "50;M;4;0;;SONSTIGES;\r");

    // A second run adds its listing behind the first.
    dialogs.expectMessage("Erledigt", "Hinweis");
    ASSERT_TRUE(get_tab_struk(db, home()).ok());
    // The file is appended to as a whole, so the header line also appears a second time.
    EXPECT_EQ(readFile(home() + "/tabledef/blz.csv"), blz + blz);
}

} // namespace
