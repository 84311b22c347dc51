// The organisation and general tables through the box: every entry opens its list form, each
// header orders as its table says, the federation form's pages and close box, the country form's
// close box, the postcode form's own bar, and what the fields let the user type.
#include "RefFixture.h"
#include "ui/WindowFit.h"

#include "common/TypeText.h"
#include "forms/cmdgrp_for_detail_form.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>

using engine::Value;
using forms::cmdgrp_for_detail_form;
using ui::Answer;

namespace {

class OrgFormsTest : public rtest::RefTest {
protected:
    QStringList column(reference::RefListForm* list, int col) {
        QStringList out;
        auto* m = list->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
};

// The box's entries of "Organisation" and "Allgemein", and "Adressgruppen", open the list forms
// with their captions; each list's "Bearbeiten" opens its edit form with the row's code and name.
TEST_F(OrgFormsTest, BoxEntriesOpenTheListsAndTheirEditForms) {
    sql("INSERT INTO area.fkt (fkt, bez) VALUES (10, 'Vorsitz')");
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('DSB', 'Bund')");
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('80331', 'München', 'D')");
    struct Case {
        QString button;
        QString form;
        QString caption;
        QString editCaption;
    } cases[] = {
        {"cmd_frm_as_fkt", "frm_as_fkt", "Funktionen", "10 - Vorsitz"},
        {"cmd_frm_as_abt", "frm_as_abt", "Abteilungen", " - "},
        {"cmd_frm_as_vb", "frm_as_vb", "Verbände", "DSB - Bund"},
        {"cmd_frm_as_org", "frm_as_org", "Organisationsebenen", " - "},
        {"cmd_frm_as_sk", "frm_as_sk", "Schützenkreise", " - "},
        {"cmd_frm_as_sb", "frm_as_sb", "Schützenbezirke", " - "},
        {"cmd_frm_as_blz", "frm_as_blz", "Banken", " - "},
        {"cmd_frm_as_la", "frm_as_la", "Länder", "D - Deutschland"},
        {"cmd_frm_as_plz", "frm_as_plz", "Postleitzahlen", "80331 - München"},
        {"cmd_frm_as_grp", "frm_as_grp", "Adressgruppen", " - "},
        {"cmd_frm_as_status", "frm_as_status", "Mitgliederstati", " - "},
        {"cmd_frm_as_grp_adr", "frm_as_grp", "Adressgruppen", " - "},
    };
    reference::FrmTblbox* box = openBox();
    ASSERT_NE(box, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        auto* b = box->findChild<QPushButton*>(c.button);
        ASSERT_NE(b, nullptr);
        b->click();
        settle();
        auto* list = qobject_cast<reference::RefListForm*>(app().isformopen(c.form));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), c.caption);
        reference::RefEditForm* form = edit(list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), c.editCaption);
        EXPECT_TRUE(form->isModal());
        if (c.form == "frm_as_status") {
            // The number is bound to a hidden, disabled field.
            ASSERT_NE(form->control("status"), nullptr);
            EXPECT_TRUE(form->control("status")->isHidden());
            EXPECT_FALSE(form->control("status")->isEnabled());
        }
        form->close();
        if (app().isformopen(list->def().editForm))
            delete form;
        settle();
    }
}

// Each header orders as its table says; a header without an order leaves the rows as they are.
TEST_F(OrgFormsTest, HeadersOrderTheLists) {
    sql("INSERT INTO area.org (orgebene, bez) VALUES ('V', 'Verein'), ('K', 'Kreis')");
    sql("INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (30, 'Schriftführer', 'V'), (10, "
        "'Kreisschützenmeister', "
        "'K'), (20, 'Kassier', 'V')");
    sql("INSERT INTO area.abt (abt_id, abteilung) VALUES (2, 'Öl'), (1, 'Zimmer'), (3, 'Bogen')");
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('WSB', 'Württemberg'), ('BSSB', 'Bayern'), ('DSB', "
        "'Ärzte')");
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (2, 'Schwaben'), (1, 'Oberbayern')");
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (2, 'Augsburg', 2), (1, 'München', 1)");
    sql("INSERT INTO area.blz (blz, bank) VALUES ('70000000', 'Bank A'), ('10000000', 'Zentral')");
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')");
    sql("INSERT INTO area.grp (grp_id, grp_bez) VALUES (2, 'Presse'), (1, 'Sponsoren')");
    sql("INSERT INTO area.status (status, statusbez) VALUES (2, 'Passiv'), (1, 'Aktiv')");
    sql("INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES ('80331', 'München', 'Mitte', 'D'), "
        "('1010', 'Wien', 'Innere Stadt', 'A'), ('10115', 'Berlin', NULL, 'D'), ('86150', 'Augsburg', "
        "'Zentrum', "
        "'D')");
    struct Case {
        QString list;
        int header;
        int shown; // column whose texts are compared
        QStringList expected;
    } cases[] = {
        {"frm_as_fkt", 0, 1, {"Kreisschützenmeister", "Kassier", "Schriftführer"}},
        {"frm_as_fkt", 0, 0, {"Kreis", "Verein", "Verein"}}, // the level's name
        {"frm_as_fkt", 1, 1, {"Kreisschützenmeister", "Kassier", "Schriftführer"}},
        {"frm_as_abt", 0, 0, {"1", "2", "3"}},
        {"frm_as_abt", 1, 1, {"Bogen", "Öl", "Zimmer"}},
        {"frm_as_vb", 0, 0, {"BSSB", "DSB", "WSB"}},
        {"frm_as_vb", 1, 1, {"Ärzte", "Bayern", "Württemberg"}},
        {"frm_as_vb", 2, 0, {"WSB", "BSSB", "DSB"}},
        {"frm_as_org", 0, 0, {"K", "V"}},
        {"frm_as_org", 1, 1, {"Kreis", "Verein"}},
        {"frm_as_sk", 0, 0, {"1", "2"}},
        {"frm_as_sk", 1, 1, {"Augsburg", "München"}},
        {"frm_as_sk", 2, 0, {"2", "1"}},
        {"frm_as_sb", 0, 0, {"1", "2"}},
        {"frm_as_sb", 1, 1, {"Oberbayern", "Schwaben"}},
        {"frm_as_blz", 0, 0, {"10000000", "70000000"}},
        {"frm_as_blz", 1, 1, {"Bank A", "Zentral"}},
        {"frm_as_la", 0, 0, {"A", "D"}},
        {"frm_as_la", 1, 0, {"D", "A"}},
        {"frm_as_grp", 0, 0, {"1", "2"}},
        {"frm_as_grp", 1, 1, {"Presse", "Sponsoren"}},
        {"frm_as_status", 0, 0, {"1", "2"}},
        {"frm_as_status", 1, 1, {"Aktiv", "Passiv"}},
        {"frm_as_plz", 0, 1, {"1010", "10115", "80331", "86150"}},
        {"frm_as_plz", 1, 1, {"1010", "10115", "80331", "86150"}},
        {"frm_as_plz", 2, 2, {"Augsburg", "Berlin", "München", "Wien"}},
        {"frm_as_plz", 3, 1, {"80331", "1010", "10115", "86150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.toStdString() << " header " << c.header);
        auto* list = openList(c.list);
        ASSERT_NE(list, nullptr);
        list->grid()->horizontalHeader()->sectionClicked(c.header);
        EXPECT_EQ(column(list, c.shown), c.expected);
        list->parentWidget()->close();
        settle();
    }
    // The country header orders by country first: Austria's postcode before Germany's.
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('0999', 'Aachen', 'D')");
    auto* list = openList("frm_as_plz");
    list->grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(list, 1), QStringList({"1010", "0999", "10115", "80331", "86150"}));
    // A row without an area shows "<...>".
    EXPECT_EQ(column(list, 3).at(2), "<...>");
}

// The federation form: its pages, and the close box that closes at once with the changes left in
// the list form's buffer, which asks at its next button.
TEST_F(OrgFormsTest, FederationPagesAndCloseBox) {
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('BSSB', 'Bayern'), ('DSB', 'Bund')");
    auto* list = openList("frm_as_vb");
    auto* form = detailBar(list);
    auto* pages = form->findChild<QTabWidget*>("pgf1");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(ui::shownText(pages->tabText(0)), "Adresse");
    EXPECT_EQ(ui::shownText(pages->tabText(1)), "Telefon / Fax...");
    EXPECT_EQ(ui::shownText(pages->tabText(2)), "Kontakte");
    EXPECT_TRUE(pages->widget(0)->isAncestorOf(form->control("ort")));
    EXPECT_TRUE(pages->widget(2)->isAncestorOf(form->control("ap3_email")));
    EXPECT_TRUE(form->bar()->button(1)->toolTip().isEmpty());
    pages->setCurrentIndex(0);
    type(form, "ort", "München");
    form->close(); // the close box: no question
    settle();
    EXPECT_EQ(app().isformopen("frm_as_vb_edit"), nullptr);
    EXPECT_EQ(count("vb", "ort = 'München'"), 0);
    expectListQuestion(Answer::Yes);
    list->button(3)->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("vb", "ort = 'München'"), 1);

    // A new federation: the focus stays in the empty short name; nothing is reached before.
    form = detailBar(list);
    QApplication::setActiveWindow(form);
    form->bar()->button(cmdgrp_for_detail_form::New)->click();
    EXPECT_EQ(form->focusWidget(), form->control("vb"));
    expectInfo("Kurzbezeichnung fehl.");
    form->bar()->button(cmdgrp_for_detail_form::Revert)->click();
    dialogs.verifyAllConsumed();
    EXPECT_LT(list->mainCursor()->recNo(), 0);
    list->mainCursor()->revert(engine::CommitScope::AllRows);
}

// The country form's close box asks nothing either; the list form asks at its next button.
TEST_F(OrgFormsTest, CountryCloseBoxLeavesTheChangeToTheList) {
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
    auto* list = openList("frm_as_la");
    auto* form = detailBar(list);
    type(form, "labez", "Germany");
    form->close();
    settle();
    EXPECT_EQ(app().isformopen("frm_as_la_edit"), nullptr);
    expectListQuestion(Answer::No);
    list->button(1)->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(sqlValue("SELECT labez FROM area.la").toText(), "Deutschland");
}

// The postcode form: a new row needs a postcode, then a place, before any button acts or the form
// closes; an existing row may be saved empty; equal postcodes stand side by side; the country is
// chosen from the list of countries and starts as "D".
TEST_F(OrgFormsTest, PostcodeOwnBar) {
    sql("INSERT INTO area.la (la, labez) VALUES ('A', 'Österreich'), ('D', 'Deutschland')");
    sql("INSERT INTO area.plz (plz, plzort, la) VALUES ('80331', 'München', 'D')");
    auto* list = openList("frm_as_plz");
    auto* form = ownBar(list);
    ASSERT_NE(form, nullptr);
    form->button(4)->click(); // new
    EXPECT_TRUE(form->statusaddnew);
    EXPECT_EQ(form->focusWidget(), form->control("plz"));
    auto* country = qobject_cast<QComboBox*>(form->control("la"));
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->count(), 2);
    EXPECT_EQ(country->currentData().toString(), "D");
    EXPECT_GT(line(form, "plzid")->text().toInt(), 1); // numbered when appended
    EXPECT_TRUE(line(form, "plzid")->isReadOnly());
    for (int button : {1, 3}) {
        expectInfo("Postleitzahl nicht angegeben.");
        form->button(button)->click();
    }
    expectInfo("Postleitzahl nicht angegeben.");
    form->close();
    settle();
    EXPECT_NE(app().isformopen("frm_as_plz_edit"), nullptr);
    type(form, "plz", "80331");
    expectInfo("Ort nicht angegeben.");
    form->button(2)->click();
    dialogs.verifyAllConsumed();
    type(form, "plzort", "München");
    country->setCurrentIndex(0);
    country->activated(0);
    expectListQuestion(Answer::Yes);
    form->button(2)->click();
    dialogs.verifyAllConsumed();
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_EQ(count("plz", "plz = '80331'"), 2);
    EXPECT_EQ(count("plz", "la = 'A'"), 1);

    // An existing row saved with an empty postcode and place.
    line(form, "plz")->clear();
    type(form, "plz", "");
    line(form, "plzort")->clear();
    type(form, "plzort", "");
    expectListQuestion(Answer::Yes);
    form->button(2)->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("plz", "la = 'A' AND (plz IS NULL OR plz = '') AND (plzort IS NULL OR plzort = '')"), 1);
}

// Bad input: number and bank-code fields take digits only, names are cut to what the form takes
// and then to the field's width, and a refused code writes nothing.
TEST_F(OrgFormsTest, FieldsTakeOnlyWhatTheyAllow) {
    sql("INSERT INTO area.fkt (fkt, bez) VALUES (10, 'Vorsitz')");
    sql("INSERT INTO area.blz (blz, bank) VALUES ('10000000', 'Bank A')");
    sql("INSERT INTO area.sk (sk, skbez) VALUES (1, 'München')");
    const QString sixty = QString(60, u'ä');
    struct Case {
        QString list;
        QString field;
        QString typed;
        QString shown;
    } cases[] = {
        {"frm_as_fkt", "fkt", "1a2b3", "123"},
        {"frm_as_fkt", "fkt", "12345", "123"},
        {"frm_as_fkt", "fkt", "-5", "5"},
        {"frm_as_fkt", "bez", sixty, sixty.left(40)},
        {"frm_as_sk", "sk", "x7", "7"},
        {"frm_as_blz", "blz", "12ab345678", "12345678"},
        {"frm_as_blz", "bank", sixty, sixty.left(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString() + " " + c.field.toStdString() + " " + c.typed.toStdString());
        auto* list = openList(c.list);
        reference::RefEditForm* form = edit(list);
        QLineEdit* e = line(form, c.field);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        vtest::typeText(e, c.typed);
        EXPECT_EQ(e->text(), c.shown);
        e->setText(e->text());
        list->mainCursor()->revert();
        list->parentWidget()->close();
        settle();
    }
    // A name longer than the field is stored cut to its width.
    auto* list = openList("frm_as_fkt");
    auto* form = detailBar(list);
    type(form, "bez", sixty);
    expectSpeichern(Answer::Ok);
    form->bar()->button(cmdgrp_for_detail_form::Save)->click();
    EXPECT_EQ(sqlValue("SELECT bez FROM area.fkt").toText(), sixty.left(30));
    // A refused bank code leaves the stored row as it was.
    list->parentWidget()->close();
    settle();
    list = openList("frm_as_blz");
    form = detailBar(list);
    expectInfo("Bankleitzahl unvollständig.");
    type(form, "blz", "123");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(sqlValue("SELECT blz FROM area.blz").toText(), "10000000");
    list->mainCursor()->revert();
}

} // namespace
