// The window registry `fenster_verwalten`: forms enter their name when they start and remove it
// when they are released, so that a list form can bring its already open edit form to the front
// instead of opening a second one.
//
// The list is the application's `_aopenwindows` (app::oApp()._aopenwindows(), kept by the form
// registry): an empty first element that never matches a name, then the registered names in upper
// case in the order of registration. A name may stand in it more than once.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace forms {

class FensterVerwalten {
public:
    // Appends the name, trimmed and in upper case. False for an empty name (nothing is added).
    bool m_add_window(const QString& name);
    // Removes the first entry equal to the name in upper case; true also when it is not registered.
    bool m_remove_window(const QString& name);
    // When the name is registered and a form window of that name is open, brings it to the front,
    // gives it the focus and answers true; otherwise answers false and does nothing.
    bool m_activate_window(const QString& name);

    // Whether the name is registered.
    static bool isRegistered(const QString& name);
    // The open form window (a top-level window or the widget of an MDI sub-window) whose object
    // name equals `name` ignoring case; nullptr when there is none.
    static QWidget* findWindow(const QString& name);
};

// The registry's list (`_aopenwindows`), its empty first element restored when it is missing.
QStringList& openWindowList();

// Centres a form in its MDI area when it is a sub-window, else on its parent or the screen.
void centerWindow(QWidget* form);

} // namespace forms
