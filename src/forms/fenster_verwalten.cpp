/*
 * Keeps the list of registered form names and finds, raises and centres the windows behind them.
 * Names are trimmed and put in upper case both on entry and on lookup, so case and outer blanks do
 * not matter. List and widgets are independent of each other: activation needs a registered name
 * as well as a living window. As a name may be entered twice, each registration needs its own
 * removal.
 */
#include "forms/fenster_verwalten.h"

#include "ui/FormRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace forms {

namespace {

QString key(const QString& name) {
    return name.trimmed().toUpper();
}

// Index of the first entry equal to the key behind the empty first element; -1 when none.
int indexOf(const QStringList& list, const QString& k) {
    if (k.isEmpty())
        return -1;
    // Starts behind the empty first element, so a hit is at least 1 and callers can test for > 0.
    for (int i = 1; i < list.size(); ++i)
        if (list.at(i) == k)
            return i;
    return -1;
}

} // namespace

QStringList& openWindowList() {
    QStringList& list = ui::FormRegistry::instance().openWindows();
    // Lookups skip index 0, so without this repair a name standing first in the list would never
    // be found.
    if (list.isEmpty() || !list.first().isEmpty())
        list.prepend(QString());
    return list;
}

bool FensterVerwalten::m_add_window(const QString& name) {
    const QString k = key(name);
    if (k.isEmpty())
        return false;
    openWindowList().append(k);
    return true;
}

bool FensterVerwalten::m_remove_window(const QString& name) {
    QStringList& list = openWindowList();
    const int i = indexOf(list, key(name));
    if (i > 0)
        list.removeAt(i);
    return true;
}

bool FensterVerwalten::isRegistered(const QString& name) {
    return indexOf(openWindowList(), key(name)) > 0;
}

QWidget* FensterVerwalten::findWindow(const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    // The form registry is asked first; the scan over all widgets is for forms it does not return.
    if (QWidget* form = ui::FormRegistry::instance().find(wanted))
        return form;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // A control inside a form may carry the same object name, so only top-level windows and
        // direct children of a sub-window count.
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

bool FensterVerwalten::m_activate_window(const QString& name) {
    if (!isRegistered(name))
        return false;
    // A name whose window is gone (released without leaving the list) must not keep the caller
    // from opening the form again.
    QWidget* form = findWindow(name);
    if (!form)
        return false;
    // Inside an MDI area the sub-window, not the form, carries the minimized state and the
    // stacking order.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (form->isMinimized())
            form->showNormal();
        form->raise();
        form->activateWindow();
    }
    form->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void centerWindow(QWidget* form) {
    if (!form)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            // A 600 wide sub-window in a 1000 wide viewport goes to x = 200; one of 1200 would get
            // -100 and is held at 0, which keeps its top left corner in view.
            const QRect r = area->viewport()->rect();
            sub->move(std::max(0, (r.width() - sub->width()) / 2),
                      std::max(0, (r.height() - sub->height()) / 2));
        }
        return;
    }
    if (!form->isWindow())
        return;
    QRect frame;
    if (QWidget* owner = form->parentWidget())
        frame = owner->window()->frameGeometry();
    else if (QScreen* screen = form->screen())
        frame = screen->availableGeometry();
    // With neither parent nor screen the rectangle stays invalid and the form keeps its place.
    if (frame.isValid())
        form->move(frame.center() - QPoint(form->width() / 2, form->height() / 2));
}

} // namespace forms
