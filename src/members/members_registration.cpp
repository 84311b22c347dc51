/*
 * Connects form names, and one procedure name, to the code that opens them. The lambdas run when a
 * name is opened, not at registration, so they test the application object, the open area or the
 * session at that moment and answer nullptr when a form cannot be built. Arguments arrive as a
 * plain list read by position through arg and flag.
 */
#include "members/members_registration.h"

#include "app/app.h"
#include "app/procedures.h"
#include "engine/DataSession.h"
#include "forms/caller_session.h"
#include "members/frm_edit_mitgl.h"
#include "members/frm_edit_mitgl_fkt.h"
#include "members/frm_edit_mitgl_fkt_add.h"
#include "members/frm_edit_wbk.h"
#include "members/frm_search_mitgl.h"
#include "members/frm_sel.h"
#include "members/frmve_mitgl.h"
#include "members/wbk_view.h"
#include "ui/FormRegistry.h"

namespace members {

namespace {

// A position past the end gives an invalid QVariant, which turns into an empty text or a null
// pointer, so callers may leave out trailing arguments.
QVariant arg(const QVariantList& args, int i) {
    return i < args.size() ? args[i] : QVariant();
}

// A missing argument counts as false.
bool flag(const QVariantList& args, int i) {
    const QVariant v = arg(args, i);
    return v.isValid() && v.toBool();
}

// The pickers read their table through the set of the form that holds it open (the member
// editor's shared set), so that what was entered there and not yet saved is listed too.
const engine::Cursor* callersTable(const QString& alias) {
    // Looked up each time a picker opens, because the holding form may have opened or closed
    // since. Without such a form the result is nullptr, which the pickers accept.
    engine::DataSession* session = forms::sessionHolding(alias, nullptr);
    return session ? session->cursor(alias) : nullptr;
}

} // namespace

// Needs no open area, since nothing here reads the database until a form is opened.
void registerMemberForms() {
    auto& registry = ui::FormRegistry::instance();
    registry.registerForm(QStringLiteral("frm_edit_mitgl"), [](const QVariantList&) -> QWidget* {
        if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
            return nullptr;
        // The editor gets the application's data session, while the forms below that take db()
        // work on the database directly.
        return frm_edit_mitgl::open(app::oApp().datasession());
    });
    registry.registerForm(QStringLiteral("frm_edit_mitgl_fkt"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
            return nullptr;
        return frm_edit_mitgl_fkt::open(app::oApp().db(), arg(args, 0).toString(), arg(args, 1).toString());
    });
    registry.registerForm(QStringLiteral("frm_edit_mitgl_fkt_add"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
            return nullptr;
        return new frm_edit_mitgl_fkt_add(app::oApp().db(), arg(args, 0).toString());
    });
    // The cards work on the tables of the form that opened them (member editor, club form set).
    registry.registerForm(QStringLiteral("frm_edit_wbk"), [](const QVariantList& args) -> QWidget* {
        // No test for an open area is needed: the session that holds `wbk` is the condition, and
        // without one there are no cards to work on.
        engine::DataSession* session = forms::sessionHolding(QStringLiteral("wbk"), nullptr);
        if (!session)
            return nullptr;
        return frm_edit_wbk::open(*session, arg(args, 0).toString(), arg(args, 1).toString(),
                                  arg(args, 2).toString());
    });
    registry.registerForm(QStringLiteral("frmve_mitgl"), [](const QVariantList&) -> QWidget* {
        if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
            return nullptr;
        return new frmve_mitgl(app::oApp().db());
    });
    // A procedure rather than a form: it answers an empty value whether or not the view was
    // opened, so the caller cannot tell the two apart.
    app::Procedures::registerProcedure(kWbkView, [](const QVariantList& args) -> QVariant {
        if (app::hasOApp() && !app::oApp().aktdb.isEmpty())
            wbk_view(app::oApp().db(), arg(args, 0).toString());
        return {};
    });
    registry.registerForm(QStringLiteral("frm_search_mitgl"), [](const QVariantList& args) -> QWidget* {
        const QString alias = arg(args, 0).toString().trimmed();
        // A missing or foreign argument gives a null caller, and sessionHolding is then asked by
        // alias alone.
        QObject* caller = arg(args, 1).value<QObject*>();
        engine::DataSession* session = forms::sessionHolding(alias, caller);
        if (!session || !session->cursor(alias))
            return nullptr;
        // A caller that is not a widget gives a null parent, and the search form then opens
        // without one.
        return new frm_search_mitgl(*session, alias, qobject_cast<QWidget*>(caller));
    });
    registry.registerForm(QStringLiteral("frm_sel_mitgl"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        // The club number may be empty, which lists one row per member; the two flags follow the
        // constructor's order, closing `mitgl` first, then "Selbstzahler".
        return new frm_sel_mitgl(app::oApp().db(), arg(args, 0).toString(), flag(args, 1), flag(args, 2),
                                 callersTable(QStringLiteral("mitgl")));
    });
    registry.registerForm(QStringLiteral("frm_sel_plz"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        return new frm_sel_plz(app::oApp().db(), flag(args, 0), callersTable(QStringLiteral("plz")));
    });
    registerDetailForms();
}

} // namespace members
