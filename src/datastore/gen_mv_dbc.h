// Creation of an area database: make_db builds a container with all tables and views, the
// MakeTable_<TABLE> family creates one table each (also alone, on an open container).
#pragma once

#include "datastore/area_table_list.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/ViewDef.h"

#include <QString>
#include <optional>
#include <vector>

namespace datastore {

// Builds the container mv<pnbid>.dbc in the folder `pcdbdir` (full path) with all area tables and
// views. Refuses (false) without a folder or with area number 0, when the container is the open
// area's, when a database of that name is open, when the user keeps the files of a non-empty
// folder, or when the folder cannot be used. True once the database was created; false when its
// creation failed (the error box has been shown). The open area stays attached and current.
bool make_db(engine::Database& db, int pnbid = 0, const QString& pcdbdir = {});

// Shows the text in the small wait window without waiting for a key.
void DisplayStatus(const QString& lcmessage);

// The nine area views, in creation order (make_db creates them after the tables).
const std::vector<engine::ViewDef>& area_views();
// One view by name (case-insensitive); nullptr for an unknown name.
const engine::ViewDef* area_view(const QString& name);
// The view v_wbk_ve over the firearm cards in its club form (kind "V", the form a new database
// gets) or its member form ("M"); nullopt for any other kind.
std::optional<engine::ViewDef> v_wbk_ve_form(const QString& kind);
// Creates the views of area_views() in `schema`, showing "Creating view <VIEW>..." before each.
engine::Status create_area_views(engine::Database& db, const QString& schema);

// One creation procedure per area table: creates the table with its tags (and, for `wbk`, its
// field comments) from its layout in the schema catalogue, in `schema` (the open area by default).
// The table must not exist there yet.
using MakeTableFn = engine::Status (*)(engine::Database& db, const QString& schema);

struct MakeTableEntry {
    const char* table; // upper case, as in MakeTable_<TABLE>
    MakeTableFn make;
};

// All 53 procedures by table name, in the creation order of make_db.
const std::vector<MakeTableEntry>& make_table_registry();
// The procedure of a table by name (case-insensitive); nullptr for an unknown name.
MakeTableFn make_table_function(const QString& table);

#define VARENO_DECLARE_MAKE_TABLE(UPPER, lower)                                                              \
    engine::Status MakeTable_##UPPER(engine::Database& db, const QString& schema = engine::kAreaSchema);
VARENO_AREA_TABLE_LIST(VARENO_DECLARE_MAKE_TABLE)
#undef VARENO_DECLARE_MAKE_TABLE

} // namespace datastore
