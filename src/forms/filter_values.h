// The value list of the filter builder for one catalogue field: computed values of the pseudo
// fields, "Ja"/"Nein" for yes/no fields, the distinct values of the field, or the rows of its
// lookup table. Read from the open area's tables; names come only from fixed tables.
#pragma once

#include "engine/Database.h"
#include "forms/filter_text.h"
#include "forms/pool_expressions.h"

#include <QStringList>
#include <vector>

namespace forms {

struct ValueList {
    int columns = 1;
    std::vector<QStringList> rows; // the first column is the value taken
};

ValueList filterValues(const engine::Database& db, const FilterField& field, int currentYear,
                       const TableLookup& tables);

// The label wizard's value list: the rows of its own lookup tables (`plz`, `blz`, `abt`, `lvve`,
// `sb`, `sk`, `grp`, `fkt`, `org`), nothing for any other lookup table, and the distinct values
// of the field in its main table when it has none (yes/no fields included).
ValueList labelFilterValues(const engine::Database& db, const FilterField& field, const TableLookup& tables);

} // namespace forms
