// Where the objects of a layout sit: each in the band whose vertical span holds its vpos (bands
// stacked in record order, from 0 down; an object above the first band belongs to the first),
// at a position local to that band.
//
// No object is dropped because it reaches out of its band: one that reaches below the band is
// clipped to it, and one that starts too low to show its first line (text) or its whole height
// (boxes, vertical lines, pictures) is moved up until it does. Stretching text makes its band
// grow instead. checkFit() refuses a layout in which an object cannot be shown within its band
// even so, for code that makes layouts.
#pragma once

#include "report/Layout.h"
#include "report/Status.h"

#include <vector>

namespace report {

struct BandPlan {
    std::vector<int> records;   // the band records, in record order
    std::vector<double> starts; // where each band begins
    // The band (index into records) that holds an object at vpos; -1 when there is no band.
    int ownerOf(double vpos) const;
};

BandPlan planBands(const Layout& layout);

// What of the object must show within its band: one line of text, the whole of a box, vertical
// line or picture; nothing for a horizontal line or stretching text. Loads the object's font.
double neededHeight(const Record& r);

// Clips (y, h) into a band of `bandHeight`, moving it up where `needed` does not fit below y.
// False when `needed` exceeds the band itself (y is then 0).
bool fitIntoBand(double& y, double& h, double needed, double bandHeight);

// Success when every object fits its band as fitIntoBand places it; otherwise "Die Elemente des
// Berichts <name> passen nicht in ihre Bereiche." with the first such record in the detail.
Status checkFit(const Layout& layout);

} // namespace report
