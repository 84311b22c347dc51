/*
 * Starts the program around a test and takes it down again afterwards. SetUp prepares the working
 * folder first, then the registrations and the application object, and only then the system tables
 * and the first area, because both are reached through that object. Tests use its database through
 * sql and rows, while openFromMenu triggers the real menu entry and looks the opened form up in
 * the registry.
 */
#include "lists/lists_fixture.h"
#include "common/ProgramWiring.h"
#include "common/SqlRows.h"

#include "app/constants.h"
#include "datastore/system_tables.h"
#include "frame/menu_builder.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>

namespace ltest {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

void ListsTest::SetUp() {
    AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    vtest::wireProgram();
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    // The previous application pointer is kept so that TearDown can put it back once this object
    // is gone.
    before_ = app::setOApp(app_.get());
    ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(app_->openbereich(), app::DB_OK);
    dialogs.verifyAllConsumed();
}

void ListsTest::TearDown() {
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    AppTest::TearDown();
}

void ListsTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

QStringList ListsTest::rows(const QString& statement, const std::vector<engine::Value>& params) {
    return vtest::sqlRows(db(), statement, params);
}

lists::FrmListenPrint* ListsTest::openFromMenu() {
    app().loadMenu(QStringLiteral("mv_menu"));
    QAction* entry = frame::menus::barOf(QStringLiteral("listen"), 1);
    // ASSERT macros need a void function, so the failure is only recorded here and the null return
    // below keeps the entry from being used.
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return nullptr;
    entry->trigger();
    QApplication::processEvents();
    return qobject_cast<lists::FrmListenPrint*>(
        ui::FormRegistry::instance().find(QStringLiteral("frm_listen_print")));
}

} // namespace ltest
