// The layouts of the 53 tables of an area database, compiled in. This catalogue is the one source
// for creating the tables, the structure update, the index rebuild and the structure listings.
#pragma once

#include "engine/TableDef.h"

#include <QString>
#include <vector>

namespace datastore {

// All area tables in the order in which a new area database creates them.
const std::vector<engine::TableDef>& area_tables();

// The layout of one area table by name (case-insensitive); nullptr when the name is unknown.
const engine::TableDef* area_table(const QString& name);

} // namespace datastore
