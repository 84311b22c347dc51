// The mode toolbars: their buttons, pictures, and the switching of toolbar and menu bar together;
// after leaving each mode the menu bar is mv_menu and the main toolbar is docked and enabled.
#include "menus_fakes.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "frame/toolbars.h"
#include "program/frame_registration.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

using namespace frame;
using namespace app;

namespace {

class Toolbars : public vtest::FrameTest {
protected:
    // Each test starts in the main mode with tlb_mv as current toolbar. The registration comes
    // first, since the toolbar is built from what it registers.
    void SetUp() override {
        FrameTest::SetUp();
        program::registerMenusToolbarsAndForms();
        app().add_toolbar(QStringLiteral("tlb_mv"));
    }
    void TearDown() override {
        // Tests that leave their mode let the form set delete itself; the QPointer is then null
        // and this does nothing. In the other cases the set is still alive and is freed here,
        // before the base class takes the application down.
        delete set;
        FrameTest::TearDown();
    }
    // Looks the toolbar up by the name the application holds as current, so after a change of mode
    // it gives the new one. The result is null when no toolbar of that name is loaded, which
    // callers check before use.
    QToolBar* current() { return app().m_is_toolbar_loaded(app().c_akt_toolbar); }
    QString menu() { return Bars::loadedMenu(app().window()); }
    // Presses the button of the current toolbar and lets its action run.
    void press(const QString& caption) {
        QToolBar* bar = current();
        ASSERT_NE(bar, nullptr);
        // Finds the button by its exact caption, so buttons without a caption, as in the letter
        // editor, cannot be pressed this way.
        for (QAction* action : bar->actions())
            if (action->text() == caption) {
                action->trigger();
                QCoreApplication::processEvents();
                // Leaves at once, because the action may have replaced the toolbar and the
                // remaining pointers of the list may no longer be valid.
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    }
    // The end state shared by the tests that leave a mode: menu, current toolbar name and the
    // toolbar itself have to agree. Checking only the name would miss a toolbar that was left
    // hidden, disabled or undocked.
    void expectMainMode() {
        EXPECT_EQ(menu(), QStringLiteral("mv_menu"));
        EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_mv"));
        QToolBar* bar = current();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(app().window()->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_EQ(bar->property("toolbarClass").toString(), QStringLiteral("tlb_mv"));
    }
    // Makes an empty form that counts as open because the registry tracks it under its name; the
    // name has to be set before track(). It is never shown, so openness here does not depend on
    // visibility.
    QWidget* openPlain(const QString& name) {
        auto* form = new QWidget;
        form->setObjectName(name);
        ui::FormRegistry::instance().track(form);
        plain.emplace_back(form);
        return form;
    }
    struct Deleter {
        void operator()(QWidget* w) const { delete w; }
    };
    // Owns the forms of openPlain(). Calling clear() deletes them, which is how the tests close a
    // form that blocks leaving a mode.
    std::vector<std::unique_ptr<QWidget, Deleter>> plain;
    // Becomes null by itself when the set is deleted, so it can be used after a deleteLater() in a
    // close handler has taken effect.
    QPointer<menustest::FakeFormSet> set;
};

// Caption | tool tip | picture state, left to right, "|" for a separator.
QStringList buttons(QToolBar* bar) {
    QStringList out;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            out << QStringLiteral("|");
            continue;
        }
        // An ordinary action has a tool button as its widget, so the cast is what singles out the
        // font boxes; they are listed by object name alone.
        if (auto* combo = bar->widgetForAction(action); combo && qobject_cast<QComboBox*>(combo)) {
            out << combo->objectName();
            continue;
        }
        // With an empty caption two blanks stand before the slash, as in "cmdNew  / Neues
        // Dokument...".
        out << action->objectName() + QStringLiteral(" ") + action->text() + QStringLiteral(" / ") +
                   action->toolTip();
    }
    return out;
}

// Checks the order of buttons and separators, then that the form buttons do their work. "E/A
// Verw." and "Beenden" are listed but not pressed: the first changes the mode, which has its own
// test, and the second is there to end the application.
TEST_F(Toolbars, MainToolbarButtons) {
    QToolBar* bar = current();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Toolbar1"));
    const QStringList expected{"|", "cmdMitglied Mitglied / Mitgliedsdaten verwalten",
                               "|", "cmdVerein Verein / Vereinsdaten verwalten",
                               "|", "cmdDalvenor An Dalvenor / Export der Wettkampfteilnehmer",
                               "|", "cmdSchreiben Schreiben / Brief-Assistent",
                               "|", "cmdListen Listen / Listen-Assistent",
                               "|", "cmdFibu E/A Verw. / E/A Verw.",
                               "|", "cmdBeenden Beenden / Anwendung beenden"};
    EXPECT_EQ(buttons(bar), expected);

    menustest::FormRecorder forms;
    for (const char* name :
         {"frm_edit_mitgl", "frm_tbl_ve", "frm_wk_ergmldg", "frm_txteditor", "frm_listen_print"})
        forms.record(QString::fromLatin1(name));
    for (const char* caption : {"Mitglied", "Verein", "An Dalvenor", "Schreiben", "Listen"})
        press(QString::fromUtf8(caption));
    for (const char* name :
         {"frm_edit_mitgl", "frm_tbl_ve", "frm_wk_ergmldg", "frm_txteditor", "frm_listen_print"})
        EXPECT_EQ(forms.opened(QString::fromLatin1(name)), 1) << name;
}

TEST_F(Toolbars, PicturesComeFromTheGraphicsFolderWhenPresent) {
    // The working folder holds the shipped pictures: one is taken away, one stands in another case.
    const QDir bitmaps(QDir(app().paths().graphics()).filePath(QStringLiteral("bitmaps")));
    // The folder has to be changed before the toolbar is created below, and a failed change stops
    // the test, since the icon checks would then prove nothing.
    ASSERT_TRUE(QFile::remove(bitmaps.filePath(QStringLiteral("organigram.bmp"))));
    // Only the case of the name changes, so on a file system that distinguishes case the picture
    // is found only if the lookup ignores it.
    ASSERT_TRUE(QFile::rename(bitmaps.filePath(QStringLiteral("close.bmp")),
                              bitmaps.filePath(QStringLiteral("CLOSE.BMP"))));
    app().add_toolbar(QStringLiteral("tlb_ve"));
    QToolBar* bar = current();
    std::map<QString, bool> hasIcon;
    for (QAction* action : bar->actions())
        if (!action->isSeparator())
            hasIcon[action->text()] = !action->icon().isNull();
    // The button still has its picture although the file is now called CLOSE.BMP.
    EXPECT_TRUE(hasIcon[QStringLiteral("Schließen")]);
    EXPECT_TRUE(hasIcon[QStringLiteral("WBK's")]);
    EXPECT_TRUE(hasIcon[QStringLiteral("Adressen")]);
    // The removed picture costs the button its icon only; the toolbar is built all the same.
    EXPECT_FALSE(hasIcon[QStringLiteral("Vorstand")]);
}

// Goes into the mode by its button and tries to leave it twice, once with a form open and once
// with just the start screen.
TEST_F(Toolbars, BookkeepingModeShowsEachFormOnceAndLeavesOnlyWithoutOtherForms) {
    press(QStringLiteral("E/A Verw."));
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_fibu"));
    EXPECT_EQ(menu(), QStringLiteral("mv_fibu"));
    const QStringList fibu = buttons(current());
    EXPECT_EQ(fibu.first(), QStringLiteral("cmdKontenrahmen Kontenrahmen / Kontenrahmen"));
    // Unlike the main toolbar, this one begins with a button and not with a separator.
    EXPECT_EQ(fibu.count(QStringLiteral("|")), 5);

    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frm_buchen"));
    press(QStringLiteral("Buchen"));
    // The second press finds the form already open, so the count stays at 1.
    press(QStringLiteral("Buchen"));
    EXPECT_EQ(forms.opened(QStringLiteral("frm_buchen")), 1);

    dialogs
        .expectMessage(QStringLiteral("Bitte zuerst alle offenen Formulare schließen."),
                       QStringLiteral("Hinweis"))
        .withIcon(ui::Icon::Information);
    press(QStringLiteral("Schließen"));
    // After a refusal toolbar and menu both have to be unchanged; a half-finished switch would
    // show in one of the two lines.
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_fibu"));
    EXPECT_EQ(menu(), QStringLiteral("mv_fibu"));

    app().closeform(QStringLiteral("frm_buchen"));
    // Opened after frm_buchen is closed, so it is the one form left, and leaving has to succeed
    // without a message.
    openPlain(QStringLiteral("frm_start")); // the start screen does not count
    press(QStringLiteral("Schließen"));
    expectMainMode();
}

// Adding the toolbar brings its menu along, so no separate loadMenu() is needed. The close button
// is then tried with the explorer open, with another form open and with none.
TEST_F(Toolbars, TablesModeExplorerFocusesItsTreeAndClosingIsRefusedWhileItIsOpen) {
    app().add_toolbar(QStringLiteral("tlb_tbl"));
    EXPECT_EQ(menu(), QStringLiteral("mv_tbl"));
    EXPECT_EQ(buttons(current()),
              (QStringList{"cmdExplorer Explorer / Tabellenansicht", "cmdSchliessen Schließen / Schließen"}));

    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frmtblview"));
    press(QStringLiteral("Explorer"));
    ASSERT_EQ(forms.opened(QStringLiteral("frmtblview")), 1);
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frmtblview")), QVariantList{QStringLiteral("ALLE")});
    // The recorded form is an empty widget, so the test supplies the tree the button looks for. It
    // is added after the first press, because the form does not exist before.
    auto* tree = new QTreeWidget(forms.last(QStringLiteral("frmtblview")));
    tree->setObjectName(QStringLiteral("oTree"));
    // A hidden widget cannot take the focus, and focusWidget() reports one only in the active
    // window, so both this line and the next are needed for the check below.
    tree->show();
    QApplication::setActiveWindow(app().window());
    press(QStringLiteral("Explorer"));
    // The second press went to the open form and gave its tree the focus without opening another.
    EXPECT_EQ(forms.opened(QStringLiteral("frmtblview")), 1);
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // One expectation covers one message, so each refused press gets its own. The third press has
    // none, as it has to succeed.
    dialogs.expectMessage(QStringLiteral("Bitte zuerst alle Formulare schließen."),
                          QStringLiteral("Schließen"));
    press(QStringLiteral("Schließen"));
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_tbl"));
    app().closeform(QStringLiteral("frmtblview"));

    openPlain(QStringLiteral("frm_list"));
    dialogs.expectMessage(QStringLiteral("Bitte zuerst alle Formulare schließen."),
                          QStringLiteral("Schließen"));
    press(QStringLiteral("Schließen"));
    // Deletes frm_list, the last form in the way.
    plain.clear();
    press(QStringLiteral("Schließen"));
    expectMainMode();
}

// A club form set as the club form behaves: its list form's close button releases it and goes back
// to the main mode.
TEST_F(Toolbars, ClubModeClosesThroughTheListFormAndNotWhileTheFirearmFormIsOpen) {
    set = new menustest::FakeFormSet(QStringLiteral("frm_tbl_ve"));
    // The club number the buttons pass on: the toolbar reads it from the form set and hands it
    // over as the first argument.
    set->values[QStringLiteral("ve.venr")] = QStringLiteral("0815");
    QWidget* list = set->addForm(QStringLiteral("frm_list"));
    auto* close = new QPushButton(list);
    // The toolbar's close button works by clicking the button of this name on the list form, so
    // leaving the mode takes the same path as closing the form by hand.
    close->setObjectName(QStringLiteral("Command1"));
    App* application = &app();
    QObject::connect(close, &QPushButton::clicked, [this, application] {
        // The click comes from a button inside the set, so deleting the set directly would destroy
        // the sender in the middle of its signal.
        set->deleteLater();
        application->add_toolbar(QStringLiteral("tlb_mv"));
        application->loadMenu(QStringLiteral("mv_menu"));
    });
    // The toolbar's buttons reach the form set through this pointer, so it is set before any
    // button is pressed.
    app()._o_form = set;
    app().loadMenu(QStringLiteral("mv_ve"));
    app().add_toolbar(QStringLiteral("tlb_ve"));
    EXPECT_EQ(menu(), QStringLiteral("mv_ve"));

    menustest::FormRecorder forms;
    for (const char* name : {"frm_vevorstand", "frm_edit_wbk", "frm_adr_ve"})
        forms.record(QString::fromLatin1(name));
    press(QStringLiteral("Vorstand"));
    press(QStringLiteral("WBK's"));
    press(QStringLiteral("Adressen"));
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_vevorstand")), QVariantList{QStringLiteral("0815")});
    // The "V" marks the call from the club; the member toolbar opens the same form with "M" and
    // the member's own number.
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_edit_wbk")),
              (QVariantList{QStringLiteral("0815"), QStringLiteral("*"), QStringLiteral("V")}));
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_adr_ve")), QVariantList{QStringLiteral("0815")});

    // While this form is open, the close button changes nothing and, unlike in the tables mode,
    // brings up no message.
    openPlain(QStringLiteral("frm_wbk"));
    press(QStringLiteral("Schließen"));
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_ve"));
    plain.clear();
    press(QStringLiteral("Schließen"));
    QCoreApplication::processEvents();
    expectMainMode();
}

// The competition-entries form set as it behaves: _do_function(5) releases it, removes its toolbar
// and adds a new main toolbar.
TEST_F(Toolbars, CompetitionEntriesToolbarLoadsItsMenuAndClosesBackToTheMainMode) {
    set = new menustest::FakeFormSet(QStringLiteral("frm_wk_ergmldg"));
    QWidget* daten = set->addForm(QStringLiteral("frm_Daten"));
    QWidget* mann = set->addForm(QStringLiteral("frm_mann"));
    QWidget* results = set->addForm(QStringLiteral("frmExportErgebnisse"));
    // Children hidden explicitly stay hidden when the set is shown, so the mode starts with
    // frm_Daten as the one visible page.
    results->hide();
    mann->hide();
    set->show();
    App* application = &app();
    // Stands in for the set's own handling of codes. Only 5, the code for closing, does anything;
    // the other codes are ignored.
    set->onCode = [this, application](int code) {
        if (code != 5)
            return;
        // Runs inside a call from the set itself, hence the deferred deletion.
        set->deleteLater();
        application->m_remove_toolbar(QStringLiteral("tlb_wkexp_mldg"));
        application->m_add_toolbar(QStringLiteral("tlb_mv"));
    };
    app()._o_form = set;
    // The old toolbar is removed before the new one is added. The menu check below shows that
    // adding the toolbar also loads mv_wkexp_mldg.
    app().m_remove_toolbar(app().c_akt_toolbar);
    app().m_add_toolbar(QStringLiteral("tlb_wkexp_mldg"));
    QToolBar* bar = current();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(app().window()->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(menu(), QStringLiteral("mv_wkexp_mldg"));

    // The question is answered with Cancel, so the reset must not happen and the counter stays 0.
    dialogs
        .expectMessage(QStringLiteral("Es werden alle Meldungen gelöscht.\n\nFortfahren?"),
                       QStringLiteral("Neue Meldedatei"), ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    press(QStringLiteral("Neu"));
    EXPECT_EQ(set->resets, 0);
    // The two pages exclude each other: showing one hides the other, and the next press turns it
    // back.
    press(QStringLiteral("Mannschaft"));
    EXPECT_TRUE(mann->isVisible());
    EXPECT_FALSE(daten->isVisible());
    press(QStringLiteral("Meldungen"));
    EXPECT_TRUE(daten->isVisible());
    EXPECT_FALSE(mann->isVisible());
    press(QStringLiteral("Exp. Erg."));
    EXPECT_TRUE(results->isVisible());

    // Reaches onCode with 5, which swaps the toolbars; expectMainMode() then shows that the menu
    // followed.
    press(QStringLiteral("Schließen"));
    QCoreApplication::processEvents();
    expectMainMode();
}

TEST_F(Toolbars, MemberToolbarAccountFirearmsAndClose) {
    // Counts the attempts to close and refuses each one, so the set stays alive and the counter
    // can still be read after the press.
    class Editor : public menustest::FakeFormSet {
    public:
        using FakeFormSet::FakeFormSet;
        int closes = 0;

    protected:
        void closeEvent(QCloseEvent* event) override {
            ++closes;
            event->ignore();
        }
    };
    auto* editor = new Editor(QStringLiteral("frm_edit_mitgl"));
    set = editor;
    editor->values[QStringLiteral("mitgl.mid")] = 17;
    editor->values[QStringLiteral("mitgl.vname")] = QStringLiteral("Erika");
    editor->values[QStringLiteral("mitgl.fname")] = QStringLiteral("Muster");
    editor->values[QStringLiteral("mitgl.mkqnr")] = QStringLiteral("000123");
    app()._o_form = editor;
    app().add_toolbar(QStringLiteral("tlb_mitgl"));
    EXPECT_EQ(menu(), QStringLiteral("mv_mitgl"));

    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frm_edit_mitgl_kto"));
    forms.record(QStringLiteral("frm_edit_wbk"));
    press(QStringLiteral("Konto"));
    // The number stays a number in the argument list, followed by first and last name in this
    // order.
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_edit_mitgl_kto")),
              (QVariantList{17, QStringLiteral("Erika"), QStringLiteral("Muster")}));
    // The application remembers the open account form here. The recorded form does not enter
    // itself, so the test does, and the second press then opens no other.
    app()._omitglkonto = forms.last(QStringLiteral("frm_edit_mitgl_kto"));
    press(QStringLiteral("Konto"));
    EXPECT_EQ(forms.opened(QStringLiteral("frm_edit_mitgl_kto")), 1);
    press(QStringLiteral("WBK"));
    // The first argument is mitgl.mkqnr and not the record number 17; as text it keeps its leading
    // zeros.
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_edit_wbk")),
              (QVariantList{QStringLiteral("000123"), QStringLiteral("*"), QStringLiteral("M")}));

    openPlain(QStringLiteral("frm_wbk"));
    press(QStringLiteral("Schließen"));
    // The open firearms form blocks the close button before the set is even asked to close.
    EXPECT_EQ(editor->closes, 0);
    plain.clear();
    press(QStringLiteral("Schließen"));
    EXPECT_EQ(editor->closes, 1);
}

// Builds these toolbars directly, without a change of mode. Each stays with the test, which
// deletes it before making the next.
TEST_F(Toolbars, LetterEditorToolbarAndTheToolbarsNoFormShows) {
    QToolBar* bar =
        Bars::createToolbar(app().window(), QStringLiteral("tlb_txteditor"), QStringLiteral("oTlbEditor"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Toolbar - Texteditor"));
    // The buttons of this toolbar have pictures and tool tips but no captions, hence the double
    // blank. The blank at the end of cmdRight's tip is part of the expected text.
    const QStringList expected{"|",
                               "cmdNew  / Neues Dokument...",
                               "cmdOpen  / Dokument öffnen...",
                               "cmdSave  / Änderungen speichern...",
                               "cmdDelete  / Dokument löschen...",
                               "|",
                               "cmdPrint  / Dokument drucken...",
                               "cmdSPrint  / Seriendruck...",
                               "|",
                               "cmdFormat  / Eigenschaften...",
                               "|",
                               "cboFontName",
                               "|",
                               "cboFontSize",
                               "|",
                               "cmdBold  / Fett",
                               "cmdItalic  / Kursiv",
                               "cmdUnderline  / Unterstrichen",
                               "|",
                               "cmdLeft  / Links ausrichten",
                               "cmdCenter  / Zentriert ausrichten",
                               "cmdRight  / Rechts ausrichten ",
                               "|",
                               "cmdToLeft  / Einzug verkleinern",
                               "cmdToRight  / Einzug vergrößern",
                               "|",
                               "cmdBullet  / Aufzählungszeichen",
                               "|",
                               "cmdClose  / Texteditor schließen"};
    EXPECT_EQ(buttons(bar), expected);
    delete bar;

    bar = Bars::createToolbar(app().window(), QStringLiteral("tlb_wkexp"), QStringLiteral("tlb_wkexp"));
    // For the last two toolbars only captions and separators are compared, so their object names
    // and tool tips can change without failing here.
    QStringList captions;
    for (QAction* action : bar->actions())
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(captions, (QStringList{"Suchen", "|", "Wählen", "Abwählen", "|", "Export", "|", "Schließen"}));
    delete bar;
    bar = Bars::createToolbar(app().window(), QStringLiteral("tlb_wkj"), QStringLiteral("tlb_wkj"));
    captions.clear();
    for (QAction* action : bar->actions())
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(captions, (QStringList{"Abschließen", "Protokoll", "|", "Schließen"}));
    delete bar;
}

} // namespace
