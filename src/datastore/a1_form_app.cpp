// a1_form on the application object's open area, and its registration.
#include "datastore/a1_form.h"

#include "app/app.h"
#include "app/constants.h"
#include "app/presence.h"

#include <QMdiArea>

#include "ui/FormRegistry.h"

namespace datastore {

// Returns nullptr without an application object. The context's backup stays empty, so the form
// uses run_mv_backup, and both schema names keep their defaults. The form has no parent here, so
// the caller has to take ownership.
QWidget* make_a1_form() {
    if (!app::hasOApp())
        return nullptr;
    A1Context ctx;
    ctx.db = &app::oApp().db();
    ctx.tblsysFolder = app::oApp().akt_tblsys;
    ctx.quit = [] { app::AppQuit(app::CANCEL_PROG); };
    // A holder that is not ok is destroyed on return, and the nullptr makes m_run stop.
    ctx.areaToItself = []() -> std::shared_ptr<void> {
        auto alone = std::make_shared<app::AreaToItself>(app::oApp());
        return alone->ok() ? alone : nullptr;
    };
    return new A1Form(std::move(ctx));
}

// Registers a factory, so a form is built on request and with the area open at that time.
void register_a1_form() {
    ui::FormRegistry::instance().registerForm(QStringLiteral("a1_form"),
                                              [](const ui::FormRegistry::Args&) { return make_a1_form(); });
}

} // namespace datastore
