// The delete checks of the organisation and general tables (each referring table alone blocks; a
// referring row marked deleted does not), where the form stands after a delete, and the next
// numbers of offices, circles and districts.
#include "RefFixture.h"

#include "engine/Database.h"
#include "forms/cmdgrp_for_detail_form.h"

using engine::Value;
using ui::Answer;

namespace {

// Runs the edit forms of the reference tables against a database seeded by plain SQL and checks
// what a delete, or the New button, leaves there and on screen. Each pass empties its tables,
// inserts rows, opens the list and then its form, and presses a real button. A live row sits in
// the table itself, one marked deleted in its "__del" twin. Expected dialogs have to be queued
// before the click that raises them. Each pass ends by closing the list, so that the next one
// opens on fresh rows.
class OrgDeleteTest : public rtest::RefTest {
protected:
    // Both halves have to go: a row left in the "__del" table by an earlier delete would still
    // count in the next number.
    void clearTable(const QString& t) {
        sql("DELETE FROM area.\"" + t + "\"");
        sql("DELETE FROM area.\"" + t + "__del\"");
    }
};

enum class Ref { Live, Deleted, Free };

TEST_F(OrgDeleteTest, EachReferringTableBlocksTheDelete) {
    // One referring table per case, so that a block can come from that table alone.
    struct Case {
        QString list;
        QString table;
        QString rows;     // columns and values: the first row stays, the second is deleted
        // Used to count the row afterwards, not to find it; the form gets to it by going to the
        // bottom of the list.
        QString keyWhere; // the second row
        QString refTable;
        // Columns and values without the table name, so that the same text can go into the live
        // table or its "__del" twin.
        QString refInsert;
        // False where the column is no protected reference: then even a live row lets the delete
        // through, as with land = 'A' in mitgl.
        bool blocks; // the referring row counts
        // True where the first row is current after the delete; false where the form goes on
        // showing a name.
        bool goesTop;
        // True for the form with its own buttons, which differs in the wording of its messages and
        // in the index of its delete button.
        bool ownBar;
    } cases[] = {
        {"frm_as_fkt", "fkt", "(fkt, bez) VALUES (10, 'Vorsitz'), (20, 'Kasse')", "fkt = 20", "mitglfkt",
         "(venr, fkt, mkqnr, bisdat, aktiv) VALUES ('1234', 20, 'KQ1', '2020-12-31', 0)", true, false, false},
        {"frm_as_abt", "abt", "(abt_id, abteilung) VALUES (1, 'Bogen'), (2, 'Luftgewehr')", "abt_id = 2",
         "mitgl", "(mkqnr, abt_id, austritt) VALUES ('KQ1', 2, '2019-06-30')", true, false, false},
        {"frm_as_vb", "vb", "(vb, vbbez) VALUES ('BSSB', 'Bayern'), ('DSB', 'Bund')", "vb = 'DSB'", "eh",
         "(eh, ehbez, vb) VALUES (1, 'Ehrennadel', 'DSB')", true, true, false},
        {"frm_as_org", "org", "(orgebene, bez) VALUES ('K', 'Kreis'), ('V', 'Verein')", "orgebene = 'V'",
         "fkt", "(fkt, bez, orgebene) VALUES (99, 'Kasse', 'V')", true, false, false},
        {"frm_as_sk", "sk", "(sk, skbez, sb) VALUES (1, 'A', 1), (2, 'B', 1)", "sk = 2", "ve",
         "(venr, sk) VALUES ('1234', 2)", true, false, false},
        {"frm_as_sk", "sk", "(sk, skbez, sb) VALUES (1, 'A', 1), (2, 'B', 1)", "sk = 2", "lvve",
         "(venr, sk) VALUES ('5678', 2)", true, false, false},
        {"frm_as_sb", "sb", "(sb, sbbez) VALUES (1, 'A'), (2, 'B')", "sb = 2", "sk",
         "(sk, skbez, sb) VALUES (9, 'K', 2)", true, false, false},
        {"frm_as_sb", "sb", "(sb, sbbez) VALUES (1, 'A'), (2, 'B')", "sb = 2", "ve",
         "(venr, sb) VALUES ('1234', 2)", true, false, false},
        {"frm_as_sb", "sb", "(sb, sbbez) VALUES (1, 'A'), (2, 'B')", "sb = 2", "lvve",
         "(venr, sb) VALUES ('5678', 2)", true, false, false},
        {"frm_as_blz", "blz", "(blz, bank) VALUES ('10000000', 'A'), ('20000000', 'B')", "blz = '20000000'",
         "mitgl", "(mkqnr, blz) VALUES ('KQ1', '20000000')", true, true, false},
        {"frm_as_blz", "blz", "(blz, bank) VALUES ('10000000', 'A'), ('20000000', 'B')", "blz = '20000000'",
         "ve", "(venr, blz) VALUES ('1234', '20000000')", true, true, false},
        {"frm_as_la", "la", "(la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')", "la = 'A'",
         "mitgl", "(mkqnr, nation) VALUES ('KQ1', 'A')", true, false, false},
        {"frm_as_la", "la", "(la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')", "la = 'A'", "plz",
         "(plz, plzort, la) VALUES ('1010', 'Wien', 'A')", true, false, false},
        // A member's address country is not protected.
        {"frm_as_la", "la", "(la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')", "la = 'A'",
         "mitgl", "(mkqnr, land) VALUES ('KQ1', 'A')", false, false, false},
        // A member's postcode blocks whatever the country of either.
        {"frm_as_plz", "plz",
         "(plzid, plz, plzort, la) VALUES (1, '10115', 'Berlin', 'D'), (2, '80331', 'München', 'D')",
         "plzid = 2", "mitgl", "(mkqnr, plz, land) VALUES ('KQ1', '80331', 'A')", true, true, true},
        {"frm_as_grp", "grp", "(grp_id, grp_bez) VALUES (1, 'Presse'), (2, 'Sponsoren')", "grp_id = 2", "adr",
         "(adresse, grp_id) VALUES ('Zeitung', 2)", true, false, false},
        {"frm_as_status", "status", "(status, statusbez) VALUES (1, 'Aktiv'), (2, 'Passiv')", "status = 2",
         "mitgl", "(mkqnr, status) VALUES ('KQ1', 2)", true, true, false},
    };
    for (const Case& c : cases) {
        // Live comes first, so the Deleted pass leaves the live referring table empty. A row left
        // in sk with sb = 2 would otherwise block the later sb cases that test ve and lvve.
        for (Ref ref : {Ref::Live, Ref::Deleted}) {
            SCOPED_TRACE(testing::Message() << c.list.toStdString() << " " << c.refTable.toStdString() << " "
                                            << c.refInsert.toStdString() << " ref " << int(ref));
            clearTable(c.table);
            clearTable(c.refTable);
            sql("INSERT INTO area.\"" + c.table + "\" " + c.rows);
            sql("INSERT INTO area.\"" + c.refTable + (ref == Ref::Deleted ? "__del\" " : "\" ") +
                c.refInsert);
            auto* list = openList(c.list);
            ASSERT_NE(list, nullptr);
            engine::Cursor* cur = list->mainCursor();
            // The bottom row must be the second one inserted, the row keyWhere names; if the list
            // stood elsewhere, the counts below would fail.
            ASSERT_TRUE(cur->goBottom().ok());
            const Value deletedKey = cur->value(c.list == "frm_as_plz" ? "plzid" : list->def().keyField);
            reference::RefEditForm* form = edit(list);
            ASSERT_NE(form, nullptr);
            // For fkt 20 a live mitglfkt row gives true and the same row in mitglfkt__del gives
            // false.
            const bool blocked = ref == Ref::Live && c.blocks;
            if (blocked) {
                if (c.ownBar)
                    expectInfo("Löschen nicht möglich.\nWert wird ist von anderer Tabelle gesperrt.");
                else
                    expectInfo("Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.",
                               "Löschen");
            } else {
                dialogs
                    .expectMessage(c.ownBar ? "Datensatz löschen?" : "Datensatz löschen.", "Löschen",
                                   Answer::Ok)
                    .withIcon(ui::Icon::Question)
                    .withButtons(ui::Buttons::OkCancel);
            }
            // The button follows the form's real type while the expected text follows ownBar, so a
            // wrong flag in the table shows up as a dialog mismatch.
            if (auto* own = qobject_cast<reference::RefEditOwnBar*>(form))
                own->button(5)->click();
            else
                qobject_cast<reference::RefEditDetailBar*>(form)->bar()->button(1)->click();
            dialogs.verifyAllConsumed();
            EXPECT_EQ(count(c.table, c.keyWhere), blocked ? 1 : 0);
            // The total proves that the first row survived: 2 when refused, 1 when only the second
            // row went.
            EXPECT_EQ(count(c.table), blocked ? 2 : 1);
            // Neither a refused nor a completed delete may leave anything pending in the buffer.
            EXPECT_FALSE(cur->hasChanges());
            if (!blocked) {
                // Either the first row is current, or the form goes on showing the deleted row.
                const Value now = cur->value(list->def().keyField);
                const QString shownName =
                    qobject_cast<QLineEdit*>(form->control(list->def().nameField))->text();
                if (c.goesTop) {
                    EXPECT_NE(reference::keyText(now), reference::keyText(deletedKey));
                } else {
                    // The form must not go blank here: the name box still holds a text.
                    EXPECT_FALSE(shownName.isEmpty());
                }
            }
            list->parentWidget()->close();
            settle();
        }
    }
}

// Offices, circles and districts: the largest number over all rows, those marked deleted
// included until the pack, plus 1; circles count over all districts.
TEST_F(OrgDeleteTest, NextNumbers) {
    // The number is one past the largest, not past the last inserted or the row count: 3, 50, 7
    // gives 51.
    struct Case {
        QString list;
        QString table;
        // SQL tuples for the key column, which has the same name as the table.
        QString stored;  // values for the key column, empty: none
        QString deleted; // rows marked deleted
        bool packed;
        QString expected;
    } cases[] = {
        {"frm_as_fkt", "fkt", "", "", false, "1"},
        {"frm_as_fkt", "fkt", "(10), (20)", "(30)", false, "31"},
        {"frm_as_fkt", "fkt", "(10), (20)", "(30)", true, "21"},
        {"frm_as_fkt", "fkt", "(3), (50), (7)", "", false, "51"},
        {"frm_as_sk", "sk", "", "", false, "1"},
        {"frm_as_sk", "sk", "(4), (12)", "(15)", false, "16"},
        {"frm_as_sk", "sk", "(4), (12)", "(15)", true, "13"},
        {"frm_as_sb", "sb", "", "", false, "1"},
        {"frm_as_sb", "sb", "(2), (6)", "(9)", false, "10"},
        {"frm_as_sb", "sb", "(2), (6)", "(9)", true, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.list.toStdString() << " " << c.stored.toStdString() << " packed " << c.packed);
        clearTable(c.table);
        // With no tuples the statement would end after VALUES and fail, so it is left out.
        if (!c.stored.isEmpty())
            sql("INSERT INTO area.\"" + c.table + "\" (\"" + c.table + "\") VALUES " + c.stored);
        if (!c.deleted.isEmpty())
            sql("INSERT INTO area.\"" + c.table + "__del\" (\"" + c.table + "\") VALUES " + c.deleted);
        // Packing has to come after the inserts and before New: with 10 and 20 stored and 30
        // deleted, the proposal drops from 31 to 21.
        if (c.packed) {
            ASSERT_TRUE(db().pack(engine::kAreaSchema, c.table).ok());
        }
        auto* list = openList(c.list);
        auto* form = detailBar(list);
        ASSERT_NE(form, nullptr);
        form->bar()->button(forms::cmdgrp_for_detail_form::New)->click();
        EXPECT_EQ(line(form, c.table)->text(), c.expected);
        // The number is already filled in, so typing starts in the name box: "bez" for offices,
        // "skbez" and "sbbez" for the others.
        EXPECT_EQ(form->focusWidget(), form->control(c.table == "fkt" ? "bez" : c.table + "bez"));
        // The new row exists only in the buffer; dropping it leaves the close no change to ask
        // about.
        list->mainCursor()->revert(engine::CommitScope::AllRows);
        list->parentWidget()->close();
        settle();
    }
}

// A new office starts with the first level of the list, a new circle with the first district;
// without levels or districts the choice stays empty.
TEST_F(OrgDeleteTest, NewRowTakesTheFirstChoice) {
    for (bool withRows : {true, false}) {
        SCOPED_TRACE(withRows);
        clearTable("org");
        clearTable("sb");
        if (withRows) {
            // V stands before K, and 7 before 3 below, so the first row is neither the smallest
            // key nor the first name; a choice made by sorting would fail.
            sql("INSERT INTO area.org (orgebene, bez) VALUES ('V', 'Verein'), ('K', 'Kreis')");
            sql("INSERT INTO area.sb (sb, sbbez) VALUES (7, 'Schwaben'), (3, 'Oberbayern')");
        }
        for (auto [name, field, expected] :
             {std::tuple{"frm_as_fkt", "orgebene", "V"}, std::tuple{"frm_as_sk", "sb", "7"}}) {
            auto* list = openList(name);
            auto* form = detailBar(list);
            form->bar()->button(forms::cmdgrp_for_detail_form::New)->click();
            // Compared as text, since one field holds a letter and the other a number; an empty
            // text stands for no choice.
            EXPECT_EQ(reference::keyText(list->mainCursor()->value(field)), withRows ? expected : "");
            list->mainCursor()->revert(engine::CommitScope::AllRows);
            list->parentWidget()->close();
            settle();
        }
    }
}

} // namespace
