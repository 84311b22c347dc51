#include "competitions/competitions_forms.h"

#include "app/app.h"
#include "competitions/frm_us.h"
#include "competitions/frm_vb_mldg.h"
#include "ui/FormRegistry.h"

namespace competitions {

void registerCompetitionForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_vb_mldg"),
        [](const QVariantList&) -> QWidget* { return frm_vb_mldg::create(app::oApp()); });
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_us"), [](const QVariantList& args) -> QWidget* { return frm_us::create(args); });
}

} // namespace competitions
