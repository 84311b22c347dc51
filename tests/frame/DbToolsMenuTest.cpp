// The entries of "Datenbank-Dienstprogramme" chosen on the full menu bar, with every procedure,
// form and hook registered by the program's own start-up wiring (the registration main runs).
#include "FrameTest.h"

#include "app/constants.h"
#include "datastore/a1_form.h"
#include "datastore/system_tables.h"
#include "frame/menu_builder.h"
#include "platform/IniFile.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

class DbToolsMenu : public vtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        firstStart();
        program::register_program_parts();
        // The shipped system tables, as the start loads them before it opens the area.
        ASSERT_TRUE(datastore::ensure_system_tables(db(), app().akt_tblsys).ok());
        app().loadMenu(QStringLiteral("mv_menu"));
    }
    // Forms are closed and their pending events handled while the App still exists. The backup
    // hook is not part of the fixture, so it is cleared here and not left for the next test.
    void TearDown() override {
        for (QWidget* form : ui::FormRegistry::instance().openForms())
            form->close();
        QCoreApplication::processEvents();
        datastore::set_mv_backup_hook(nullptr);
        FrameTest::TearDown();
    }
    // trigger() runs the entry's handler directly, so a handler that runs a modal dialog returns
    // only when that dialog ends.
    void choose(int number) {
        QAction* action = frame::menus::barOf(QStringLiteral("dbtools"), number);
        ASSERT_NE(action, nullptr) << number;
        action->trigger();
        QCoreApplication::processEvents();
    }
    // The backup reason stored for a slot; slot 2, for example, is looked up under BackUp2.
    std::optional<QString> reason(int slot) {
        return platform::IniFile(path("Daten9999/MV.INI"))
            .value(QStringLiteral("BackUp%1").arg(slot), u"BackUpGrund");
    }
};

TEST_F(DbToolsMenu, EveryEntryRunsThroughTheProgramsOwnWiring) {
    // 1 "Sichern".
    dialogs.expectMessage("Sichern erfolgreich.", "Sichern");
    choose(1);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(reason(1), "Sicherung durch Benutzer");

    // 2 "Wiederherstellen": the restore dialog lists that backup.
    QStringList listed;
    QString modal;
    // choose(2) blocks while the restore dialog is open, so this timer does the work from inside
    // the dialog's event loop. It tries every 10 ms until a modal dialog is there, notes its name
    // and entries and rejects it, which lets choose(2) return.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog)
            return;
        // Stopped first, so that no further tick handles a dialog a second time.
        poll.stop();
        modal = w->objectName();
        if (auto* list = w->findChild<QListWidget*>("lstBackups"))
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        dialog->reject();
    });
    poll.start(10);
    choose(2);
    EXPECT_EQ(modal, "frm_restore");
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith("1. Sicherung - vom "));

    // 3 "Reorganisieren": the rebuild makes its backup through mv_backup, then rebuilds.
    choose(3);
    QWidget* rebuild = ui::FormRegistry::instance().find("a1_form");
    ASSERT_NE(rebuild, nullptr);
    // Both boxes appear during the click below, the one of the backup before the one of the
    // rebuild, and are queued in that order.
    dialogs.expectMessage("Sichern erfolgreich.", "Sichern");
    dialogs.expectMessage("Reorganistaion durchgeführt.", "Hinweis");
    rebuild->findChild<QPushButton*>("Command1")->click();
    dialogs.verifyAllConsumed();
    // Slot 1 was taken by the backup of the first entry, so the one made by the rebuild is found
    // in slot 2.
    EXPECT_EQ(reason(2), "Datensicherung vor Reorganisation");
    EXPECT_EQ(sqlValue("SELECT name FROM area._tags WHERE tbl = 'mitgl' AND pos = 1").toText(), "mid")
        << "the rebuild's tag set is in place";
    rebuild->close();
    QCoreApplication::processEvents();

    // 5 "ZIP-Assistent".
    choose(5);
    // This dialog is still open when choose() returns, so it can be checked and rejected here
    // without a timer.
    auto* zip = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->windowTitle(), "ZIP-Assistent");
    zip->reject();
}

} // namespace
