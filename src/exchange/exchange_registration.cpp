#include "exchange/exchange_registration.h"

#include "exchange/frm_import.h"
#include "exchange/legacy_import.h"
#include "ui/FormRegistry.h"

namespace exchange {

void registerExchangeForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_import"),
        [](const QVariantList& args) -> QWidget* { return FrmImport::create(args); });
    registerLegacyProcedures();
}

} // namespace exchange
