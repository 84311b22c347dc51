/*
 * Ties each form name to a small factory that builds the widget. The database is fetched from oApp
 * inside the factory, when a form is opened, not at registration.
 */
#include "dues/dues_forms.h"

#include "app/app.h"
#include "dues/frm_beitrag_prot.h"
#include "dues/frm_beitrag_soll.h"
#include "dues/frm_edit_beitrag.h"
#include "ui/FormRegistry.h"

namespace dues {

void registerDuesForms() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("frm_beitrag_soll"),
                       [](const QVariantList&) -> QWidget* { return new FrmBeitragSoll(app::oApp().db()); });
    forms.registerForm(QStringLiteral("frm_beitrag_prot"), [](const QVariantList& args) -> QWidget* {
        // Without an argument, value(0) gives an invalid variant and create() receives an empty
        // mode.
        return FrmBeitragProt::create(app::oApp().db(), args.value(0).toString());
    });
    forms.registerForm(QStringLiteral("frm_edit_beitrag"), [](const QVariantList&) -> QWidget* {
        return FrmEditBeitrag::create(app::oApp().db());
    });
}

} // namespace dues
