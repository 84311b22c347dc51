// The duplicate checks of the tables with a typed or editable key (offices, federations, levels,
// circles, districts, countries, banks): the key typed into an existing row or a new one, with
// save, new and close; what sets and clears the flag that lets the check run; the checks on leaving
// a field, which keep the focus.
#include "RefFixture.h"

#include "forms/cmdgrp_for_detail_form.h"

#include <QApplication>

using engine::Value;
using forms::cmdgrp_for_detail_form;
using reference::RefEditDetailBar;
using ui::Answer;

namespace {

class KeyCheckTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.org (orgebene, bez) VALUES ('V', 'Verein'), ('K', 'Kreis')");
        sql("INSERT INTO area.org__del (orgebene, bez) VALUES ('X', 'Alt')");
        sql("INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (10, 'Vorsitzender', 'V'), (20, 'Kassierer', "
            "'V')");
        sql("INSERT INTO area.fkt__del (fkt, bez) VALUES (30, 'Alt')");
        sql("INSERT INTO area.vb (vb, vbbez) VALUES ('DSB', 'Deutscher Schützenbund'), ('BSSB', 'Bayern')");
        sql("INSERT INTO area.vb__del (vb, vbbez) VALUES ('WSB', 'Alt')");
        sql("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Oberbayern'), (2, 'Schwaben')");
        sql("INSERT INTO area.sb__del (sb, sbbez) VALUES (5, 'Alt')");
        sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (1, 'München', 1), (2, 'Augsburg', 2)");
        sql("INSERT INTO area.sk__del (sk, skbez) VALUES (5, 'Alt')");
        sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')");
        sql("INSERT INTO area.la__del (la, labez) VALUES ('CH', 'Schweiz')");
        sql("INSERT INTO area.blz (blz, bank) VALUES ('10000000', 'Bank A'), ('20000000', 'Bank B')");
        sql("INSERT INTO area.blz__del (blz, bank) VALUES ('30000000', 'Alt')");
    }
    void click(RefEditDetailBar* f, int b) { f->bar()->button(b)->click(); }
    void expectFailedWrite() { expectInfo("Änderung konnte nicht gespeichert werden.", "Datensatzprüfung"); }
};

struct KeyTable {
    QString list;
    QString field;
    QString own, other, deletedOnly; // keys as typed
    QString duplicate;               // message of the check
    bool typingSetsFlag;             // else only new sets it
};

const KeyTable kTables[] = {
    {"frm_as_fkt", "fkt", "10", "20", "30", "Funktion bereits vorhanden.", true},
    {"frm_as_vb", "vb", "DSB", "BSSB", "WSB", "Verband bereits vorhanden.", true},
    {"frm_as_org", "orgebene", "V", "K", "X", "Datensatz bereits vorhanden.", true},
    {"frm_as_sk", "sk", "1", "2", "5", "Kreis bereits vorhanden.", false},
    {"frm_as_sb", "sb", "1", "2", "5", "Bezirk bereits vorhanden.", false},
    {"frm_as_la", "la", "D", "A", "CH", "Datensatz bereits vorhanden.", true},
    {"frm_as_blz", "blz", "10000000", "20000000", "30000000", "Bankleitzahl bereits in Tabelle.", true},
};

// An existing row: its own key passes, another row's committed key is refused before the button
// acts (the circle and district forms leave that to the unique key, which refuses the commit and
// keeps the change), a key held only by a row marked deleted passes the check and is refused by
// the unique key.
TEST_F(KeyCheckTest, KeyTypedIntoAnExistingRow) {
    enum Input { Own, Other, DeletedOnly };
    for (const KeyTable& t : kTables) {
        for (Input in : {Own, Other, DeletedOnly}) {
            for (int button :
                 {cmdgrp_for_detail_form::Save, cmdgrp_for_detail_form::New, cmdgrp_for_detail_form::Close}) {
                SCOPED_TRACE(testing::Message()
                             << t.list.toStdString() << " input " << int(in) << " button " << button);
                auto* list = openList(t.list);
                ASSERT_NE(list, nullptr);
                RefEditDetailBar* form = detailBar(list);
                ASSERT_NE(form, nullptr);
                const QString typed = in == Own ? t.own : in == Other ? t.other : t.deletedOnly;
                type(form, t.field, typed);
                const bool refused = in == Other && t.typingSetsFlag;
                if (refused) {
                    expectInfo(t.duplicate);
                } else if (button == cmdgrp_for_detail_form::Save) {
                    expectSpeichern(Answer::Ok);
                    // The level V and district 1 are used by the offices and circles: their key
                    // stays, whatever the unique key would say.
                    if (in != Own && (t.list == u"frm_as_org" || t.list == u"frm_as_sb"))
                        expectInfo("Änderung nicht möglich.\nWird von anderer Tabelle gesperrt.", "Löschen");
                    else if (in != Own)
                        expectFailedWrite();
                } else if (in != Own) {
                    expectTableQuestion(Answer::Cancel);
                }
                click(form, button);
                settle();
                dialogs.verifyAllConsumed();
                const bool closes = button == cmdgrp_for_detail_form::Close && in == Own;
                EXPECT_EQ(app().isformopen(t.list + "_edit") != nullptr, !closes);
                engine::Cursor* c = list->mainCursor();
                if (in != Own) {
                    // Nothing written; the typed key stays in the buffer.
                    EXPECT_EQ(reference::keyText(c->value(t.field)), typed);
                    EXPECT_TRUE(c->rowChanged());
                    EXPECT_EQ(c->recNo() > 0, true);
                }
                c->revert(engine::CommitScope::AllRows);
                list->parentWidget()->close();
                settle();
            }
        }
    }
}

// A new row is always tested: another row's key typed into it is refused, whichever flag rule the
// table has; a second bank left at the proposed "00000000" is refused before its commit.
TEST_F(KeyCheckTest, NewRowIsAlwaysTested) {
    for (const KeyTable& t : kTables) {
        SCOPED_TRACE(t.list.toStdString());
        auto* list = openList(t.list);
        RefEditDetailBar* form = detailBar(list);
        click(form, cmdgrp_for_detail_form::New);
        ASSERT_LT(list->mainCursor()->recNo(), 0);
        form->_changed = false; // whatever new did: a new row is tested
        type(form, t.field, t.other);
        form->_changed = false;
        expectInfo(t.duplicate);
        click(form, cmdgrp_for_detail_form::Save);
        dialogs.verifyAllConsumed();
        EXPECT_LT(list->mainCursor()->recNo(), 0);
        list->mainCursor()->revert(engine::CommitScope::AllRows);
        list->parentWidget()->close();
        settle();
    }

    auto* list = openList("frm_as_blz");
    RefEditDetailBar* form = detailBar(list);
    click(form, cmdgrp_for_detail_form::New);
    EXPECT_EQ(line(form, "blz")->text(), "00000000");
    EXPECT_EQ(form->focusWidget(), form->control("blz"));
    type(form, "bank", "Sparkasse");
    expectSpeichern(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(count("blz", "blz = '00000000'"), 1);
    click(form, cmdgrp_for_detail_form::New);
    expectInfo("Bankleitzahl bereits in Tabelle.");
    click(form, cmdgrp_for_detail_form::Save);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("blz", "blz = '00000000'"), 1);
    EXPECT_LT(list->mainCursor()->recNo(), 0);
}

// What sets and clears each table's flag: typing into the key (offices, federations, levels,
// countries, banks) or new (circles, districts); revert and save clear it even when their question
// is cancelled, except where the table keeps it; new clears it except for federations.
TEST_F(KeyCheckTest, FlagSetAndClearedPerTable) {
    enum Start { Typing, NewRow };
    struct Case {
        QString list;
        QString field;
        Start start;
        int button; // 0: none
        Answer answer;
        bool flag;
    } cases[] = {
        {"frm_as_fkt", "fkt", Typing, 0, Answer::None, true},
        {"frm_as_fkt", "fkt", Typing, cmdgrp_for_detail_form::Revert, Answer::Cancel, false},
        {"frm_as_fkt", "fkt", Typing, cmdgrp_for_detail_form::Save, Answer::Cancel, false},
        {"frm_as_fkt", "fkt", Typing, cmdgrp_for_detail_form::New, Answer::None, false},
        {"frm_as_vb", "vb", Typing, cmdgrp_for_detail_form::Revert, Answer::Ok, false},
        {"frm_as_vb", "vb", Typing, cmdgrp_for_detail_form::New, Answer::None, true},
        {"frm_as_org", "orgebene", Typing, cmdgrp_for_detail_form::Revert, Answer::Ok, true},
        {"frm_as_org", "orgebene", Typing, cmdgrp_for_detail_form::Save, Answer::Cancel, false},
        {"frm_as_org", "orgebene", Typing, cmdgrp_for_detail_form::New, Answer::None, false},
        {"frm_as_la", "la", Typing, cmdgrp_for_detail_form::New, Answer::None, false},
        {"frm_as_blz", "blz", Typing, cmdgrp_for_detail_form::Revert, Answer::Cancel, false},
        {"frm_as_sk", "sk", Typing, 0, Answer::None, false},
        {"frm_as_sk", "sk", NewRow, 0, Answer::None, true},
        {"frm_as_sk", "sk", NewRow, cmdgrp_for_detail_form::Revert, Answer::Ok, true},
        {"frm_as_sk", "sk", NewRow, cmdgrp_for_detail_form::Save, Answer::Cancel, false},
        {"frm_as_sb", "sb", Typing, 0, Answer::None, false},
        {"frm_as_sb", "sb", NewRow, cmdgrp_for_detail_form::Revert, Answer::Cancel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.list.toStdString() << " start " << int(c.start) << " button " << c.button);
        auto* list = openList(c.list);
        RefEditDetailBar* form = detailBar(list);
        EXPECT_FALSE(form->_changed);
        if (c.start == Typing)
            type(form, c.field, reference::keyText(list->mainCursor()->value(c.field)));
        else
            click(form, cmdgrp_for_detail_form::New);
        if (c.button == cmdgrp_for_detail_form::Revert)
            expectVerwerfen(c.answer);
        else if (c.button == cmdgrp_for_detail_form::Save)
            expectSpeichern(c.answer);
        if (c.button)
            click(form, c.button);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(form->_changed, c.flag);
        list->mainCursor()->revert(engine::CommitScope::AllRows);
        list->parentWidget()->close();
        settle();
    }
}

// A field refused on leaving keeps the focus, and no button acts until it passes.
TEST_F(KeyCheckTest, LeaveChecksKeepTheFocus) {
    sql("INSERT INTO area.grp (grp_bez) VALUES ('Presse')");
    sql("INSERT INTO area.status (statusbez) VALUES ('Aktiv')");
    struct Case {
        QString list;
        QString field;
        QString typed;
        QString message; // empty: refused without one
    } cases[] = {
        {"frm_as_vb", "vb", "", "Kurzbezeichnung fehl."},
        {"frm_as_vb", "vb", "   ", "Kurzbezeichnung fehl."},
        {"frm_as_vb", "vbbez", " ", "Bezeichnung fehlt."},
        {"frm_as_org", "orgebene", "", "Kurzbezeichnung fehlt."},
        {"frm_as_org", "bez", "", "Bezeichnung fehlt."},
        {"frm_as_la", "la", "  ", "Länderkennzeichen fehlt."},
        {"frm_as_la", "labez", "", "Bezeichnung fehlt."},
        {"frm_as_blz", "blz", "", ""},
        {"frm_as_blz", "blz", "1234567", "Bankleitzahl unvollständig."},
        {"frm_as_grp", "grp_bez", "", "Gruppenbezeichnung fehlt."},
        {"frm_as_status", "statusbez", "", "Bezeichnung fehlt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString() + " " + c.field.toStdString());
        auto* list = openList(c.list);
        RefEditDetailBar* form = detailBar(list);
        if (!c.message.isEmpty())
            expectInfo(c.message);
        line(form, c.field)->clear();
        type(form, c.field, c.typed);
        settle();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(form->focusWidget(), form->control(c.field));
        // A button clicked meanwhile runs the check again and does nothing more.
        if (!c.message.isEmpty())
            expectInfo(c.message);
        click(form, cmdgrp_for_detail_form::Close);
        settle();
        dialogs.verifyAllConsumed();
        EXPECT_NE(app().isformopen(c.list + "_edit"), nullptr);
        list->mainCursor()->revert(engine::CommitScope::AllRows);
        list->parentWidget()->close();
        settle();
    }
}

// Codes with quotes, pattern characters, umlauts or trailing blanks match exactly.
TEST_F(KeyCheckTest, CodesMatchExactly) {
    sql("DELETE FROM area.vb");
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('ZZ', 'Edit'), ('Ä''B', 'a'), ('C%D', 'b'), ('E_F', 'c'), "
        "('G\"H', 'd')");
    struct Case {
        QString typed;
        bool refused;
    } cases[] = {
        {"Ä'B", true}, {"Ä'B  ", true}, {"ä'b", false}, {"A'B", false}, {"C%D", true},  {"CxD", false},
        {"C%", false}, {"E_F", true},   {"EXF", false}, {"G\"H", true}, {"G'H", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto* list = openList("frm_as_vb");
        RefEditDetailBar* form = detailBar(list);
        ASSERT_EQ(reference::keyText(list->mainCursor()->value("vb")), "ZZ");
        type(form, "vb", c.typed);
        if (c.refused)
            expectInfo("Verband bereits vorhanden.");
        else
            expectSpeichern(Answer::Cancel);
        click(form, cmdgrp_for_detail_form::Save);
        dialogs.verifyAllConsumed();
        list->mainCursor()->revert(engine::CommitScope::AllRows);
        list->parentWidget()->close();
        settle();
    }
}

} // namespace
