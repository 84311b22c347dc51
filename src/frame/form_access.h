// How menus, dispatchers and toolbars reach into forms of other subsystems without knowing their
// classes: by object names and by invokable methods, the way the forms name them.
//
// - A form set is the QObject that offers the invokable method `_do_function` (the letter editor's
//   takes a QString code, the competition forms' an int). A form belongs to the set named by its
//   dynamic property "formSet" (a QObject*), else to the nearest object among itself and its
//   parents that offers `_do_function`.
// - The forms of a set are found by object name among the set's descendants, else among the open
//   forms whose "formSet" property is the set.
// - A form that shows rows of a table answers `Q_INVOKABLE QVariant fieldValue(QString alias,
//   QString field)` with the value of the field in the current row of that alias.
#pragma once

#include <QString>
#include <QVariant>

class QObject;
class QWidget;

namespace frame {

// The form set of `form` (nullptr when there is none).
QObject* formSetOf(QWidget* form);
// The form `name` (ignoring case) of the set; nullptr when there is none.
QWidget* memberForm(QObject* set, const QString& name);
// The descendant widget `name` (ignoring case) of `root`; nullptr when there is none.
QWidget* childNamed(QObject* root, const QString& name);

// Calls the set's `_do_function` with the code; false when the set offers none for that type.
bool doFunction(QObject* set, int code);
bool doFunction(QObject* set, const QString& code);
// Calls an invokable method without arguments; false when there is none.
bool invoke(QObject* target, const char* method);
// The form's `fieldValue(alias, field)`; an invalid QVariant when it offers none.
QVariant fieldValue(QObject* form, const QString& alias, const QString& field);

// Shows, hides, brings to the front a form, acting on its sub-window when it has one.
void showForm(QWidget* form);
void hideForm(QWidget* form);
void bringToFront(QWidget* form);
// Presses the button `name` inside `root`; false when there is no such button.
bool pressButton(QObject* root, const QString& name);

} // namespace frame
