// Registers the German collation and SQL functions on a connection.
#pragma once

struct sqlite3;

namespace engine {

// UNIQWT collation; short_eq(a, b), vupper(s), like(pattern, text[, escape]); the date parts of
// DateFunctions.h. Returns a SQLite code.
int registerGermanFunctions(sqlite3* db);

} // namespace engine
