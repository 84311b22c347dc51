// The address book: the list of the group chosen in the box, new entries in that group, the
// short-name check, the club choice, the contact grid and deleting an entry with its contacts.
#include "RefFixture.h"

#include "reference/adr_contacts.h"

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

using engine::Value;
using reference::AdrContacts;
using reference::FrmTblbox;
using reference::RefEditOwnBar;
using reference::RefListForm;
using ui::Answer;

namespace {

enum Button { Undo = 1, Save = 2, Close = 3, New = 4, Delete = 5 };

class AddressBookTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.grp (grp_bez) VALUES ('Presse'), ('Sponsoren')");
        sql("INSERT INTO area.adr (adresse, grp_id, fname, vname, ort) VALUES ('Zeitung', 1, 'Kurz', 'Karl', "
            "'Ulm'), ('Bank', 2, 'Geld', NULL, NULL), ('Brauerei', 2, 'Hopf', 'Hans', 'Bier')");
        sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefon'), (2, 'EMail')");
        sql("INSERT INTO area.mitgltel (adr_id, telbez_id, tel_email, mkqnr, venr) VALUES (2, 1, '0711-1', "
            "'', ''), "
            "(2, 2, 'bank@x.de', '', ''), (3, 1, '0731-9', '', '')");
        box = openBox();
        ASSERT_NE(box, nullptr);
    }
    // A click on a row of the box's address-group list.
    RefListForm* chooseGroup(int row) {
        box->groupList()->setCurrentRow(row);
        emit box->groupList()->itemClicked(box->groupList()->item(row));
        settle();
        return qobject_cast<RefListForm*>(app().isformopen("frm_as_adr"));
    }
    static QStringList names(RefListForm* list) {
        QStringList out;
        engine::Cursor* c = list->mainCursor();
        for (auto s = c->goTop(); s.ok() && !c->eof(); s = c->skip(1))
            out << c->value("adresse").toText().trimmed();
        (void)c->goTop();
        return out;
    }
    static AdrContacts* contacts(reference::RefEditForm* form) { return form->findChild<AdrContacts*>(); }
    RefEditOwnBar* entry(RefListForm* list, const QString& name) {
        EXPECT_TRUE(list->mainCursor()->locate(engine::Filter::equals("adresse", Value(name))).value());
        return ownBar(list);
    }
    FrmTblbox* box = nullptr;
};

// The list shows the chosen group and follows the box's list; a new entry lands in the group and
// needs a short name before undo or close act.
TEST_F(AddressBookTest, GroupSwitchingAndNewEntries) {
    RefListForm* list = chooseGroup(1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Adressen");
    EXPECT_EQ(names(list), (QStringList{"Bank", "Brauerei"}));
    EXPECT_EQ(list->cfilter, QVariant(qlonglong(2)));
    EXPECT_EQ(chooseGroup(0), list); // the same form, switched
    EXPECT_EQ(names(list), (QStringList{"Zeitung"}));

    RefEditOwnBar* form = ownBar(list);
    ASSERT_NE(form, nullptr);
    form->button(New)->click();
    EXPECT_TRUE(form->statusaddnew);
    expectInfo("Kurzbezeichnung nicht angegeben.");
    form->button(Undo)->click();
    expectInfo("Kurzbezeichnung nicht angegeben.");
    form->close();
    settle();
    ASSERT_NE(app().isformopen("frm_as_adr_edit"), nullptr);
    // Up to 40 characters typed, stored cut to 30; quotes and umlauts kept as typed.
    type(form, "adresse", "O'Brien & Söhne Getränkehandel Großmarkt 12");
    expectListQuestion(Answer::Yes);
    form->button(Save)->click();
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_EQ(count("adr", "grp_id = 1"), 2);
    EXPECT_EQ(sqlValue("SELECT adresse FROM area.adr WHERE grp_id = 1 AND adr_id > 3").toText(),
              QString("O'Brien & Söhne Getränkehandel Großmarkt 12").left(30));
    EXPECT_EQ(count("adr", "adresse = '' OR adresse IS NULL"), 0);
}

// Typing into the short name makes the check apply to an existing entry too; undo clears it.
TEST_F(AddressBookTest, ShortNameCheckAfterTyping) {
    RefListForm* list = chooseGroup(0);
    RefEditOwnBar* form = ownBar(list);
    ASSERT_NE(form, nullptr);
    QLineEdit* name = line(form, "adresse");
    name->setFocus(Qt::TabFocusReason);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    expectInfo("Kurzbezeichnung nicht angegeben.");
    form->button(Save)->click();
    type(form, "adresse", "Blatt");
    form->button(Undo)->click();
    EXPECT_EQ(line(form, "adresse")->text(), "Zeitung");
    form->button(Close)->click(); // no question, no check
    settle();
    EXPECT_EQ(app().isformopen("frm_as_adr_edit"), nullptr);
}

// The club choice: numbers strictly between "1100" and "6000" as text, "..." for a missing part.
TEST_F(AddressBookTest, ClubChoiceAtItsBoundaries) {
    sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2) VALUES ('1100', 'A', 'a'), ('1101', 'SV', NULL), "
        "('0500', 'N', 'n'), ('5999', NULL, 'Tell'), ('6000', 'Z', 'z'), ('7000', 'S', 's'), ('2', 'K', "
        "'k')");
    const reference::Choices choices = reference::clubChoices(db());
    QStringList shown, values;
    for (const auto& c : choices) {
        shown << c.text;
        values << c.value.toText();
    }
    EXPECT_EQ(values, (QStringList{"1101", "5999", "2"}));
    EXPECT_EQ(shown, (QStringList{"SV ...", "... Tell", "K k"}));

    RefListForm* list = chooseGroup(0);
    RefEditOwnBar* form = ownBar(list);
    auto* combo = qobject_cast<QComboBox*>(form->control("venr"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    expectListQuestion(Answer::Yes);
    form->button(Save)->click();
    EXPECT_EQ(sqlValue("SELECT venr FROM area.adr WHERE adresse = 'Zeitung'").toText(), "5999");
}

// "Neu" asks about the entry first; "Löschen" asks and writes. Yes and No of each.
TEST_F(AddressBookTest, ContactsAddedAndDeleted) {
    RefListForm* list = chooseGroup(1);
    RefEditOwnBar* form = entry(list, "Bank");
    ASSERT_NE(form, nullptr);
    AdrContacts* grid = contacts(form);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->grid()->model()->rowCount(), 2);

    // An unsaved change of the entry: No discards it and adds nothing.
    type(form, "fname", "Münz");
    expectListQuestion(Answer::No);
    grid->newButton()->click();
    EXPECT_EQ(sqlValue("SELECT fname FROM area.adr WHERE adr_id = 2").toText(), "Geld");
    EXPECT_FALSE(form->dataSession().cursor("mitgltel")->hasChanges());
    // Yes writes it, then the contact row is added for this entry only.
    type(form, "fname", "Münz");
    expectListQuestion(Answer::Yes);
    grid->newButton()->click();
    EXPECT_EQ(sqlValue("SELECT fname FROM area.adr WHERE adr_id = 2").toText(), "Münz");
    engine::Cursor* tel = form->dataSession().cursor("mitgltel");
    ASSERT_TRUE(tel->set("tel_email", Value(QStringLiteral("'; DROP TABLE adr; --"))).ok());
    ASSERT_TRUE(tel->commit().ok());
    EXPECT_EQ(count("mitgltel", "adr_id = 2"), 3);
    EXPECT_EQ(count("mitgltel", "adr_id = 2 AND tel_email = '''; DROP TABLE adr; --'"), 1);

    dialogs.expectMessage("Datensatz wirklich löschen?", "Löschen", Answer::No)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNo);
    grid->deleteButton()->click();
    EXPECT_EQ(count("mitgltel", "adr_id = 2"), 3);
    dialogs.expectMessage("Datensatz wirklich löschen?", "Löschen", Answer::Yes);
    expectInfo("Löschen ausgeführt.", "Löschen");
    grid->deleteButton()->click();
    EXPECT_EQ(count("mitgltel", "adr_id = 2"), 2);
}

// Deleting an entry deletes its contact rows in the same write; when the write fails, neither
// goes and what was typed into the entry stays.
TEST_F(AddressBookTest, DeletingAnEntryTakesItsContacts) {
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        if (fails)
            sql("CREATE TRIGGER area.no_adr_delete BEFORE DELETE ON adr BEGIN SELECT RAISE(ABORT, "
                "'gesperrt'); "
                "END");
        else
            sql("DROP TRIGGER area.no_adr_delete");
        RefListForm* list = chooseGroup(1);
        RefEditOwnBar* form = entry(list, "Bank");
        ASSERT_NE(form, nullptr);
        type(form, "ort", "Bonn");
        dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Ok);
        if (fails)
            dialogs.expectMessage("", "Fehler").textContaining("gesperrt");
        form->button(Delete)->click();
        EXPECT_EQ(count("adr", "adr_id = 2"), fails ? 1 : 0);
        EXPECT_EQ(count("mitgltel", "adr_id = 2"), fails ? 2 : 0);
        EXPECT_EQ(count("mitgltel", "adr_id = 3"), 1);
        if (fails) {
            EXPECT_EQ(form->cursor()->value("ort").toText().trimmed(), "Bonn");
            EXPECT_EQ(contacts(form)->grid()->model()->rowCount(), 2);
            form->cursor()->revert();
            form->refresh();
        } else {
            EXPECT_EQ(form->cursor()->value("adresse").toText().trimmed(), "Brauerei");
            EXPECT_EQ(contacts(form)->grid()->model()->rowCount(), 1);
        }
        form->button(Close)->click();
        settle();
    }
}

// A contact row still pending when the entry form or the list closes is part of the question:
// Yes writes it, No drops it (the form stays, as after every No), Cancel keeps it and the form.
TEST_F(AddressBookTest, PendingContactOnClose) {
    struct Case {
        bool listCloses;
        Answer answer;
        QString stored;
        bool stays;
    } cases[] = {{false, Answer::Yes, "0711-2", false},
                 {false, Answer::No, "0711-1", true},
                 {false, Answer::Cancel, "0711-1", true},
                 {true, Answer::Yes, "0711-2", false},
                 {true, Answer::Cancel, "0711-1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listCloses << " " << int(c.answer));
        sql("UPDATE area.mitgltel SET tel_email = '0711-1' WHERE id = 1");
        RefListForm* list = chooseGroup(1);
        ASSERT_NE(list, nullptr);
        RefEditOwnBar* form = entry(list, "Bank");
        ASSERT_NE(form, nullptr);
        engine::Cursor* tel = form->dataSession().cursor("mitgltel");
        ASSERT_TRUE(tel->goTop().ok());
        if (c.listCloses) {
            form->button(Close)->click();
            settle();
            ASSERT_TRUE(tel->set("tel_email", Value(QStringLiteral("0711-2"))).ok());
        } else {
            auto* model = contacts(form)->grid()->model();
            ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("0711-2")));
        }
        ASSERT_TRUE(tel->rowChanged());
        expectListQuestion(c.answer);
        QWidget* closing = c.listCloses ? static_cast<QWidget*>(list->parentWidget()) : form;
        closing->close();
        settle();
        EXPECT_EQ(sqlValue("SELECT tel_email FROM area.mitgltel WHERE id = 1").toText(), c.stored);
        const QString name = c.listCloses ? "frm_as_adr" : "frm_as_adr_edit";
        EXPECT_EQ(app().isformopen(name) != nullptr, c.stays);
        if (app().isformopen("frm_as_adr")) {
            list->mainCursor()->revert();
            list->dataSession().cursor("mitgltel")->revert();
            box->entryClicked("frm_as_ak");
            settle();
        }
    }
}

} // namespace
