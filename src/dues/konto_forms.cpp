/*
 * Each factory fetches the database from oApp when its form is opened, not at registration, so
 * registering the names touches no database. The account form is handed the opening arguments; the
 * two lists ignore theirs.
 */
#include "dues/konto_forms.h"

#include "app/app.h"
#include "dues/frm_beitrag_liste.h"
#include "dues/frm_beitrag_opliste.h"
#include "dues/frm_edit_mitgl_kto.h"
#include "ui/FormRegistry.h"

namespace dues {

void registerKontoForms() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("frm_edit_mitgl_kto"), [](const QVariantList& args) -> QWidget* {
        return FrmEditMitglKto::create(app::oApp().db(), args);
    });
    forms.registerForm(QStringLiteral("frm_beitrag_liste"),
                       [](const QVariantList&) -> QWidget* { return new FrmBeitragListe(app::oApp().db()); });
    forms.registerForm(QStringLiteral("frm_beitrag_opliste"), [](const QVariantList&) -> QWidget* {
        return FrmBeitragOpliste::create(app::oApp().db());
    });
}

} // namespace dues
