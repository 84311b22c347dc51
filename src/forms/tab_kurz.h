// The short list of a lookup table: the cursor `tab_kurz` (tabname = heading, kennung = the key as
// shown, Bezeichnung = the label) that the report `tab_kurz` prints.
#pragma once

#include "engine/EngineError.h"

#include <QString>

namespace engine {
class Cursor;
class DataSession;
} // namespace engine

namespace forms {

// The heading of the short list of `table` (empty for a table without a short list of its own).
QString tabKurzHeading(const QString& table);

// Opens `tab_kurz` in `session` (an older one is closed first) over the area table `table`.
// A table without a short list of its own lists its first field as the key and its second as the
// label under its own name.
engine::Result<engine::Cursor*> buildTabKurz(engine::DataSession& session, const QString& table);

} // namespace forms
