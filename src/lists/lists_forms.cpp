/*
 * Hands the form registry a factory lambda per form name and leaves the editor forms to
 * registerEditorForms. The lambdas ignore their arguments and call app::oApp() in their own
 * bodies, so the application object is looked up when a form is created, not during registration.
 */
#include "lists/lists_forms.h"

#include "app/app.h"
#include "lists/frm_etikett_print.h"
#include "lists/frm_etikett_sel.h"
#include "lists/frm_listen_print.h"
#include "lists/frm_statistik.h"
#include "lists/fs_editor.h"
#include "ui/FormRegistry.h"

namespace lists {

void registerListsForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_listen_print"),
        [](const QVariantList&) -> QWidget* { return FrmListenPrint::create(app::oApp()); });
    registerEditorForms();
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_statistik"),
        [](const QVariantList&) -> QWidget* { return new FrmStatistik(app::oApp()); });
    // This form gets just the database of oApp; the others here get oApp itself.
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_etikett_sel"),
        [](const QVariantList&) -> QWidget* { return FrmEtikettSel::create(app::oApp().db()); });
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_etikett_print"),
        [](const QVariantList&) -> QWidget* { return FrmEtikettPrint::create(app::oApp()); });
}

} // namespace lists
