// Leaving a club and undoing it, without any user interface: the memberships a saved leaving
// ends, and what the undo puts back (memberships and association reports). Both write through
// and run inside the caller's transaction.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace members {

// Ends the member's open memberships (status "A" or no leaving date) in the club `venr`: status
// "L", `ausdat` = the leaving date. A leaving date that corrects an earlier one (`before`) moves
// the memberships that the earlier date ended (status "L", `ausdat` = `before`) to the new date.
// Other memberships ended before and those of other clubs stay. Nothing happens for an empty
// leaving date.
engine::Status set_austritt(engine::Database& db, const QString& mkqnr, const QString& venr,
                            const engine::Date& austritt, const engine::Date& before);

// What the undo of a leaving did to the reports.
enum class AustrittMeldung {
    None,      // the member has no leaving report that is not overridden
    Delivered, // the leaving was delivered: a new open report of a new member was added
    Cancelled, // the leaving was not delivered: its reports are overridden
};
struct ResetResult {
    AustrittMeldung meldung = AustrittMeldung::None;
    int memberships = 0; // memberships set back to "A"
    engine::Status status;
};

// Undoes the leaving of the member (`mid`, `mkqnr`) whose stored leaving date is `austritt`:
// - reports: the newest leaving report not overridden decides; delivered (1): a fresh open
//   report 41 is added; open (0): every leaving report not overridden gets status 9 and the note
//   "zurückgesetzt am " + today in German form;
// - memberships in club `venr` that the leaving ended (status "L" with that date) become "A"
//   with the leaving date cleared; older ones stay;
// - the member's leaving date `austritt` is cleared.
ResetResult reset_austritt(engine::Database& db, int64_t mid, const QString& mkqnr, const QString& venr,
                           const engine::Date& austritt, const engine::Date& today);

// The lines of the undo's summary.
QStringList resetSummary(const ResetResult& r);

} // namespace members
