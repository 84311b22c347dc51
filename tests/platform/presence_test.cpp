// The presence of programs in an area: shared presence side by side, exclusive use only alone,
// resources held across programs with their holder's text, and a holder that dies freeing all it
// held. Two Presence objects in this process stand for two programs (their locks exclude each
// other as two programs' do); a second process shows the same across programs and on a crash.
#include "common/OtherProgram.h"
#include "platform/Presence.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using State = Presence::State;

namespace {

class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("mv9999.lck"));
        ASSERT_TRUE(a.open(file)) << a.errorString().toStdString();
        ASSERT_TRUE(b.open(file));
    }
    QTemporaryDir dir;
    QString file;
    Presence a, b;
};

TEST_F(PresenceTest, SharedSideBySideExclusiveOnlyAlone) {
    struct Case {
        const char* what;
        State other;                 // what b holds before a tries
        LockResult enter, exclusive; // a's outcomes
    };
    const Case cases[] = {
        {"nobody else", State::Absent, LockResult::Locked, LockResult::Locked},
        {"another present", State::Present, LockResult::Locked, LockResult::Busy},
        {"another alone", State::Exclusive, LockResult::Busy, LockResult::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.other == State::Present) {
            ASSERT_EQ(b.enter(), LockResult::Locked);
        }
        if (c.other == State::Exclusive) {
            ASSERT_EQ(b.takeExclusive(), LockResult::Locked);
        }
        EXPECT_EQ(a.enter(), c.enter);
        a.leave();
        EXPECT_EQ(a.takeExclusive(), c.exclusive);
        a.leave();
        b.leave();
    }
}

TEST_F(PresenceTest, ExclusiveFromPresentKeepsThePresenceWhenRefusedAndReturnsToIt) {
    ASSERT_EQ(a.enter(), LockResult::Locked);
    ASSERT_EQ(b.enter(), LockResult::Locked);
    EXPECT_EQ(a.takeExclusive(), LockResult::Busy);
    EXPECT_EQ(a.state(), State::Present);
    // Still present: b cannot have the area either.
    EXPECT_EQ(b.takeExclusive(), LockResult::Busy);
    b.leave();
    ASSERT_EQ(a.takeExclusive(), LockResult::Locked);
    EXPECT_EQ(b.enter(), LockResult::Busy);
    a.endExclusive();
    EXPECT_EQ(a.state(), State::Present);
    EXPECT_EQ(b.enter(), LockResult::Locked);
    EXPECT_EQ(b.takeExclusive(), LockResult::Busy);
}

TEST_F(PresenceTest, ResourceRefusedWithItsHoldersTextAndConverted) {
    ASSERT_EQ(
        a.lockResource("area.mitgl", LockMode::Exclusive, "frm_meldung", "Meldungen werden bearbeitet."),
        LockResult::Locked);
    EXPECT_EQ(b.lockResource("AREA.MITGL", LockMode::Shared, "frm_edit_mitgl", {}), LockResult::Busy);
    const Presence::Holder holder = b.holderOf("area.mitgl");
    EXPECT_EQ(holder.owner, "frm_meldung");
    EXPECT_EQ(holder.text, "Meldungen werden bearbeitet.");
    // Other resources are free.
    EXPECT_EQ(b.lockResource("area.fkt", LockMode::Exclusive, "x", {}), LockResult::Locked);
    EXPECT_TRUE(b.holderOf("area.ve").owner.isEmpty());

    // Down to shared: others may share it, not take it alone; a shared holder cannot turn it
    // into an exclusive one while another shares it, and keeps its shared lock.
    ASSERT_EQ(a.lockResource("area.mitgl", LockMode::Shared, "frm_meldung", {}), LockResult::Locked);
    EXPECT_EQ(b.lockResource("area.mitgl", LockMode::Shared, "frm_edit_mitgl", {}), LockResult::Locked);
    EXPECT_EQ(a.lockResource("area.mitgl", LockMode::Exclusive, "frm_meldung", {}), LockResult::Busy);
    b.unlockResource("area.mitgl");
    EXPECT_EQ(b.lockResource("area.mitgl", LockMode::Exclusive, "y", {}), LockResult::Busy);
    a.unlockResource("area.mitgl");
    EXPECT_EQ(b.lockResource("area.mitgl", LockMode::Exclusive, "y", {}), LockResult::Locked);
}

TEST_F(PresenceTest, AnotherProgramIsSeenAndItsDeathFreesEverything) {
    vtest::OtherProgram other;
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.send("area " + file), "ok");
    ASSERT_EQ(other.send("enter"), "ok");
    ASSERT_EQ(other.send("lease area.mitgl exclusive frm_meldung Meldungen werden bearbeitet."), "ok");
    EXPECT_EQ(a.enter(), LockResult::Locked);
    EXPECT_EQ(a.takeExclusive(), LockResult::Busy);
    EXPECT_EQ(a.lockResource("area.mitgl", LockMode::Shared, "me", {}), LockResult::Busy);
    EXPECT_EQ(a.holderOf("area.mitgl").text, "Meldungen werden bearbeitet.");
    // And it sees us: our exclusive resource refuses it with our text.
    ASSERT_EQ(a.lockResource("area.ve", LockMode::Exclusive, "mv_reindex", "Reorganisation läuft."),
              LockResult::Locked);
    EXPECT_EQ(other.send("lease area.ve shared frm_verein"), "busy Reorganisation läuft.|mv_reindex");

    other.kill();
    EXPECT_EQ(a.takeExclusive(), LockResult::Locked);
    EXPECT_EQ(a.lockResource("area.mitgl", LockMode::Exclusive, "me", {}), LockResult::Locked);
    EXPECT_TRUE(QFileInfo(file).isFile());
}

} // namespace
