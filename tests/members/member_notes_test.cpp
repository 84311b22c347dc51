// The member's career notes, opened from the editor as the program wires it: the grid of the
// member's notes, the bar's save without a question and its messages, adding and printing.
#include "app/procedures.h"
#include "forms/nav.h"
#include "member_rows_fixture.h"
#include "members/frm_edit_mitgl_ll.h"
#include "ui/FormRegistry.h"

#include <QPushButton>

namespace mtest {
namespace {

using engine::Value;

class NotesTest : public MemberRowsTest {
protected:
    void SetUp() override {
        MemberRowsTest::SetUp();
        sql("INSERT INTO area.mitglll (mid, datumab, memo) VALUES (1, '2005-01-01', 'Jugendleiter'), "
            "(2, '2006-01-01', 'Kassier')");
        editor = openEditor();
        ASSERT_NE(editor, nullptr);
    }
    // "Diverses" > "Werdegang/Memo" of the editor's menu.
    members::frm_edit_mitgl_ll* openNotes() {
        app::Procedures::call(QStringLiteral("menu_mitgl"), {51});
        host = qobject_cast<forms::ModalHost*>(ui::FormRegistry::instance().find("frm_edit_mitgl_ll"));
        return formOf<members::frm_edit_mitgl_ll>(host);
    }
    void click(members::frm_edit_mitgl_ll* f, const char* button) {
        f->Nav1->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    members::frm_edit_mitgl* editor = nullptr;
    QPointer<forms::ModalHost> host;
};

TEST_F(NotesTest, ShowsOnlyTheMembersNotesAndSavesWithoutAQuestion) {
    members::frm_edit_mitgl_ll* f = openNotes();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(host->isModal());
    EXPECT_EQ(host->windowTitle(), "Adler, Anna - Bergweg 1 - 83022 Rosenheim");
    EXPECT_EQ(f->_mitglied_id, 1);
    EXPECT_EQ(cells(f->grdLl), (QStringList{"01.01.2001||Eintritt", "01.01.2005||Jugendleiter"}));
    EXPECT_FALSE(f->Nav1->findChild<QPushButton*>("cmdSort")->isEnabled());
    EXPECT_FALSE(f->Nav1->findChild<QPushButton*>("cmdFilter")->isEnabled());
    // Edited in place; the bar's save writes at once.
    auto* model = f->grdLl->model();
    ASSERT_TRUE(model->setData(model->index(1, 2), "Jugendwart"));
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(f, "cmdSave");
    EXPECT_EQ(rows("SELECT memo FROM area.mitglll WHERE mid = 1 ORDER BY id"),
              (QStringList{"Eintritt", "Jugendwart"}));
    // A refused write keeps the change pending.
    ASSERT_TRUE(model->setData(model->index(1, 2), "Schriftführer"));
    failWrites("mitglll");
    dialogs.expectMessage("Fehler beim Speichern.", "Speichern");
    click(f, "cmdSave");
    EXPECT_TRUE(f->cursor("mitglll")->hasChanges());
    heal("mitglll");
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(f, "cmdSave");
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglll WHERE memo = 'Schriftführer' AND mid = 1"), 1);
    click(f, "cmdClose");
    settle();
    EXPECT_TRUE(host.isNull());
    dialogs.verifyAllConsumed();
}

TEST_F(NotesTest, NewNoteBelongsToTheMemberAndPrintGetsOnlyTheMembersNotes) {
    ReportSpy spy;
    members::frm_edit_mitgl_ll* f = openNotes();
    ASSERT_NE(f, nullptr);
    click(f, "cmdAddNew");
    engine::Cursor& ll = *f->cursor("mitglll");
    EXPECT_EQ(ll.value("mid").toInt(), 1);
    EXPECT_EQ(cells(f->grdLl).size(), 3);
    EXPECT_TRUE(f->grdLl->hasFocus() || f->grdLl->currentIndex().row() == 2);
    // A new note asks about the pending one first.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    click(f, "cmdAddNew");
    EXPECT_EQ(cells(f->grdLl).size(), 3);
    // Printing puts no question; the report is restricted by the member's bound mid.
    click(f, "cmdPrint");
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].report, "mitgl_ll");
    EXPECT_EQ(spy.calls[0].filter, f->cursor("mitglll")->filter().display());
    EXPECT_EQ(f->cursor("mitglll")->filter().params(), (std::vector<Value>{Value(1)}));
    EXPECT_EQ(f->cursor("mitglll")->filter().fields(), (QStringList{"mid"}));
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    click(f, "cmdClose");
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglll WHERE mid = 1"), 3);
    settle();
    dialogs.verifyAllConsumed();
}

TEST_F(NotesTest, WithoutAMemberTheFormDoesNotOpen) {
    dialogs.expectMessage("Übergabewert fehlt.", "Memo");
    EXPECT_EQ(ui::FormRegistry::instance().doform("frm_edit_mitgl_ll", {QVariant(), QString()}), nullptr);
    // The editor's bar opens it for the current member.
    editor->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    editor->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdMemo")->click();
    auto* f = formOf<members::frm_edit_mitgl_ll>(
        qobject_cast<forms::ModalHost*>(ui::FormRegistry::instance().find("frm_edit_mitgl_ll")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cells(f->grdLl), (QStringList{"01.01.2006||Kassier"}));
    click(f, "cmdClose");
    settle();
}

} // namespace
} // namespace mtest
