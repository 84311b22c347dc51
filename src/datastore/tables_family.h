// Internal: the table layouts grouped by family; area_schema.cpp puts them in creation order.
#pragma once

#include "engine/TableDef.h"

#include <vector>

namespace datastore::detail {

std::vector<engine::TableDef> member_tables();      // mitgl and its sub-tables, reports, firearm cards
std::vector<engine::TableDef> club_tables();        // own club, club directory, association structure
std::vector<engine::TableDef> reference_tables();   // sport and general reference tables, order, tbl_def
std::vector<engine::TableDef> dues_tables();        // postings, dues rates, direct debit, cash book
std::vector<engine::TableDef> competition_tables(); // entries, evaluation, configuration, venues

} // namespace datastore::detail
