// The change buffer: field states, commits (forced, unforced, unique keys, transactions), row
// buffering, and the numbering rules over deleted rows.
#include "CursorFixture.h"

#include "engine/BatchScope.h"
#include "engine/Transaction.h"

#include <functional>

using namespace engine;

namespace {

TEST_F(CursorBuffer, FieldStatesAfterAppendEditDeleteRevert) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_OK(c->appendBlank());
    EXPECT_EQ(c->fieldStates(), "3333333"); // deleted mark, then six fields
    EXPECT_TRUE(c->rowChanged());
    EXPECT_LT(c->recNo(), 0);
    EXPECT_EQ(c->value("aktiv"), Value(true)); // the field's default
    EXPECT_TRUE(c->value("fname").isNull());   // a field that takes NULL and has no default
    ASSERT_OK(c->set("fname", QStringLiteral("Zimmermann-Schönfeldt-Lüdenscheid"))); // longer than 20
    EXPECT_EQ(c->value("fname").toText(), "Zimmermann-Schönfeld");
    EXPECT_EQ(c->fieldState("fname"), FieldState::AppendedChanged);
    EXPECT_EQ(c->fieldState("ort"), FieldState::Appended);
    ASSERT_OK(c->set("mkqnr", "KQ0003"));
    ASSERT_OK(c->commit());
    EXPECT_EQ(c->fieldStates(), "1111111");
    EXPECT_GT(c->recNo(), 0);
    EXPECT_EQ(stored("KQ0003", "fname"), "Zimmermann-Schönfeld");

    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    ASSERT_OK(c->set("ort", "Bonn"));
    EXPECT_EQ(c->fieldStates(), "1111121");
    EXPECT_EQ(c->oldValue("ort").toText(), "Köln");
    ASSERT_OK(c->set("ort", "Köln")); // back to what was read: unchanged again
    EXPECT_FALSE(c->rowChanged());
    ASSERT_OK(c->deleteRow());
    EXPECT_EQ(c->fieldState(0), FieldState::Changed);
    EXPECT_EQ(c->rowCount(), 2);
    c->revert();
    EXPECT_FALSE(c->isDeleted());
    EXPECT_EQ(c->fieldStates(), "1111111");
    EXPECT_EQ(c->rowCount(), 3);

    // A reverted append leaves the list; the pointer stands past the last row.
    ASSERT_OK(c->appendBlank());
    EXPECT_EQ(c->size(), 4);
    c->revert(CommitScope::CurrentRow);
    EXPECT_EQ(c->size(), 3);
    EXPECT_TRUE(c->eof());
    EXPECT_FALSE(c->hasChanges());
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 3);
}

// Each append adds one entry, on a fresh cursor and after an earlier commit, in every mode.
TEST_F(CursorBuffer, AppendedRowsAreListedOnce) {
    struct Case {
        const char* what;
        Buffering buffering;
        bool commitFirst;
    } cases[] = {
        {"unbuffered", Buffering::None, false}, {"unbuffered after a commit", Buffering::None, true},
        {"row", Buffering::Row, false},         {"row after a commit", Buffering::Row, true},
        {"table", Buffering::Table, false},     {"table after a commit", Buffering::Table, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = open("mitgl", k.buffering);
        ASSERT_TRUE(c);
        if (k.commitFirst) {
            ASSERT_OK(c->set("ort", "Trier"));
            ASSERT_OK(c->commit());
        }
        ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0003")}}));
        EXPECT_EQ(c->rowCount(), 3);
        EXPECT_EQ(c->size(), 3);
        ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0004")}}));
        EXPECT_EQ(c->rowCount(), 4);
        EXPECT_EQ(column(*c, "mkqnr"), QStringList({"KQ0001", "KQ0002", "KQ0003", "KQ0004"}));
        ASSERT_OK(c->commit());
        EXPECT_EQ(c->rowCount(), 4);
        EXPECT_EQ(column(*c, "mkqnr"), QStringList({"KQ0001", "KQ0002", "KQ0003", "KQ0004"}));
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 4);
        c.reset();
        ASSERT_OK(db.exec("DELETE FROM area.mitgl WHERE mkqnr IN ('KQ0003', 'KQ0004')"));
    }
}

// A committed delete keeps the pointer where it stood, so the next move reaches the next row:
// deleting while walking through the rows deletes each of them.
TEST_F(CursorBuffer, DeletingWhileWalkingReachesEveryRow) {
    addMember("KQ0003", "Zander");
    addMember("KQ0004", "Berg");
    for (Buffering b : {Buffering::None, Buffering::Row, Buffering::Table}) {
        for (bool perRow : {true, false}) {
            SCOPED_TRACE(int(b) * 10 + perRow);
            auto c = open("mitgl", b);
            ASSERT_TRUE(c);
            Transaction tx(db);
            ASSERT_OK(c->goTop());
            while (!c->eof()) {
                ASSERT_OK(c->deleteRow());
                if (perRow)
                    ASSERT_OK(c->commit(CommitScope::CurrentRow));
                ASSERT_OK(c->skip());
            }
            ASSERT_OK(c->commit());
            EXPECT_EQ(c->rowCount(), 0);
            EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 0);
            EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl__del")->toInt(), 4);
            ASSERT_OK(tx.rollback()); // the next round starts from the four rows again
            EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 4);
        }
    }
}

TEST_F(CursorBuffer, AnUnknownFieldNameIsAnError) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_OK(c->set("vname", Value()));
    const FieldValue typo = c->value("unknwon");
    EXPECT_FALSE(typo.ok());
    EXPECT_EQ(typo.error().number, ErrNotFound);
    EXPECT_EQ(typo.error().message, "Das Feld unknwon ist nicht vorhanden.");
    EXPECT_EQ(c->oldValue("unknwon").status().number(), ErrNotFound);
    const FieldValue null = c->value("vname"); // a NULL field is a value
    EXPECT_TRUE(null.ok());
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(c->value("FNAME").toText(), "Müller"); // names are found in any case
}

TEST_F(CursorBuffer, AppendReservesTheAutoIncrementValue) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_OK(c->appendBlank());
    const int64_t first = c->value("mid").toInt();
    EXPECT_EQ(first, 3);
    // Another instance appending meanwhile gets the next number, not the reserved one.
    auto other = secondConnection();
    ASSERT_OK(other->exec("INSERT INTO area.mitgl (mkqnr) VALUES ('KQ0900')"));
    EXPECT_EQ(other->queryValue("SELECT mid FROM area.mitgl WHERE mkqnr = 'KQ0900'")->toInt(), 4);
    c->revert();
    ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0005")}}));
    EXPECT_EQ(c->value("mid").toInt(), 5); // the reverted 3 stays a gap
    ASSERT_OK(c->commit());
    EXPECT_EQ(stored("KQ0005", "mid"), "5");
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl WHERE mid = 3")->toInt(), 0);
}

TEST_F(CursorBuffer, UnforcedCommitFailsOnARowChangedByAnotherInstance) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    auto other = secondConnection();
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    ASSERT_OK(c->set("ort", "Bonn"));
    ASSERT_OK(other->exec("UPDATE area.mitgl SET vname = 'Hannes' WHERE mkqnr = 'KQ0001'"));

    Status s = c->commit(CommitScope::AllRows, false);
    EXPECT_EQ(s.number(), ErrUpdateConflict);
    EXPECT_EQ(c->fieldState("ort"), FieldState::Changed); // the buffer is kept
    EXPECT_EQ(stored("KQ0001", "ort"), "Köln");

    ASSERT_OK(c->commit(CommitScope::AllRows, true)); // forced: last writer wins
    EXPECT_EQ(stored("KQ0001", "ort"), "Bonn");
    EXPECT_EQ(stored("KQ0001", "vname"), "Hannes"); // only the changed field is written

    // A row removed meanwhile fails even forced.
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0002")));
    ASSERT_OK(c->set("ort", "Ulm"));
    ASSERT_OK(other->exec("DELETE FROM area.mitgl WHERE mkqnr = 'KQ0002'"));
    EXPECT_EQ(c->commit(CommitScope::AllRows, true).number(), ErrUpdateConflict);
    EXPECT_TRUE(c->rowChanged());
}

// A new filter, order or query reads the rows it lists afresh: a row another writer changed shows its
// stored values, while a row with buffered changes keeps them.
TEST_F(CursorBuffer, ReReadingTheListShowsRowsChangedByOthers) {
    struct Case {
        const char* what;
        std::function<Status(Cursor&)> reread;
        bool pending; // a buffered change stays across the re-read (requery refuses one)
    };
    const std::vector<Case> cases = {
        {"filter that keeps the row", [](Cursor& c) { return c.setFilter(Filter::like("fname", "%")); },
         true},
        {"order", [](Cursor& c) { return c.setOrder("fname"); }, true},
        {"requery", [](Cursor& c) { return c.requery(); }, false},
    };
    auto other = secondConnection();
    ASSERT_TRUE(other);
    int round = 0;
    for (const Case& k : cases)
        for (Database* writer : {other.get(), &db}) {
            SCOPED_TRACE(std::string(k.what) + (writer == &db ? ", same connection" : ", other connection"));
            const QString before = QStringLiteral("Hans%1").arg(round++);
            const QString after = before + u'x';
            ASSERT_OK(db.exec("UPDATE area.mitgl SET vname = ?, ort = 'Bonn' WHERE mkqnr = 'KQ0001'",
                              {Value(before)}));
            auto c = open("mitgl", Buffering::Table);
            ASSERT_TRUE(c);
            EXPECT_EQ(column(*c, "vname"), QStringList({before, "Zoe"}));
            if (k.pending) {
                ASSERT_TRUE(*c->locate(Filter::equals("mkqnr", "KQ0002")));
                ASSERT_OK(c->set("ort", "Ulm"));
            }
            ASSERT_OK(writer->exec("UPDATE area.mitgl SET vname = ?, ort = 'Trier' WHERE mkqnr = 'KQ0001'",
                                   {Value(after)}));
            ASSERT_OK(k.reread(*c));
            ASSERT_TRUE(*c->locate(Filter::equals("mkqnr", "KQ0001")));
            EXPECT_EQ(c->value("vname").toText(), after);
            EXPECT_EQ(c->value("ort").toText(), "Trier");
            ASSERT_TRUE(*c->locate(Filter::equals("mkqnr", "KQ0002")));
            EXPECT_EQ(c->value("ort").toText(), k.pending ? "Ulm" : "Bonn");
            EXPECT_EQ(c->fieldState("ort"), k.pending ? FieldState::Changed : FieldState::Unchanged);
        }
}

TEST_F(CursorBuffer, DuplicateCandidateKeyFailsWith1884AndKeepsTheBuffer) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0002")));
    ASSERT_OK(c->set("ort", "Ulm")); // a good change in the same commit
    ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0001")}, {"fname", Value("Doppelt")}}));
    Status s = c->commit();
    EXPECT_EQ(s.number(), ErrUniqueViolated) << describe(s);
    // Nothing is written, nothing is lost.
    EXPECT_EQ(stored("KQ0002", "ort"), "Bonn");
    EXPECT_EQ(c->pendingRowCount(), 2);
    EXPECT_EQ(c->fieldState("fname"), FieldState::AppendedChanged);
    ASSERT_OK(c->set("mkqnr", "KQ0007"));
    ASSERT_OK(c->commit());
    EXPECT_EQ(stored("KQ0002", "ort"), "Ulm");
    EXPECT_EQ(stored("KQ0007", "fname"), "Doppelt");
}

TEST_F(CursorBuffer, PendingRowsAreTheChangedAppendedAndDeletedOnesWithoutAMove) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->pendingRows().empty());
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0002")));
    const int64_t abel = c->recNo();
    ASSERT_OK(c->deleteRow());
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    const int64_t mueller = c->recNo();
    ASSERT_OK(c->set("ort", "Ulm"));
    ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0009")}, {"fname", Value("Neu")}}));
    const int64_t added = c->recNo();
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    const std::vector<Cursor::PendingRow> rows = c->pendingRows();
    EXPECT_EQ(c->recNo(), mueller);
    ASSERT_EQ(rows.size(), 3u);
    const size_t fname = size_t(c->fieldIndex("fname"));
    const size_t ort = size_t(c->fieldIndex("ort"));
    EXPECT_EQ(rows[0].recNo, added); // in row-number order, the appended row's negative one first
    EXPECT_TRUE(rows[0].appended);
    EXPECT_EQ(rows[0].values[fname].toText(), "Neu");
    EXPECT_EQ(rows[1].recNo, mueller);
    EXPECT_FALSE(rows[1].appended || rows[1].deleted);
    EXPECT_EQ(rows[1].values[ort].toText(), "Ulm");
    EXPECT_EQ(rows[2].recNo, abel);
    EXPECT_TRUE(rows[2].deleted);
    c->revert(CommitScope::CurrentRow);
    EXPECT_EQ(c->pendingRows().size(), 2u);
    c->revert();
    EXPECT_TRUE(c->pendingRows().empty());
}

TEST_F(CursorBuffer, TransactionRollbackKeepsTheBuffers) {
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    ASSERT_OK(c->set("ort", "Bonn"));
    ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0008")}}));
    {
        Transaction tx(db);
        ASSERT_OK(tx.begun());
        ASSERT_OK(c->commit());
        EXPECT_FALSE(c->hasChanges());
        EXPECT_EQ(stored("KQ0001", "ort"), "Bonn"); // seen inside the transaction
        ASSERT_OK(tx.rollback());
    }
    EXPECT_EQ(stored("KQ0001", "ort"), "Köln");
    EXPECT_EQ(c->pendingRowCount(), 2);
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    EXPECT_EQ(c->fieldState("ort"), FieldState::Changed);
    EXPECT_EQ(c->value("ort").toText(), "Bonn");
    ASSERT_OK(c->goBottom());
    EXPECT_EQ(c->fieldState("mkqnr"), FieldState::AppendedChanged);
    EXPECT_EQ(c->value("mkqnr").toText(), "KQ0008");

    // Committed in a transaction that ends with commit: final.
    {
        Transaction tx(db);
        ASSERT_OK(c->commit());
        ASSERT_OK(tx.commit());
    }
    EXPECT_FALSE(c->hasChanges());
    EXPECT_EQ(stored("KQ0001", "ort"), "Bonn");
    EXPECT_EQ(stored("KQ0008", "mkqnr"), "KQ0008");
}

TEST_F(CursorBuffer, RowBufferingCommitsWhenThePointerMoves) {
    auto c = open("mitgl", Buffering::Row);
    ASSERT_TRUE(c);
    ASSERT_OK(c->setOrder("mkqnr"));
    ASSERT_OK(c->goTop());
    ASSERT_OK(c->set("ort", "Trier"));
    EXPECT_EQ(stored("KQ0001", "ort"), "Köln");
    ASSERT_OK(c->skip());
    EXPECT_EQ(stored("KQ0001", "ort"), "Trier");
    EXPECT_FALSE(c->hasChanges());

    // A failing commit refuses the move: the pointer and the change stay.
    ASSERT_OK(c->set("mkqnr", "KQ0001"));
    Status s = c->goTop();
    EXPECT_EQ(s.number(), ErrUniqueViolated);
    EXPECT_EQ(c->value("fname").toText(), "Abel");
    EXPECT_EQ(c->fieldState("mkqnr"), FieldState::Changed);
    c->revert();
    ASSERT_OK(c->goTop());
    EXPECT_EQ(c->value("mkqnr").toText(), "KQ0001");
}

// One table of cases for the rules that count rows marked deleted until the pack.
TEST_F(CursorBuffer, NumberingAndUniquenessOverDeletedRows) {
    for (int n : {10, 20, 30})
        ASSERT_OK(db.exec("INSERT INTO area.fkt (fkt, bez) VALUES (?, 'Amt')", {Value(n)}));
    auto c = open("fkt", Buffering::Table);
    auto probe = open("fkt", Buffering::Table);
    ASSERT_TRUE(c && probe);
    struct Case {
        const char* state;
        std::function<void()> step;
        int64_t next;  // max including deleted + 1
        int64_t count; // rows including deleted
        int reuse30;   // result of committing another row with key 30
    };
    const std::vector<Case> cases = {
        {"10, 20, 30 stored", [] {}, 31, 3, ErrUniqueViolated},
        {"30 deleted",
         [&] {
             ASSERT_TRUE(*c->seek("fkt", Value(30)));
             ASSERT_OK(c->deleteRow());
             ASSERT_OK(c->commit());
         },
         31, 3, ErrUniqueViolated},
        {"after the pack", [&] { ASSERT_OK(db.pack(kAreaSchema, "fkt")); }, 21, 2, 0},
        {"buffered new row 40",
         [&] {
             ASSERT_OK(c->appendRow({{"fkt", Value(40)}}));
         },
         41, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        k.step();
        auto max = c->maxIncludingDeleted("fkt");
        ASSERT_OK(max);
        EXPECT_EQ(max->toInt() + 1, k.next);
        EXPECT_EQ(*c->countIncludingDeleted(), k.count);
        EXPECT_EQ(*c->countIncludingDeleted(Filter::compare("fkt", Filter::Op::Ge, 20)), k.count - 1);
        ASSERT_OK(probe->appendRow({{"fkt", Value(30)}}));
        Transaction tx(db);
        EXPECT_EQ(probe->commit().number(), k.reuse30);
        ASSERT_OK(tx.rollback());
        probe->revert();
        EXPECT_FALSE(probe->hasChanges());
    }
}

TEST_F(CursorBuffer, BatchScopeCommitsPerStep) {
    auto c = open("mitgl");
    ASSERT_TRUE(c);
    {
        BatchScope batch(db);
        ASSERT_OK(batch.begun());
        ASSERT_OK(c->goTop());
        ASSERT_OK(c->set("ort", "Schritt1"));
        ASSERT_OK(batch.endStep());
        ASSERT_OK(c->skip());
        ASSERT_OK(c->set("ort", "Schritt2"));
        // Leaving without finish(): the open step is rolled back, the first one stays.
    }
    EXPECT_EQ(stored("KQ0001", "ort"), "Schritt1");
    EXPECT_EQ(stored("KQ0002", "ort"), "Bonn");
    EXPECT_EQ(c->value("ort").toText(), "Bonn"); // the cursor does not show the lost write
}

} // namespace
