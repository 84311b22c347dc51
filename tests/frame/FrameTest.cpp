/*
 * Builds a working folder and an App for each test, installs that App as the global one and puts
 * the previous one back afterwards. Modal forms that would wait for a user are replaced in the
 * form registry by dialogs that count their calls and answer themselves. The helpers on top create
 * areas and run SQL through the App's own database, so they need a finished SetUp. Message boxes
 * are announced to `dialogs` before the call that shows them.
 */
#include "FrameTest.h"

#include "app/constants.h"
#include "datastore/gen_mv_dbc.h"
#include "engine/Sql.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QDialog>
#include <QDir>
#include <QTimer>

namespace vtest {

namespace {

// A modal form that answers `answer` as soon as it runs.
QDialog* answeringDialog(const QString& name, const QVariant& answer) {
    auto* dialog = new QDialog;
    dialog->setObjectName(name);
    // The zero timer fires when the dialog's event loop runs, and with the dialog as context it is
    // dropped if the dialog is deleted first. The return value is set before accept(), which ends
    // the run.
    QTimer::singleShot(0, dialog, [dialog, answer] {
        dialog->setProperty(ui::FormRegistry::kReturnValue, answer);
        dialog->accept();
    });
    return dialog;
}

} // namespace

void FrameTest::SetUp() {
    AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    program::register_area_procedures();
    ui::FormRegistry::instance().reset();
    installStandIns();
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    before_ = app::setOApp(app_.get());
}

void FrameTest::installStandIns() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("about"), [this](const QVariantList&) {
        ++aboutShown;
        return answeringDialog(QStringLiteral("about"), QVariant());
    });
    forms.registerForm(QStringLiteral("frmLogin"), [this](const QVariantList& args) {
        ++loginShown;
        loginArgs = args;
        // Runs before loginAnswer is read, so the callback can still change the answer.
        if (onLogin)
            onLogin();
        return answeringDialog(QStringLiteral("frmLogin"), loginAnswer);
    });
}

void FrameTest::TearDown() {
    app_.reset();
    app::setOApp(before_);
    auto& forms = ui::FormRegistry::instance();
    forms.unregisterForm(QStringLiteral("about"));
    forms.unregisterForm(QStringLiteral("frmLogin"));
    forms.reset();
    AppTest::TearDown();
}

void FrameTest::firstStart() {
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_EQ(app().openbereich(), app::DB_OK);
}

void FrameTest::makeContainer(int bid, const QString& folder) {
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_TRUE(datastore::make_db(db(), bid, folder));
}

// With bid 7 and no folder the area gets home()/Daten7 and the archive Daten7/Archiv. Neither
// folder is created here; only the row is written.
app::Bereich FrameTest::addArea(int bid, const QString& name, const QString& folder) {
    app::Bereich b;
    b.o_bid = bid;
    b.o_bereich = name;
    b.o_nutzer = QStringLiteral("VE");
    b.o_venr = QStringLiteral("0815");
    b.o_vename = name;
    b.o_datendir = folder.isEmpty() ? homeFile(QStringLiteral("Daten%1").arg(bid)) : folder;
    b.o_archverz = b.o_datendir + QStringLiteral("/Archiv");
    b.o_used = 1;
    b.o_intro = 0;
    b.o_wkjahr = 2024;
    b.o_anzbak = 3;
    // Runs before the append, so the new row ends up as the only one marked used.
    sql(QStringLiteral("UPDATE main.\"user\" SET o_used = 0"));
    auto added = app::user_rows::append(db(), b);
    EXPECT_TRUE(added.ok()) << (added.ok() ? "" : added.error().message.toStdString());
    return added.ok() ? *added : b;
}

void FrameTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

// A failed query marks the test as failed and yields an empty Value, so the caller can go on.
engine::Value FrameTest::sqlValue(const QString& statement, const std::vector<engine::Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v.ok() ? *v : engine::Value();
}

} // namespace vtest
