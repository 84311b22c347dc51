// Every form of the program opened by name as the program registers it, and its message boxes, on a
// screen of 1366 x 768 with the default font: titles, labels, buttons and column headers are shown
// whole, every dialog button and menu entry has an access key, and no two keys of one dialog or
// one menu are the same. The shipped pictures: every toolbar button and every form shows one.
#include "ReadableChecks.h"
#include "app/app.h"
#include "app/bars.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "common/AppTest.h"
#include "frame/menu_builder.h"
#include "frame/menu_defs.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"
#include "ui/QtDialogs.h"
#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

using ptest::expectAccessKeys;
using ptest::expectReadable;
using ptest::frameOf;

// Runs the tests on an application object whose area 9999 has just been created in the home folder
// of AppTest. The ASSERTs in SetUp are fatal: when the folder, the object or the opening fails,
// the test body is skipped, while TearDown still runs.
class ProgramForms : public vtest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        paths_ = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
        ASSERT_TRUE(platform::WorkingFolder::ensure(*paths_).ok);
        program::register_program_parts();
        // Empties the form registry again, so that openbereich() meets the self-closing about
        // dialog registered below.
        ui::FormRegistry::instance().reset();
        app_ = std::make_unique<app::App>(*paths_);
        ASSERT_TRUE(app_->ok());
        before_ = app::setOApp(app_.get());
        // The first start creates area 9999; its about box answers at once, then the program's
        // own forms are registered again.
        ui::FormRegistry::instance().registerForm(QStringLiteral("about"), [](const QVariantList&) {
            auto* dialog = new QDialog;
            // The zero timer fires once the dialog's event loop runs. With the dialog as its
            // context, the call is dropped if the dialog is deleted first.
            QTimer::singleShot(0, dialog, &QDialog::accept);
            return dialog;
        });
        // Has to be announced ahead of openbereich(), because the message comes up during that
        // call.
        dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                              QStringLiteral("Mitgliderverwaltung"));
        ASSERT_EQ(app_->openbereich(), app::DB_OK);
        program::register_program_parts();
    }
    void TearDown() override {
        // Forms are still open here when a fatal ASSERT left a test early. They go before the
        // application object, whose main window may hold their sub-windows.
        for (QWidget* form : ui::FormRegistry::instance().openForms())
            delete frameOf(form);
        app_.reset();
        app::setOApp(before_);
        ui::FormRegistry::instance().reset();
        AppTest::TearDown();
    }

    std::unique_ptr<platform::AppPaths> paths_;
    std::unique_ptr<app::App> app_;
    // What setOApp() returned in SetUp; TearDown puts it back, so the next test does not find a
    // pointer to the destroyed object.
    app::App* before_ = nullptr;
};

TEST_F(ProgramForms, EveryFormReadsWhollyAndHasItsAccessKeysOnce) {
    struct Case {
        const char* name;
        // Handed on to doform() as the form's arguments: frmLogin gets the number 9999, the others
        // an empty list.
        QVariantList args;
    };
    const Case cases[] = {
        {"about", {}},  {"frm_intro", {}}, {"frm_start", {}},   {"frmopt", {}},  {"frmLogin", {9999}},
        {"frmBen", {}}, {"a1_form", {}},   {"frm_restore", {}}, {"frm_zip", {}}, {"frm_print_env", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* form = ui::FormRegistry::instance().doform(QString::fromLatin1(c.name), c.args);
        ASSERT_NE(form, nullptr);
        // Lets the pending show and layout events run, so that the checks measure final sizes.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->windowIcon().isNull());
        expectReadable(form);
        expectAccessKeys(form);
        // Taken off the registry before it is deleted, so TearDown's loop over openForms() does
        // not come to this form again.
        ui::FormRegistry::instance().untrack(form);
        // For a form in the main window's area this deletes the sub-window and the form as its
        // child; otherwise it deletes the form itself.
        delete frameOf(form);
        QCoreApplication::processEvents();
    }
}

TEST_F(ProgramForms, NumberBoxesSelectTheirTextWhenClickedSoTypingReplacesIt) {
    QWidget* form = ui::FormRegistry::instance().doform(QStringLiteral("frmopt"));
    ASSERT_NE(form, nullptr);
    QCoreApplication::processEvents();
    for (const char* name : {"txt_wkjahr", "txt_o_anzbak", "txt_fibu"}) {
        SCOPED_TRACE(name);
        auto* box = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        // The old content makes the outcome telling: with "0" selected, typing 7 leaves "7"; with
        // nothing selected it would give "07" or "70".
        box->setText(QStringLiteral("0"));
        box->window()->activateWindow();
        // Key presses need the focus, and a window gets it only once it is active, which the
        // window system may grant with a delay.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        // A selection put off to the event loop by the click gets its turn here, before the key
        // arrives.
        QCoreApplication::processEvents();
        QTest::keyClicks(box, "7");
        EXPECT_EQ(box->text(), QStringLiteral("7"));
    }
}

// The program's message boxes with the shortest texts under the longest captions.
TEST_F(ProgramForms, MessageBoxesShowTheirWholeCaptionAndKeyedButtons) {
    struct Case {
        const char* text;
        const char* caption;
        ui::Buttons buttons;
    };
    const Case cases[] = {
        {"Benutzer gelöscht.", "Benutzer verwalten", ui::Buttons::Ok},
        {"Benutzer wirklich löschen?", "Benutzer verwalten", ui::Buttons::YesNo},
        {"Datenbank erfolgreich angelegt.", "Mitgliderverwaltung", ui::Buttons::Ok},
        {"Speichern fehlgeschlagen.", "Fehler beim Speichern", ui::Buttons::Ok},
        {"Änderung speichern?", "Speichern", ui::Buttons::YesNoCancel},
        {"Es werden alle Meldungen gelöscht.\n\nFortfahren?", "Neue Meldedatei", ui::Buttons::OkCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The checks sit in the timer's function, so without this flag a box that never came up
        // would pass unnoticed.
        bool seen = false;
        // message() blocks until the box is closed, so the checks must run from inside its event
        // loop. The timer looks every 10 ms until the active modal widget is a message box.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped at the first find, so that one box is not checked twice.
            poll.stop();
            seen = true;
            expectReadable(box);
            expectAccessKeys(box);
            // Closes the box and so lets message() return; without it the test would hang.
            box->reject();
        });
        poll.start();
        // Called on a QtDialogs of its own and not on the fixture's dialogs, which work with
        // announced messages, so that a real box is shown. The texts hold umlauts, hence fromUtf8.
        ui::QtDialogs().message(QString::fromUtf8(c.text), QString::fromUtf8(c.caption),
                                ui::Icon::Information, c.buttons, ui::Answer::None);
        EXPECT_TRUE(seen);
    }
}

// Every menu definition built: each pad and entry has an access key, unique in its bar or popup.
TEST_F(ProgramForms, EveryMenuEntryHasAnAccessKeyOfItsOwn) {
    // The map lives for one call, so keys must differ within one bar or popup but may recur in
    // another. With "&Neu" followed by "&Name", the second emplace adds nothing, and the iterator
    // still points at "&Neu" for the failure text.
    auto expectKeyed = [](const QList<QAction*>& actions, const QString& where) {
        std::map<QChar, QString> keys;
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QChar key = ui::accessKey(action->text());
            EXPECT_FALSE(key.isNull()) << where.toStdString() << ": " << action->text().toStdString();
            // Already reported above; entered in the map, a second entry without a key would count
            // as a clash too.
            if (key.isNull())
                continue;
            const auto [it, added] = keys.emplace(key, action->text());
            EXPECT_TRUE(added) << where.toStdString() << ": " << it->second.toStdString() << " and "
                               << action->text().toStdString();
        }
    };
    // A std::function, because the function calls itself for submenus and a plain lambda has no
    // name to do so.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        expectKeyed(menu->actions(), menu->objectName());
        for (QAction* action : menu->actions())
            if (action->menu())
                walk(action->menu());
    };
    for (const frame::menus::MenuDef& def : frame::menus::all()) {
        SCOPED_TRACE(def.name.toStdString());
        if (def.shortcut) {
            // Built without a parent, so the unique_ptr has to delete it. A definition with the
            // shortcut flag has no bar, and its entries are walked directly.
            std::unique_ptr<QMenu> popup(frame::menus::buildPopup(def.name, def.entries, nullptr));
            walk(popup.get());
            continue;
        }
        QMenuBar bar;
        frame::menus::build(def, &bar);
        // The pads are checked against each other first, then the popup under each pad on its own.
        expectKeyed(bar.actions(), def.name);
        for (QAction* pad : bar.actions())
            if (pad->menu())
                walk(pad->menu());
    }
}

TEST_F(ProgramForms, EveryToolbarButtonShowsAShippedPicture) {
    for (const char* name : {"tlb_mv", "tlb_ve", "tlb_fibu", "tlb_tbl", "tlb_wkexp_mldg", "tlb_txteditor",
                             "tlb_mitgl", "tlb_wkexp", "tlb_wkj"}) {
        SCOPED_TRACE(name);
        QToolBar* bar =
            app::Bars::createToolbar(app_->window(), QString::fromLatin1(name), QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr);
        // Separators and actions without an object name are passed over.
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !action->objectName().isEmpty()) {
                EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            }
        // Removed from the main window before the next bar is created there.
        delete bar;
    }
}

} // namespace
