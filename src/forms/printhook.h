// How edit forms hand a report to the print service. A form's `oPRN` is a PrintHook: given the
// report layout name and the record filter (empty: every row) it opens the report output dialog
// and answers whether it could. The program installs the print service as the default hook once;
// forms take the default when they are created, tests put their own in.
#pragma once

#include "engine/Filter.h"

#include <QString>
#include <functional>

namespace forms {

using PrintHook = std::function<bool(const QString& report, const engine::Filter& filter)>;

// The hook new forms take as their `oPRN` (empty until the program installs one; an empty hook
// prints nothing and answers false).
PrintHook& defaultPrintHook();
void setDefaultPrintHook(PrintHook hook);

// Calls the hook when it is set.
bool printWith(const PrintHook& hook, const QString& report, const engine::Filter& filter);

} // namespace forms
