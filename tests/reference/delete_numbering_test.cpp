// The delete check of each sport table (a referring row blocks, a deleted one does not) and the
// numbering of new keys over empty tables, gaps, deleted rows, buffered rows and the pack.
#include "RefFixture.h"

#include "engine/Database.h"
#include "forms/cmdgrp_for_detail_form.h"
#include "reference/numbering.h"

using engine::Value;
using ui::Answer;

namespace {

// Checks the delete buttons of the sport tables through their forms, and the proposal of new keys
// both directly and through a form. A deleted row moves to the table's "__del" twin and stays
// there until `pack` clears it. The two checks treat that twin differently: a deleted row no
// longer blocks a delete, but its number still counts for the next key. Each test starts from the
// rows `SetUp` adds.
class DeleteNumberingTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        // `akhg` is NULL here so that this row does not itself refer to group 3 and block its
        // delete.
        sql("INSERT INTO area.ak (ak, akbez, akgrp, akbogen, akgesch, akhg, akprim) VALUES "
            "('20', 'Schützen', '0', '0', 'B', NULL, '2000B')");
        sql("INSERT INTO area.dz (dz, dzbez) VALUES ('1010', 'Luftgewehr')");
        sql("INSERT INTO area.akhg (akhg, akhgbez, akhgug, akhgog) VALUES (3, 'Erwachsene', 21, 99)");
        sql("INSERT INTO area.li (li, libez) VALUES (4, 'Kreisliga')");
        // Refers to `li` 9 on purpose. With 4 it would block the delete of `li` 4 even in the
        // cases meant to be free.
        sql("INSERT INTO area.lidz (lidz, lidzbez, li) VALUES (5, 'Luftgewehr', 9)");
        // The table and its key column are named like an SQL keyword, hence the quotes.
        sql("INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (12, 0, 12, 'Kinder')");
    }
};

// Where the referring row is: nowhere, in the "__del" twin, or in the table itself. Only `Live`
// may block.
enum class Ref { Free, Deleted, Live };

// Per table: the referring row that blocks, the refusal of its style, and what a confirmed delete
// leaves.
TEST_F(DeleteNumberingTest, DeleteCheckPerTable) {
    // `key` picks the row to delete and `refInsert` is put after a table name, so the same text
    // serves the table and its twin. `ownBar` selects the wording of the question, which differs
    // between the two kinds of edit form.
    struct Case {
        QString list;
        QString table;
        QString key; // WHERE of the row to delete
        QString refTable;
        QString refInsert; // columns and values of a referring row
        QString refusal;
        QString refusalCaption;
        bool ownBar;
    } cases[] = {
        {"frm_as_ak", "ak", "akprim = '2000B'", "mitglak", "(mkqnr, akprim) VALUES ('KQ1', '2000B')",
         "Löschen nicht möglich.\nWird von anderer Tabelle gesperrt.", "Hinweis", true},
        {"frm_as_dz", "dz", "dz = '1010'", "mitgldz", "(mkqnr, venr, dz) VALUES ('KQ1', '1234', '1010')",
         "Löschen nicht möglich.\nWert wird ist von anderer Tabelle gesperrt.", "Hinweis", true},
        {"frm_as_akhg", "akhg", "akhg = 3", "ak", "(ak, akhg, akprim) VALUES ('30', 3, '3000B')",
         "Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.", "Löschen", false},
        {"frm_as_li", "li", "li = 4", "lidz", "(lidz, lidzbez, li) VALUES (6, 'KK', 4)",
         "Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.", "Löschen", false},
        {"frm_as_li", "li", "li = 4", "mitglli", "(mkqnr, venr, li, lidz) VALUES ('KQ1', '1234', 4, 0)",
         "Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.", "Löschen", false},
        {"frm_as_lidz", "lidz", "lidz = 5", "mitglli", "(mkqnr, venr, li, lidz) VALUES ('KQ1', '1234', 0, 5)",
         "Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.", "Löschen", false},
    };
    for (const Case& c : cases) {
        // `Live` leaves the row standing; the other two delete it and bring it back at the end of
        // the pass, so each pass finds it in place.
        for (Ref ref : {Ref::Live, Ref::Deleted, Ref::Free}) {
            SCOPED_TRACE(testing::Message()
                         << c.list.toStdString() << " " << c.refTable.toStdString() << " " << int(ref));
            // Only the referring row of the case goes (the tables' own rows stay).
            const QString own = c.refTable == "ak" ? "ak = '30'" : c.refTable == "lidz" ? "lidz = 6" : "1";
            // Condition "1" is true for every row and empties the table. `ak` and `lidz` are
            // narrowed to the case's own row, because their rows from `SetUp` are themselves
            // deleted in other cases.
            sql("DELETE FROM area.\"" + c.refTable + "\" WHERE " + own);
            sql("DELETE FROM area.\"" + c.refTable + "__del\"");
            if (ref == Ref::Live) {
                sql("INSERT INTO area.\"" + c.refTable + "\" " + c.refInsert);
            } else if (ref == Ref::Deleted) {
                sql("INSERT INTO area.\"" + c.refTable + "__del\" " + c.refInsert);
            }
            auto* list = openList(c.list);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->mainCursor()->locate(engine::Filter()).ok());
            reference::RefEditForm* form = edit(list);
            ASSERT_NE(form, nullptr);
            // Together with the count by key this shows that exactly one row went, and that it was
            // the right one.
            const int before = count(c.table);
            // For a live reference only the refusal is queued: the check comes before the
            // question, so the user is not asked about a delete that cannot happen.
            if (ref == Ref::Live) {
                dialogs.expectMessage(c.refusal, c.refusalCaption).withIcon(ui::Icon::Information);
            } else {
                dialogs
                    .expectMessage(c.ownBar ? "Datensatz löschen?" : "Datensatz löschen.", "Löschen",
                                   Answer::Ok)
                    .withIcon(ui::Icon::Question)
                    .withButtons(ui::Buttons::OkCancel);
            }
            // The two kinds of edit form carry different bars, so the position of the delete
            // button depends on the form's class.
            if (auto* own = qobject_cast<reference::RefEditOwnBar*>(form))
                own->button(5)->click();
            else
                qobject_cast<reference::RefEditDetailBar*>(form)->bar()->button(1)->click();
            EXPECT_EQ(count(c.table, c.key), ref == Ref::Live ? 1 : 0);
            EXPECT_EQ(count(c.table), ref == Ref::Live ? before : before - 1);
            // Holds after a refusal and after a delete alike: a delete is written at once and
            // leaves nothing pending in the list.
            EXPECT_FALSE(list->mainCursor()->hasChanges());
            list->parentWidget()->close();
            settle();
            // The row comes back for the next case.
            if (ref != Ref::Live) {
                auto cols = db().tableDef(engine::kAreaSchema, c.table);
                ASSERT_TRUE(cols.ok());
                // `SELECT *` works because the twin has the same columns in the same order.
                sql("INSERT INTO area.\"" + c.table + "\" SELECT * FROM area.\"" + c.table + "__del\"");
                // Clears the twin, which still holds the row just copied back. Otherwise the next
                // delete would add a second copy, and the next restore would insert the row twice.
                ASSERT_TRUE(db().pack(engine::kAreaSchema, c.table).ok());
            }
        }
    }
}

// A delete the user cancels changes nothing.
TEST_F(DeleteNumberingTest, CancelledDeleteChangesNothing) {
    // `SetUp` stored a single row in `li`, so a count of 1 afterwards means it is still there.
    auto* list = openList("frm_as_li");
    auto* form = detailBar(list);
    dialogs.expectMessage("Datensatz löschen.", "Löschen", Answer::Cancel);
    form->bar()->button(forms::cmdgrp_for_detail_form::Delete)->click();
    EXPECT_EQ(count("li"), 1);
    EXPECT_FALSE(list->mainCursor()->hasChanges());
}

// Next number: the largest key over stored, deleted (until the pack) and buffered rows, plus 1;
// with a fixed start never below it. A typed key starts with its placeholder.
TEST_F(DeleteNumberingTest, ProposedKeyPerSchemeAndTableState) {
    // Gaps are not filled: 1, 2, 7 gives 8, not 3. A deleted 5 after 1 to 4 still gives 6, and 5
    // once packed. An unsaved 9 gives 10. With a start of 301, rows 1 and 2 would lead to 3 and
    // are lifted to 301, while 400 leads to 401.
    struct Case {
        const char* state;
        std::vector<int> stored;
        std::vector<int> deleted;
        std::vector<int> buffered;
        bool packed;
        int64_t first;
        int64_t expected;
    } cases[] = {
        {"empty", {}, {}, {}, false, 1, 1},
        {"gaps", {1, 2, 7}, {}, {}, false, 1, 8},
        {"deleted last", {1, 2, 3, 4}, {5}, {}, false, 1, 6},
        {"deleted, packed", {1, 2, 3, 4}, {5}, {}, true, 1, 5},
        {"buffered", {1, 2}, {}, {9}, false, 1, 10},
        {"fixed start", {1, 2}, {}, {}, false, 301, 301},
        {"above the start", {400}, {}, {}, false, 301, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The twin is cleared as well, since a number left in it would raise the next state's
        // result.
        sql("DELETE FROM area.akhg");
        sql("DELETE FROM area.akhg__del");
        for (int k : c.stored)
            sql("INSERT INTO area.akhg (akhg, akhgbez) VALUES (?, 'x')", {Value(k)});
        for (int k : c.deleted)
            sql("INSERT INTO area.akhg__del (akhg, akhgbez) VALUES (?, 'x')", {Value(k)});
        if (c.packed) {
            ASSERT_TRUE(db().pack(engine::kAreaSchema, "akhg").ok());
        }
        // A new session per state, so rows buffered in an earlier one are gone with it.
        engine::DataSession session(db());
        // Table buffering lets the appended rows stay in the cursor unsaved, which is the state
        // the "buffered" case needs.
        auto cur = session.openTable(engine::kAreaSchema, "akhg", "akhg", engine::Buffering::Table);
        ASSERT_TRUE(cur.ok());
        for (int k : c.buffered) {
            ASSERT_TRUE((*cur)->appendBlank().ok());
            ASSERT_TRUE((*cur)->set("akhg", Value(k)).ok());
        }
        reference::RefTableDef def = reference::tableAkhg();
        // A start above 1 selects the scheme with a fixed start; the other states use plain
        // counting. Only the local copy of the definition is changed.
        def.scheme = c.first > 1 ? reference::KeyScheme::NextNumberFrom : reference::KeyScheme::NextNumber;
        def.firstNumber = c.first;
        auto key = reference::proposedKey(**cur, def);
        ASSERT_TRUE(key.ok());
        EXPECT_EQ(key->toInt(), c.expected);
    }
    engine::DataSession session(db());
    auto dz = session.openTable(engine::kAreaSchema, "dz", "dz", engine::Buffering::Table);
    ASSERT_TRUE(dz.ok());
    // The stored key '1010' plays no part: this table's keys are typed by the user, so the
    // proposal is a fixed text and not a count.
    EXPECT_EQ(reference::proposedKey(**dz, reference::tableDz())->toText(), "000");
    EXPECT_TRUE(reference::proposedKey(**dz, reference::tableAs())->isNull()); // derived
}

// With groups 1 to 5 and group 5 deleted, the new group is 6 until the pack, through the form.
TEST_F(DeleteNumberingTest, NewMainGroupCountsADeletedGroup) {
    sql("DELETE FROM area.akhg");
    for (int k = 1; k <= 4; ++k)
        sql("INSERT INTO area.akhg (akhg, akhgbez, akhgug, akhgog) VALUES (?, 'G', 0, 1)", {Value(k)});
    // Written straight into the twin, which is where a deleted group waits for the pack. With it
    // the largest number is 5, without it 4.
    sql("INSERT INTO area.akhg__del (akhg, akhgbez) VALUES (5, 'G')");
    auto* list = openList("frm_as_akhg");
    auto* form = detailBar(list);
    form->bar()->button(forms::cmdgrp_for_detail_form::New)->click();
    EXPECT_EQ(list->mainCursor()->value("akhg").toInt(), 6);
    EXPECT_EQ(line(form, "akhg")->text(), "6");
    // Either way of locking the field will do, disabled or read-only, as long as the user cannot
    // type over the number.
    EXPECT_FALSE(line(form, "akhg")->isEnabled() && !line(form, "akhg")->isReadOnly());
}

// The key query binds the value: pattern characters, quotes and umlauts are compared exactly.
TEST_F(DeleteNumberingTest, KeyQueryComparesExactly) {
    sql("INSERT INTO area.mitglak (mkqnr, akprim) VALUES ('KQ1', 'Ä''%_B')");
    // The stored key is Ä'%_B. "Ä'%%B" and "Ä'__B" would match it as LIKE patterns, so false shows
    // a plain comparison. Case counts, as the ä shows, while blanks at the end do not. The lone
    // double quote must not upset the statement.
    struct Case {
        QString key;
        bool used;
    } cases[] = {{"Ä'%_B", true}, {"ä'%_B", false},  {"Ä'%%B", false}, {"Ä'__B", false},
                 {"%", false},    {"Ä'%_B  ", true}, {"\"", false}};
    for (const Case& c : cases) {
        auto used = forms::keyUsed(db(), "mitglak", "akprim", Value(c.key), forms::KeyKind::Text);
        ASSERT_TRUE(used.ok());
        EXPECT_EQ(*used, c.used) << c.key.toStdString();
    }
    auto missing = forms::keyUsed(db(), "mitglak", "nichtda", Value("x"), forms::KeyKind::Text);
    // A missing field has an error number of its own, so a caller can tell it from other failures.
    // For a missing table, below, only the failure is checked.
    EXPECT_EQ(missing.number(), forms::kKeyFieldMissing);
    EXPECT_FALSE(forms::keyUsed(db(), "nichtda", "x", Value("x"), forms::KeyKind::Text).ok());
}

} // namespace
