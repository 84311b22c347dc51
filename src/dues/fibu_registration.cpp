/*
 * Ties each form name to a function that builds the form on the application's database. Whether
 * the application object exists is checked when a form is asked for, not at registration, so
 * registering does not need it. A null result means there is no form to show.
 */
#include "dues/fibu_registration.h"

#include "app/app.h"
#include "dues/frm_buchen.h"
#include "dues/frm_edit_feinst.h"
#include "dues/frm_edit_konto.h"
#include "dues/frm_edit_steuer.h"
#include "dues/frm_fibu_listen.h"
#include "dues/frm_finanzen.h"
#include "dues/frm_sel_divers.h"
#include "ui/FormRegistry.h"

namespace dues {

namespace {

// A form that could not open its tables has told the user why and is not shown.
template <class Form> QWidget* openedOrNothing(Form* form) {
    // The check comes after construction, so a form that failed already exists and has to be
    // deleted here; otherwise it would leak.
    if (form->opened())
        return form;
    delete form;
    return nullptr;
}

} // namespace

void registerFibuForms() {
    auto& registry = ui::FormRegistry::instance();
    registry.registerForm(QStringLiteral("frm_edit_konto"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? openedOrNothing(new FrmEditKonto(app::oApp().db())) : nullptr;
    });
    registry.registerForm(QStringLiteral("frm_edit_steuer"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? openedOrNothing(new FrmEditSteuer(app::oApp().db())) : nullptr;
    });
    registry.registerForm(QStringLiteral("frm_edit_feinst"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? openedOrNothing(new FrmEditFeinst(app::oApp().db())) : nullptr;
    });
    // From here on the forms come from their own create(), whose result is passed on as it is.
    registry.registerForm(QStringLiteral("frm_buchen"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? FrmBuchen::create(app::oApp().db()) : nullptr;
    });
    registry.registerForm(QStringLiteral("frm_fibu_listen"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? FrmFibuListen::create(app::oApp().db()) : nullptr;
    });
    registry.registerForm(QStringLiteral("frm_finanzen"), [](const QVariantList&) -> QWidget* {
        return app::hasOApp() ? FrmFinanzen::create(app::oApp().db()) : nullptr;
    });
    // calling form, key
    registry.registerForm(QStringLiteral("frm_sel_divers"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        // QVariantList::value gives an invalid QVariant for a missing argument, so the caller
        // becomes null and the key an empty string.
        QObject* caller = args.value(0).value<QObject*>();
        return FrmSelDivers::create(app::oApp().db(), caller, args.value(1).toString());
    });
}

} // namespace dues
