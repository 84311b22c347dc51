/*
 * Registers two factories that build a form from a positional argument list. The helpers accept a
 * list that is too short, so callers may leave off trailing arguments. The sort factory must first
 * find the data session that holds the table.
 */
#include "program/list_forms_registration.h"

#include "engine/DataSession.h"
#include "forms/caller_session.h"
#include "forms/filter_dialog.h"
#include "forms/sort_dialog.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

namespace program {

namespace {

// A missing argument, or one that holds no QObject, gives nullptr. Only the upper end is checked,
// so i must not be negative.
QObject* objectArg(const QVariantList& args, int i) {
    return i < args.size() ? args[i].value<QObject*>() : nullptr;
}

QString textArg(const QVariantList& args, int i) {
    return i < args.size() ? args[i].toString() : QString();
}

} // namespace

void registerListForms() {
    auto& registry = ui::FormRegistry::instance();
    // alias, the table's own index (not used), custom index name, calling form (may be absent)
    registry.registerForm(QStringLiteral("_sort"), [](const QVariantList& args) -> QWidget* {
        const QString alias = textArg(args, 0).trimmed();
        QObject* from = objectArg(args, 3);
        // The form takes the session by reference, so without one the user gets a message and the
        // caller a null widget.
        engine::DataSession* session = forms::sessionHolding(alias, from);
        if (!session) {
            ui::messageBox(QStringLiteral("Keine aktuelle Tabelle"), QStringLiteral("Sortieren"),
                           ui::Icon::None, ui::Buttons::Ok);
            return nullptr;
        }
        return new forms::_sort(*session, alias, textArg(args, 1), textArg(args, 2),
                                qobject_cast<QWidget*>(from));
    });
    // the calling form
    registry.registerForm(QStringLiteral("_filterdialog"), [](const QVariantList& args) -> QWidget* {
        return new forms::_filterdialog(objectArg(args, 0));
    });
}

} // namespace program
