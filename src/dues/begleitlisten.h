// The two lists that accompany a stored direct-debit run ("Begleitliste" and "Begleitzettel"):
// every debit of the run as the file holds them, printed as PDF into the lists folder (or shown in
// the preview where the program's PDF printer is not ready).
#pragma once

#include "engine/Cursor.h"
#include "report/DataSource.h"

#include <QString>

#include <cstdint>

namespace engine {
class Database;
}

namespace dues {

// The rows of the lists: the debits of the run whose header row is `nidAsatz`, ordered by the
// payer's bank code or name, with the bank's name where the bank table knows the code (its first
// row of that code) and empty where it does not.
engine::Query begleitlistenQuery(int64_t nidAsatz, bool byBlz);

// The values the lists print beside their rows: the club and the name of the run's file.
report::ReportContext begleitlistenContext(engine::Database& db, const QString& dtausName);

// Prints both lists; `dtausName` is the name of the run's file as the lists show it.
void printBegleitlisten(engine::Database& db, int64_t nidAsatz, bool byBlz, const QString& dtausName);

} // namespace dues
