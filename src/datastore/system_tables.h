// The system tables of tblsys that are shipped as seed rows: their layouts and their loading into
// the attached system file `sys` from the seed text files <tblsys>/<table>.txt (UTF-8, fields
// separated by ";", first line the field names). Tables the program writes at run time (such as
// the protocol `tbl_prot`) are not in this list and are never touched.
//
// Adding a seeded system table: its TableDef in system_tables() and its seed file in
// share/tblsys (then raise share/tblsys/VERSION).
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>
#include <vector>

namespace datastore {

// The seeded system tables (`mvtbls`, …) in loading order.
const std::vector<engine::TableDef>& system_tables();
// One of them by name (case-insensitive); nullptr for a name not in the list.
const engine::TableDef* system_table(const QString& name);

// Makes the seeded system tables good in `schema` from the seed files in `tblsysFolder`: a table
// that is missing is created and filled; an existing one is brought to its layout (missing fields
// added) and its rows are replaced when the folder's seed version (its VERSION file) is newer than
// the version its rows were loaded from. A table whose seed file is missing is left as it is. A
// seed file with an unknown field or an unreadable value changes nothing of its table and is
// reported in the result; the other tables are still loaded.
engine::Status ensure_system_tables(engine::Database& db, const QString& tblsysFolder,
                                    const QString& schema = engine::kSysSchema);

// Reads one seed file into rows in the order of `def`'s fields (fields the file does not name
// take their initial value). Errors name the file and the line.
engine::Result<std::vector<std::vector<engine::Value>>> read_seed_file(const engine::TableDef& def,
                                                                       const QString& path);

} // namespace datastore
