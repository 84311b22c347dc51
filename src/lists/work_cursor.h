// A cursor the forms of the list family fill themselves (statistic results, label rows): empty,
// writable, with the given field layout, under `alias` in the form's data session. An open cursor
// of that name is closed first.
#pragma once

#include "engine/DataSession.h"
#include "engine/TableDef.h"

#include <vector>

namespace lists {

engine::Result<engine::Cursor*> openWorkCursor(engine::DataSession& session, const QString& alias,
                                               const std::vector<engine::FieldDef>& fields);

} // namespace lists
