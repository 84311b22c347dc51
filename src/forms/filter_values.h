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

// The fields a wizard offers for `pool`: the rows of the field catalogue `tblfields` whose
// `langbez` is the pool's name and whose `for_list` is set, ordered by display name.
engine::Result<std::vector<FilterField>> poolFields(const engine::Database& db, const QString& pool);

ValueList filterValues(const engine::Database& db, const FilterField& field, int currentYear,
                       const TableLookup& tables);

// The label wizard's value list: the rows of its own lookup tables (`plz`, `blz`, `abt`, `lvve`,
// `sb`, `sk`, `grp`, `fkt`, `org`), nothing for any other lookup table, and the distinct values
// of the field in its main table when it has none (yes/no fields included).
ValueList labelFilterValues(const engine::Database& db, const FilterField& field, const TableLookup& tables);

// The member export's value list: computed values of the age, birth and years-since-entry pseudo
// fields, the rows of `status` for "STATUS", the rows of its lookup tables (`plz`, `blz`, `abt`,
// `lvve`, `sb`, `sk`, `grp`, `fkt`, `org`, and `telbez` with "kein Telefon" first), nothing for any
// other lookup table, and the distinct values of the field in its main table when it has none
// (yes/no values as ".T." and ".F.").
ValueList exportFilterValues(const engine::Database& db, const FilterField& field, int currentYear,
                             const TableLookup& tables);

} // namespace forms
