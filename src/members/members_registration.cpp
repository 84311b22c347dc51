#include "members/members_registration.h"

#include "app/app.h"
#include "forms/caller_session.h"
#include "members/frm_edit_mitgl.h"
#include "members/frm_search_mitgl.h"
#include "members/frm_sel.h"
#include "ui/FormRegistry.h"

namespace members {

namespace {

QVariant arg(const QVariantList& args, int i) {
    return i < args.size() ? args[i] : QVariant();
}

bool flag(const QVariantList& args, int i) {
    const QVariant v = arg(args, i);
    return v.isValid() && v.toBool();
}

} // namespace

void registerMemberForms() {
    auto& registry = ui::FormRegistry::instance();
    registry.registerForm(QStringLiteral("frm_edit_mitgl"), [](const QVariantList&) -> QWidget* {
        if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
            return nullptr;
        return frm_edit_mitgl::open(app::oApp().datasession());
    });
    registry.registerForm(QStringLiteral("frm_search_mitgl"), [](const QVariantList& args) -> QWidget* {
        const QString alias = arg(args, 0).toString().trimmed();
        QObject* caller = arg(args, 1).value<QObject*>();
        engine::DataSession* session = forms::sessionHolding(alias, caller);
        if (!session || !session->cursor(alias))
            return nullptr;
        return new frm_search_mitgl(*session, alias, qobject_cast<QWidget*>(caller));
    });
    registry.registerForm(QStringLiteral("frm_sel_mitgl"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        return new frm_sel_mitgl(app::oApp().db(), arg(args, 0).toString(), flag(args, 1), flag(args, 2));
    });
    registry.registerForm(QStringLiteral("frm_sel_plz"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        return new frm_sel_plz(app::oApp().db(), flag(args, 0));
    });
    registerDetailForms();
}

} // namespace members
