/*
 * Finds widgets and form sets by object name, by the "formSet" property or by the methods their
 * meta-object lists, and then calls, shows, hides or clicks them. The lookups answer nullptr when
 * nothing fits, and the acting functions accept nullptr, so a lookup can be passed straight on to
 * an action.
 */
#include "frame/form_access.h"

#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QWidget>

namespace frame {

namespace {

constexpr const char* kFormSet = "formSet";

// Compares names only, so a _do_function for an int and one for a QString both count. Inherited
// methods are included in methodCount.
bool offersMethod(const QObject* object, const char* name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name)
            return true;
    return false;
}

QWidget* frameOf(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

} // namespace

QObject* formSetOf(QWidget* form) {
    if (!form)
        return nullptr;
    // The property wins over the parent chain, so a form can belong to a set that is not among its
    // parents.
    if (auto* set = form->property(kFormSet).value<QObject*>())
        return set;
    for (QObject* object = form; object; object = object->parent())
        if (offersMethod(object, "_do_function"))
            return object;
    return nullptr;
}

QWidget* childNamed(QObject* root, const QString& name) {
    // Unnamed widgets have an empty object name, so a blank search name would match one of them in
    // the loop below.
    if (!root || name.trimmed().isEmpty())
        return nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return widget;
    return nullptr;
}

QWidget* memberForm(QObject* set, const QString& name) {
    if (QWidget* inside = childNamed(set, name))
        return inside;
    if (!set)
        return nullptr;
    for (QWidget* form : ui::FormRegistry::instance().openForms())
        if (form->property(kFormSet).value<QObject*>() == set &&
            form->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

bool doFunction(QObject* set, int code) {
    // The argument type is part of the match: a set that takes only a QString answers false here.
    // The direct connection finishes the call before this returns.
    return set && QMetaObject::invokeMethod(set, "_do_function", Qt::DirectConnection, Q_ARG(int, code));
}

bool doFunction(QObject* set, const QString& code) {
    return set && QMetaObject::invokeMethod(set, "_do_function", Qt::DirectConnection, Q_ARG(QString, code));
}

bool invoke(QObject* target, const char* method) {
    return target && QMetaObject::invokeMethod(target, method, Qt::DirectConnection);
}

QVariant fieldValue(QObject* form, const QString& alias, const QString& field) {
    QVariant value;
    if (form)
        QMetaObject::invokeMethod(form, "fieldValue", Qt::DirectConnection, Q_RETURN_ARG(QVariant, value),
                                  Q_ARG(QString, alias), Q_ARG(QString, field));
    return value;
}

void showForm(QWidget* form) {
    if (!form)
        return;
    // The form can be hidden on its own inside its sub-window, so both are shown.
    form->show();
    frameOf(form)->show();
}

void hideForm(QWidget* form) {
    if (form)
        frameOf(form)->hide();
}

void bringToFront(QWidget* form) {
    if (!form)
        return;
    showForm(form);
    QWidget* window = frameOf(form);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    window->raise();
    window->activateWindow();
}

bool pressButton(QObject* root, const QString& name) {
    auto* button = qobject_cast<QAbstractButton*>(childNamed(root, name));
    if (!button)
        return false;
    // click() does nothing on a disabled button, yet the answer is true: it tells only that the
    // button exists.
    button->click();
    return true;
}

} // namespace frame
