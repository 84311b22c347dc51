// The detail-bar edit forms (age levels, main groups, leagues, league disciplines): each button
// with a clean, changed or new row and each answer; the checks before save, new and close; the
// modeless main-group form; one edit form per table.
#include "RefFixture.h"

#include "forms/cmdgrp_for_detail_form.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>

using engine::Value;
using forms::cmdgrp_for_detail_form;
using reference::RefEditDetailBar;
using ui::Answer;

namespace {

class DetailBarTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.li (li, libez) VALUES (1, 'Kreisliga'), (2, 'Bezirksliga')");
        sql("INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (12, 0, 12, 'Kinder'), (17, 13, 17, "
            "'Jugend')");
    }
    void click(RefEditDetailBar* form, int button) { form->bar()->button(button)->click(); }
    QString league(int li) {
        return sqlValue("SELECT libez FROM area.li WHERE li = ?", {Value(li)}).toText();
    }
};

// Save always asks (OK/Cancel); revert asks; new and close ask only for a changed or new row.
TEST_F(DetailBarTest, ButtonsAndAnswers) {
    struct Case {
        int button;
        bool change;
        Answer answer; // None: no question expected
        QString storedAfter;
        bool formOpen;
        int leagues; // rows of li in the cursor, new ones included
    } cases[] = {
        {cmdgrp_for_detail_form::Save, false, Answer::Ok, "Kreisliga", true, 2},
        {cmdgrp_for_detail_form::Save, true, Answer::Ok, "Oberliga", true, 2},
        {cmdgrp_for_detail_form::Save, true, Answer::Cancel, "Kreisliga", true, 2},
        {cmdgrp_for_detail_form::Revert, true, Answer::Ok, "Kreisliga", true, 2},
        {cmdgrp_for_detail_form::Revert, true, Answer::Cancel, "Kreisliga", true, 2},
        {cmdgrp_for_detail_form::New, false, Answer::None, "Kreisliga", true, 3},
        {cmdgrp_for_detail_form::New, true, Answer::Yes, "Oberliga", true, 3},
        {cmdgrp_for_detail_form::New, true, Answer::No, "Kreisliga", true, 3},
        {cmdgrp_for_detail_form::New, true, Answer::Cancel, "Kreisliga", true, 2},
        {cmdgrp_for_detail_form::Close, false, Answer::None, "Kreisliga", false, 2},
        {cmdgrp_for_detail_form::Close, true, Answer::Yes, "Oberliga", false, 2},
        {cmdgrp_for_detail_form::Close, true, Answer::No, "Kreisliga", false, 2},
        {cmdgrp_for_detail_form::Close, true, Answer::Cancel, "Kreisliga", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "button " << c.button << " change " << c.change << " answer " << int(c.answer));
        sql("UPDATE area.li SET libez = 'Kreisliga' WHERE li = 1");
        auto* list = openList("frm_as_li");
        RefEditDetailBar* form = detailBar(list);
        ASSERT_NE(form, nullptr);
        if (c.change)
            type(form, "libez", "Oberliga");
        if (c.button == cmdgrp_for_detail_form::Save)
            expectSpeichern(c.answer);
        else if (c.button == cmdgrp_for_detail_form::Revert)
            expectVerwerfen(c.answer);
        else if (c.answer != Answer::None)
            expectTableQuestion(c.answer);
        click(form, c.button);
        settle();
        EXPECT_EQ(league(1), c.storedAfter);
        EXPECT_EQ(app().isformopen("frm_as_li_edit") != nullptr, c.formOpen);
        engine::Cursor* cur = list->mainCursor();
        EXPECT_EQ(cur->rowCount(), c.leagues);
        if (c.button == cmdgrp_for_detail_form::New && c.leagues == 3) {
            EXPECT_EQ(cur->value("li").toInt(), 3); // the next number
            EXPECT_EQ(QApplication::focusWidget(), form->control("libez"));
        }
        cur->revert();
        list->parentWidget()->close();
        settle();
    }
}

// The tooltips of the bar appear on the forms that show tooltips; the main-group form shows none.
TEST_F(DetailBarTest, BarTooltips) {
    auto* list = openList("frm_as_li");
    RefEditDetailBar* form = detailBar(list);
    const QStringList tips = {"Datensatz löschen", "Änderung verwerfen", "Änderung speichern",
                              "Neuer Datensatz", "Formular schließen"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(form->bar()->button(n)->toolTip(), tips[n - 1]);
    form->close();
    list->parentWidget()->close();
    settle();
    auto* groups = openList("frm_as_akhg");
    RefEditDetailBar* group = detailBar(groups);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(group->bar()->button(n)->toolTip(), "");
}

// A failed write keeps the changes and the form: save reports it, and close (through
// pruefung_ok) reports it again and stays.
TEST_F(DetailBarTest, FailedWriteKeepsTheChangesAndTheForm) {
    // Level 13 was deleted and not packed: its key passes the duplicate test, the commit fails.
    sql("INSERT INTO area.as__del (\"as\", asug, asog, asbez) VALUES (13, 0, 13, 'Alt')");
    auto* list = openList("frm_as_as");
    RefEditDetailBar* form = detailBar(list);
    type(form, "asog", "13");
    expectSpeichern(Answer::Ok);
    expectInfo("Änderung konnte nicht gespeichert werden.", "Datensatzprüfung");
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(count("as", "\"as\" = 12"), 1);
    EXPECT_TRUE(list->mainCursor()->hasChanges());
    EXPECT_EQ(line(form, "asog")->text(), "13");
    expectTableQuestion(Answer::Yes);
    expectInfo("Änderung konnte nicht gespeichert werden.", "Datensatzprüfung");
    click(form, cmdgrp_for_detail_form::Close);
    settle();
    EXPECT_NE(app().isformopen("frm_as_as_edit"), nullptr);
    EXPECT_EQ(list->mainCursor()->value("as").toInt(), 13);
}

// The age-level checks: bounds, duplicates (the row's own committed key left out; a new row always
// tested), the derived key, and the fields' checks on leaving.
TEST_F(DetailBarTest, AgeLevelChecks) {
    auto* list = openList("frm_as_as");
    RefEditDetailBar* form = detailBar(list);
    EXPECT_EQ(form->windowTitle(), "12 - Kinder");
    // Another value and back to its own: no duplicate.
    type(form, "asog", "14");
    EXPECT_EQ(list->mainCursor()->value("as").toInt(), 14);
    type(form, "asog", "12");
    expectSpeichern(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(count("as"), 2);
    // Leaving the upper bound at or below the lower one is refused and keeps the focus.
    expectInfo("<Bis Alter> Wert muss größer <Ab Alter> sein.");
    type(form, "asog", "0");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form->control("asog"));
    expectInfo("<Bis Alter> Wert muss größer <Ab Alter> sein.");
    click(form, cmdgrp_for_detail_form::Save); // the field being left is checked first
    type(form, "asog", "12");
    expectInfo("<Ab Alter> nicht angegeben.");
    type(form, "asug", "-1");
    type(form, "asug", "12");
    expectInfo("Altersuntergrenze >= Altersobergrenze.");
    click(form, cmdgrp_for_detail_form::Close);
    type(form, "asug", "0");
    expectVerwerfen(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Revert);

    // A new level whose upper bound was never touched keeps the key 1 and is tested.
    sql("INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (1, 0, 1, 'Klein')");
    click(form, cmdgrp_for_detail_form::New);
    EXPECT_EQ(list->mainCursor()->value("as").toInt(), 1);
    expectInfo("Bezeichnung fehlt.");
    click(form, cmdgrp_for_detail_form::Save); // the name field has the focus and is empty
    type(form, "asbez", "Neu");
    expectInfo("Altersstufe bereits vorhanden.", "HInweis");
    click(form, cmdgrp_for_detail_form::Save);
    type(form, "asog", "70");
    expectSpeichern(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(count("as", "\"as\" = 70 AND asbez = 'Neu'"), 1);
}

// "Bearbeiten" twice opens one form; activating the list form brings its edit form forward. The
// modeless main-group form closes with its list form; its close box asks nothing and leaves the
// changes to the list form's next question.
TEST_F(DetailBarTest, OneEditFormPerTableAndTheModelessMainGroupForm) {
    sql("INSERT INTO area.akhg (akhg, akhgbez, akhgug, akhgog) VALUES (1, 'Schüler', 0, 14)");
    auto* list = openList("frm_as_akhg");
    RefEditDetailBar* form = detailBar(list);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isModal());
    list->button(6)->click();
    int open = 0;
    for (QWidget* w : ui::FormRegistry::instance().openForms())
        open += w->objectName() == "frm_as_edit_akhg";
    EXPECT_EQ(open, 1);
    EXPECT_EQ(ui::FormRegistry::instance().openWindows().count("FRM_AS_EDIT_AKHG"), 1);

    type(form, "akhgbez", "Jugend");
    ASSERT_TRUE(form->close()); // no question
    settle();
    EXPECT_EQ(app().isformopen("frm_as_edit_akhg"), nullptr);
    EXPECT_TRUE(list->mainCursor()->hasChanges());
    expectListQuestion(Answer::Yes);
    list->button(1)->click();
    EXPECT_EQ(count("akhg", "akhgbez = 'Jugend'"), 1);

    form = detailBar(list);
    ASSERT_NE(form, nullptr);
    QPointer<QWidget> alive(form);
    list->parentWidget()->close();
    settle();
    EXPECT_TRUE(alive.isNull());
}

// League disciplines start with the first league of the list and show the league's name.
TEST_F(DetailBarTest, LeagueDisciplineLookup) {
    auto* list = openList("frm_as_lidz");
    EXPECT_EQ(list->mainCursor()->rowCount(), 0);
    RefEditDetailBar* form = detailBar(list);
    EXPECT_EQ(form->windowTitle(), " - ");
    click(form, cmdgrp_for_detail_form::New);
    EXPECT_EQ(list->mainCursor()->value("li").toInt(), 1);
    EXPECT_EQ(list->mainCursor()->value("lidz").toInt(), 1);
    auto* combo = qobject_cast<QComboBox*>(form->control("li"));
    EXPECT_EQ(combo->currentText(), "Kreisliga");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    type(form, "lidzbez", "Luftgewehr");
    expectSpeichern(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(count("lidz", "li = 2 AND lidzbez = 'Luftgewehr'"), 1);
    EXPECT_EQ(list->grid()->model()->index(0, 0).data().toString(), "Bezirksliga");
}

} // namespace

namespace {

// An edit form opened without the row's key and its list form refuses to open (and says nothing).
TEST_F(DetailBarTest, EditFormWithoutArgumentsRefusesToOpen) {
    for (const char* form : {"frm_as_li_edit", "frm_as_edit_ak", "frm_as_edit_akhg"}) {
        EXPECT_EQ(app().doform(form), nullptr) << form;
        EXPECT_EQ(app().doform(form, {QVariant(1)}), nullptr) << form;
    }
    EXPECT_EQ(ui::FormRegistry::instance().openWindows(), QStringList{QString()});
}

} // namespace
