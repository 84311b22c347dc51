// The configuration import through the program's registration: the chooser, `wk_mitgl` and the
// class `konfig`, over a stand-in of the association's configuration database served by the
// SQLite ODBC driver (fixtures/odbc/konfig.sql); and the preparation of the export database.
#include "app/procedures.h"
#include "competitions/konfig.h"
#include "competitions/odbc_area_fixture.h"
#include "datastore/remote_views.h"
#include "platform/Odbc.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace ctest {
namespace {

using competitions::konfig;

// The tests put a small SQLite database behind an ODBC data source and let the program import one
// of its tables into `area.konfig`, either through the procedure `wk_mitgl` or on the class object
// directly. Expected dialogs are queued first, then the action runs, then the rows, the view
// `a_conx` and the data source are read back. The refusal tests import one table beforehand, so
// that unchanged rows can be told from an empty table. The last test covers the export database,
// which is copied from a template and entered as a stored connection.
const QString kEinbinden = QStringLiteral("Konfiguration einbinden");

class Konfig : public OdbcAreaTest {
protected:
    void SetUp() override {
        OdbcAreaTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the work would go on with a half-built area.
        if (HasFatalFailure())
            return;
        // The name ends in .mdb as the program expects, but the content is an SQLite database
        // built from the script. This is why the tests hand over the SQLite driver.
        mdb = homeFile(QStringLiteral("Verband/Konfiguration.mdb"));
        ASSERT_EQ(vtest::OdbcConfig::makeDatabase(mdb, QStringLiteral("konfig.sql")), QString());
    }
    // The data source belongs to the user and not to the test's folder, so it is removed here
    // before the base cleans up. The result is ignored because some tests never create it.
    void TearDown() override {
        (void)platform::Odbc::removeUserDataSource(competitions::kDsnKonfig);
        OdbcAreaTest::TearDown();
    }

    // wk_mitgl by name as the program wires it.
    QVariant wkMitgl(const QVariantList& args) {
        return app::Procedures::call(QStringLiteral("wk_mitgl"), args).value_or(QVariant());
    }
    // Action 3 for `table`, the file dialog answered with `file`.
    QVariant importTable(const QString& table, const std::optional<QString>& file, const QString& outcome) {
        // The file dialog comes before the outcome message. Passing no file stands for a cancelled
        // dialog.
        dialogs.expectOpenFile(QStringLiteral("Konfigurationsdatei öffnen"), file);
        dialogs.expectMessage(outcome, kEinbinden);
        return wkMitgl({3, table, odbc.sqliteDriver()});
    }
    // Rows are sorted by the class key, so the result does not depend on the order of the import.
    QStringList konfigRows() {
        return rows(
            "SELECT zedkl, zedz, zekl, zeklwe, zeklwm, zemdatum, zedzeit, zeserv, zeszsv, zeszsf, zeserf, "
            "zeze, zelastee, zezm, zelastem, zeow FROM area.konfig ORDER BY zedkl");
    }
    // The fallback text makes a missing view differ from every table name in a comparison.
    QString viewTable() {
        auto v = datastore::stored_remote_view(db(), engine::kAreaSchema, QStringLiteral("a_conx"));
        return v ? v->remoteTable : QStringLiteral("(none)");
    }

    // Runs the chooser as the registry runs it; `drive` acts on it once it shows.
    std::optional<QVariant> choose(const std::function<void(QWidget*)>& drive) {
        // The chooser is modal and holds the call below until it closes. The timer is set first,
        // so that its function runs inside the chooser's own event loop, where it can press the
        // buttons.
        QTimer::singleShot(0, [drive] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            drive(w);
        });
        return ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_konfig_wahl"));
    }

    QString mdb;
};

// The key joins the second and third column: 110 and 30 give 11030. In the first row the columns
// without a value must arrive as NULL and not as 0 or empty text.
const QStringList kConv{"11020|110|20|NULL|NULL|2025-03-01|NULL|30|3|0|0|3|0|3|1|1",
                        "11030|110|30|40|41|2025-03-01|2025-02-15|40|4|0|0|3|1|3|0|0"};

// Goes the whole way of a user: choose table and file, import, and then import again over the
// first result.
TEST_F(Konfig, TheChosenTableReplacesKonfigAndTheViewFollowsIt) {
    const auto chosen = choose([this](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("frm_konf_imp"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Konfigurationstabelle wählen..."));
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstKonfig"));
        QStringList labels;
        for (int i = 0; i < list->count(); ++i)
            labels << list->item(i)->text();
        EXPECT_EQ(labels, (QStringList{"Vereinsmeisterschaft", "Kreismeisterschaft", "Bezirkmeisterschaft",
                                       "Landesmeisterschaft", "Deutsche Meisterschaft"}));
        // The position in the list decides the table: the first entry gives CONV, as the answer
        // below shows.
        list->setCurrentRow(0);
        // The file dialog opens from the button "cmdDatei", so its answer must be queued before
        // that click.
        dialogs.expectOpenFile(QStringLiteral("Konfigurationsdatei öffnen"), mdb);
        w->findChild<QPushButton*>(QStringLiteral("cmdDatei"))->click();
        w->findChild<QPushButton*>(QStringLiteral("cmdAusfuehren"))->click();
    });
    ASSERT_TRUE(chosen.has_value());
    // Table and path come back as one text joined by a comma.
    EXPECT_EQ(chosen->toString(), QStringLiteral("CONV,") + mdb);

    EXPECT_EQ(importTable(QStringLiteral("CONV"), mdb, QStringLiteral("Konfiguration importiert.")),
              QVariant(true));
    EXPECT_EQ(konfigRows(), kConv);
    EXPECT_EQ(viewTable(), QStringLiteral("CONV"));
    // The import also sets up the data source: DBQ must name the chosen file, or the view would
    // read another database.
    EXPECT_EQ(platform::Odbc::userDataSourceAttribute(competitions::kDsnKonfig, QStringLiteral("DBQ")), mdb);
    EXPECT_EQ(platform::Odbc::userDataSourceAttribute(competitions::kDsnKonfig,
                                                      QStringLiteral("Trusted_Connection")),
              QStringLiteral("yes"));
    EXPECT_EQ(platform::Odbc::userDataSourceAttribute(competitions::kDsnKonfig, QStringLiteral("Server")),
              QStringLiteral("(local)"));

    // A second import replaces the first entirely; the class object imports without a dialog.
    auto k = konfig::create();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->_konfig_wahl, QStringLiteral("X"));
    EXPECT_TRUE(k->m_konfig_hat_daten());
    // With table, path and driver set on the object, the import needs no file dialog, and none is
    // queued.
    k->_konfig_wahl = QStringLiteral("CONL");
    k->_path_konfig_mdb = mdb;
    k->_driver = odbc.sqliteDriver();
    dialogs.expectMessage(QStringLiteral("Konfiguration importiert."), kEinbinden);
    EXPECT_TRUE(k->m_konfig_import());
    // Key 11030 was also in the first import but now has the new values, and 11020 is gone, so
    // rows are replaced and not merged. The empty fifth column stays empty text, unlike the NULL
    // in CONV's first row.
    EXPECT_EQ(konfigRows(), QStringList{"11030|110|30|40||2025-06-07|2025-05-20|60|6|2|1|3|1|3|1|0"});
    EXPECT_EQ(viewTable(), QStringLiteral("CONL"));

    // An empty table leaves KONFIG empty.
    EXPECT_EQ(importTable(QStringLiteral("CONK"), mdb, QStringLiteral("Konfiguration importiert.")),
              QVariant(true));
    EXPECT_TRUE(konfigRows().isEmpty());
    // The same object answered true before the imports, so it looks at the table on each call and
    // keeps no earlier answer.
    EXPECT_FALSE(k->m_konfig_hat_daten());
}

// Removing the old rows and adding the new ones must succeed or fail as one. If not, the first row
// of COND would stay behind or the table would be left empty.
TEST_F(Konfig, AFailureHalfwayKeepsTheRowsKonfigHad) {
    ASSERT_EQ(importTable(QStringLiteral("CONV"), mdb, QStringLiteral("Konfiguration importiert.")),
              QVariant(true));
    // COND repeats a class key: its second row cannot be stored.
    dialogs.expectOpenFile(QStringLiteral("Konfigurationsdatei öffnen"), mdb);
    // The error message takes the place of the outcome message, so `importTable`, which expects an
    // outcome under its own title, cannot be used here.
    dialogs.expectMessage(QString(), QStringLiteral("Fehler"))
        .textContaining(QStringLiteral("Fehler Nr.: 1884"));
    EXPECT_EQ(wkMitgl({3, QStringLiteral("COND"), odbc.sqliteDriver()}), QVariant(false));
    EXPECT_EQ(konfigRows(), kConv);
}

TEST_F(Konfig, RefusalsAnswerFalseAndChangeNothing) {
    ASSERT_EQ(importTable(QStringLiteral("CONV"), mdb, QStringLiteral("Konfiguration importiert.")),
              QVariant(true));
    dialogs.expectMessage(QStringLiteral("Übergabeparameter fehlt."), QStringLiteral("Modul 'WK_MITGL'"));
    EXPECT_EQ(wkMitgl({}), QVariant(false));
    // Action 2 answers true without a message and leaves the rows alone, as the comparison further
    // down confirms.
    EXPECT_EQ(wkMitgl({2, QStringLiteral("CONV")}), QVariant(true));
    // No name, the mark for no choice, and a real table of the area that is not a configuration
    // table. All are refused before the file dialog, so none is queued.
    for (const char* table : {"", "X", "mitgl"}) {
        dialogs.expectMessage(QStringLiteral("Fehlender Parameter 'lcKonfog'"),
                              QStringLiteral("Import Konfiguration"));
        EXPECT_EQ(wkMitgl({3, QString::fromLatin1(table), odbc.sqliteDriver()}), QVariant(false)) << table;
    }
    EXPECT_EQ(importTable(QStringLiteral("CONL"), std::nullopt, QStringLiteral("Datenbank nicht gefunden.")),
              QVariant(false));
    // A path that would break the data source's attributes.
    const QString odd = homeFile(QStringLiteral("Verband/a;b.mdb"));
    // A real copy is made so that the file exists. The refusal then comes from the semicolon,
    // which separates attributes in a data source and would cut the path after "a".
    ASSERT_TRUE(QFile::copy(mdb, odd));
    EXPECT_EQ(importTable(QStringLiteral("CONL"), odd,
                          QStringLiteral("Verbindung zur Datenbank konnte nicht aufgebaut werden.")),
              QVariant(false));
    EXPECT_EQ(konfigRows(), kConv);

    // The class's own mark for no choice.
    auto k = konfig::create();
    ASSERT_NE(k, nullptr);
    dialogs.expectMessage(QStringLiteral("Fehlender Parameter 'lcKonfog'"),
                          QStringLiteral("Import Konfiguration"));
    EXPECT_FALSE(k->m_konfig_import());
}

// Table and path are both required: the three attempts lack both, then the table, then the path. A
// refusal leaves the chooser open with its entries.
TEST_F(Konfig, TheChooserRefusesIncompleteAnswersAndAnswersXWhenCancelled) {
    const auto cancelled = choose([this](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstKonfig"));
        auto* path = w->findChild<QLineEdit*>(QStringLiteral("txt_Pfad"));
        auto* run = w->findChild<QPushButton*>(QStringLiteral("cmdAusfuehren"));
        const QString refusal = QStringLiteral("Angaben nicht vollständig.");
        const QString caption = QStringLiteral("Konfigurationstabelle wählen...");
        dialogs.expectMessage(refusal, caption);
        run->click(); // neither
        path->setText(mdb);
        dialogs.expectMessage(refusal, caption);
        run->click(); // no table
        list->setCurrentRow(3);
        path->clear();
        dialogs.expectMessage(refusal, caption);
        run->click(); // no path
        EXPECT_TRUE(w->isVisible());
        // A table is still selected at this point, yet cancelling answers X and not the selection.
        w->findChild<QPushButton*>(QStringLiteral("cmdAbbrechen"))->click();
    });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->toString(), QStringLiteral("X"));
    EXPECT_FALSE(ui::FormRegistry::instance().find(QStringLiteral("frm_konf_imp")));
}

TEST_F(Konfig, AMissingKonfigTableIsMadeAfterItsNotice) {
    auto k = konfig::create();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->m_konfig_table_found()); // present: no notice
    // The table's companion for deleted rows and its entries in `_fields` and `_tags` go as well,
    // so that the area keeps no trace of it and it has to be made from nothing.
    for (const char* drop :
         {"DROP TABLE area.konfig", "DROP TABLE area.konfig__del",
          "DELETE FROM area._fields WHERE tbl = 'konfig'", "DELETE FROM area._tags WHERE tbl = 'konfig'"})
        sql(QString::fromLatin1(drop));
    // The notice is queued after the drops, since the first call above had to pass without one.
    dialogs.expectMessage(QStringLiteral("Tabelle\n") + QDir::toNativeSeparators(k->_path_konfig_dbf) +
                              QStringLiteral("\n konnte nicht gefunden werden.\nSie wird jetzt angelegt."),
                          QStringLiteral("Konfiguration"));
    EXPECT_TRUE(k->m_konfig_table_found());
    EXPECT_TRUE(db().hasTable(engine::kAreaSchema, QStringLiteral("konfig")));
    // The new table is there but empty, so a caller still has to import before it can use the
    // configuration.
    EXPECT_FALSE(k->m_konfig_hat_daten());
}

TEST_F(Konfig, TheExportDatabaseIsCopiedWholeFromItsTemplateAndConnected) {
    const QString res = app().paths().res();
    const QString templ = QDir(res).filePath(QStringLiteral("WKEXP.ORG"));
    const QString folder = QFileInfo(app().aktdb).absolutePath();
    const QString copy = QDir(folder).filePath(QStringLiteral("WKEXP.MDB"));
    // The template may be there already, so it is removed to make the first case a missing file.
    // The result does not matter.
    QFile::remove(templ);
    auto missing = [](const QString& path) {
        return QStringLiteral(
                   "Datei > %1 < konnte nicht gefunden werden.\n\nWeitere Infos finden Sie im Handbuch.")
            .arg(QDir::toNativeSeparators(path));
    };
    // An earlier copy stays as it is while the template is missing or empty.
    QFile old(copy);
    // The old copy has a content that can be recognised, so that any early overwriting or deleting
    // would show.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    dialogs.expectMessage(missing(templ), QStringLiteral("WK_MITGL"));
    EXPECT_EQ(wkMitgl({1}), QVariant(false));
    QDir().mkpath(res);
    QFile empty(templ);
    // Opening for writing and closing at once leaves a file of length zero. It gets the same
    // notice as a missing one, because copying it would replace a usable database with nothing.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    dialogs.expectMessage(missing(templ), QStringLiteral("WK_MITGL"));
    EXPECT_EQ(wkMitgl({1}), QVariant(false));
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("alt"));
    kept.close();

    // The database is built under another name and then renamed. The empty template must go first,
    // since `QFile::rename` does not overwrite an existing file.
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(templ + ".db", QStringLiteral("wkexport.sql")), QString());
    QFile::remove(templ);
    ASSERT_TRUE(QFile::rename(templ + ".db", templ));
    EXPECT_EQ(wkMitgl({1}), QVariant(true));
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(templ).size());
    // Both paths point to the copy in the area's folder and not to the template, and use the
    // separators of the platform.
    const QString paths = QStringLiteral("DBQ=%1;DefaultDir=%2;")
                              .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(folder));
    auto c = datastore::stored_connection(db(), engine::kAreaSchema, QStringLiteral("WKExport"));
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->connectString,
              QStringLiteral("DSN=Microsoft Access-Datenbank;") + paths +
                  QStringLiteral("DriverId=281;FIL=MS Access;MaxBufferSize=2048;PageTimeout=5;UID=admin;"));

    // A stored connection keeps its own parts before DBQ and from FIL on.
    datastore::NamedConnection own = *c;
    // This connection has its own name, no DriverId and old paths. The second run must change just
    // the part from DBQ up to FIL, so "DSN=Eigene" and "UID=x" stay and no default attributes are
    // added.
    own.connectString = QStringLiteral("DSN=Eigene;DBQ=C:\\alt.mdb;DefaultDir=C:\\;FIL=MS Access;UID=x;");
    ASSERT_TRUE(datastore::store_connection(db(), engine::kAreaSchema, own).ok());
    EXPECT_EQ(wkMitgl({1}), QVariant(true));
    c = datastore::stored_connection(db(), engine::kAreaSchema, QStringLiteral("WKExport"));
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->connectString,
              QStringLiteral("DSN=Eigene;") + paths + QStringLiteral("FIL=MS Access;UID=x;"));
}

} // namespace
} // namespace ctest
