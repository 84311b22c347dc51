// The own-bar edit forms (age classes, disciplines): the key check before every button and on the
// close box, new-row mode, the changed-data question of each button, and the key input of both
// tables.
#include "RefFixture.h"

#include <QCheckBox>
#include <QComboBox>

using engine::Value;
using reference::RefEditOwnBar;
using ui::Answer;

namespace {

enum Button { Undo = 1, Save = 2, Close = 3, New = 4, Delete = 5 };

class OwnBarTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.dz (dz, dzbez, dzwk, dzpass) VALUES ('1010', 'Luftgewehr', 1, 0), "
            "('2020', 'Kleinkaliber', 1, 0)");
        sql("INSERT INTO area.ak (ak, akbez, akgrp, akbogen, akgesch, akm, akw, akprim) VALUES "
            "('20', 'Schützenklasse', '0', '0', 'B', 1, 1, '2000B')");
    }
    QString stored(const QString& dz) {
        return sqlValue("SELECT dzbez FROM area.dz WHERE dz = ?", {Value(dz)}).toText();
    }
};

// Every button of a changed row asks; the answer decides what is written and whether the button
// goes on. A failed write keeps the changes and the form.
TEST_F(OwnBarTest, ButtonsOnAChangedRowAskFirst) {
    struct Case {
        Button button;
        Answer answer;
        QString storedAfter;
        bool formOpen;
        int rows;
    } cases[] = {
        {Save, Answer::Yes, "Luftpistole", true, 2},   {Save, Answer::No, "Luftgewehr", true, 2},
        {Save, Answer::Cancel, "Luftgewehr", true, 2}, {Close, Answer::Yes, "Luftpistole", false, 2},
        {Close, Answer::No, "Luftgewehr", true, 2},    {Close, Answer::Cancel, "Luftgewehr", true, 2},
        {New, Answer::Yes, "Luftpistole", true, 2},    {New, Answer::No, "Luftgewehr", true, 2},
        {New, Answer::Cancel, "Luftgewehr", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " answer " << int(c.answer));
        sql("UPDATE area.dz SET dzbez = 'Luftgewehr' WHERE dz = '1010'");
        auto* list = openList("frm_as_dz");
        RefEditOwnBar* form = ownBar(list);
        ASSERT_NE(form, nullptr);
        type(form, "dzbez", "Luftpistole");
        expectListQuestion(c.answer);
        form->button(c.button)->click();
        settle();
        EXPECT_EQ(stored("1010"), c.storedAfter);
        EXPECT_EQ(app().isformopen("frm_as_dz_edit") != nullptr, c.formOpen);
        EXPECT_EQ(count("dz"), c.rows);
        engine::Cursor* cur = list->mainCursor();
        if (c.answer == Answer::Cancel) {
            EXPECT_TRUE(cur->hasChanges());
        }
        if (c.button == New && c.answer == Answer::Yes) {
            EXPECT_TRUE(form->statusaddnew);
            EXPECT_EQ(cur->value("dz").toText(), "000");
            EXPECT_TRUE(cur->value("dzwk").toBool());
            EXPECT_EQ(line(form, "dz")->text(), "0.00");
            cur->revert();
        }
        if (app().isformopen("frm_as_dz_edit"))
            cur->revert();
        list->parentWidget()->close();
        settle();
    }
}

TEST_F(OwnBarTest, CleanRowButtonsActWithoutAQuestion) {
    auto* list = openList("frm_as_dz");
    RefEditOwnBar* form = ownBar(list);
    form->button(Save)->click();
    form->button(Undo)->click();
    EXPECT_FALSE(list->mainCursor()->hasChanges());
    form->button(Close)->click();
    settle();
    EXPECT_EQ(app().isformopen("frm_as_dz_edit"), nullptr);
}

// New followed by undo: the placeholder is refused first; a typed key lets undo discard the row.
// A new row saved with No is discarded and new-row mode ends.
TEST_F(OwnBarTest, NewRowModeEndsWhenTheRowIsCommittedOrDiscarded) {
    auto* list = openList("frm_as_dz");
    RefEditOwnBar* form = ownBar(list);
    form->button(New)->click();
    ASSERT_TRUE(form->statusaddnew);
    expectInfo("Disziplin nicht erlaubt.");
    form->button(Undo)->click();
    EXPECT_TRUE(form->statusaddnew);
    type(form, "dz", "3.030");
    form->button(Undo)->click();
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_FALSE(list->mainCursor()->hasChanges());

    form->button(New)->click();
    type(form, "dz", "3.030");
    expectListQuestion(Answer::No);
    form->button(Save)->click();
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_EQ(count("dz"), 2);

    form->button(New)->click();
    type(form, "dz", "3.030");
    type(form, "dzbez", "Armbrust");
    expectListQuestion(Answer::Yes);
    form->button(Save)->click();
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_EQ(stored("3030"), "Armbrust");
}

// The close box runs the key check, then the question; the form stays after a failed check, No
// or Cancel.
TEST_F(OwnBarTest, CloseBoxChecksTheKeyThenAsks) {
    auto* list = openList("frm_as_dz");
    RefEditOwnBar* form = ownBar(list);
    form->button(New)->click();
    expectInfo("Disziplin nicht erlaubt.");
    EXPECT_FALSE(form->close());
    type(form, "dz", "3.030");
    expectListQuestion(Answer::Cancel);
    EXPECT_FALSE(form->close());
    expectListQuestion(Answer::Yes);
    EXPECT_TRUE(form->close());
    settle();
    EXPECT_EQ(count("dz", "dz = '3030'"), 1);
    EXPECT_EQ(app().isformopen("frm_as_dz_edit"), nullptr);
}

// Keys typed for a new discipline: the message and title of each refusal, or the stored key.
TEST_F(OwnBarTest, DisciplineKeyInput) {
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('4''%_', 'Sonder'), ('Ä123', 'Umlaut')");
    struct Case {
        QString typed;
        QString message; // empty: saved
        QString storedKey;
    } cases[] = {
        {"", "Disziplin nicht angegeben.", ""},
        {"0.00", "Disziplin nicht erlaubt.", ""},
        {"1.2", "Disziplin nicht erlaubt.", ""},
        {"1.010", "Disziplin bereits vorhanden.", ""},
        {"4.'%_", "Disziplin bereits vorhanden.", ""},
        {"Ä.123", "Disziplin bereits vorhanden.", ""},
        {"1.234", "", "1234"},
        {"ä.123", "", "ä123"},
        {"1.0%0", "", "10%0"},
        {"1._10", "", "1_10"},
        {"\".123", "", "\"123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto* list = openList("frm_as_dz");
        RefEditOwnBar* form = ownBar(list);
        form->button(New)->click();
        const int before = count("dz");
        if (c.typed.isEmpty()) {
            form->set("dz", Value());
            form->refresh();
        } else {
            type(form, "dz", c.typed);
        }
        if (!c.message.isEmpty()) {
            expectInfo(c.message);
            form->button(Save)->click();
            EXPECT_EQ(count("dz"), before);
            EXPECT_TRUE(form->statusaddnew);
        } else {
            expectListQuestion(Answer::Yes);
            form->button(Save)->click();
            EXPECT_EQ(count("dz", "dz = '" + QString(c.storedKey).replace("'", "''") + "'"), 1);
        }
        list->mainCursor()->revert();
        list->parentWidget()->close();
        settle();
    }
}

// The key of an age class is composed from class, kind, bow and gender; only a new row is tested
// against the others. A key still held by a deleted row passes the check, and the commit's
// refusal keeps the row and the form.
TEST_F(OwnBarTest, AgeClassKeyInput) {
    struct Case {
        QString klasse;
        QString gender;
        QString message;
        QString key;
    } cases[] = {
        {"00", "B", "Klasse nicht erlaubt.", ""},
        {"20", "B", "Altersklasse bereits vorhanden.", ""},
        {"20", "M", "", "2000M"},
        {"2'", "W", "", "2'00W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klasse.toStdString() + c.gender.toStdString());
        auto* list = openList("frm_as_ak");
        RefEditOwnBar* form = ownBar(list);
        form->button(New)->click();
        type(form, "ak", c.klasse);
        auto* gender = qobject_cast<QComboBox*>(form->control("akgesch"));
        gender->setCurrentIndex(gender->findData(c.gender));
        emit gender->activated(gender->currentIndex());
        if (!c.message.isEmpty()) {
            expectInfo(c.message);
            form->button(Save)->click();
        } else {
            expectListQuestion(Answer::Yes);
            form->button(Save)->click();
            EXPECT_EQ(count("ak", "akprim = '" + QString(c.key).replace("'", "''") + "'"), 1);
        }
        list->mainCursor()->revert();
        list->parentWidget()->close();
        settle();
    }
    // 2000M deleted and not packed: the check passes, the commit fails and is reported.
    sql("DELETE FROM area.ak WHERE akprim = '2000M'");
    sql("INSERT INTO area.ak__del (ak, akgrp, akbogen, akgesch, akprim) VALUES ('20', '0', '0', 'M', "
        "'2000M')");
    auto* list = openList("frm_as_ak");
    RefEditOwnBar* form = ownBar(list);
    form->button(New)->click();
    type(form, "ak", "20");
    type(form, "akbez", "Wieder da");
    auto* gender = qobject_cast<QComboBox*>(form->control("akgesch"));
    gender->setCurrentIndex(gender->findData("M"));
    emit gender->activated(gender->currentIndex());
    expectListQuestion(Answer::Yes);
    expectInfo("Änderung an Tabelle ak konnte nicht gespeichert werden.", "Speichern");
    form->button(Save)->click();
    EXPECT_EQ(count("ak", "akprim = '2000M'"), 0);
    EXPECT_TRUE(list->mainCursor()->hasChanges());
    EXPECT_EQ(list->mainCursor()->value("akbez").toText(), "Wieder da");
    EXPECT_TRUE(form->statusaddnew);
    EXPECT_NE(app().isformopen("frm_as_edit_ak"), nullptr);
}

// Choosing a gender sets the flags it implies; a new row's flags stay empty until then. A class
// used by members keeps its key: a gender that would change it is refused.
TEST_F(OwnBarTest, GenderFlagsAndAChangedKeyOfAUsedClass) {
    sql("INSERT INTO area.mitglak (mkqnr, akprim) VALUES ('KQ1', '2000B')");
    auto* list = openList("frm_as_ak");
    RefEditOwnBar* form = ownBar(list);
    auto* gender = qobject_cast<QComboBox*>(form->control("akgesch"));
    auto flags = [&] {
        return QString::number(qobject_cast<QCheckBox*>(form->control("akm"))->isChecked()) +
               QString::number(qobject_cast<QCheckBox*>(form->control("akw"))->isChecked()) +
               QString::number(qobject_cast<QCheckBox*>(form->control("akb"))->isChecked());
    };
    for (auto [g, expected] : {std::pair{"M", "100"}, {"W", "010"}, {"B", "110"}}) {
        gender->setCurrentIndex(gender->findData(QString(g)));
        emit gender->activated(gender->currentIndex());
        EXPECT_EQ(flags(), expected) << g;
    }
    // The class is used by members: the gender that would change its key is refused, the key stays.
    gender->setCurrentIndex(gender->findData("W"));
    emit gender->activated(gender->currentIndex());
    expectListQuestion(Answer::Yes);
    expectInfo("Änderung nicht möglich.\nWird von anderer Tabelle gesperrt.");
    form->button(Save)->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("ak", "akprim = '2000W'"), 0);
    EXPECT_EQ(count("ak", "akprim = '2000B'"), 1);
    EXPECT_EQ(count("mitglak", "akprim = '2000B'"), 1);
    form->button(Undo)->click();

    form->button(New)->click();
    EXPECT_EQ(flags(), "000");
    EXPECT_EQ(list->mainCursor()->value("akgesch").toText(), "B");
    EXPECT_EQ(line(form, "ak")->text(), "00");
    list->mainCursor()->revert();
}

} // namespace
