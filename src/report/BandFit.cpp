/*
 * Works out which band each object belongs to and whether its essential part can be shown there.
 * planBands() stacks the bands into running start positions, ownerOf() finds the band for a
 * position, and neededHeight() gives the least height that must show. checkFit() joins them,
 * running fitIntoBand() on copies, so the layout itself stays unchanged.
 */
#include "report/BandFit.h"

#include "report/Fonts.h"
#include "report/Units.h"

#include <algorithm>

namespace report {

int BandPlan::ownerOf(double vpos) const {
    if (starts.empty())
        return -1;
    int owner = 0;
    for (size_t b = 0; b < starts.size(); ++b) {
        // The last band starting at or above vpos wins: with starts 0, 100 and 250, vpos 120 gives
        // band 1. A negative vpos keeps 0, and one below all bands gets the last.
        if (starts[b] <= vpos + units::epsilon)
            owner = int(b);
    }
    return owner;
}

BandPlan planBands(const Layout& layout) {
    BandPlan plan;
    double pos = 0;
    const QList<Record>& recs = layout.records();
    for (int i = 0; i < recs.size(); ++i) {
        if (recs[i].objtype != ObjType::Band)
            continue;
        plan.records.push_back(i);
        plan.starts.push_back(pos);
        pos += recs[i].height;
    }
    return plan;
}

double neededHeight(const Record& r) {
    switch (r.objtype) {
    case ObjType::Text:
    case ObjType::Field: {
        if (r.stretch)
            return 0;
        const FontSpec font{familyForFace(r.fontface), r.fontstyle, r.fontsize};
        Fonts& fonts = Fonts::instance();
        // Without the font there is no line height to ask for, so the text then places no demand
        // on its band.
        if (!fonts.load(font.family, font.style))
            return 0;
        return fonts.lineHeight(font);
    }
    case ObjType::Line:
        return r.width >= r.height ? 0 : r.height;
    case ObjType::Box:
    case ObjType::Picture:
        return r.height;
    default:
        return 0;
    }
}

bool fitIntoBand(double& y, double& h, double needed, double bandHeight) {
    y = std::max(0.0, y);
    // With a band of 10, needed 4, y 8 and h 5, y moves up to 6 and h is then cut to 4.
    if (y + needed > bandHeight + units::epsilon)
        y = std::max(0.0, bandHeight - needed);
    if (y + h > bandHeight + units::epsilon)
        h = std::max(needed, bandHeight - y);
    return needed <= bandHeight + units::epsilon;
}

Status checkFit(const Layout& layout) {
    const BandPlan plan = planBands(layout);
    const QList<Record>& recs = layout.records();
    for (int i = 0; i < recs.size(); ++i) {
        const Record& r = recs[i];
        if (r.objtype == ObjType::Band || r.objtype == ObjType::Header)
            continue;
        const int owner = plan.ownerOf(r.vpos);
        const double bandHeight = owner < 0 ? 0 : recs[plan.records[owner]].height;
        double y = owner < 0 ? r.vpos : r.vpos - plan.starts[owner];
        double h = r.height;
        const double needed = neededHeight(r);
        // The test for a missing band comes first, so fitIntoBand() runs only with a real band
        // height.
        if (owner < 0 || !fitIntoBand(y, h, needed, bandHeight))
            return Status::failure(
                QStringLiteral("Die Elemente des Berichts %1 passen nicht in ihre Bereiche.")
                    .arg(layout.displayName()),
                QStringLiteral("Datensatz %1 (%2): %3 cm hoch, der Bereich %4 cm")
                    .arg(i + 1)
                    .arg(r.expr)
                    .arg(needed / units::perCm, 0, 'f', 2)
                    .arg(bandHeight / units::perCm, 0, 'f', 2));
    }
    return Status::success();
}

} // namespace report
