// SQL functions over stored dates: zyear, zmonth, zday and zdow. They are the one rule for
// "an empty date counts as year 0": '' gives 0, NULL gives NULL, a date or date-time text gives
// its year, month, day or weekday (1 Sunday … 7 Saturday). Text that is no date gives 0 as well.
#pragma once

struct sqlite3;

namespace engine {

// Registers zyear(d), zmonth(d), zday(d) and zdow(d). Returns a SQLite code.
int registerDateFunctions(sqlite3* db);

} // namespace engine
