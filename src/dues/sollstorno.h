// Groups of postings and their cancellation. A charging run is known by its due date (`solldat`)
// and its kind of amount (`betragsart`); a group of the cancellation also carries the source
// (`aus_feld`) that tells which member date the run stamped.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/EngineError.h"

#include <QString>

#include <vector>

namespace dues {

struct PostingGroup {
    engine::Value solldat; // the stored due date (NULL stays NULL)
    QString betragsart;
    engine::Value aus_feld; // StornoSoll groups only
};

// The distinct booking years of mitglbu, ascending (postings without a year left out).
engine::Result<std::vector<int>> bookingYears(engine::Database& db);
// The groups of a booking year, ordered by their columns; `withSource` adds aus_feld (StornoSoll).
engine::Result<std::vector<PostingGroup>> postingGroups(engine::Database& db, int buchjahr, bool withSource);

// Postings of these groups already collected by a direct-debit run (einzug true).
engine::Result<int64_t> collectedPostings(engine::Database& db, const std::vector<PostingGroup>& groups);

// Deletes every posting of each group (any booking year and source) and clears the member date
// of the group's source where it holds the group's due date, in one transaction; on failure
// nothing is changed and the error is returned.
engine::Status cancelGroups(engine::Database& db, const std::vector<PostingGroup>& groups);

} // namespace dues
