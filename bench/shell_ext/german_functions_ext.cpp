// A loadable extension of the sqlite3 shell with the program's German collation and functions,
// so that the shell runs the program's own selects (their ORDER BY … COLLATE UNIQWT) as a
// benchmark's baseline: `sqlite3 -cmd ".load <this file> vareno_german_init" …`.
#include "engine/SqlFunctions.h"

#include <sqlite3.h>

extern "C" int vareno_german_init(sqlite3* db, char** /*error*/, const void* /*api*/) {
    return engine::registerGermanFunctions(db);
}
