/*
 * Binds form names to factories that build the widget when they are called, not at registration,
 * and registers the legacy procedures along the way.
 */
#include "exchange/exchange_registration.h"

#include "app/app.h"
#include "exchange/frm_abgleich.h"
#include "exchange/frm_import.h"
#include "exchange/frm_mitgl_export.h"
#include "exchange/legacy_import.h"
#include "ui/FormRegistry.h"

namespace exchange {

void registerExchangeForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_import"),
        [](const QVariantList& args) -> QWidget* { return FrmImport::create(args); });
    // The call arguments are dropped here; the form gets the application object, fetched when the
    // factory runs.
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_mitgl_export"),
        [](const QVariantList&) -> QWidget* { return new FrmMitglExport(app::oApp()); });
    registerLegacyProcedures();
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_abgleich"),
        [](const QVariantList& args) -> QWidget* { return FrmAbgleich::create(args); });
}

} // namespace exchange
