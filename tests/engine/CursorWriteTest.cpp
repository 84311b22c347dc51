// Writing buffered rows back: deletes that move the stored row into the shadow table, the
// optimistic comparison of unforced commits (other instances, other cursors of the same
// connection, rolled-back levels), and deletes that fail half-way.
#include "CursorFixture.h"

#include "engine/Transaction.h"

#include <functional>
#include <optional>

using namespace engine;

namespace {

class CursorWrite : public CursorBuffer {
protected:
    int64_t count(const QString& table, const QString& where = QStringLiteral("1")) {
        auto v = db.queryValue(QStringLiteral("SELECT count(*) FROM area.%1 WHERE %2").arg(table, where));
        return v ? v->toInt() : -1;
    }
    QString shadowValue(const QString& mkqnr, const QString& field) {
        auto v = db.queryValue(
            QStringLiteral("SELECT %1 FROM area.mitgl__del WHERE mkqnr = ?").arg(quoteIdent(field)),
            {Value(mkqnr)});
        return v ? v->toText() : QStringLiteral("<error>");
    }
};

// One table of cases: a buffered delete of KQ0001, committed forced or not, after another
// instance changed or removed the row (or did nothing).
TEST_F(CursorWrite, ADeleteMovesTheStoredRowIntoTheShadowTable) {
    struct Case {
        const char* name;
        const char* otherSql; // run by the second instance before the commit
        bool forced;
        int result; // 0: committed
        const char* shadowVname;
    };
    const Case cases[] = {
        {"nobody else wrote", nullptr, false, 0, "Hans"},
        {"changed meanwhile", "UPDATE area.mitgl SET vname = 'Hannes' WHERE mkqnr = 'KQ0001'", false,
         ErrUpdateConflict, nullptr},
        {"changed meanwhile, forced: the stored row is moved",
         "UPDATE area.mitgl SET vname = 'Hannes' WHERE mkqnr = 'KQ0001'", true, 0, "Hannes"},
        {"removed meanwhile", "DELETE FROM area.mitgl WHERE mkqnr = 'KQ0001'", false, ErrUpdateConflict,
         nullptr},
        {"removed meanwhile, forced", "DELETE FROM area.mitgl WHERE mkqnr = 'KQ0001'", true,
         ErrUpdateConflict, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_OK(db.exec("DELETE FROM area.mitgl"));
        ASSERT_OK(db.exec("DELETE FROM area.mitgl__del"));
        addMember("KQ0001", "Müller", "Hans", "Köln");
        auto c = open("mitgl", Buffering::Table);
        ASSERT_TRUE(c);
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        ASSERT_OK(c->deleteRow());
        if (k.otherSql) {
            auto other = secondConnection();
            ASSERT_OK(other->exec(k.otherSql));
        }
        EXPECT_EQ(c->commit(CommitScope::AllRows, k.forced).number(), k.result);
        if (k.result == 0) {
            EXPECT_EQ(count("mitgl"), 0);
            EXPECT_EQ(count("mitgl__del"), 1);
            EXPECT_EQ(shadowValue("KQ0001", "vname"), k.shadowVname);
            EXPECT_EQ(shadowValue("KQ0001", "ort"), "Köln");
            EXPECT_FALSE(c->hasChanges());
        } else {
            EXPECT_EQ(count("mitgl__del"), 0);                // nothing half-written
            EXPECT_EQ(c->fieldState(0), FieldState::Changed); // the deleted mark stays buffered
        }
    }
}

// Inside one transaction no other instance can write, but another cursor of the same connection
// can: its change is a conflict for an unforced commit of a row read before it.
TEST_F(CursorWrite, AnotherCursorsChangeInTheSameTransactionIsAConflict) {
    const std::function<void(Cursor&)> edits[] = {
        [](Cursor& c) { ASSERT_OK(c.set("ort", "Trier")); },
        [](Cursor& c) { ASSERT_OK(c.deleteRow()); },
    };
    for (const auto& edit : edits) {
        auto c = open("mitgl", Buffering::Table);
        auto d = open("mitgl");
        ASSERT_TRUE(c && d);
        Transaction tx(db);
        ASSERT_OK(tx.begun());
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        edit(*c);
        ASSERT_TRUE(*d->seek("mkqnr", Value("KQ0001")));
        ASSERT_OK(d->set("vname", "Hannes"));
        EXPECT_EQ(c->commit().number(), ErrUpdateConflict);
        EXPECT_EQ(stored("KQ0001", "ort"), "Köln");
        EXPECT_EQ(count("mitgl__del"), 0);
        EXPECT_TRUE(c->hasChanges());
        ASSERT_OK(c->commit(CommitScope::AllRows, true)); // forced: last writer wins
        // The other cursor's change stays, in the table or with the row moved to the shadow.
        EXPECT_EQ(count("mitgl", "mkqnr = 'KQ0001'") ? stored("KQ0001", "vname")
                                                     : shadowValue("KQ0001", "vname"),
                  "Hannes");
        ASSERT_OK(tx.rollback());
        c->revert();
    }
}

// A row read inside a level that is rolled back afterwards was read in a state the store no
// longer holds.
TEST_F(CursorWrite, ARowReadInsideARolledBackLevelIsComparedAgain) {
    auto c = open("mitgl", Buffering::Table);
    auto d = open("mitgl");
    ASSERT_TRUE(c && d);
    Transaction outer(db);
    ASSERT_OK(outer.begun());
    {
        Transaction inner(db);
        ASSERT_TRUE(*d->seek("mkqnr", Value("KQ0001")));
        ASSERT_OK(d->set("ort", "Trier"));
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        ASSERT_OK(c->set("vname", "Hannes"));
        EXPECT_EQ(c->oldValue("ort").toText(), "Trier");
        ASSERT_OK(inner.rollback());
    }
    EXPECT_EQ(stored("KQ0001", "ort"), "Köln");
    EXPECT_EQ(c->commit().number(), ErrUpdateConflict);
    EXPECT_EQ(stored("KQ0001", "vname"), "Hans");
    ASSERT_OK(outer.commit());
}

// A stored value in a form of its own (a logical 2, written by other means) reads as the value
// the cursor holds: an unforced commit does not take it for a change by someone else.
TEST_F(CursorWrite, AStoredFormOfTheSameValueIsNoConflict) {
    const std::function<void(Cursor&)> edits[] = {
        [](Cursor& c) { ASSERT_OK(c.set("ort", "Trier")); },
        [](Cursor& c) { ASSERT_OK(c.deleteRow()); },
    };
    for (const auto& edit : edits) {
        ASSERT_OK(db.exec("UPDATE area.mitgl SET aktiv = 2 WHERE mkqnr = 'KQ0001'"));
        auto c = open("mitgl", Buffering::Table);
        ASSERT_TRUE(c);
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        EXPECT_TRUE(c->value("aktiv").toBool());
        edit(*c);
        ASSERT_OK(c->commit());
    }
    EXPECT_EQ(count("mitgl", "mkqnr = 'KQ0001'"), 0);
    EXPECT_EQ(shadowValue("KQ0001", "ort"), "Trier");
}

// A delete whose second statement fails leaves the row stored and no copy in the shadow table,
// unbuffered outside a transaction and buffered inside one.
TEST_F(CursorWrite, AFailingDeleteLeavesNoCopyInTheShadowTable) {
    ASSERT_OK(db.exec("CREATE TRIGGER area.mitgl_keep BEFORE DELETE ON mitgl"
                      " BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    struct Case {
        const char* name;
        Buffering buffering;
        bool inTransaction;
        bool changedFirst; // a buffered change of the row before its delete
    };
    const Case cases[] = {
        {"unbuffered", Buffering::None, false, false},
        {"unbuffered in a transaction", Buffering::None, true, false},
        {"buffered in a transaction", Buffering::Table, true, false},
        {"buffered and changed in a transaction", Buffering::Table, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = open("mitgl", k.buffering);
        ASSERT_TRUE(c);
        std::optional<Transaction> tx;
        if (k.inTransaction)
            tx.emplace(db);
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        if (k.changedFirst)
            ASSERT_OK(c->set("ort", "Trier"));
        Status s = c->deleteRow();
        if (k.buffering != Buffering::None) {
            ASSERT_OK(s);
            s = c->commit();
        }
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(count("mitgl", "mkqnr = 'KQ0001'"), 1);
        EXPECT_EQ(count("mitgl__del"), 0);
        if (k.buffering != Buffering::None) {
            EXPECT_TRUE(c->hasChanges());
        }
        if (tx)
            ASSERT_OK(tx->commit());
        EXPECT_EQ(count("mitgl__del"), 0);
        c->revert();
    }
}

} // namespace
