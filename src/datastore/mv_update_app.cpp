// MvUpdate on the application object: the database of oApp (the open area) and its PDF flag.
#include "datastore/mv_update.h"

#include "frame/app.h"

namespace datastore {

namespace {
detail::AppAccessResult appAccess() {
    if (!frame::hasOApp())
        return {};
    return {&frame::oApp().db(), &frame::oApp().pdf_printer_treiber_ok};
}
} // namespace

MvUpdate::MvUpdate() : schema_(engine::kAreaSchema), useApp_(true) {
    detail::g_appAccess = appAccess;
}

} // namespace datastore
