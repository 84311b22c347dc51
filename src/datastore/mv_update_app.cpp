// MvUpdate on the application object: the database of oApp (the open area) and its PDF flag.
#include "datastore/mv_update.h"

#include "app/app.h"

namespace datastore {

namespace {
detail::AppAccessResult appAccess() {
    if (!app::hasOApp())
        return {};
    return {&app::oApp().db(), &app::oApp().pdf_printer_treiber_ok};
}
} // namespace

MvUpdate::MvUpdate() : schema_(engine::kAreaSchema), useApp_(true) {
    detail::g_appAccess = appAccess;
}

} // namespace datastore
