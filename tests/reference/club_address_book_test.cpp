// The club address book: only the club's entries, new entries in the club, the required fields,
// two adds without a save, undo over both tables, delete with the contact lines, the print
// condition, and the save question on closing over every pending row.
#include "ClubFixture.h"

#include "forms/buttonbar.h"
#include "forms/edit_bars.h"
#include "forms/printhook.h"
#include "reference/adr_contacts.h"
#include "reference/frm_adr_ve.h"
#include "ui/FormRegistry.h"

#include <QComboBox>

namespace {

using engine::Value;

// Fixture for the address book of one club. A test opens the book through openBook(), drives it
// with press() and typeInto(), and compares the cursors adr() and tel() or the database with what
// it expects. Questions have to be queued with expectSave() or expectYesNo() before the click that
// raises them, because the queued entry also carries the answer.
class ClubAddressBook : public rtest::ClubTest {
protected:
    // Club 2101 gets entry 6 with two contact lines and entry 7 with one; club 2102 gets entry 5.
    // As 5 is the lowest number and belongs to the other club, a book that ignored the club would
    // show a third entry. The contact lines have an empty mkqnr and hang on adr_id alone.
    void SetUp() override {
        ClubTest::SetUp();
        fill();
        sql("INSERT INTO area.grp (grp_id, grp_bez) VALUES (1, 'Sponsoren'), (2, 'Behörden')");
        sql("INSERT INTO area.adr (adr_id, adresse, grp_id, fname, venr) VALUES (5, 'Brauerei', 1, 'Hopf', "
            "'2102'), (6, 'Rathaus', 2, 'Amt', '2101'), (7, 'Bäckerei', 1, 'Brot', '2101')");
        sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email, adr_id, venr) VALUES "
            "('', 1, '0711 6', 6, ''), ('', 2, 'amt@rathaus.de', 6, ''), ('', 1, '0711 7', 7, '')");
    }
    // An open set is reused, so a test may call this again after closing the book. The node is
    // clicked just for clubs other than 2101, which relies on 2101 being selected when the set
    // opens. The result is null when the set does not open or no form of this type is registered.
    reference::FrmAdrVe* openBook(const QString& club = "2101") {
        if (!set && !openSet())
            return nullptr;
        if (club != "2101") {
            clickNode("S" + club + "_");
        }
        pressClubTool("cmdAdressen");
        book = qobject_cast<reference::FrmAdrVe*>(ui::FormRegistry::instance().find("frm_adr_ve"));
        return book;
    }
    void press(const QString& button) { book->edit_no_nav1->button(button)->click(); }
    QLineEdit* field(const QString& name) { return book->findChild<QLineEdit*>("txt_" + name); }
    // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(), so the
    // signal is sent by hand to imitate a real selection.
    void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    engine::Cursor* adr() { return book->cursor("adr"); }
    engine::Cursor* tel() { return book->cursor("mitgltel"); }
    void expectSave(ui::Answer a) {
        dialogs.expectMessage("Änderung speichern?", "Speichern", a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
    }
    void expectYesNo(const QString& text, ui::Answer a) {
        dialogs.expectMessage(text, "Löschen", a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNo);
    }
    // QPointer becomes null when the form is destroyed, which lets a test check after settle()
    // whether the book has really gone.
    QPointer<reference::FrmAdrVe> book;
};

TEST_F(ClubAddressBook, ShowsTheFirstEntryOfTheClubWithItsContactsAndItsOwnSession) {
    ASSERT_NE(openBook(), nullptr);
    EXPECT_EQ(book->windowTitle(), "Adresse bearbeiten...");
    EXPECT_EQ(field("adresse")->text(), "Rathaus");
    EXPECT_EQ(book->controls().group->currentText(), "Behörden");
    EXPECT_EQ(book->controls().club->currentData().toString(), "2101");
    EXPECT_EQ(adr()->rowCount(), 2);
    EXPECT_EQ(tel()->rowCount(), 2);
    // The book works in a session of its own, so opening adr there must leave the application's
    // session without that table.
    EXPECT_NE(&book->session(), &app().datasession());
    EXPECT_FALSE(app().datasession().isOpen("adr"));
    press("cmdClose");
    settle();
    EXPECT_FALSE(book);
}

TEST_F(ClubAddressBook, AClubWithoutEntriesStartsEmptyAndTwoAddsWithoutASaveCheckTheFirst) {
    ASSERT_NE(openBook("2102"), nullptr);
    sql("DELETE FROM area.adr WHERE venr = '2102'");
    // The rows were deleted behind the open book, so it is released and opened again to start from
    // an empty result.
    book->release();
    settle();
    ASSERT_NE(openBook("2102"), nullptr);
    EXPECT_EQ(field("adresse")->text(), "");
    // With no row there is nothing to check, so the data counts as valid and the first add goes
    // through. The adds after it meet an unfinished row.
    EXPECT_TRUE(book->dataok());
    press("cmdAddNew");
    EXPECT_TRUE(book->statusaddnew);
    EXPECT_EQ(adr()->value("venr").toText(), "2102");
    // The steps build on each other: -1 leaves the group unset and provokes the first message,
    // then index 0 selects a group, so the check gets as far as the missing name.
    const struct {
        int group;
        QString name, message;
    } steps[] = {{-1, "", "Gruppe nicht ausgewählt."}, {0, "", "Bezeichnung nicht angegeben."}};
    for (const auto& s : steps) {
        if (s.group >= 0)
            choose(book->controls().group, s.group);
        expectInfo(s.message, "Speichern");
        press("cmdAddNew");
        // Still one row: the refused add has neither appended a second row nor dropped the first.
        EXPECT_EQ(adr()->rowCount(), 1);
    }
    // The club is required as well.
    typeInto(field("adresse"), "Schützenhaus");
    book->controls().club->setCurrentIndex(-1);
    ASSERT_TRUE(adr()->set("venr", Value(QString())).ok());
    expectInfo("Verein nicht ausgewählt.", "Speichern");
    press("cmdSave");
    // The club goes back in through the cursor, which completes the row: group, name and club are
    // now set, and the next add gets past the checks to the save question.
    ASSERT_TRUE(adr()->set("venr", Value("2102")).ok());
    expectSave(ui::Answer::Yes);
    press("cmdAddNew");
    EXPECT_EQ(count("adr", "venr = '2102' AND adresse = 'Schützenhaus' AND grp_id = 1"), 1);
    // Yes stores the first row and the add then continues, so the cursor holds the stored row plus
    // a new blank one.
    EXPECT_EQ(adr()->rowCount(), 2);
    EXPECT_EQ(field("adresse")->text(), "");
}

TEST_F(ClubAddressBook, UndoAsksAndRevertsTheEntryAndItsContactLines) {
    ASSERT_NE(openBook(), nullptr);
    typeInto(field("adresse"), "Stadtverwaltung");
    ASSERT_TRUE(adr()->hasChanges());
    // A new contact line first asks about the pending change to the entry. Cancel stops the add,
    // so the two lines stay two.
    expectSave(ui::Answer::Cancel);
    book->controls().contacts->newButton()->click();
    EXPECT_EQ(tel()->rowCount(), 2);
    // This puts a pending change into the second table as well, so the undo below has to cover
    // both.
    ASSERT_TRUE(tel()->set("tel_email", Value("geändert")).ok());
    expectYesNo("Änderungen verwerfen?", ui::Answer::No);
    press("cmdUndo");
    EXPECT_TRUE(adr()->hasChanges());
    expectYesNo("Änderungen verwerfen?", ui::Answer::Yes);
    press("cmdUndo");
    EXPECT_FALSE(adr()->hasChanges());
    EXPECT_FALSE(tel()->hasChanges());
    EXPECT_EQ(field("adresse")->text(), "Rathaus");
}

TEST_F(ClubAddressBook, DeleteTakesTheContactLinesInOneTransactionAndAFailureKeepsBoth) {
    ASSERT_NE(openBook(), nullptr);
    // The trigger lets the delete on adr fail. Both contact lines must still be there afterwards,
    // even if they were deleted first within the transaction.
    sql("CREATE TRIGGER area.no_adr_delete BEFORE DELETE ON adr BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    expectYesNo("Datensatz löschen?", ui::Answer::Yes);
    dialogs.expectMessage(QString(), "Fehler").textContaining("gesperrt");
    press("cmdDelete");
    EXPECT_EQ(count("adr", "adr_id = 6"), 1);
    EXPECT_EQ(count("mitgltel", "adr_id = 6"), 2);
    sql("DROP TRIGGER area.no_adr_delete");
    expectYesNo("Datensatz löschen?", ui::Answer::Yes);
    press("cmdDelete");
    EXPECT_EQ(count("adr", "adr_id = 6"), 0);
    EXPECT_EQ(count("mitgltel", "adr_id = 6"), 0);
    EXPECT_EQ(count("mitgltel", "adr_id = 7"), 1);
    // After the delete the book moves on to entry 7, the one left in club 2101, whose own contact
    // line is untouched.
    EXPECT_EQ(field("adresse")->text(), "Bäckerei");
}

TEST_F(ClubAddressBook, ClosingAsksAboutEveryPendingRowAndAFailedSaveKeepsThem) {
    ASSERT_NE(openBook(), nullptr);
    // A contact line changed, then the grid moved on: the current line shows no change.
    ASSERT_TRUE(tel()->set("vermerk", Value("Zentrale")).ok());
    ASSERT_TRUE(tel()->skip(1).ok());
    // Updates of contact lines are blocked, so answering Yes leads to a failed save; the form must
    // then stay open with the change still buffered.
    sql("CREATE TRIGGER area.no_tel BEFORE UPDATE ON mitgltel BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    expectSave(ui::Answer::Yes);
    expectInfo("Änderungen konnten nicht gespeichert werden.", "Speichern");
    press("cmdClose");
    settle();
    ASSERT_TRUE(book);
    EXPECT_TRUE(tel()->hasChanges());
    sql("DROP TRIGGER area.no_tel");
    // The same close asks again once the trigger is gone, and this time the change made on the
    // line left behind reaches the database.
    expectSave(ui::Answer::Yes);
    press("cmdClose");
    settle();
    EXPECT_FALSE(book);
    EXPECT_EQ(count("mitgltel", "adr_id = 6 AND vermerk = 'Zentrale'"), 1);
}

TEST_F(ClubAddressBook, ClosingDoesNotCheckTheRequiredFields) {
    ASSERT_NE(openBook(), nullptr);
    press("cmdAddNew");
    ASSERT_TRUE(book->statusaddnew);
    // The new row has neither group nor name, yet no message about them is expected, just the save
    // question. No discards the row, which leaves entries 6 and 7.
    expectSave(ui::Answer::No);
    press("cmdClose");
    settle();
    EXPECT_FALSE(book);
    EXPECT_EQ(count("adr", "venr = '2101'"), 2);
}

TEST_F(ClubAddressBook, PrintHandsAdrDatenTheShownEntry) {
    ASSERT_NE(openBook(), nullptr);
    std::vector<std::pair<QString, QString>> printed;
    forms::setDefaultPrintHook([&](const QString& report, const engine::Filter& filter) {
        // The filter is applied in a separate session, so the row found depends on the filter
        // handed over and not on where the book's cursor stands.
        engine::DataSession probe(db());
        auto c = probe.openTable(engine::kAreaSchema, "adr");
        EXPECT_TRUE(c.ok() && (*c)->setFilter(filter).ok());
        printed.emplace_back(report, c.ok() ? (*c)->value("adresse").toText() : QString());
        return true;
    });
    press("cmdPrint");
    // The hook refers to the local vector and is set for the whole program, so it is removed
    // before an ASSERT can leave the test.
    forms::setDefaultPrintHook({});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], std::make_pair(QString("adr_daten"), QString("Rathaus")));
}

} // namespace
