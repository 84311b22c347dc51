// Creating an area database: refusals, the folder question, the created container, the open
// area staying current, errors inside the creation, and the table procedures run alone.
#include "common/AppTest.h"
#include "datastore/area_schema.h"
#include "datastore/gen_mv_dbc.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "ui/Status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace datastore;

namespace {

// Creates area databases in temporary folders and checks both the outcome and what happens to the
// files around it. Most tests queue the expected message, call make_db and then look at the
// folder; to see inside a container they must attach it themselves, because make_db leaves a new
// one closed. The container's content is compared with the catalogue in area_tables(), the same
// list the registry of table procedures has to follow. This helper writes small files that stand
// for existing data; it needs the folder to exist and empties a file already there.
void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The fixture opens the two system databases but no area, so a test starts with nothing attached.
// Message boxes are answered from the dialog queue, in the order the test filled it.
class MakeDb : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        const engine::Status st = db.open(homeFile("tblglb.db"), homeFile("tblsys.db"));
        ASSERT_TRUE(st.ok()) << st.error().detail.toStdString();
    }
    void TearDown() override {
        db.close();
        vtest::AppTest::TearDown();
    }
    QString dir(const QString& name) const { return homeFile(name); }
    // Creates a database the test builds on, with its success message.
    void create(int bid, const QString& folder) {
        dialogs.expectMessage("Datenbank erfolgreich angelegt.", "Mitgliderverwaltung");
        ASSERT_TRUE(make_db(db, bid, folder));
    }
    // Builds the question exactly as shown, with the folder in the platform's own separators,
    // since the whole text is compared.
    QString question(const QString& folder) const {
        return "Sollen die Dateien im Verzeichnis\n" + QDir::toNativeSeparators(folder) +
               "\nüberschrieben werden?";
    }

    engine::Database db;
};

TEST_F(MakeDb, RefusesWithoutFolderOrAreaNumberAndTouchesNothing) {
    const QString folder = dir("Daten9999");
    // Four ways of lacking something: no arguments at all, no folder, area number 0 and a null
    // folder. They are refused silently, with no message, no status text and no folder created.
    EXPECT_FALSE(make_db(db));
    EXPECT_FALSE(make_db(db, 9999));
    EXPECT_FALSE(make_db(db, 0, folder));
    EXPECT_FALSE(make_db(db, 9999, QString()));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(ui::Status::waitText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MakeDb, CreatesAMissingFolderWithoutAskingAndClosesTheNewContainer) {
    const QString folder = dir("Daten9999");
    dialogs.expectMessage("Datenbank erfolgreich angelegt.", "Mitgliderverwaltung")
        .withIcon(ui::Icon::Information);
    ASSERT_TRUE(make_db(db, 9999, folder));

    EXPECT_TRUE(QFileInfo(folder + "/mv9999.dbc").isFile());
    EXPECT_EQ(ui::Status::waitText(), "Datenbank-Container und Tabellen erstellt.");
    // Creating a database is not opening it: no area was attached before the call, and none may be
    // afterwards.
    EXPECT_FALSE(db.areaAttached());
    EXPECT_FALSE(db.hasSchema("area"));
}

TEST_F(MakeDb, TheContainerHoldsEveryTableAsTheCatalogueDefinesIt) {
    const QString folder = dir("Daten12");
    create(12, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv12.dbc").ok());

    auto names = db.tableNames(engine::kAreaSchema);
    ASSERT_TRUE(names.ok());
    QStringList expected;
    for (const auto& t : area_tables())
        expected << t.name;
    // Both sides are lists, so the order of the tables counts as well as their names.
    EXPECT_EQ(*names, expected);

    for (const auto& def : area_tables()) {
        SCOPED_TRACE(def.name.toStdString());
        auto stored = db.tableDef(engine::kAreaSchema, def.name);
        ASSERT_TRUE(stored.ok());
        // The loop below reads both lists by the same index, so a difference in length has to stop
        // the test here.
        ASSERT_EQ(stored->fields.size(), def.fields.size());
        for (size_t i = 0; i < def.fields.size(); ++i) {
            const auto& a = stored->fields[i];
            const auto& b = def.fields[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.type, b.type) << b.name.toStdString();
            EXPECT_EQ(a.width, b.width) << b.name.toStdString();
            EXPECT_EQ(a.decimals, b.decimals) << b.name.toStdString();
            EXPECT_EQ(a.nullable, b.nullable) << b.name.toStdString();
            EXPECT_EQ(a.autoInc, b.autoInc) << b.name.toStdString();
            EXPECT_EQ(a.comment, b.comment) << b.name.toStdString();
        }
        auto tags = db.listTags(engine::kAreaSchema, def.name);
        ASSERT_TRUE(tags.ok());
        ASSERT_EQ(tags->size(), def.tags.size());
        for (size_t i = 0; i < def.tags.size(); ++i) {
            EXPECT_EQ((*tags)[i].def.name, def.tags[i].name);
            EXPECT_EQ((*tags)[i].def.kind, def.tags[i].kind);
            EXPECT_EQ((*tags)[i].def.collation, def.tags[i].collation);
        }
        // Beyond the recorded definitions, this asks whether a defined tag lacks its index in the
        // container.
        auto missing = db.missingTags(engine::kAreaSchema, def.name);
        ASSERT_TRUE(missing.ok());
        EXPECT_TRUE(missing->isEmpty());
    }
}

TEST_F(MakeDb, KeywordTablesAndDefaultsWorkInTheNewContainer) {
    const QString folder = dir("Daten1");
    create(1, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv1.dbc").ok());

    // The table name is an SQL keyword, so it has to go through qualified() to be quoted; written
    // plainly, the statement would not parse.
    const QString order = engine::qualified(engine::kAreaSchema, "order");
    ASSERT_TRUE(db.exec("INSERT INTO " + order + " (calias, ctag) VALUES (?, ?)", {"mitgl", "fname"}).ok());
    auto tag = db.queryValue("SELECT ctag FROM " + order + " WHERE calias = ?", {"mitgl"});
    ASSERT_TRUE(tag.ok());
    EXPECT_EQ(tag->toText(), "fname");

    // Here the table and one of its columns both carry a keyword as name, so the column needs
    // quoting too.
    const QString as = engine::qualified(engine::kAreaSchema, "as");
    ASSERT_TRUE(db.exec("INSERT INTO " + as + " (" + engine::quoteIdent("as") + ", asbez) VALUES (?, ?)",
                        {1, "bis 12"})
                    .ok());
    auto asbez =
        db.queryValue("SELECT asbez FROM " + as + " WHERE " + engine::quoteIdent("as") + " = ?", {1});
    ASSERT_TRUE(asbez.ok());
    EXPECT_EQ(asbez->toText(), "bis 12");

    // A new age-class row takes the defaults of its layout.
    const QString mitglak = engine::qualified(engine::kAreaSchema, "mitglak");
    // Only two columns are given. The values read back below can therefore come from nothing but
    // the column defaults.
    ASSERT_TRUE(
        db.exec("INSERT INTO " + mitglak + " (mkqnr, akprim) VALUES (?, ?)", {"KQ0000000001", "20001"}).ok());
    auto rows = db.query("SELECT hauptak, wahlak, hinweis FROM " + mitglak);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0][0].toInt(), 1);
    EXPECT_EQ((*rows)[0][1].toInt(), 0);
    EXPECT_EQ((*rows)[0][2].toText(), "<Hinweis>");
}

TEST_F(MakeDb, TagKeysInTheNewContainerAreTheKeysTheLayoutDescribes) {
    const QString folder = dir("Daten2");
    create(2, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv2.dbc").ok());
    const auto area = engine::kAreaSchema;
    ASSERT_TRUE(
        db.exec("INSERT INTO " + engine::qualified(area, "mitgleh") + " (mkqnr, eh, ehjahr) VALUES (?, ?, ?)",
                {"KQ1", 12, 2010})
            .ok());
    ASSERT_TRUE(
        db.exec("INSERT INTO " + engine::qualified(area, "fkt") + " (fkt, orgebene) VALUES (?, ?)", {7, "VE"})
            .ok());
    ASSERT_TRUE(
        db.exec("INSERT INTO " + engine::qualified(area, "adr") + " (adresse) VALUES (?)", {"  Schützenhaus"})
            .ok());

    // The expected keys show how the parts are joined: KQ1 is filled with blanks to 12 characters
    // before the year 2010, the level VE comes before office 7 written as 0007, and the address
    // loses its leading blanks. The honour number 12 is not part of the first key.
    struct Case {
        const char* table;
        const char* tag;
        QString key;
    };
    const std::vector<Case> cases = {
        {"mitgleh", "ehrung", "KQ1         2010"},
        {"fkt", "fkt_org", "VE0007"},
        {"adr", "adresse", "Schützenhaus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto expr = db.tagKeySql(area, c.table, c.tag);
        ASSERT_TRUE(expr.ok());
        // Each of the three tables holds a single row, so the query needs no condition to find the
        // right key.
        auto key = db.queryValue("SELECT " + *expr + " FROM " + engine::qualified(area, c.table));
        ASSERT_TRUE(key.ok());
        EXPECT_EQ(key->toText(), c.key);
    }
}

TEST_F(MakeDb, AsksBeforeDeletingTheFilesOfAFolder) {
    const QString folder = dir("Daten5");
    ASSERT_TRUE(QDir().mkpath(folder + "/Backup1"));
    touch(folder + "/MV.INI");
    touch(folder + "/urk.ini");
    touch(folder + "/Backup1/mv5.dbc");

    // The first round cancels: make_db answers false, both files stay and no container appears.
    dialogs.expectMessage(question(folder), "Datenbank anlegen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    EXPECT_FALSE(make_db(db, 5, folder));
    // Makes sure the question was really asked, so that no answer is left over for the second
    // round.
    dialogs.verifyAllConsumed();
    EXPECT_TRUE(QFileInfo::exists(folder + "/MV.INI"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/urk.ini"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/mv5.dbc"));

    // The question is queued before create() adds the success message, which is the order in which
    // the two boxes appear.
    dialogs.expectMessage(question(folder), "Datenbank anlegen", ui::Answer::Ok);
    create(5, folder);
    EXPECT_FALSE(QFileInfo::exists(folder + "/MV.INI"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/urk.ini"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Backup1/mv5.dbc")); // sub folders stay
    EXPECT_TRUE(QFileInfo(folder + "/mv5.dbc").isFile());
}

TEST_F(MakeDb, AnEmptyExistingFolderIsUsedWithoutAQuestion) {
    const QString folder = dir("Daten7");
    // A subfolder alone does not make the folder count as filled. Files directly in it are what
    // leads to the question.
    ASSERT_TRUE(QDir().mkpath(folder + "/Listen"));
    create(7, folder); // no question before the success message
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(MakeDb, RunningAgainOverAnExistingDatabaseReplacesIt) {
    const QString folder = dir("Daten8");
    create(8, folder);
    // The first container is a file in the folder, so the second run has to ask. It is allowed
    // because that container was never attached; an open one is refused.
    dialogs.expectMessage(question(folder), "Datenbank anlegen", ui::Answer::Ok);
    create(8, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv8.dbc").ok());
    EXPECT_EQ(db.tableNames(engine::kAreaSchema)->size(), area_tables().size());
}

TEST_F(MakeDb, RefusesToOverwriteTheOpenAreaAndKeepsItsFiles) {
    const QString folder = dir("Daten9999");
    create(9999, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv9999.dbc").ok());
    touch(folder + "/MV.INI");

    dialogs.expectMessage("Geöffnete Datenbank kann nicht überschrieben werden.", "Datenbank anlegen")
        .withIcon(ui::Icon::Information);
    // The closing slash makes the path differ from the one that was attached. It must still be
    // recognised as the same folder, or the files of the open area would be deleted.
    EXPECT_FALSE(make_db(db, 9999, folder + "/"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/MV.INI"));
    EXPECT_TRUE(db.areaAttached());
    EXPECT_TRUE(db.hasTable(engine::kAreaSchema, "mitgl"));
}

TEST_F(MakeDb, RefusesWhileADatabaseOfTheSameNameIsOpenElsewhere) {
    const QString other = dir("Alt");
    create(3, other);
    ASSERT_TRUE(db.attachArea(other + "/mv3.dbc").ok());

    // The refusal goes by the database name mv3, although the new folder is a different one, and
    // it comes before that folder is created.
    dialogs.expectMessage("mv3", "Datenbank ist offen").withIcon(ui::Icon::Information);
    EXPECT_FALSE(make_db(db, 3, dir("Neu")));
    EXPECT_FALSE(QFileInfo::exists(dir("Neu")));
}

TEST_F(MakeDb, TheOpenAreaStaysCurrentAfterCreatingAnother) {
    const QString first = dir("Daten1");
    create(1, first);
    ASSERT_TRUE(db.attachArea(first + "/mv1.dbc").ok());
    const QString before = db.areaPath();

    // The second container is built while the first is attached. Path and tables are checked
    // afterwards to show that the first is still the current area.
    create(2, dir("Daten2"));
    EXPECT_EQ(db.areaPath(), before);
    EXPECT_TRUE(db.hasTable(engine::kAreaSchema, "mitgl"));
}

TEST_F(MakeDb, AFailedCreationShowsTheErrorBoxAndLeavesNoContainer) {
    // A folder in the place of the container file: everything is built, but the finished file
    // cannot take its name. Neither the half-built file nor a container may stay behind.
    const QString folder = dir("Daten4");
    // A folder does not count as a file, so no question about overwriting comes up and the error
    // box is the only message to expect.
    ASSERT_TRUE(QDir().mkpath(folder + "/mv4.dbc"));

    dialogs.expectMessage("", "Fehler").textContaining("in Programm: make_db");
    EXPECT_FALSE(make_db(db, 4, folder));
    EXPECT_TRUE(QFileInfo(folder + "/mv4.dbc").isDir());
    // Lists files only, so the blocking folder does not appear and a half-built file under
    // whatever name would.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(db.areaAttached());
}

TEST_F(MakeDb, RefusesFoldersWhoseFilesMustNotBeWiped) {
    // Another area's data folder, the working folder and its parents, a drive root.
    ASSERT_TRUE(db.exec("CREATE TABLE main.\"user\"(o_bid INTEGER, o_datendir TEXT)").ok());
    ASSERT_TRUE(
        db.exec("INSERT INTO main.\"user\" VALUES (1, ?), (5, ?)", {dir("Daten1"), dir("Daten5")}).ok());
    // This file lies directly in the home folder and would be gone if that folder were accepted
    // and cleared.
    touch(dir("keep.txt"));
    struct Case {
        QString folder;
        QString reason;
    } cases[] = {
        {dir("Daten1"), "gehört zum Bereich 1."},
        {dir("Daten1") + "/Backup1", "gehört zum Bereich 1."},
        {home(), "kann nicht als Datenverzeichnis verwendet werden."},
        {QFileInfo(home()).absolutePath(), "kann nicht als Datenverzeichnis verwendet werden."},
        {QDir::rootPath(), "kann nicht als Datenverzeichnis verwendet werden."},
    };
    for (const Case& c : cases) {
        dialogs.expectMessage("Das Verzeichnis\n" + QDir::toNativeSeparators(QDir::cleanPath(c.folder)) +
                                  "\n" + c.reason,
                              "Datenbank anlegen");
        // Area 9 has no row in the user table, so none of the folders can pass as its own. Backup1
        // inside Daten1 is refused with the same reason as Daten1 itself. Area 5 below may use
        // Daten5, because its row names that folder.
        EXPECT_FALSE(make_db(db, 9, c.folder)) << c.folder.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(dir("keep.txt")));
    // The area's own folder is its to use.
    create(5, dir("Daten5"));
}

TEST(MakeTableRegistry, NamesEveryCatalogueTableInCreationOrder) {
    const auto& registry = make_table_registry();
    // Equal sizes are required before the loop indexes both lists. The registry keeps its names in
    // upper case, so the catalogue name is converted for the comparison.
    ASSERT_EQ(registry.size(), area_tables().size());
    for (size_t i = 0; i < registry.size(); ++i) {
        EXPECT_EQ(QString(registry[i].table), area_tables()[i].name.toUpper());
        EXPECT_NE(registry[i].make, nullptr);
    }
    // The lookup ignores case. A name outside the area catalogue, such as user, or an empty one
    // gives a null pointer, which a caller has to check before calling it.
    EXPECT_EQ(make_table_function("MITGL"), &MakeTable_MITGL);
    EXPECT_EQ(make_table_function("mitgl"), &MakeTable_MITGL);
    EXPECT_EQ(make_table_function("Order"), &MakeTable_ORDER);
    EXPECT_EQ(make_table_function("user"), nullptr);
    EXPECT_EQ(make_table_function(""), nullptr);
}

TEST_F(MakeDb, ATableProcedureRunsAloneOnTheOpenArea) {
    const QString folder = dir("Daten6");
    create(6, folder);
    ASSERT_TRUE(db.attachArea(folder + "/mv6.dbc").ok());

    auto again = MakeTable_MITGL(db);
    EXPECT_FALSE(again.ok()) << "a table that exists is not made twice";

    const QString fresh = dir("Leer");
    ASSERT_TRUE(QDir().mkpath(fresh));
    // The second container starts without tables, so whatever is found in it later was made by the
    // two calls that follow.
    ASSERT_TRUE(db.createContainer(fresh + "/mv77.dbc").ok());
    ASSERT_TRUE(db.attachArea(fresh + "/mv77.dbc").ok());
    ASSERT_TRUE(MakeTable_KONFIG(db).ok());
    // This procedure is found by name and is given the schema explicitly, while the call before it
    // relies on the default.
    ASSERT_TRUE(make_table_function("wbk")(db, engine::kAreaSchema).ok());
    EXPECT_TRUE(db.hasTable(engine::kAreaSchema, "konfig"));
    // mv6 does have mitgl. Its absence shows that the new container has become the current area
    // and that one procedure does not create other tables along with its own.
    EXPECT_FALSE(db.hasTable(engine::kAreaSchema, "mitgl"));
    auto wbk = db.tableDef(engine::kAreaSchema, "wbk");
    ASSERT_TRUE(wbk.ok());
    EXPECT_EQ(wbk->field("wbknr")->comment, "Nummer der WBK");
    EXPECT_EQ(*db.tagCount(engine::kAreaSchema, "wbk"), 2);
}

} // namespace
