// The status bar's hint on a new area: what the user has to do before the first member can be
// saved. It names the missing club ("Daten" > "Verein") and the reference tables that members and
// the club need and that are still empty ("Daten" > "Tabellen"); with everything there it is gone.
#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace frame {

// The hint for the open area of `db`; empty when nothing is missing or no area is open.
QString nextStepHint(engine::Database& db);

// Shows the hint of the open area in the status bar (clears a hint shown before once it is no
// longer needed; other messages stay).
void showNextStep();

} // namespace frame
