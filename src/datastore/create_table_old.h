// The older table creator: single tables in the layout that preceded the present one. A developer
// tool; nothing in the program calls it.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableDef.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace datastore {

// The names CreateTable knows, in upper case ("BLZ", "AKHG", … "WKAUSW").
QStringList old_table_names();

// The older layout of a table by the name CreateTable takes (upper case, compared exactly);
// nullopt for another name. The table is named after its file ("MIVE" → `mitglve`).
std::optional<engine::TableDef> old_table_layout(const QString& tableName);

// Creates the table `tableName` (upper case, compared exactly) in the older layout in `schema` of
// the open database. `folder` (full path, no trailing separator) is the folder the table's file
// belongs to; it must exist. For "WKAUSW" a table `wkausw` already in the database is removed
// first, in the same transaction. True when the table was created; false for a name that is not
// in the list (nothing is created) and on a failure of the store, whose error goes to `error`.
bool CreateTable(engine::Database& db, const QString& tableName, const QString& folder,
                 engine::EngineError* error = nullptr, const QString& schema = engine::kAreaSchema);

} // namespace datastore
