// Forms by name. Every subsystem registers a factory for each of its forms under the form's name
// (frm_edit_mitgl, frmLogin, about, ...); menus, toolbars and code open forms by that name, so the
// frame needs no knowledge of the subsystems. Names compare without regard to case.
//
// - Modal widgets that are no dialog (windowModality set) open as windows of their own.
// - Modeless forms become sub-windows of the host area of the main window (top-level windows when
//   no host is set) and are released when they close.
// - Modal forms run with QDialog::exec(); their answer is the dynamic property "returnValue" when
//   the form sets it, else whether it was accepted.
// - A name without a factory shows "Das Formular <name> ist noch nicht verfügbar." (caption
//   "Hinweis") and opens nothing.
// - Every form opened here, and every form handed to track(), counts as open until it is destroyed.
//   openWindows() is the window registry's list of names (`_aopenwindows`): an empty first element,
//   then upper-case names of registered windows.
#pragma once

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace ui {

class FormRegistry {
public:
    using Args = QVariantList;
    // Creates the form (unparented; the registry parents and shows it). nullptr: the form refused
    // to open (it has told the user why).
    using Factory = std::function<QWidget*(const Args& args)>;

    // Name of the dynamic property that holds a modal form's answer.
    static constexpr const char* kReturnValue = "returnValue";

    static FormRegistry& instance();

    // Registers (or replaces) the factory of a form.
    void registerForm(const QString& name, Factory factory);
    void unregisterForm(const QString& name);
    bool isRegistered(const QString& name) const;

    // The main window's area for modeless forms (nullptr: none).
    void setHost(QMdiArea* host);
    QMdiArea* host() const { return host_; }
    // Puts `form` into a sub-window of the host and (unless `show` is false) shows it; nullptr without
    // a host. The sub-window goes when the form goes, however the form closes; shown here, it opens
    // wholly inside the host's area, centred unless the form was placed already.
    QMdiSubWindow* addToHost(QWidget* form, Qt::WindowFlags flags = {}, bool show = true);
    // Moves (and, when it is larger, shrinks) the sub-window so that it lies wholly inside its area.
    static void keepInside(QMdiSubWindow* sub);

    // Opens a modeless form and shows it; nullptr when the name is unknown (after the message) or
    // the factory refused.
    QWidget* doform(const QString& name, const Args& args = {});
    // Runs a modal form and answers its return value; nullopt when the name is unknown (after the
    // message) or the factory refused.
    std::optional<QVariant> doformreturnvalue(const QString& name, const Args& args = {});

    // Counts `form` as open until it is destroyed (forms made outside the registry, forms inside
    // a form set).
    void track(QWidget* form);
    // Called once the events are handled after an open form went (the program's state may have
    // changed: the main window shows what to do next); empty: none.
    void setClosedObserver(std::function<void()> observer) { closedObserver_ = std::move(observer); }
    // No longer counts `form` as open (it is being released).
    void untrack(QWidget* form);
    // Open forms in the order they were opened.
    QList<QWidget*> openForms() const;
    // The first open form whose object name equals `name` ignoring case; nullptr when none or empty.
    QWidget* find(const QString& name) const;

    // The window registry's list (`_aopenwindows`).
    QStringList& openWindows() { return openWindows_; }
    const QStringList& openWindows() const { return openWindows_; }

    // The message for a form that is not available yet.
    static QString unavailableText(const QString& name);

    // Forgets the open forms, the closed observer and resets the window list (a test's clean start);
    // factories stay.
    void reset();

private:
    FormRegistry();
    QWidget* create(const QString& name, const Args& args);

    std::map<QString, Factory> factories_; // by lower-case name
    QList<QPointer<QWidget>> open_;
    QPointer<QMdiArea> host_;
    QStringList openWindows_;
    std::function<void()> closedObserver_;
};

} // namespace ui
