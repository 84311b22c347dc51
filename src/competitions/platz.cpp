/*
 * Numbers results so that ties share a place, carrying the place, the ties and the last result
 * from call to call.
 */
#include "competitions/platz.h"

namespace competitions {

int PlaceRule::next(int64_t result) {
    if (result != previous_) {
        place_ += 1 + ties_;
        ties_ = 0;
    } else {
        ++ties_;
    }
    previous_ = result;
    return place_;
}

int PlaceRule::first(int64_t result) {
    // After first(0) a following next(0) shares place 1, because previous_ already holds 0.
    place_ = 1;
    ties_ = 0;
    previous_ = result;
    return place_;
}

std::vector<int> places(const std::vector<int64_t>& descending) {
    PlaceRule rule;
    std::vector<int> out;
    out.reserve(descending.size());
    for (int64_t r : descending)
        out.push_back(rule.next(r));
    return out;
}

} // namespace competitions
