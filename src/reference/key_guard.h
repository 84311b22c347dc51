// What every write of a reference table's rows passes, whichever form, button or move writes
// them: no row is stored without its key, and a key that rows of other tables use is not changed
// (those rows would point at nothing). The referring tables are those of the table's delete check,
// asked through the same query.
#pragma once

#include "reference/ref_table_def.h"

namespace reference {

inline const QString kChangeRefused =
    QStringLiteral("Änderung nicht möglich.\nWird von anderer Tabelle gesperrt.");
inline const QString kKeyMissing = QStringLiteral("Schlüssel fehlt.");

// The refusal of writing the pending rows of `c`, the cursor on the table of `def`; passed when
// every pending row (marked deleted ones aside) has a key and keeps a used key unchanged.
CheckResult keyWriteRefusal(const RefTableDef& def, const engine::Cursor& c);

// Shows the refusal, if any; true when the write may go on.
bool keyWriteAllowed(const RefTableDef& def, const engine::Cursor& c);

} // namespace reference
