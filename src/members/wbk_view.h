// The maintenance routine `wbk_view`: rebuilds the view v_wbk_ve over the firearm cards of one
// owner in the open area, in its club form ("V") or its member form ("M"). Any other kind leaves
// the view as it is. Run by name; no form calls it.
#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace members {

inline const QString kWbkView = QStringLiteral("wbk_view");

// Replaces v_wbk_ve in the area schema; a failure shows the standard error box and the view that
// was there stays.
void wbk_view(engine::Database& db, const QString& kind);

} // namespace members
