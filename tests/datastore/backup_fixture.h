// An application object on a fresh working folder with area 9999 open in home()/Daten9999, for the
// backup, restore and ZIP tests.
#pragma once

#include "app/app.h"
#include "app/user_table.h"
#include "common/AppTest.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_backup.h"
#include "datastore/system_tables.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace vtest {

// Brings up a real application object for tests that need a whole working environment, with area
// 9999 open and one known row in it. SetUp goes from the outside in: paths and working folder,
// registered forms, the application, system and user tables, the area container, its row in the
// user table, and then the opening. The helpers work on the state this leaves, through the
// application's database and the data folder. The current application pointer and the form
// registry are shared by the whole process, so TearDown puts the pointer back and resets the
// registry.
class BackupFixture : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
        ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
        ui::FormRegistry::instance().reset();
        datastore::register_backup_forms();
        app = std::make_unique<app::App>(*paths);
        ASSERT_TRUE(app->ok());
        // The pointer that was current until now is kept, so that TearDown can register it again.
        before = app::setOApp(app.get());
        // The shipped system tables, as every start loads them.
        ASSERT_TRUE(datastore::ensure_system_tables(app->db(), app->akt_tblsys).ok());

        if (!app::user_rows::tableExists(app->db())) {
            ASSERT_TRUE(app->createtableuser());
        }
        data = homeFile(QStringLiteral("Daten9999"));
        // The answer has to be queued before make_db runs, because the message comes up inside
        // that call.
        dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                              QStringLiteral("Mitgliderverwaltung"));
        ASSERT_TRUE(datastore::make_db(app->db(), 9999, data));
        app::Bereich b;
        b.o_bid = 9999;
        b.o_bereich = QStringLiteral("Verein");
        b.o_nutzer = QStringLiteral("VE");
        b.o_venr = QStringLiteral("0815");
        b.o_datendir = data;
        b.o_used = 1;
        b.o_wkjahr = 2024;
        b.o_anzbak = 5;
        ASSERT_TRUE(app::user_rows::append(app->db(), b).ok());
        ASSERT_TRUE(app->opendb(data, 9999));
        app->aktbereich = 9999;
        app->venr = b.o_venr;
        app->_anzahlbackup = 5;
        app->_lastbackup = 0;
        // A row with a known value lets a test change it and then tell from the text which state
        // of the area it is looking at.
        sql("CREATE TABLE area.probe(v TEXT)");
        sql("INSERT INTO area.probe VALUES ('vorher')");
        dialogs.verifyAllConsumed();
    }
    void TearDown() override {
        // The application is destroyed while it is still registered as the current one; after that
        // the earlier pointer returns.
        app.reset();
        app::setOApp(before);
        ui::FormRegistry::instance().reset();
        AppTest::TearDown();
    }

    void sql(const QString& statement, const std::vector<engine::Value>& params = {}) {
        const engine::Status s = app->db().exec(statement, params);
        // A failed ASSERT leaves just this helper. The calling test carries on, but counts as
        // failed.
        ASSERT_TRUE(s.ok()) << statement.toStdString() << ": "
                            << (s.ok() ? "" : s.error().detail.toStdString());
    }
    QString text(const QString& query) {
        auto v = app->db().queryValue(query);
        EXPECT_TRUE(v.ok()) << query.toStdString();
        return v.ok() ? v->toText() : QString();
    }
    QString inData(const QString& relative) const { return QDir(data).filePath(relative); }
    QString mvIni() const { return inData(QStringLiteral("MV.INI")); }
    std::optional<QString> ini(const QString& section, const QString& key) const {
        return platform::IniFile(mvIni()).value(section, key);
    }
    // A backup that must succeed.
    void backup(const QString& reason) {
        dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
        ASSERT_TRUE(datastore::mv_backup(reason));
    }
    // The folder must exist already. WriteOnly empties a file that is there, and the QFile
    // destructor closes it.
    static void touch(const QString& path, const QByteArray& content = "x") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
    }
    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<platform::AppPaths> paths;
    std::unique_ptr<app::App> app;
    app::App* before = nullptr;
    QString data;
};

} // namespace vtest
