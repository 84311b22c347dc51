/*
 * Registers factories for six member detail forms under their names. A caller passes a
 * QVariantList; the factory checks that a database is set, picks its arguments by position, calls
 * the form's create and wraps the result in a ModalHost. registerDetailForms must run before one
 * of these names is requested from the registry.
 */
#include "app/app.h"
#include "forms/form_edit.h"
#include "forms/modal_host.h"
#include "members/frm_edit_mitgl_dz.h"
#include "members/frm_edit_mitgl_eh.h"
#include "members/frm_edit_mitgl_li.h"
#include "members/frm_edit_mitgl_ll.h"
#include "members/frm_edit_mitgl_mldg.h"
#include "members/frm_edit_mitgl_ve.h"
#include "members/members_registration.h"
#include "ui/FormRegistry.h"

namespace members {

namespace {

// A short argument list is allowed: a missing position gives an invalid QVariant, which toString
// turns into an empty string and toInt into 0.
QVariant arg(const QVariantList& args, int i) {
    return i < args.size() ? args[i] : QVariant();
}

// The member detail forms have no window menu; the notes form has one.
QWidget* modal(forms::EditBase* form) {
    // A null form stays null, so a create that returns nothing reaches the caller as nullptr and
    // not as an empty host.
    return form ? new forms::ModalHost(form, qobject_cast<forms::form_edit*>(form) != nullptr) : nullptr;
}

} // namespace

void registerDetailForms() {
    auto& registry = ui::FormRegistry::instance();
    auto area = [](auto make) {
        // make is captured by value because the registered factory outlives this call. The return
        // type is spelled out so that nullptr and a widget pointer can both be returned.
        return [make](const QVariantList& args) -> QWidget* {
            // Tested before make runs, since the creators below reach into the application object
            // for its database or session.
            if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
                return nullptr;
            return modal(make(args));
        };
    };
    registry.registerForm(QStringLiteral("frm_edit_mitgl_ve"), area([](const QVariantList& a) {
                              return frm_edit_mitgl_ve::create(app::oApp().db(), arg(a, 0).toString(),
                                                               arg(a, 1).toString(), arg(a, 2).toString());
                          }));
    registry.registerForm(QStringLiteral("frm_edit_mitgl_dz"), area([](const QVariantList& a) {
                              return frm_edit_mitgl_dz::create(app::oApp().db(), arg(a, 0).toString(),
                                                               arg(a, 1).toString(), arg(a, 2).toString());
                          }));
    registry.registerForm(QStringLiteral("frm_edit_mitgl_li"), area([](const QVariantList& a) {
                              return frm_edit_mitgl_li::create(app::oApp().db(), arg(a, 0).toString(),
                                                               arg(a, 1).toInt(), arg(a, 2).toInt(),
                                                               arg(a, 3).toString());
                          }));
    registry.registerForm(QStringLiteral("frm_edit_mitgl_eh"), area([](const QVariantList& a) {
                              return frm_edit_mitgl_eh::create(app::oApp().db(), arg(a, 0).toString(),
                                                               arg(a, 1).toInt(), arg(a, 2).toString());
                          }));
    // The report form edits the very rows the member editor shows.
    registry.registerForm(QStringLiteral("frm_edit_mitgl_mldg"), area([](const QVariantList& a) {
                              return frm_edit_mitgl_mldg::create(
                                  app::oApp().datasession(), arg(a, 0).toLongLong(), arg(a, 1).toLongLong(),
                                  arg(a, 2).toString());
                          }));
    registry.registerForm(QStringLiteral("frm_edit_mitgl_ll"), area([](const QVariantList& a) {
                              // The first argument is handed on as a QVariant, so its type reaches
                              // the form unchanged.
                              return frm_edit_mitgl_ll::create(app::oApp().db(), arg(a, 0),
                                                               arg(a, 1).toString());
                          }));
}

} // namespace members
