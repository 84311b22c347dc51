// The ways out of the program with a changed form open: the main toolbar's "Beenden", "Datenbank" >
// "Beenden" and the main window's close box. Every way runs the open forms' close checks first, so
// nothing typed is lost: Yes saves and ends, No discards and ends, Cancel keeps the form, its
// changes and the run.
#include "AreaUsersFixture.h"

#include "app/constants.h"
#include "app/mainwindow.h"
#include "frame/frmopt.h"
#include "program/frame_registration.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

using namespace app;

namespace {

enum class Way { Toolbar, Menu, CloseBox };
enum class Form { Users, Area };

struct WayOutCase {
    const char* name;
    Way way;
    Form form;
    ui::Answer answer; // to "Änderung speichern?"
    bool ends;
    bool saved;
};

const WayOutCase kCases[] = {
    {"ToolbarUsersYes", Way::Toolbar, Form::Users, ui::Answer::Yes, true, true},
    {"ToolbarUsersNo", Way::Toolbar, Form::Users, ui::Answer::No, true, false},
    {"ToolbarUsersCancel", Way::Toolbar, Form::Users, ui::Answer::Cancel, false, false},
    {"MenuAreaYes", Way::Menu, Form::Area, ui::Answer::Yes, true, true},
    {"MenuAreaNo", Way::Menu, Form::Area, ui::Answer::No, true, false},
    {"MenuAreaCancel", Way::Menu, Form::Area, ui::Answer::Cancel, false, false},
    {"CloseBoxAreaYes", Way::CloseBox, Form::Area, ui::Answer::Yes, true, true},
    {"CloseBoxAreaNo", Way::CloseBox, Form::Area, ui::Answer::No, true, false},
    {"CloseBoxAreaCancel", Way::CloseBox, Form::Area, ui::Answer::Cancel, false, false},
};

QString plain(QString text) {
    return text.remove('&');
}

class Leaving : public vtest::AreaUsersTest {
protected:
    void SetUp() override {
        AreaUsersTest::SetUp();
        program::registerMenusToolbarsAndForms();
        frame::registerAreaForms();
        installStandIns();
        firstStart();
        ASSERT_EQ(app().openbereich(), DB_OK); // the full menu bar and the enabled main toolbar
        addUser(9999, "Anna", "Geheim1");
        app().window()->show();
    }

    QAction* toolbarButton(const QString& caption) {
        QToolBar* bar = app().m_is_toolbar_loaded(QStringLiteral("tlb_mv"));
        if (bar)
            for (QAction* action : bar->actions())
                if (plain(action->text()) == caption)
                    return action;
        ADD_FAILURE() << "no toolbar button " << caption.toStdString();
        return nullptr;
    }
    QAction* menuEntry(const QString& pad, const QString& entry) {
        for (QAction* padAction : app().window()->menuBar()->actions())
            if (plain(padAction->text()) == pad && padAction->menu())
                for (QAction* action : padAction->menu()->actions())
                    if (plain(action->text()) == entry)
                        return action;
        ADD_FAILURE() << "no menu entry " << pad.toStdString() << " > " << entry.toStdString();
        return nullptr;
    }
    void leave(Way way) {
        switch (way) {
        case Way::Toolbar:
            if (QAction* a = toolbarButton(QStringLiteral("Beenden")))
                a->trigger();
            break;
        case Way::Menu:
            if (QAction* a = menuEntry(QStringLiteral("Datenbank"), QStringLiteral("Beenden")))
                a->trigger();
            break;
        case Way::CloseBox:
            app().window()->close();
            break;
        }
        // Buttons and menu entries act once the event that triggered them is done.
        QCoreApplication::processEvents();
    }

    // Opens the form by name and changes it: a new password for Anna, or a new area name.
    QWidget* openChanged(Form form) {
        if (form == Form::Users) {
            QWidget* users = app().doform(QStringLiteral("frmBen"));
            auto* list = child<QTableView>(users, "lstBenutzer");
            for (int r = 0; r < list->model()->rowCount(); ++r)
                if (list->model()->index(r, 0).data().toString() == "Anna")
                    list->setCurrentIndex(list->model()->index(r, 0));
            type(users, "txtKennwort", "Neu2");
            type(users, "txtBestaetigung", "Neu2");
            type(users, "txtAltesKennwort", "Geheim1");
            return users;
        }
        QWidget* area = app().doform(QStringLiteral("frmopt"));
        type(area, "ebereich", "Geändert");
        return area;
    }
    bool savedChange(Form form) {
        if (form == Form::Users)
            return frame::ben_rows::login(db(), 9999, "Anna", "Neu2")->ok;
        return sqlValue("SELECT o_bereich FROM main.\"user\" WHERE o_bid = 9999").toText() == "Geändert";
    }
    QString typed(QWidget* form, Form kind) {
        return child<QLineEdit>(form, kind == Form::Users ? "txtKennwort" : "ebereich")->text();
    }
};

class WaysOut : public Leaving, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(WaysOut, CloseChecksRunBeforeTheEnd) {
    const WayOutCase& c = GetParam();
    bool stillOpen = false;
    QString keptText;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> form = openChanged(c.form);
        ASSERT_TRUE(form);
        if (c.way != Way::Toolbar)
            dialogs.expectMessage("Anwendung wirklich beenden?", APPTITLE, ui::Answer::Ok);
        dialogs.expectMessage("Änderung speichern?", "Speichern", c.answer)
            .withButtons(ui::Buttons::YesNoCancel);
        leave(c.way);
        stillOpen = form && app().isformopen(form->objectName()) == form;
        if (stillOpen)
            keptText = typed(form, c.form);
        if (!app().ended())
            QCoreApplication::exit(0);
    });
    app().do_();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(app().ended(), c.ends);
    EXPECT_EQ(stillOpen, !c.ends);
    if (!c.ends) {
        EXPECT_EQ(keptText, c.form == Form::Users ? "Neu2" : "Geändert");
    }
    EXPECT_EQ(savedChange(c.form), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaysOut, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While a form other than the start screen, the area form and the rebuild form is open, the menu and
// the close box refuse to end; the form keeps what was typed.
TEST_F(Leaving, MenuAndCloseBoxRefuseWhileTheUsersFormIsOpen) {
    for (Way way : {Way::Menu, Way::CloseBox}) {
        bool stillOpen = false;
        QString keptText;
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> form = app().isformopen("frmBen");
            if (!form)
                form = openChanged(Form::Users);
            dialogs.expectMessage("Bitte Schließen Sie zuerst alle offenen Formular.", APPTITLE);
            leave(way);
            stillOpen = form && app().isformopen("frmBen") == form;
            if (stillOpen)
                keptText = typed(form, Form::Users);
            QCoreApplication::exit(0);
        });
        app().do_();
        EXPECT_FALSE(app().ended());
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(keptText, "Neu2");
        EXPECT_FALSE(savedChange(Form::Users));
    }
}

} // namespace
