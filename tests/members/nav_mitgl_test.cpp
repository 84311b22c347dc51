// The member bar: its buttons and states, adding and discarding, marks, and the forms it opens
// by name.
#include "members/members_fixture.h"
#include "members/nav_mitgl.h"
#include "members/test_mitgl_form.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QPushButton>

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// Works on a small test form that carries the member bar, so the buttons can be checked without
// the whole editor.
class NavTest : public MembersTest {
protected:
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
    }
    // Lists the names of the enabled buttons in child order. The comparisons with a fixed list
    // therefore depend on the order in which the bar creates its buttons.
    static QStringList enabled(TestMitglForm& form) {
        QStringList out;
        for (auto* b : form.findChild<members::nav_mitgl*>()->findChildren<QPushButton*>())
            if (b->isEnabled())
                out << b->objectName();
        return out;
    }
};

// Fixes the number, order and tooltips of the buttons. They must have no caption, so the tooltip
// is the text that tells a user what a button does.
TEST_F(NavTest, TwentyButtonsWithTooltipsAndNoCaptions) {
    TestMitglForm form(db(), true);
    const auto buttons = form.findChild<members::nav_mitgl*>()->findChildren<QPushButton*>();
    // A wrong count ends the test here, before the long list comparison.
    ASSERT_EQ(buttons.size(), 20);
    QStringList tips;
    for (auto* b : buttons) {
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
        tips << b->objectName() + "=" + b->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"cmdTop=Zum ersten Datensatz",
                                 "cmdPrev=Vorheriger Datensatz",
                                 "cmdNext=Nächster Datensatz",
                                 "cmdBot=Letzter Datensatz",
                                 "cmdSave=Änderung speichern",
                                 "cmdDelete=Datensatz löschen",
                                 "cmdUndo=Änderung zurücknehmen",
                                 "cmdAddNew=Neuen Datensatz anfügen",
                                 "cmdPrint=Stammblatt drucken...",
                                 "cmdSort=Sortierreihenfolge ändern",
                                 "cmdFilter=Filter bearbeiten",
                                 "cmdMarkAll=Markierungen setzen...",
                                 "cmdSearch=Datensatz suchen...",
                                 "cmdUndoMark=Markierungen aufheben...",
                                 "cmdAllRecords=Alle Datensätze anzeigen...",
                                 "cmdFunktionen=Funktionen...",
                                 "cmdMemo=Werdegang / Memo bearbeiten...",
                                 "Command1=Mitgliedskonto",
                                 "Command2=Waffenbesitzkarte",
                                 "Command3=Formular schließen"}));
}

// Follows the bar through its states: first member, last member, adding, discarding, and adding
// again followed by a save.
TEST_F(NavTest, StatesWhileNormalAndAddingThenUndo) {
    TestMitglForm form(db(), true);
    // On the first member, the first and previous buttons are off.
    EXPECT_EQ(enabled(form).size(), 18);
    EXPECT_FALSE(enabled(form).contains("cmdTop"));
    // On the last of the three members the next and last buttons are off, mirroring the first and
    // previous ones at the start.
    form.button("cmdBot")->click();
    EXPECT_FALSE(enabled(form).contains("cmdNext"));
    EXPECT_FALSE(enabled(form).contains("cmdBot"));
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kCarl);

    form.button("cmdAddNew")->click();
    // While a member is being added, moving, deleting, searching and marking are all off; what
    // remains is save, undo and the three Command buttons.
    EXPECT_EQ(enabled(form), (QStringList{"cmdSave", "cmdUndo", "Command1", "Command2", "Command3"}));
    EXPECT_TRUE(form.StatusAddNew);
    EXPECT_EQ(form._aenderung_status, 41);
    engine::Cursor& m = form.c("MITGL");
    // The new record has its mid at once, before any save, and mkqnr is preset to the same number
    // as text.
    const int64_t mid = m.value("mid").toInt();
    EXPECT_EQ(m.value("mkqnr").toText(), QString::number(mid));
    EXPECT_EQ(m.value("eintritt").toText(), "2024-06-14");
    EXPECT_EQ(m.value("nation").toText(), "D");

    // Discarding returns to the first member, although the bar stood on the last one when adding
    // began. The two counts show that neither the new member nor a report for him stays in the
    // tables.
    form.button("cmdUndo")->click();
    EXPECT_FALSE(form.StatusAddNew);
    EXPECT_EQ(form._aenderung_status, 0);
    EXPECT_EQ(m.value("mkqnr").toText(), kAnna);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg"), 1);
    EXPECT_EQ(enabled(form).size(), 20); // after a discarded new member the whole bar is enabled

    // Saving ends the adding state whatever the answer.
    form.button("cmdAddNew")->click();
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    form.button("cmdSave")->click();
    EXPECT_FALSE(form.StatusAddNew);
    EXPECT_TRUE(enabled(form).contains("cmdAddNew"));
}

// Marking applies to the filtered records only, and the number in the message counts these. Member
// 2 is marked beforehand and then filtered out, which leaves members 1 and 3 to be handled.
TEST_F(NavTest, MarksUnderAFilterWithCounts) {
    sql("UPDATE area.mitgl SET markiert = 1 WHERE mid = 2");
    TestMitglForm form(db(), true);
    ASSERT_TRUE(
        form.c("MITGL").setFilter(engine::Filter::compare("mid", engine::Filter::Op::Ne, Value(2))).ok());
    // Starts on the last member to show that marking all records puts the cursor back where it
    // was.
    form.gotoMember(kCarl);
    dialogs.expectMessage("Es wurden > 2 < Datensätze markiert.", "Mitglied");
    form.button("cmdMarkAll")->click();
    // Member 2 shows 1 from the first statement, not from the button: the message speaks of 2
    // records, not 3.
    EXPECT_EQ(rows("SELECT mid, markiert FROM area.mitgl ORDER BY mid"), (QStringList{"1|1", "2|1", "3|1"}));
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kCarl);
    EXPECT_TRUE(form.c("MITGL").value("markiert").toBool());
    // Member 2 is outside the filter and out of the button's reach, so his mark is taken off here
    // by hand before all three are expected at 0.
    sql("UPDATE area.mitgl SET markiert = 0 WHERE mid = 2");
    dialogs.expectMessage("Es wurden bei > 2 < Datensätzen die Markierung entfernt.", "Mitglied");
    form.button("cmdUndoMark")->click();
    EXPECT_EQ(rows("SELECT mid, markiert FROM area.mitgl ORDER BY mid"), (QStringList{"1|0", "2|0", "3|0"}));
    // Removes the filter and goes to the first member, unlike the marking buttons, which keep the
    // position.
    form.button("cmdAllRecords")->click();
    EXPECT_TRUE(form.c("MITGL").filter().isEmpty());
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kAnna);
}

// Replaces four forms with plain widgets whose factories record name and arguments, so the test
// sees exactly what each button passes on.
TEST_F(NavTest, FormsOpenedByNameWithTheMembersValues) {
    std::vector<std::pair<QString, QVariantList>> opened;
    for (const char* name : {"frm_edit_mitgl_fkt", "frm_edit_mitgl_ll", "frm_edit_wbk", "frm_edit_mitgl_kto"})
        ui::FormRegistry::instance().registerForm(name, [&opened, name](const QVariantList& args) {
            opened.push_back({QLatin1String(name), args});
            auto* w = new QWidget;
            w->setObjectName(QLatin1String(name));
            return w;
        });
    TestMitglForm form(db(), true);
    form.setWindowTitle("Mitglieder");
    form.gotoMember(kBernd);
    // The click order decides the indexes used below: functions 0, memo 1, Command2 2 and Command1
    // 3.
    for (const char* b : {"cmdFunktionen", "cmdMemo", "Command2", "Command1"})
        form.button(b)->click();
    // Stops the test if a button opened nothing, as the indexed reads after it would then run past
    // the end.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].second, (QVariantList{kBernd, "Mitglieder"}));
    // Two kinds of key are in use: the memo and account forms receive the number mid, which is 2
    // for Bernd, while the other two receive his mkqnr.
    EXPECT_EQ(opened[1].second.value(0).toInt(), 2);
    EXPECT_EQ(opened[2].second, (QVariantList{kBernd, "*", "M"}));
    EXPECT_EQ(opened[3].second.value(0).toInt(), 2);
    EXPECT_EQ(opened[3].second.value(2).toString(), "Berg");

    // A form whose part has not landed yet says so and opens nothing.
    ui::FormRegistry::instance().unregisterForm("frm_edit_mitgl_fkt");
    dialogs.expectMessage("Das Formular frm_edit_mitgl_fkt ist noch nicht verfügbar.", "Hinweis");
    form.button("cmdFunktionen")->click();
}

// The factory overwrites `konto` for every new stub. If it still equals `first` after the second
// click, no second form was created.
TEST_F(NavTest, AnOpenAccountFormGetsTheFocusInsteadOfASecondOne) {
    KontoStub* konto = nullptr;
    KontoStub::registerForm(&konto);
    TestMitglForm form(db(), true);
    form.button("Command1")->click();
    ASSERT_NE(konto, nullptr);
    KontoStub* first = konto;
    form.button("cmdNext")->click(); // the account follows the member
    // The newest target is read, since the opening arguments come first in the list and each
    // re-targeting is appended.
    EXPECT_EQ(first->targets.back().value(0).toInt(), 2);
    form.button("Command1")->click();
    EXPECT_EQ(konto, first);
    // The test deletes the stub itself while the member form still exists; the stub's destructor
    // takes it out of _omitglkonto.
    delete first;
}

} // namespace
} // namespace mtest
