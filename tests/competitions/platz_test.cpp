// The place rule: equal results share a place and the next place skips the tied rows; a group
// whose best result is 0 leaves its zeros unplaced (0).
#include "competitions/platz.h"

#include <gtest/gtest.h>

namespace {

using competitions::PlaceRule;
using competitions::places;

struct Case {
    const char* name;
    std::vector<int64_t> results;
    std::vector<int> places;
};

TEST(PlaceRule, PlacesOfDescendingResults) {
    const Case cases[] = {
        {"ties at the top and further down", {100, 100, 90, 90, 80}, {1, 1, 3, 3, 5}},
        {"tie in the middle", {100, 90, 90, 80}, {1, 2, 2, 4}},
        {"three tied at the top", {90, 90, 90, 10}, {1, 1, 1, 4}},
        {"zero best", {0, 0, 0}, {0, 0, 0}},
        {"zeros after better ones", {275, 0, 0}, {1, 2, 2}},
        {"one row", {280}, {1}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(places(c.results), c.places) << c.name;
}

TEST(PlaceRule, FirstStartsAtOneWhateverTheResult) {
    PlaceRule rule;
    EXPECT_EQ(rule.next(300), 1);
    EXPECT_EQ(rule.next(300), 1);
    // A new team class: its first team is first even with 0, the next equal one shares it.
    EXPECT_EQ(rule.first(0), 1);
    EXPECT_EQ(rule.next(0), 1);
    EXPECT_EQ(rule.next(-1), 3);
}

} // namespace
