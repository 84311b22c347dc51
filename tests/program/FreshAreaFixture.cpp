/*
 * Starts the whole program for a test and takes it down again. SetUp builds the working folder,
 * creates the App, makes it the current one and runs the start sequence, then removes the start
 * screen. Tests reach forms through choose() and toolbarButton(), which search the live menus and
 * the current toolbar by caption, and look at the outcome with shownWindows() and sqlText().
 * settle() runs between the steps so that pending events and deferred deletions are handled before
 * anything is checked.
 */
#include "FreshAreaFixture.h"

#include "common/ProgramWiring.h"

#include "app/constants.h"
#include "app/mainwindow.h"
#include "datastore/system_tables.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace ptest {

void FreshAreaTest::SetUp() {
    AppTest::SetUp();
    paths_ = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths_).ok);
    vtest::wireProgram();
    ui::Status::reset();
    app_ = std::make_unique<app::App>(*paths_);
    ASSERT_TRUE(app_->ok());
    // Keeps the App that was set before, so that TearDown can put it back.
    before_ = app::setOApp(app_.get());
    // As the program's run does: the shipped system tables, then the start sequence.
    ASSERT_TRUE(datastore::ensure_system_tables(app_->db(), paths_->tblsys()).ok());
    app_->window()->show();
    app_->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->window()));
    // Queued before start_program(), which shows this message while it runs; verifyAllConsumed()
    // below checks that it came.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(program::start_program(*app_), app::DB_OK);
    settle();
    // The start screen goes; the user works in the main window.
    if (QWidget* start = ui::FormRegistry::instance().find(QStringLiteral("frm_start"))) {
        // Untracked first, so the registry holds no pointer to a deleted form. Deleting the
        // sub-window deletes the form with it, as its child.
        ui::FormRegistry::instance().untrack(start);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(start->parentWidget()))
            delete sub;
        else
            delete start;
    }
    settle();
    dialogs.verifyAllConsumed();
}

void FreshAreaTest::TearDown() {
    // Forms are deleted, not closed, so no close event runs and no save question can come up. They
    // go while app_ still exists.
    for (QWidget* form : ui::FormRegistry::instance().openForms()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            delete sub;
        else
            delete form;
    }
    ui::FormRegistry::instance().reset();
    settle();
    app_.reset();
    app::setOApp(before_);
    AppTest::TearDown();
}

QMdiArea* FreshAreaTest::area() const {
    return ui::FormRegistry::instance().host();
}

namespace {

// The entry of the menu or one of its submenus.
QAction* findEntry(QMenu* menu, const QString& entry) {
    // Searches depth first. An action that opens a submenu is searched but not returned itself;
    // "&Verein" matches "Verein".
    for (QAction* action : menu->actions()) {
        if (QString(action->text()).remove('&') == entry && !action->menu())
            return action;
        if (action->menu())
            if (QAction* inner = findEntry(action->menu(), entry))
                return inner;
    }
    return nullptr;
}

} // namespace

QAction* FreshAreaTest::menuEntry(const QString& pad, const QString& entry) {
    for (QAction* padAction : app_->window()->menuBar()->actions())
        if (QString(padAction->text()).remove('&') == pad && padAction->menu())
            if (QAction* action = findEntry(padAction->menu(), entry))
                return action;
    // The failure does not stop the test: callers get nullptr and have to check it, as choose()
    // does.
    ADD_FAILURE() << "no menu entry " << pad.toStdString() << " > " << entry.toStdString();
    return nullptr;
}

void FreshAreaTest::choose(const QString& pad, const QString& entry) {
    if (QAction* action = menuEntry(pad, entry))
        action->trigger();
    settle();
}

QAction* FreshAreaTest::toolbarButton(const QString& caption) {
    QToolBar* bar = app_->m_is_toolbar_loaded(app_->c_akt_toolbar);
    if (bar)
        for (QAction* action : bar->actions())
            if (QString(action->text()).remove('&') == caption)
                return action;
    ADD_FAILURE() << "no toolbar button " << caption.toStdString();
    return nullptr;
}

QList<QWidget*> FreshAreaTest::shownWindows() const {
    QList<QWidget*> shown;
    if (QMdiArea* host = area())
        for (QMdiSubWindow* sub : host->subWindowList())
            if (sub->isVisible())
                shown << sub;
    // Sub-windows of the area are not top-level widgets, so nothing is listed twice.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != app_->window() && !qobject_cast<QMenu*>(w) &&
            w->windowType() != Qt::ToolTip)
            shown << w;
    return shown;
}

void FreshAreaTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

QString FreshAreaTest::sqlText(const QString& statement, const std::vector<engine::Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    // A failed query and a NULL both give an empty string; the failed query is also reported
    // above.
    return v.ok() && !v->isNull() ? v->toText() : QString();
}

void FreshAreaTest::settle() {
    // processEvents() can leave DeferredDelete events pending, so they are sent explicitly.
    // Handling one round may post new events, hence the repetition.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace ptest
