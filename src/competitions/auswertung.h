// "Auswerten" of the print form: the entries' results and team data carried into the evaluation
// rows, then the individual places per discipline and class and the team places per team class,
// each by the place rule (competitions/platz.h). A run over the open area's tables, without a
// window; the form shows its messages.
#pragma once

#include "engine/EngineError.h"

namespace engine {
class Database;
}

namespace competitions {

// Result take-over: every evaluation row whose id is an entry's id followed by its class code
// takes the entry's individual result, and for a team member its team class and team result (else
// an empty class and 0); both places become 0. Evaluation rows without an entry stay as they are.
engine::Status m_akt_wertung(engine::Database& db);

// Individual places: the rows of each `dzak_e` ranked by `ergebnis_e` into `platz_e`.
engine::Status rankIndividual(engine::Database& db);

// Team places: within each `dzak_m` of the rows in a team, each team (one combination of team
// result, club and team number) ranked by its result, then club and number, into `platz_m` of
// all its rows.
engine::Status rankTeams(engine::Database& db);

// The three steps in one transaction: on failure nothing is changed.
engine::Status auswerten(engine::Database& db);

} // namespace competitions
