// The program's presence in its area and its leases across programs, seen from a second program
// (the test helper process) on the same working folder.
#include "FrameTest.h"

#include "app/presence.h"
#include "common/OtherProgram.h"
#include "engine/Lease.h"

#include <QFileInfo>

using namespace app;
using engine::LeaseMode;
using engine::LeaseRegistry;

namespace {

class AreaPresence : public vtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        firstStart();
        ASSERT_TRUE(other.ok());
        ASSERT_EQ(other.send("area " + presenceFileOf(app().aktdb)), "ok");
        ASSERT_EQ(other.send("installation " + installationPresenceFile(app().akt_tblsys)), "ok");
    }
    vtest::OtherProgram other;
};

TEST_F(AreaPresence, TheOpenAreaIsHeldUntilItCloses) {
    EXPECT_TRUE(QFileInfo(path("Daten9999/mv9999.lck")).isFile());
    EXPECT_EQ(app().presence().state(), platform::Presence::State::Present);
    EXPECT_EQ(other.send("enter"), "ok");
    EXPECT_EQ(other.send("exclusive"), "busy");
    app().closedb();
    EXPECT_EQ(other.send("exclusive"), "ok");
}

TEST_F(AreaPresence, LeasesHoldAcrossProgramsWithTheHoldersTextUntilTheHolderDies) {
    struct Case {
        const char* resource; // an area table, a system table of the installation
    };
    for (const Case c : {Case{"area.mitgl"}, Case{"sys.tbl_prot"}}) {
        SCOPED_TRACE(c.resource);
        const QString resource = QString::fromLatin1(c.resource);
        ASSERT_EQ(other.send("lease " + resource + " exclusive frm_meldung Meldungen werden bearbeitet."),
                  "ok");
        auto refused = LeaseRegistry::instance().acquire(resource, LeaseMode::Shared, "frm_edit_mitgl");
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().number, engine::ErrFileInUse);
        EXPECT_EQ(refused.error().message, "Meldungen werden bearbeitet.");
        EXPECT_EQ(refused.error().detail, "frm_meldung");
        ASSERT_EQ(other.send("release " + resource), "ok");

        // Ours refuses the other program with our text.
        auto held = LeaseRegistry::instance().acquire(resource, LeaseMode::Exclusive, "mv_reindex",
                                                      "Reorganisation läuft.");
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(other.send("lease " + resource + " shared frm_edit_mitgl"),
                  "busy Reorganisation läuft.|mv_reindex");
        held->release();
        EXPECT_EQ(other.send("lease " + resource + " exclusive frm_meldung"), "ok");
    }
    // The holder dies: what it held is free.
    other.kill();
    auto after = LeaseRegistry::instance().acquire("area.mitgl", LeaseMode::Exclusive, "mv_reindex");
    EXPECT_TRUE(after.ok());
    auto sys = LeaseRegistry::instance().acquire("sys.tbl_prot", LeaseMode::Exclusive, "mv_reindex");
    EXPECT_TRUE(sys.ok());
}

} // namespace
