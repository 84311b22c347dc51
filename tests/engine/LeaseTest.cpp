// Exclusive use as leases, and the maintenance run's check for other writers.
#include "CursorFixture.h"

#include "engine/Lease.h"

#include <QElapsedTimer>

using namespace engine;

namespace {

// Checks who may hold a resource, what a refused caller is told, and what a forced take-over does
// to the holder. The registry tests work on names alone; the LeaseDb tests add sessions with open
// cursors, so that a revoked lease can be seen as a closed table. RecordingLocks takes the place
// of the locks between programs and is set on the registry before the first lease, so its call
// list covers each request. The maintenance check is tried against a second connection that really
// holds the write lock.
TEST(Leases, SharedExclusiveAndRefusalText) {
    LeaseRegistry reg;
    auto a = reg.acquire("area.mitgl", LeaseMode::Shared, "frm_edit_mitgl");
    auto b = reg.acquire("AREA.MITGL", LeaseMode::Shared, "frm_listen_print");
    ASSERT_OK(a);
    ASSERT_OK(b);
    auto x = reg.acquire("area.mitgl", LeaseMode::Exclusive, "mv_reindex");
    EXPECT_EQ(x.number(), ErrFileInUse);
    a->release();
    b->release();
    auto held = reg.acquire("area.mitgl", LeaseMode::Exclusive, "mv_reindex", "Reorganisation läuft.");
    ASSERT_OK(held);
    auto refused = reg.acquire("area.mitgl", LeaseMode::Shared, "frm_edit_mitgl");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Reorganisation läuft.");
    EXPECT_EQ(refused.error().detail, "mv_reindex");
    held->release();
    EXPECT_TRUE(reg.holders("area.mitgl").empty());
}

class LeaseDb : public CursorDb {};

TEST_F(LeaseDb, ForcedTakeOverClosesTheHoldersCursors) {
    LeaseRegistry reg;
    DataSession form(db);
    ASSERT_OK(form.openTable(kAreaSchema, "mitgl"));
    ASSERT_OK(form.openTable(kAreaSchema, "fkt"));
    // Passing the registry ties the session's open table to a lease in it. fkt gets no such lease,
    // and so stays open when mitgl is taken over.
    ASSERT_OK(form.use(kAreaSchema, "mitgl", LeaseMode::Shared, "frm_edit_mitgl", {}, &reg));
    auto run = reg.takeOver("area.mitgl", "mv_reindex", "Reorganisation läuft.");
    ASSERT_OK(run);
    EXPECT_FALSE(form.isOpen("mitgl"));
    EXPECT_TRUE(form.isOpen("fkt"));
    ASSERT_EQ(reg.holders("area.mitgl").size(), 1u);
    EXPECT_EQ(reg.holders("area.mitgl")[0].owner, "mv_reindex");
}

TEST_F(LeaseDb, MaintenanceCheckSeesAnotherWriterWithoutWaiting) {
    EXPECT_OK(checkNoOtherWriter(db));
    EXPECT_FALSE(db.inTransaction()); // nothing is held afterwards
    Database other;
    ASSERT_OK(other.open(path("tblglb.db"), path("tblsys.db")));
    ASSERT_OK(other.attachArea(path("mv9999.dbc")));
    // IMMEDIATE takes the write lock at once instead of at the first write, so the check meets a
    // writer that is already there.
    ASSERT_OK(other.exec("BEGIN IMMEDIATE"));
    ASSERT_OK(other.exec("INSERT INTO area.fkt (fkt) VALUES (1)"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(checkNoOtherWriter(db).number(), ErrFileInUse);
    // The check has to refuse at once rather than sit out a lock wait.
    EXPECT_LT(t.elapsed(), 1000);
    ASSERT_OK(other.exec("ROLLBACK"));
    EXPECT_OK(checkNoOtherWriter(db));
    // The connection still waits for locks as before.
    ASSERT_OK(db.exec("INSERT INTO area.fkt (fkt) VALUES (2)"));
}

// Program locks that record what the registry asks of them; `refuse` names a resource another
// program holds.
class RecordingLocks : public ProgramLocks {
public:
    // The call is recorded before the refusal is decided, so refused attempts are listed too. With
    // refuse empty, no named resource is turned away.
    Status lock(const QString& resource, LeaseMode mode, const QString& owner, const QString&) override {
        calls << QStringLiteral("lock %1 %2 %3")
                     .arg(resource, mode == LeaseMode::Exclusive ? "exclusive" : "shared", owner);
        if (resource == refuse)
            return EngineError{ErrFileInUse, QStringLiteral("Meldungen werden bearbeitet."), "frm_meldung"};
        return {};
    }
    void unlock(const QString& resource) override { calls << "unlock " + resource; }
    QStringList calls;
    QString refuse;
};

// The program lock follows the resource, not the single lease. The second shared lease adds no
// call, and releasing the first adds none while the second is held; only the last release unlocks.
// The exclusive lease that follows starts a new lock and unlock pair.
TEST(Leases, OneProgramLockPerResourceFromItsFirstHolderToItsLast) {
    LeaseRegistry reg;
    RecordingLocks locks;
    reg.setProgramLocks(&locks);
    auto a = reg.acquire("area.mitgl", LeaseMode::Shared, "frm_edit_mitgl");
    auto b = reg.acquire("area.mitgl", LeaseMode::Shared, "frm_listen_print");
    ASSERT_OK(a);
    ASSERT_OK(b);
    a->release();
    EXPECT_EQ(locks.calls, QStringList{"lock area.mitgl shared frm_edit_mitgl"});
    b->release();
    auto x = reg.acquire("area.mitgl", LeaseMode::Exclusive, "mv_reindex");
    ASSERT_OK(x);
    x->release();
    EXPECT_EQ(locks.calls, (QStringList{"lock area.mitgl shared frm_edit_mitgl", "unlock area.mitgl",
                                        "lock area.mitgl exclusive mv_reindex", "unlock area.mitgl"}));
}

TEST_F(LeaseDb, AnotherProgramsHolderRefusesWithItsTextAndIsNeverTakenOver) {
    LeaseRegistry reg;
    RecordingLocks locks;
    reg.setProgramLocks(&locks);
    locks.refuse = "area.mitgl";
    auto refused = reg.acquire("area.mitgl", LeaseMode::Shared, "frm_edit_mitgl");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Meldungen werden bearbeitet.");
    EXPECT_EQ(refused.error().detail, "frm_meldung");
    // A refusal by the other program must not leave a holder behind in this registry.
    EXPECT_TRUE(reg.holders("area.mitgl").empty());

    // A forced take-over revokes nobody in this program while another program holds the table.
    locks.refuse.clear();
    DataSession form(db);
    ASSERT_OK(form.openTable(kAreaSchema, "mitgl"));
    ASSERT_OK(form.use(kAreaSchema, "mitgl", LeaseMode::Shared, "frm_edit_mitgl", {}, &reg));
    locks.refuse = "area.mitgl";
    // The program lock is asked for before any lease is revoked. If the order were reversed, the
    // form would lose its table to a take-over that then fails.
    EXPECT_EQ(reg.takeOver("area.mitgl", "mv_reindex").number(), ErrFileInUse);
    EXPECT_TRUE(form.isOpen("mitgl"));
    ASSERT_EQ(reg.holders("area.mitgl").size(), 1u);
    // Once it has gone, the take-over converts the lock, and the program keeps it while the old
    // holder's lease is let go.
    locks.refuse.clear();
    // Drops the earlier calls, so that the list below shows the take-over alone.
    locks.calls.clear();
    auto run = reg.takeOver("area.mitgl", "mv_reindex");
    ASSERT_OK(run);
    EXPECT_FALSE(form.isOpen("mitgl"));
    // No unlock appears, although the old holder's lease has ended: letting go in between would
    // give another program the chance to step in.
    EXPECT_EQ(locks.calls, QStringList{"lock area.mitgl exclusive mv_reindex"});
    run->release();
    EXPECT_EQ(locks.calls.last(), "unlock area.mitgl");
}

} // namespace
