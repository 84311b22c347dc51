// Named connections and remote views: definitions stored in the container, sources that must be
// reachable, and rows read back over the real ODBC road (SQLite ODBC driver, fixture databases).
#include "common/QtPrinters.h"
#include "datastore/OdbcConfigFixture.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/remote_views.h"
#include "engine/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace datastore;

namespace {

// Stores named connections and remote views in an area container and reads rows through the SQLite
// ODBC driver, then checks two local views, curkurzliste and vbrief. The tests follow the order
// the code needs: a view is first refused, then its data source, connection, table or fields are
// supplied, and the same call succeeds. The ODBC configuration is shared by the whole suite, while
// each test has its own temporary folder and database. This helper turns a status into text for
// the failure messages.
std::string describe(const engine::Status& s) {
    return s.ok() ? "ok" : (s.error().message + " | " + s.error().detail).toStdString();
}

class RemoteViews : public ::testing::Test {
protected:
    // Installed once before the first test and put back after the last, because the ODBC
    // configuration reaches beyond a single test.
    static void SetUpTestSuite() { config.install(); }
    static void TearDownTestSuite() { config.restore(); }

    void SetUp() override {
        // A missing driver is a failure and not a skipped test, so a machine without it cannot
        // seem to pass.
        ASSERT_FALSE(config.sqliteDriver().isEmpty()) << "SQLite ODBC driver (libsqliteodbc) not installed";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.open(dir.filePath("tblglb.db"), dir.filePath("tblsys.db")).ok());
        ASSERT_TRUE(db.createContainer(dir.filePath("mv9999.dbc")).ok());
        ASSERT_TRUE(db.attachArea(dir.filePath("mv9999.dbc")).ok());
    }
    // The database is closed before the temporary folder goes. The data source belongs to the user
    // and would outlive the test; the result of removing it is ignored, since only one test
    // registers it.
    void TearDown() override {
        db.close();
        (void)platform::Odbc::removeUserDataSource("ZORV_Access");
    }

    static inline vtest::OdbcConfig config;
    // Declared before db, so it is destroyed after it and the folder outlasts the open database.
    QTemporaryDir dir;
    engine::Database db;
};

TEST_F(RemoteViews, VersionViewNeedsItsDataSourceAndReadsItsRows) {
    EXPECT_EQ(remote_view_names(db, engine::kAreaSchema).value(), QStringList{});
    EXPECT_EQ(connection_names(db, engine::kAreaSchema).value(), QStringList{});

    // Without the data source the view is not defined.
    const engine::Status refused = MakeView_RTBLVERSION(db);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              QString("Die Ansicht rtblversion kann nicht angelegt werden: "
                      "Die ODBC-Datenquelle \"ZORV_Access\" ist nicht eingerichtet."));
    // The refusal must leave no half-made definition behind in the container.
    EXPECT_EQ(remote_view_names(db, engine::kAreaSchema).value(), QStringList{});

    const QString file = dir.filePath("DATA10/data10.db");
    // makeDatabase returns an error text, so an empty string means that the file was built.
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(file, "predecessor.sql"), QString());
    const platform::OdbcStatus registered =
        platform::Odbc::registerUserDataSource("ZORV_Access", config.sqliteDriver(), file);
    ASSERT_TRUE(registered.ok()) << registered.error().message.toStdString();

    // The same call as above; only the registered data source makes the difference.
    const engine::Status made = MakeView_RTBLVERSION(db);
    ASSERT_TRUE(made.ok()) << describe(made);
    EXPECT_EQ(remote_view_names(db, engine::kAreaSchema).value(), QStringList{"rtblversion"});
    const auto stored = stored_remote_view(db, engine::kAreaSchema, "rtblversion");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->source, QString("ZORV_Access"));
    // The view names a data source directly, while r_exp_ve in the next test goes through a
    // connection stored in the container.
    EXPECT_EQ(stored->sourceKind, RemoteSource::DataSource);
    EXPECT_EQ(stored->remoteSql(), QString("SELECT * FROM tblVersion"));
    // The view sends no updates although its field is marked as updatable below: the two settings
    // are stored separately.
    EXPECT_FALSE(stored->sendUpdates);
    ASSERT_EQ(stored->fields.size(), 1u);
    EXPECT_EQ(stored->fields[0].name, QString("dtaversion"));
    EXPECT_EQ(stored->fields[0].width, 50);
    EXPECT_TRUE(stored->fields[0].updatable);

    const auto rows = open_remote_view(db, engine::kAreaSchema, "rtblversion");
    ASSERT_TRUE(rows.ok()) << describe(rows.status());
    ASSERT_EQ(rows->rows.size(), 1u);
    // The umlauts and the ß show that the text passes through the driver without loss.
    EXPECT_EQ(rows->rows[0][0], engine::Value("2.0 Übernahme Größe"));
    // Local views are a separate kind: the remote view is not an SQLite view of the container.
    EXPECT_FALSE(db.hasView(engine::kAreaSchema, "rtblversion"));
}

TEST_F(RemoteViews, ExportViewsGoThroughTheStoredConnection) {
    // The folder does not exist yet and has a space in its name. Storing a connection checks the
    // form of the path, not whether anything is there.
    const QString data10 = dir.filePath("Daten Zorv/DATA10");
    // Refused because the connection that the view relies on has not been stored.
    EXPECT_FALSE(MakeView_R_EXP_VE(db, engine::kAreaSchema, config.sqliteDriver()).ok());

    const engine::Status relative = MakeConn_WKEXPORT(db, "DATA10");
    ASSERT_FALSE(relative.ok());
    EXPECT_EQ(relative.error().message,
              QString("Das Verzeichnis \"DATA10\" ist nicht mit vollem Pfad angegeben."));
    // Parts of a connect string are separated by semicolons, so this folder name would add a UID
    // entry of its own; it is refused.
    EXPECT_FALSE(MakeConn_WKEXPORT(db, data10 + ";UID=admin").ok());

    ASSERT_TRUE(MakeConn_WKEXPORT(db, data10).ok());
    ASSERT_TRUE(MakeConn_ACCESS_DATEN(db, data10).ok());
    // The names come back in the order they were stored and with their own capitals, while the
    // lookup below also finds WKExport as wkexport.
    EXPECT_EQ(connection_names(db, engine::kAreaSchema).value(), (QStringList{"WKExport", "ACCESS_DATEN"}));
    const auto wk = stored_connection(db, engine::kAreaSchema, "wkexport");
    ASSERT_TRUE(wk.ok());
    const QString native = QDir::toNativeSeparators(data10);
    // Database and default folder differ: the file lies under TMP, DefaultDir points to WK. For
    // ACCESS_DATEN both lie directly in DATA10.
    EXPECT_EQ(wk->connectString, QString("DSN=Microsoft Access-datenbank;DBQ=%1;DefaultDir=%2;FIL=MS Access;"
                                         "MaxBufferSize=2048;PageTimeout=5;")
                                     .arg(QDir::toNativeSeparators(data10 + "/TMP/WKEXP.MDB"),
                                          QDir::toNativeSeparators(data10 + "/WK")));
    EXPECT_EQ(wk->settings.connectTimeout, 15);
    EXPECT_TRUE(wk->settings.batchMode);
    const auto daten = stored_connection(db, engine::kAreaSchema, "ACCESS_DATEN");
    ASSERT_TRUE(daten.ok());
    EXPECT_EQ(daten->connectString,
              QString("DSN=Microsoft Access-Datenbank;DBQ=%1;DefaultDir=%2;DriverId=25;FIL=MS Access;"
                      "MaxBufferSize=2048;PageTimeout=5;")
                  .arg(QDir::toNativeSeparators(data10 + "/data10.mdb"), native));
    EXPECT_FALSE(daten->connectString.contains("UID"));

    // The connection is stored but its file is not there yet: the view is not defined.
    const engine::Status unreachable = MakeView_R_EXP_VE(db, engine::kAreaSchema, config.sqliteDriver());
    ASSERT_FALSE(unreachable.ok());
    // Only the beginning is fixed; the reason after the colon is left open.
    EXPECT_TRUE(unreachable.error().message.startsWith("Die Ansicht r_exp_ve kann nicht angelegt werden: "))
        << describe(unreachable);

    // Despite its extension the file is an SQLite database built from a script, which is why the
    // SQLite driver is passed when the view is made and again when it is opened.
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(data10 + "/TMP/WKEXP.MDB", "wkexport.sql"), QString());
    const engine::Status made = MakeView_R_EXP_VE(db, engine::kAreaSchema, config.sqliteDriver());
    ASSERT_TRUE(made.ok()) << describe(made);
    const auto view = stored_remote_view(db, engine::kAreaSchema, "r_exp_ve");
    ASSERT_TRUE(view.ok());
    // This view writes back, unlike rtblversion, and names the key field that identifies a row.
    EXPECT_TRUE(view->sendUpdates);
    EXPECT_EQ(view->keyField, QString("vevereinsnr"));
    EXPECT_EQ(view->fields.size(), 15u);

    const auto rows = open_remote_view(db, engine::kAreaSchema, "r_exp_ve", config.sqliteDriver());
    ASSERT_TRUE(rows.ok()) << describe(rows.status());
    ASSERT_EQ(rows->rows.size(), 2u);
    const auto& first = rows->rows[0];
    // Columns are addressed by position, so a changed field order in the view breaks these checks
    // even if the data are right.
    EXPECT_EQ(first[0], engine::Value("0815"));
    EXPECT_EQ(first[2], engine::Value("SV Mühlbach"));
    EXPECT_EQ(first[4], engine::Value("Jürgen Weiß"));
    EXPECT_EQ(first[5], engine::Value("Hauptstraße 5"));
    // An empty remote value has to arrive as null and not as blank text.
    EXPECT_TRUE(first[8].isNull());
    EXPECT_EQ(first[13], engine::Value(int64_t(12)));
    EXPECT_EQ(first[14], engine::Value(int64_t(3)));
    // The width counts characters, not bytes: BSCÖHRIN has 8 characters but takes 9 bytes in
    // UTF-8.
    EXPECT_EQ(rows->rows[1][1], engine::Value("BSCÖHRIN")) << "C(8) cuts the longer short name";
}

TEST_F(RemoteViews, ShortListCannotBeDefinedOnANewAreaDatabase) {
    // The complete set of present tables, so the refusal can come only from missing fields and not
    // from a missing table.
    for (const auto& entry : make_table_registry())
        ASSERT_TRUE(entry.make(db, engine::kAreaSchema).ok()) << entry.table;
    const engine::Status st = MakeView_CURKURZLISTE(db);
    ASSERT_FALSE(st.ok());
    // Both missing fields are named in one message, each with its table, so one attempt shows all
    // that is needed.
    EXPECT_EQ(st.error().message, QString("Die Ansicht curkurzliste kann nicht angelegt werden, es fehlt: "
                                          "mitglwk.ak, mitglwk.akwahl"));
    EXPECT_FALSE(db.hasView(engine::kAreaSchema, "curkurzliste"));

    // With both fields the view is defined and joins the tables.
    ASSERT_TRUE(db.addField(engine::kAreaSchema, "mitglwk", engine::C("ak", 2)).ok());
    ASSERT_TRUE(db.addField(engine::kAreaSchema, "mitglwk", engine::C("akwahl", 2)).ok());
    const engine::Status made = MakeView_CURKURZLISTE(db);
    ASSERT_TRUE(made.ok()) << describe(made);
    // The second argument names the schema, because the view lives in the area and not in main.
    const auto columns = db.query("SELECT name FROM pragma_table_info('curkurzliste', 'area')");
    ASSERT_TRUE(columns.ok());
    EXPECT_EQ(columns->size(), 36u);
}

TEST_F(RemoteViews, LetterViewLivesBesideTheLettersTable) {
    // The view belongs to main, where the letters table is expected; the attached area does not
    // help here.
    const engine::Status refused = MakeView_VBRIEF(db);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              QString("Die Ansicht vbrief kann nicht angelegt werden: die Tabelle briefe fehlt."));

    // The table is made by hand with 19 columns. The view selects 17 of them, and 16 of those can
    // be updated.
    ASSERT_TRUE(
        db.exec("CREATE TABLE main.briefe (id INTEGER, brief TEXT, vordruck TEXT, text TEXT, betreff TEXT,"
                " links REAL, rechts REAL, oben REAL, unten REAL, b_fstyle INTEGER, b_fsize INTEGER,"
                " b_fname TEXT, t_fstyle INTEGER, t_fsize INTEGER, t_fname TEXT, printabs INTEGER,"
                " printadr INTEGER, absender TEXT, bezeichn TEXT)")
            .ok());
    const engine::Status made = MakeView_VBRIEF(db);
    ASSERT_TRUE(made.ok()) << describe(made);
    const auto def = db.viewDef(engine::kMainSchema, "vbrief");
    ASSERT_TRUE(def.ok());
    // The parameter is kept with the definition, so the columns can be listed below without giving
    // a letter number.
    ASSERT_EQ(def->params.size(), 1u);
    EXPECT_EQ(def->params[0].name, QString("BriefNummer"));
    EXPECT_EQ(def->updateTable, QString("briefe"));
    EXPECT_EQ(def->updatableFields.size(), 16u);
    const auto columns = db.query("SELECT name FROM pragma_table_info('vbrief', 'main')");
    ASSERT_TRUE(columns.ok());
    EXPECT_EQ(columns->size(), 17u); // absender and bezeichn are not selected
}

} // namespace
