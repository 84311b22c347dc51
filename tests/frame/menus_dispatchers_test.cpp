// The menu dispatchers: menu_allgem, menu_mitgl, menu_tbl, m_txted, m_wkexp.
#include "menus_fakes.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "frame/dispatchers.h"
#include "platform/Shell.h"
#include "program/frame_registration.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

using namespace frame;
using namespace app;

namespace {

class Dispatchers : public vtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        program::registerMenusToolbarsAndForms();
    }
    // The set goes before the base class takes its part down. In tests that made no set, or whose
    // set is already gone, the QPointer is null and the delete does nothing.
    void TearDown() override {
        delete set;
        FrameTest::TearDown();
    }
    // A form set held in _o_form.
    menustest::FakeFormSet* currentSet(const QString& name) {
        // Call this once per test: TearDown deletes only the set that was stored last.
        set = new menustest::FakeFormSet(name);
        app()._o_form = set;
        return set;
    }
    QPointer<menustest::FakeFormSet> set;
};

TEST_F(Dispatchers, HelpOpensTheFileOfTheHelpFolderOrSaysItIsMissing) {
    QStringList opened;
    // The handler stands in for the platform's opener and notes the bare file name, so no viewer
    // starts. Returning true reports the file as opened.
    platform::ScopedOpenHandler shell([&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    // Opening a file for writing does not create its folder, so the help folder has to exist
    // before the cases put files into it.
    QDir().mkpath(app().paths().help());
    struct Case {
        int code;
        const char* file;
    };
    const Case cases[] = {
        {1, "mv_help.chm"}, {2, "mv_help.chm"}, {3, "mv_help.chm"}, {29, "mv_upd_help.chm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        opened.clear();
        // Each case calls the dispatcher twice. The first call finds no file and must show this
        // message without opening anything; the second finds the file and must open it.
        dialogs
            .expectMessage(QStringLiteral("Hilfe noch nicht verfügbar."),
                           QStringLiteral("Mitgliederverwaltung"))
            .withIcon(ui::Icon::Information);
        menu_allgem(c.code);
        EXPECT_TRUE(opened.isEmpty());
        // An empty file is enough, as only its presence decides. It is removed at the end of the
        // round because codes 1 to 3 share mv_help.chm: left in place, it would keep the message
        // for code 2 from appearing.
        QFile file(QDir(app().paths().help()).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        menu_allgem(c.code);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.file)});
        file.remove();
    }
    menu_allgem(77); // nothing
}

TEST_F(Dispatchers, AreaFormOpensOnlyOnce) {
    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frmopt"));
    // The first call leaves the recorded form open; the second has to find it and must not run the
    // factory again, so the count stays at 1.
    menu_allgem(4);
    menu_allgem(4);
    EXPECT_EQ(forms.opened(QStringLiteral("frmopt")), 1);
}

TEST_F(Dispatchers, CompetitionEntriesCodesActOnTheFormSetInOForm) {
    // Without a form set nothing happens, not even the question.
    for (int code : {100, 101, 102, 103, 104, 105})
        menu_allgem(code);

    auto* entries = currentSet(QStringLiteral("frm_wk_ergmldg"));
    QWidget* daten = entries->addForm(QStringLiteral("frm_Daten"));
    QWidget* mann = entries->addForm(QStringLiteral("frm_mann"));
    QWidget* print = entries->addForm(QStringLiteral("frm_print"));
    QWidget* copy = entries->addForm(QStringLiteral("frm_copy_mdax"));
    // Qt shows children together with their parent unless they were hidden explicitly. Without
    // this all four would appear with entries->show(), and the visibility checks below would prove
    // nothing. The set itself must be shown, since a child of a hidden parent never counts as
    // visible.
    for (QWidget* form : {daten, mann, print, copy})
        form->hide();
    entries->show();

    const QString question = QStringLiteral("Es werden alle Meldungen gelöscht.\n\nFortfahren?");
    dialogs.expectMessage(question, QStringLiteral("Neue Meldedatei"), ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    // Cancel must leave the entries alone, so the reset count stays 0; the same code answered with
    // Ok raises it to 1.
    menu_allgem(100);
    EXPECT_EQ(entries->resets, 0);
    dialogs.expectMessage(question, QStringLiteral("Neue Meldedatei"), ui::Answer::Ok);
    menu_allgem(100);
    EXPECT_EQ(entries->resets, 1);

    // 101 and 102 swap the two pages: each shows its own form and hides the other. For 103 and 104
    // only the showing is checked.
    menu_allgem(102);
    EXPECT_TRUE(mann->isVisible());
    EXPECT_FALSE(daten->isVisible());
    menu_allgem(101);
    EXPECT_TRUE(daten->isVisible());
    EXPECT_FALSE(mann->isVisible());
    menu_allgem(103);
    EXPECT_TRUE(print->isVisible());
    menu_allgem(104);
    EXPECT_TRUE(copy->isVisible());
    menu_allgem(105);
    // 105 arrives at the set as _do_function(5). The list holding just this one value also shows
    // that 100 to 104 were not forwarded that way.
    EXPECT_EQ(entries->intCodes, QList<int>{5});
}

TEST_F(Dispatchers, MemberEditorPagesAndButtons) {
    EXPECT_TRUE(menu_mitgl(2)); // no editor: nothing

    auto* editor = currentSet(QStringLiteral("frm_edit_mitgl"));
    auto* pages = new QTabWidget(editor);
    // The order of the pages is the numbering of the codes: code n selects the tab at index n - 1,
    // so 9 gives index 8, "Beitrag".
    for (const char* page :
         {"Übersicht", "Mitglied", "Telefon", "Mitgliedschaften", "Wettkampfdaten", "Disziplinen", "Ligen",
          "Ehrungen", "Beitrag", "Freifelder", "Sonstiges", "Verbandsmeldungen"})
        pages->addTab(new QWidget, QString::fromUtf8(page));
    int offices = 0;
    int notes = 0;
    auto* nav = new QWidget(editor);
    nav->setObjectName(QStringLiteral("Nav1"));
    QObject::connect(new QPushButton(nav), &QPushButton::clicked, [&offices] { ++offices; });
    // The search without a name finds this button only because it is still the sole one in nav; it
    // has to come before cmdMemo is created.
    nav->findChild<QPushButton*>()->setObjectName(QStringLiteral("cmdFunktionen"));
    auto* memo = new QPushButton(nav);
    memo->setObjectName(QStringLiteral("cmdMemo"));
    QObject::connect(memo, &QPushButton::clicked, [&notes] { ++notes; });

    // Without an argument the third page, "Telefon", comes to the front.
    EXPECT_TRUE(menu_mitgl());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Telefon"));
    struct Case {
        int code;
        const char* page;
    };
    // 13 and 60 lie beyond the twelve pages. They follow 12 so that the last page is already
    // current and has to remain so.
    for (const Case& c : {Case{1, "Übersicht"}, Case{9, "Beitrag"}, Case{12, "Verbandsmeldungen"},
                          Case{13, "Verbandsmeldungen"}, Case{60, "Verbandsmeldungen"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(menu_mitgl(c.code));
        EXPECT_EQ(pages->tabText(pages->currentIndex()), QString::fromUtf8(c.page));
    }
    // Selecting pages must not press either button; only 50 (cmdFunktionen) and 51 (cmdMemo) do.
    EXPECT_EQ(offices + notes, 0);
    menu_mitgl(50);
    EXPECT_EQ(offices, 1);
    menu_mitgl(51);
    EXPECT_EQ(notes, 1);
}

TEST_F(Dispatchers, TablesModeExplorerAndLeaving) {
    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frmtblview"));
    // Adding this toolbar also exchanges the menu bar for mv_tbl, the state that code 5 has to
    // undo later.
    app().add_toolbar(QStringLiteral("tlb_tbl"));
    ASSERT_EQ(Bars::loadedMenu(app().window()), QStringLiteral("mv_tbl"));

    menu_tbl(1);
    menu_tbl(1);
    EXPECT_EQ(forms.opened(QStringLiteral("frmtblview")), 1);
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frmtblview")), QVariantList{QStringLiteral("ALLE")});

    dialogs
        .expectMessage(QStringLiteral("Bitte zuerst alle Formulare schließen."), QStringLiteral("Schließen"))
        .withIcon(ui::Icon::Information);
    // While frmtblview is open, leaving is refused: toolbar and menu both stay those of the tables
    // mode.
    menu_tbl(5);
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_tbl"));
    EXPECT_EQ(Bars::loadedMenu(app().window()), QStringLiteral("mv_tbl"));

    // With the form closed the same code 5 goes through, and the main menu and an enabled main
    // toolbar come back.
    app().closeform(QStringLiteral("frmtblview"));
    menu_tbl(7); // nothing
    menu_tbl(5);
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_mv"));
    EXPECT_EQ(Bars::loadedMenu(app().window()), QStringLiteral("mv_menu"));
    QToolBar* main = app().m_is_toolbar_loaded(QStringLiteral("tlb_mv"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(Dispatchers, LetterEditorCodesAndPlaceholders) {
    dialogs.expectMessage(QStringLiteral("Zu wenig Parameter übergeben."), QStringLiteral("Fehler"))
        .withIcon(ui::Icon::Information);
    // The number of arguments is checked before the form name: one argument gives the first
    // message although myForm is unknown too.
    EXPECT_FALSE(m_txted({QStringLiteral("myForm")}));
    dialogs.expectMessage(QStringLiteral("Formular nicht bekannt."), QStringLiteral("Fehler"))
        .withIcon(ui::Icon::Information);
    EXPECT_FALSE(m_txted({QStringLiteral("myForm"), QStringLiteral("13")}));

    // The set is not put into _o_form here; the dispatcher has to reach it through the window
    // tracked under the name myForm.
    set = new menustest::FakeFormSet(QStringLiteral("frm_txteditor"));
    QWidget* window = set->addForm(QStringLiteral("myForm"));
    auto* text = new QTextEdit(window);
    text->setObjectName(QStringLiteral("oTextEditor"));
    ui::FormRegistry::instance().track(window);

    // The form name is matched without regard to case. Numeric texts are passed on to the set as
    // strings, and the editor's text stays untouched.
    EXPECT_TRUE(m_txted({QStringLiteral("MYFORM"), QStringLiteral("13")}));
    EXPECT_TRUE(m_txted({QStringLiteral("myForm"), QStringLiteral("311")}));
    EXPECT_EQ(set->textCodes, (QStringList{QStringLiteral("13"), QStringLiteral("311")}));
    EXPECT_TRUE(text->toPlainText().isEmpty());

    text->setPlainText(QStringLiteral("Hallo Welt"));
    // textCursor() returns a copy, so the move takes effect only through setTextCursor. Position 6
    // lies behind "Hallo " and before the W.
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(6);
    text->setTextCursor(cursor);
    // A text that is not a number becomes a placeholder: " Anrede " is trimmed, wrapped as
    // <<Anrede>> and inserted at the cursor. It is not forwarded, so textCodes keeps its two
    // entries.
    EXPECT_TRUE(m_txted({QStringLiteral("myForm"), QStringLiteral(" Anrede ")}));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Hallo <<Anrede>>Welt"));
    EXPECT_EQ(set->textCodes.size(), 2);
}

TEST_F(Dispatchers, WkexpForwardsToTheFormSetOfTheNamedForm) {
    dialogs.expectMessage(QStringLiteral("Formular nicht bekannt."), QStringLiteral("Fehler"));
    // FRM_START is not tracked yet, so the name is refused; once it is tracked below, the same
    // name is accepted in lower case.
    EXPECT_FALSE(m_wkexp({QStringLiteral("FRM_START"), 1}));
    dialogs.expectMessage(QStringLiteral("Zu wenig Parameter übergeben."), QStringLiteral("Fehler"));
    EXPECT_FALSE(m_wkexp({}));

    set = new menustest::FakeFormSet(QStringLiteral("frm_wkj"));
    QWidget* form = set->addForm(QStringLiteral("FRM_START"));
    ui::FormRegistry::instance().track(form);
    for (int code : {1, 2, 3})
        EXPECT_TRUE(m_wkexp({QStringLiteral("frm_start"), code}));
    // The codes must arrive as integers and in the order of the calls, through the int overload of
    // _do_function.
    EXPECT_EQ(set->intCodes, (QList<int>{1, 2, 3}));
}

} // namespace
