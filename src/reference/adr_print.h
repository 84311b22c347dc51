// Printing one address-book entry with the layout adr_daten: the entry's own fields come from the
// `adr` cursor; the name of its address group and of its club, which the entry holds only as
// numbers, come with the run as the values _grp and _verein.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "forms/edit_base.h"
#include "report/DataSource.h"

namespace reference {

// The values adr_daten prints besides the entry's fields: _grp, the group's `grp_bez`, and
// _verein, the club's long name from the association's directory or else from the own club
// table (both empty when nothing is found).
report::ReportContext adrDatenContext(engine::Database& db, const engine::Value& grpId,
                                      const engine::Value& venr);

// The row condition of the print: `adr_id` equal to the entry's.
engine::Filter adrDatenFilter(const engine::Cursor& adr);

// Hands adr_daten with the current entry of `adr` (selected in the form's session) to the report
// output dialog; a print hook installed for all forms takes the report instead.
bool printAdrDaten(forms::EditBase& form, engine::Cursor& adr);

} // namespace reference
