// A club's year through the program, from the first start to "Beenden", as one road of steps that
// each build on the last (see road.h for what a step may do).
//
// Adding a step: a new file tests/roads/step<NN>_<what>.cpp (it is picked up by the build) with
//
//   #include "roads/road.h"
//   #include "roads/readers.h"
//
//   ROAD_STEP(NN, "what the user does") {
//       road.menu({"Daten", "Mitglied"});                  // menus, toolbars, the forms' controls
//       road.dialogs.expectMessage("…", "…", ui::Answer::Yes); // every question answered, exactly
//       ...
//       EXPECT_EQ(road.areaValue("SELECT count(*) FROM mitgl"), "30"); // checked by a reader
//   }
//
// NN places it in the year: the steps run in the order of their numbers (10 first start, 20
// reference tables, 25 the club, 30 members, 40 charging run and direct debit, 50 bookkeeping, 60
// lists and letters, 70 leaving and deletion, 80 backup and repair, 90 reorganisation and end); a step that
// belongs between two takes a number between theirs. A step may use what the earlier ones left
// (their rows, `road.memo`), must leave the program started and no form of its own open unless
// the next step expects it, and fails with the name of the step in every message.
#include "roads/road.h"

#include <QElapsedTimer>

namespace road {
namespace {

class ClubYear : public Road {};

TEST_F(ClubYear, FromTheFirstStartToTheEnd) {
    const std::vector<Step> all = steps();
    ASSERT_FALSE(all.empty());
    for (const Step& step : all) {
        const std::string name = "step " + std::to_string(step.number) + " (" + step.title + ")";
        SCOPED_TRACE(name);
        QElapsedTimer clock;
        clock.start();
        step.run(*this);
        dialogs.verifyAllConsumed();
        std::cout << "[ road     ] " << name << ": " << clock.elapsed() << " ms" << std::endl;
        if (HasFailure()) {
            FAIL() << "the road stops at " << name;
            return;
        }
    }
}

} // namespace
} // namespace road
