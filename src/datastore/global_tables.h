// Tables of the global folder (tblglb.db, the connection's main database) that the program
// creates itself when they are missing: list definitions, label sheets, letters. Their rows are
// the users' own and are never replaced; only missing fields are added.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

namespace datastore {

// Makes `def` good in `schema`: a missing table is created empty; an existing one receives the
// fields of `def` that it lacks. Existing rows are kept as they are.
engine::Status ensure_global_table(engine::Database& db, const engine::TableDef& def,
                                   const QString& schema = engine::kMainSchema);

} // namespace datastore
