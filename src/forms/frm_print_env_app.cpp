// The print-margin form on the application: its entry in the form registry and oApp.set_druck_rand.
#include "forms/frm_print_env.h"

#include "app/app.h"
#include "ui/FormRegistry.h"

#include <QMdiArea>

namespace forms {

void registerFrmPrintEnv() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_print_env"),
        [](const ui::FormRegistry::Args&) { return new FrmPrintEnv(app::oApp().akt_report_dir); });
}

PatchResult set_druck_rand(const QString& layout) {
    return setPrintMargin(app::oApp().akt_report_dir, layout);
}

} // namespace forms
