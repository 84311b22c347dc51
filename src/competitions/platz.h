// The place rule of every competition ranking: the individual and team places of "Auswerten" and
// the places the team result lists compute while they print.
//
// The rows of one group are taken in descending order of result. A row whose result differs from
// the one before moves the place on by one plus the ties passed since; a row with the same result
// shares the place. Results 100, 100, 90, 90, 80 give 1, 1, 3, 3, 5. The previous result starts
// at 0, so a group whose best result is 0 keeps place 0 for its zeros (not placed), while zeros
// after better results get an ordinary place.
#pragma once

#include <cstdint>
#include <vector>

namespace competitions {

class PlaceRule {
public:
    // The place of the next row of the group.
    int next(int64_t result);
    // Starts the count anew with this row at place 1, whatever its result.
    int first(int64_t result);

private:
    int place_ = 0;
    int ties_ = 0;
    int64_t previous_ = 0;
};

// The places of one group's results, given in descending order.
std::vector<int> places(const std::vector<int64_t>& descending);

} // namespace competitions
