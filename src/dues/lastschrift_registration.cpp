/*
 * The bank picker receives the calling object and a number from the first two opening arguments; a
 * missing one arrives at its create() as a null pointer or 0. The direct-debit form ignores its
 * arguments.
 */
#include "dues/lastschrift_registration.h"

#include "app/app.h"
#include "dues/frm_lastschrift.h"
#include "dues/frm_sel_blz.h"
#include "ui/FormRegistry.h"

namespace dues {

void registerLastschriftForms() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("frm_lastschrift"),
                       [](const QVariantList&) -> QWidget* { return new FrmLastschrift(app::oApp().db()); });
    forms.registerForm(QStringLiteral("frm_sel_blz"), [](const QVariantList& args) -> QWidget* {
        return FrmSelBlz::create(app::oApp().db(), args.value(0).value<QObject*>(), args.value(1).toInt());
    });
}

} // namespace dues
