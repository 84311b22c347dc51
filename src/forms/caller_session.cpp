/*
 * Finds the data session a dialog should work on by trying likely starting objects in turn and
 * climbing from each through its parents until a form has the alias open. callerTables recognises
 * the forms; the first hit wins.
 */
#include "forms/caller_session.h"

#include "engine/DataSession.h"
#include "forms/daten_pos_check.h"
#include "forms/edit_base.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace forms {

CallerTables callerTables(QObject* form) {
    if (auto* edit = qobject_cast<EditBase*>(form))
        return {&edit->session(), edit->_acheckAlias};
    if (auto* list = dynamic_cast<DatenPosForm*>(form))
        return {&list->dataSession(), list->_acheckAlias};
    return {};
}

namespace {

// Any control inside a form will do as a start, as its parents lead to the form; a form without
// the alias is passed over and the climb goes on. A null start gives nullptr.
engine::DataSession* holding(QObject* start, const QString& alias) {
    for (QObject* o = start; o; o = o->parent()) {
        CallerTables t = callerTables(o);
        if (t.session && t.session->isOpen(alias))
            return t.session;
    }
    return nullptr;
}

} // namespace

engine::DataSession* sessionHolding(const QString& alias, QObject* form) {
    if (alias.trimmed().isEmpty())
        return nullptr;
    if (engine::DataSession* s = holding(form, alias))
        return s;
    if (engine::DataSession* s = holding(QApplication::focusWidget(), alias))
        return s;
    // The focus may lie where no parent has the alias open, so the active MDI child is asked next.
    if (QMdiArea* host = ui::FormRegistry::instance().host())
        if (QMdiSubWindow* sub = host->activeSubWindow())
            if (engine::DataSession* s = holding(sub->widget(), alias))
                return s;
    if (engine::DataSession* s = holding(QApplication::activeWindow(), alias))
        return s;
    const QList<QWidget*> open = ui::FormRegistry::instance().openForms();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (engine::DataSession* s = holding(*it, alias))
            return s;
    return nullptr;
}

} // namespace forms
