#include "members/wbk_view.h"

#include "datastore/gen_mv_dbc.h"
#include "engine/Database.h"
#include "ui/ErrorBox.h"

namespace members {

void wbk_view(engine::Database& db, const QString& kind) {
    const std::optional<engine::ViewDef> view = datastore::v_wbk_ve_form(kind.trimmed());
    if (!view)
        return;
    // The old view goes and the new one comes in one transaction, with its write-back metadata.
    if (engine::Status s = db.createView(engine::kAreaSchema, *view); !s)
        ui::showErrorBox(s.error(), kWbkView);
}

} // namespace members
