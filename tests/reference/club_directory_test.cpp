// The club directory: new and delete refused for every club, the contact person copied from a
// member of the club (through the program's own picker and a scripted one), and the questions
// after a copy.
#include "RefFixture.h"

#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using engine::Value;
using reference::RefEditOwnBar;
using ui::Answer;

namespace {

// Button numbers as the edit bar's button() expects them, counted from 1.
enum Button { Undo = 1, Save = 2, Close = 3, New = 4, Delete = 5 };

// Fixture for the directory's edit form. openClub() leads from the list to the form,
// scriptPicker() replaces the member picker where a test needs a fixed answer, and stored() reads
// the database so that buffered and saved values can be told apart.
class ClubDirectoryTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        // Club 1234 starts with a title and an addition, which the member lacks, so a copy has to
        // blank filled fields. Club 2345 has NULL in its contact fields.
        sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, langbez, anrede, titel, vname, fname, zusatz1, "
            "straße, telefon, email) VALUES ('1234', 'SV', 'Tell', 'Schützenverein Tell', 'Frau', 'Dr.', "
            "'Anna', 'Alt', 'alt1', 'Altweg 1', '0711', 'a@b.de'), ('2345', 'SG', 'Frei', 'Freie SG', "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // A member without title or additions, with a street longer than the directory's field.
        sql("INSERT INTO area.mitgl (mkqnr, anrede, titel, fname, vname, zusatz1, zusatz2, straße, land, "
            "plz, "
            "ort) VALUES ('KQ0000000001', 'Herr', NULL, 'Berg', 'Bernd', NULL, '', ?, 'D', '70173', "
            "'Stuttgart')",
            {Value(QStringLiteral("Lange Straße der Schützenbrüder 123"))});
        // The membership ties the member to club 1234, which is what lets the program's own picker
        // list him there.
        sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES ('KQ0000000001', '1234', 'A')");
    }
    // A picker under the program's name that answers `answer` at once.
    void scriptPicker(const QVariant& answer) {
        // Registering under the program's form name makes the copy button open this dialog
        // instead. The first argument is kept so that a test can check which club was passed.
        ui::FormRegistry::instance().registerForm("frm_sel_mitgl", [this, answer](const QVariantList& args) {
            pickerClub = args.value(0).toString();
            auto* d = new QDialog;
            d->setProperty(ui::FormRegistry::kReturnValue, answer);
            // The zero timer fires when the dialog's event loop runs, so the dialog closes itself
            // and the click that opened it can return.
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
    }
    // The list's cursor is placed on the club first, because the edit form opens for the list's
    // current row. ASSERT macros need a void function, hence the EXPECT followed by an explicit
    // return.
    RefEditOwnBar* openClub(const QString& venr) {
        auto* list = openList("frm_as_lvve", true);
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        EXPECT_TRUE(list->mainCursor()->locate(engine::Filter::equals("venr", Value(venr))).value());
        return ownBar(list);
    }
    // Reads the saved value past the form's buffer. A column name cannot be bound as a parameter,
    // so it is put into the text, while the club number is bound.
    QString stored(const QString& field, const QString& venr = "1234") {
        return sqlValue(QStringLiteral("SELECT %1 FROM area.lvve WHERE venr = ?").arg(field), {Value(venr)})
            .toText();
    }
    QString pickerClub;
};

TEST_F(ClubDirectoryTest, NewAndDeleteAreRefusedForEveryClub) {
    for (const QString venr : {"1234", "2345"}) {
        SCOPED_TRACE(venr.toStdString());
        RefEditOwnBar* form = openClub(venr);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), venr == "1234" ? "1234 - Schützenverein Tell" : "2345 - Freie SG");
        // The club's name is locked while the contact person's fields can be edited.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(form->control("langbez"))->isReadOnly());
        EXPECT_FALSE(qobject_cast<QLineEdit*>(form->control("vname"))->isReadOnly());
        expectInfo("Hinzufügen nicht möglich.", "Hinweise");
        form->button(New)->click();
        expectInfo("Löschen nicht möglich.\nWert wird ist von anderer Tabelle gesperrt.");
        form->button(Delete)->click();
        EXPECT_EQ(count("lvve"), 2);
        EXPECT_FALSE(form->listForm()->mainCursor()->hasChanges());
        form->button(Close)->click();
        // The form must have gone before the next round opens it for the other club.
        settle();
        EXPECT_EQ(app().isformopen("frm_as_lvve_edit"), nullptr);
    }
}

// The copy replaces all ten contact fields, empty ones included, as unsaved changes; phone and
// e-mail stay; the street is cut to the directory's 30 characters.
TEST_F(ClubDirectoryTest, CopyFromAMemberReplacesTheTenFields) {
    // The answer carries a trailing blank, and the member must be found all the same.
    scriptPicker("KQ0000000001 ");
    RefEditOwnBar* form = openClub("1234");
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("cmd_kopie")->click();
    EXPECT_EQ(pickerClub, "1234");
    engine::Cursor* c = form->cursor();
    EXPECT_TRUE(c->hasChanges());
    EXPECT_EQ(c->value("fname").toText().trimmed(), "Berg");
    EXPECT_EQ(line(form, "vname")->text(), "Bernd");
    // The member's title is NULL, so "Dr." must give way to an empty value and not survive the
    // copy. Trimming accepts a blank-padded field as empty.
    EXPECT_TRUE(c->value("titel").toText().trimmed().isEmpty());
    EXPECT_TRUE(c->value("zusatz1").toText().trimmed().isEmpty());
    EXPECT_EQ(c->value("telefon").toText().trimmed(), "0711");
    // The member table stays unfiltered on its first row.
    engine::Cursor* members = form->dataSession().cursor("mitgl");
    EXPECT_TRUE(members->filter().isEmpty());
    EXPECT_EQ(members->position(), 0);

    expectListQuestion(Answer::Yes);
    form->button(Save)->click();
    // The member's street has 35 characters; the first 30, "Lange Straße der Schützenbrüde", are
    // what gets stored.
    EXPECT_EQ(stored("straße"), QString("Lange Straße der Schützenbrüder 123").left(30));
    EXPECT_EQ(stored("titel"), "");
    EXPECT_EQ(stored("plz"), "70173");
    EXPECT_EQ(stored("email"), "a@b.de");
}

TEST_F(ClubDirectoryTest, PickerWithoutChoiceOrUnknownNumberChangesNothing) {
    // Both false and an empty text stand for a picker left without a choice. Neither may raise a
    // message or touch the row.
    for (const QVariant& answer : {QVariant(false), QVariant(QString())}) {
        scriptPicker(answer);
        RefEditOwnBar* form = openClub("1234");
        ASSERT_NE(form, nullptr);
        form->findChild<QPushButton*>("cmd_kopie")->click();
        EXPECT_FALSE(form->cursor()->hasChanges());
        form->button(Close)->click();
        settle();
    }
    // A number that belongs to no member differs from no choice: the user is told, and the old
    // contact person stays.
    scriptPicker("KQ9999999999");
    RefEditOwnBar* form = openClub("1234");
    expectInfo("Keinen Eintrag gefunden.", "Adresse");
    form->findChild<QPushButton*>("cmd_kopie")->click();
    EXPECT_FALSE(form->cursor()->hasChanges());
    EXPECT_EQ(line(form, "fname")->text(), "Alt");
}

// The program's own picker, reached through the start-up registration: it lists the club's
// member; closing it without a choice changes nothing, taking the member copies.
TEST_F(ClubDirectoryTest, TheProgramsPickerListsTheClubsMembers) {
    RefEditOwnBar* form = openClub("1234");
    ASSERT_NE(form, nullptr);
    // Starts at -1 so that a picker that was never reached cannot be mistaken for an empty list.
    int listed = -1;
    // Has to be called before the click on cmd_kopie, which does not return while the picker is
    // open; the timer then fires inside the picker's event loop. The flag is captured by value
    // because drive() has returned by that time, whereas the other captures live in the test body.
    auto drive = [&](bool take) {
        QTimer::singleShot(0, [&, take] {
            auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            auto* grid = picker->findChild<QTableWidget*>("grdListe");
            listed = grid->rowCount();
            if (take) {
                grid->setCurrentCell(0, 0);
                picker->findChild<QPushButton*>("cmdDo")->click();
            } else {
                picker->findChild<QPushButton*>("Cmd_exit1")->click();
            }
        });
    };
    drive(false);
    form->findChild<QPushButton*>("cmd_kopie")->click();
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(form->cursor()->hasChanges());
    drive(true);
    form->findChild<QPushButton*>("cmd_kopie")->click();
    EXPECT_EQ(form->cursor()->value("fname").toText().trimmed(), "Berg");
}

// After a copy: close asks; Yes stores and closes, No reverts the copy and the form stays; undo
// drops copied and typed values at once.
TEST_F(ClubDirectoryTest, CloseAfterACopyAndUndo) {
    scriptPicker("KQ0000000001");
    RefEditOwnBar* first = openClub("1234");
    ASSERT_NE(first, nullptr);
    reference::RefListForm* list = first->listForm();
    // Yes comes first and closes the form, so the round for No opens a new one from the same list.
    for (Answer a : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(int(a));
        RefEditOwnBar* form = a == Answer::Yes ? first : ownBar(list);
        ASSERT_NE(form, nullptr);
        form->findChild<QPushButton*>("cmd_kopie")->click();
        expectListQuestion(a);
        form->button(Close)->click();
        settle();
        EXPECT_EQ(stored("fname"), a == Answer::Yes ? "Berg" : "Alt");
        // The form is still open exactly when the answer was No.
        EXPECT_EQ(app().isformopen("frm_as_lvve_edit") != nullptr, a == Answer::No);
        // No has reverted the copy, so the second close finds no changes and no question is queued
        // for it.
        if (a == Answer::No) {
            EXPECT_FALSE(form->cursor()->hasChanges());
            form->button(Close)->click();
            settle();
        }
        // Yes has stored "Berg". The old name is put back and the list reread, so that the next
        // round starts from "Alt" again and can show that No stored nothing.
        sql("UPDATE area.lvve SET fname = 'Alt' WHERE venr = '1234'");
        ASSERT_TRUE(list->mainCursor()->refresh().ok());
    }
    RefEditOwnBar* form = ownBar(list);
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("cmd_kopie")->click();
    // The e-mail is not among the copied fields, so the undo has a typed value to drop besides the
    // copied ones. It does so without a question.
    type(form, "email", "neu@x.de");
    form->button(Undo)->click();
    EXPECT_FALSE(form->cursor()->hasChanges());
    EXPECT_EQ(line(form, "fname")->text(), "Alt");
    EXPECT_EQ(line(form, "email")->text(), "a@b.de");
}

} // namespace

namespace {

// A write the store refuses keeps the typed and copied values buffered and the form open.
TEST_F(ClubDirectoryTest, AFailedWriteKeepsTheChanges) {
    // The trigger refuses updates of lvve, so the save fails in the database after the user has
    // already said Yes.
    sql("CREATE TRIGGER area.no_lvve BEFORE UPDATE ON lvve BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    scriptPicker("KQ0000000001");
    RefEditOwnBar* form = openClub("1234");
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("cmd_kopie")->click();
    // A typed field outside the copy is changed too, so the checks below cover both kinds of
    // buffered value.
    type(form, "internet", "www.tell.de");
    expectListQuestion(Answer::Yes);
    expectInfo("Änderung an Tabelle lvve konnte nicht gespeichert werden.", "Speichern");
    form->button(Close)->click();
    settle();
    EXPECT_NE(app().isformopen("frm_as_lvve_edit"), nullptr);
    EXPECT_EQ(form->cursor()->value("fname").toText().trimmed(), "Berg");
    EXPECT_EQ(form->cursor()->value("internet").toText().trimmed(), "www.tell.de");
    // The database still has the old name while the form's cursor holds "Berg", so the user can
    // try the save again.
    EXPECT_EQ(stored("fname"), "Alt");
}

} // namespace
