// Buffered commits inside transactions: what each nesting level hands back when it is rolled
// back, reserved numbers across rollbacks, and rows that keep their identity across a pack.
#include "CursorFixture.h"

#include "engine/ReadScope.h"
#include "engine/Transaction.h"

using namespace engine;

namespace {

class CursorTx : public CursorBuffer {
protected:
    int64_t count(const QString& sql) { return db.queryValue(sql)->toInt(); }
};

// Commit at level 2, then level 2 ends; then level 1 ends. Each level hands back exactly what it
// committed when it is rolled back.
TEST_F(CursorTx, EachNestingLevelHandsBackItsOwnCommits) {
    struct Case {
        const char* what;
        bool innerCommits;
        bool outerCommits;
        const char* ortKQ0001; // stored at the end
        const char* ortKQ0002;
        int64_t newRows;  // KQ0009 stored
        int pendingAfter; // buffer rows at the end
    } cases[] = {
        {"inner rolled back, outer committed", false, true, "Bonn", "Bonn", 0, 2},
        {"inner committed, outer rolled back", true, false, "Köln", "Bonn", 0, 3},
        {"both rolled back", false, false, "Köln", "Bonn", 0, 3},
        {"both committed", true, true, "Bonn", "Ulm", 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = open("mitgl", Buffering::Table);
        ASSERT_TRUE(c);
        {
            Transaction outer(db);
            ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
            ASSERT_OK(c->set("ort", "Bonn"));
            ASSERT_OK(c->commit()); // level 1
            {
                Transaction inner(db);
                ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0002")));
                ASSERT_OK(c->set("ort", "Ulm"));
                ASSERT_OK(c->appendRow({{"mkqnr", Value("KQ0009")}, {"fname", Value("Neu")}}));
                ASSERT_OK(c->commit()); // level 2
                EXPECT_FALSE(c->hasChanges());
                ASSERT_OK(k.innerCommits ? inner.commit() : inner.rollback());
            }
            // After the inner rollback its two rows are pending again, the outer commit is not.
            EXPECT_EQ(c->pendingRowCount(), k.innerCommits ? 0 : 2);
            EXPECT_EQ(stored("KQ0001", "ort"), "Bonn");
            ASSERT_OK(k.outerCommits ? outer.commit() : outer.rollback());
        }
        EXPECT_EQ(stored("KQ0001", "ort"), k.ortKQ0001);
        EXPECT_EQ(stored("KQ0002", "ort"), k.ortKQ0002);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mkqnr = 'KQ0009'"), k.newRows);
        EXPECT_EQ(c->pendingRowCount(), k.pendingAfter);
        EXPECT_EQ(c->rowCount(), 3);
        if (k.pendingAfter > 0) {
            // What came back is pending with its states, and a plain commit stores it.
            ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0002")));
            EXPECT_EQ(c->fieldState("ort"), FieldState::Changed);
            EXPECT_EQ(c->value("ort").toText(), "Ulm");
            ASSERT_OK(c->goBottom());
            EXPECT_EQ(c->value("mkqnr").toText(), "KQ0009");
            EXPECT_EQ(c->fieldState("fname"), FieldState::AppendedChanged);
            ASSERT_OK(c->commit());
            EXPECT_FALSE(c->hasChanges());
        }
        EXPECT_EQ(stored("KQ0001", "ort"), "Bonn");
        EXPECT_EQ(stored("KQ0002", "ort"), "Ulm");
        EXPECT_EQ(stored("KQ0009", "fname"), "Neu");
        c.reset();
        ASSERT_OK(db.exec("DELETE FROM area.mitgl WHERE mkqnr = 'KQ0009'"));
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = 'Köln' WHERE mkqnr = 'KQ0001'"));
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = 'Bonn' WHERE mkqnr = 'KQ0002'"));
    }
}

// The rows a rollback handed back are written by the next commit, inside a transaction or not.
TEST_F(CursorTx, CommitAfterARollbackWritesTheRows) {
    for (bool insideTransaction : {true, false}) {
        SCOPED_TRACE(insideTransaction);
        auto c = open("mitgl", Buffering::Table);
        ASSERT_TRUE(c);
        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
        ASSERT_OK(c->set("ort", "Bonn"));
        {
            Transaction tx(db);
            ASSERT_OK(c->commit());
            ASSERT_OK(tx.rollback());
        }
        // No call of the cursor between the rollback and the next transaction.
        if (insideTransaction) {
            Transaction tx(db);
            ASSERT_OK(c->commit());
            EXPECT_FALSE(c->hasChanges());
            ASSERT_OK(tx.commit());
        } else {
            EXPECT_EQ(c->pendingRowCount(), 1);
            ASSERT_OK(c->commit());
        }
        EXPECT_EQ(stored("KQ0001", "ort"), "Bonn");
        EXPECT_FALSE(c->hasChanges());
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = 'Köln' WHERE mkqnr = 'KQ0001'"));
    }
}

// A number handed out by an append is never handed out again, whatever is rolled back.
TEST_F(CursorTx, ReservedNumbersOutliveRollbacks) {
    struct Case {
        const char* what;
        int appends;
        bool nested;
    } cases[] = {{"one", 1, false}, {"two", 2, false}, {"nested", 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = open("mitgl", Buffering::Table);
        ASSERT_TRUE(c);
        std::vector<int64_t> numbers;
        {
            Transaction outer(db);
            std::optional<Transaction> inner;
            if (k.nested)
                inner.emplace(db);
            for (int i = 0; i < k.appends; ++i) {
                ASSERT_OK(c->appendBlank());
                numbers.push_back(c->value("mid").toInt());
            }
            if (inner)
                ASSERT_OK(inner->rollback());
            ASSERT_OK(outer.rollback());
        }
        // The next number goes past them: in this cursor, another one, and another instance.
        auto d = open("mitgl", Buffering::Table);
        ASSERT_OK(d->appendBlank());
        const int64_t next = d->value("mid").toInt();
        EXPECT_GT(next, numbers.back());
        auto other = secondConnection();
        ASSERT_OK(other->exec("INSERT INTO area.mitgl (mkqnr) VALUES ('KQ0900')"));
        EXPECT_GT(other->queryValue("SELECT mid FROM area.mitgl WHERE mkqnr = 'KQ0900'")->toInt(), next);
        // Every buffered row keeps its number and is stored without a clash.
        for (int i = 0; i < k.appends; ++i) {
            ASSERT_OK(c->goTo(c->recNoAt(c->size() - k.appends + i)));
            ASSERT_OK(c->set("mkqnr", QStringLiteral("KQ%1").arg(700 + i)));
        }
        ASSERT_OK(c->commit());
        ASSERT_OK(d->set("mkqnr", "KQ0800"));
        ASSERT_OK(d->commit());
        for (int i = 0; i < k.appends; ++i)
            EXPECT_EQ(stored(QStringLiteral("KQ%1").arg(700 + i), "mid").toLongLong(), numbers[size_t(i)]);
        c.reset();
        d.reset();
        ASSERT_OK(db.exec("DELETE FROM area.mitgl WHERE mkqnr NOT IN ('KQ0001', 'KQ0002')"));
    }
}

// A pack of one table may VACUUM the whole file, which renumbers the rows of tables without an
// integer primary key (as it does with this table of default values and no index); cursors open
// on such tables must still write into their own rows.
TEST_F(CursorTx, RowsKeepTheirIdentityAcrossAPack) {
    TableDef clubs{"ve", {C("venr", 4, false), C("name", 30, false)}, {}};
    ASSERT_OK(db.createTable(kAreaSchema, clubs));
    // Clubs 1..20, the first five removed, so that their row numbers leave a gap to close.
    for (int n = 1; n <= 20; ++n)
        ASSERT_OK(db.exec("INSERT INTO area.ve (venr, name) VALUES (?, ?)",
                          {Value(QString::number(n)), Value(QString("Verein %1").arg(n))}));
    ASSERT_OK(db.exec("DELETE FROM area.ve WHERE CAST(venr AS INTEGER) <= 5"));
    auto buffered = open("ve", Buffering::Table);
    auto unbuffered = open("ve");
    ASSERT_TRUE(buffered && unbuffered);
    ASSERT_TRUE(*buffered->locate(Filter::compare("venr", Filter::Op::Eq, Value("8"))));
    ASSERT_TRUE(*unbuffered->locate(Filter::compare("venr", Filter::Op::Eq, Value("9"))));
    // A megabyte of deleted members: their pack is worth a VACUUM.
    ASSERT_OK(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                      " INSERT INTO area.mitgl__del (mid, mkqnr, fname) SELECT i, 'X' || i,"
                      " printf('%.400c', 'x') FROM n"));
    ASSERT_OK(db.pack(kAreaSchema, "mitgl"));
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl__del"), 0);

    ASSERT_OK(buffered->set("name", "Schützenverein"));
    ASSERT_OK(buffered->commit(CommitScope::AllRows, true));
    ASSERT_OK(unbuffered->set("name", "Schützengilde"));
    EXPECT_EQ(count("SELECT count(*) FROM area.ve WHERE venr = '8' AND name = 'Schützenverein'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.ve WHERE venr = '9' AND name = 'Schützengilde'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.ve WHERE name = 'Verein ' || venr"), 13);

    // With no table cursor open on the file any more, the space is taken back.
    buffered.reset();
    unbuffered.reset();
    ASSERT_OK(db.exec("INSERT INTO area.mitgl__del (mid) VALUES (1)"));
    ASSERT_OK(db.pack(kAreaSchema, "mitgl"));
    EXPECT_EQ(count("PRAGMA area.freelist_count"), 0);
}

} // namespace

// Reads in a read scope share one read transaction; a write begun inside ends the scope first,
// so it is stored for good when its own transaction commits, and a second connection sees it
// while the scope object still lives.
TEST_F(CursorTx, ReadScopeSharesOneReadAndNeverHoldsBackAWrite) {
    EXPECT_FALSE(db.inTransaction());
    {
        ReadScope reads(db);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 2);
        EXPECT_TRUE(db.inTransaction());
        {
            ReadScope nested(db); // inside a scope: nothing of its own
            EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 2);
        }
        EXPECT_TRUE(db.inTransaction());
        {
            Transaction tx(db);
            ASSERT_OK(tx.begun());
            ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = 'Jena' WHERE mkqnr = 'KQ0001'"));
            ASSERT_OK(tx.commit());
        }
        EXPECT_FALSE(db.inTransaction());
        Database other;
        ASSERT_OK(other.open(path("tblglb.db"), path("tblsys.db")));
        ASSERT_OK(other.attachArea(path("mv9999.dbc")));
        EXPECT_EQ(other.queryValue("SELECT ort FROM area.mitgl WHERE mkqnr = 'KQ0001'")->toText(), "Jena");
    }
    EXPECT_FALSE(db.inTransaction());
    // Inside a write transaction a scope does nothing either.
    Transaction tx(db);
    {
        ReadScope reads(db);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), 2);
    }
    EXPECT_TRUE(db.inTransaction());
    ASSERT_OK(tx.rollback());
    EXPECT_FALSE(db.inTransaction());
}
