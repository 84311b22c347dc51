// `form_mit_navigation`: the base of the reference-table list forms (one grid over one table,
// opened from the table box). A modeless form inside the main window with a close box and no
// minimise or maximise buttons; its tables live in the form's own data session with optimistic
// buffering.
//
// Members: `_pruef` (the save-or-revert object) and `_fenster` (the window registry). The form
// enters its name in the registry when it starts and removes it when it is released. Every close
// request asks `_pruef.daten_geaendert()` first and is refused when that answers false.
//
// A derived list form stores the opening form in `_oformcalled`, names its table in
// `_acheckAlias`, opens it with openTable() and calls `_pruef.daten_geaendert()` before every move
// (doing nothing when it answers false). Its errors are returned as results and passed over where
// the form has nothing to tell the user, so one failing step never ends the form's method.
#pragma once

#include "forms/daten_pos_check.h"
#include "forms/fenster_verwalten.h"

#include "engine/DataSession.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QMdiSubWindow;

namespace forms {

class FormMitNavigation : public QWidget, public DatenPosForm {
    Q_OBJECT

public:
    // `name` is the form's name (its object name and registry entry); the tables are opened on
    // `db` (the program's connection, app::oApp().db()).
    FormMitNavigation(const QString& name, engine::Database& db, QWidget* parent = nullptr);
    ~FormMitNavigation() override;

    engine::DataSession& dataSession() override { return session_; }
    QWidget* formWidget() override { return this; }

    // Opens a table in the form's session with optimistic buffering: table buffering for a table
    // shown in a grid, row buffering otherwise.
    engine::Result<engine::Cursor*> openTable(const QString& schema, const QString& table,
                                              const QString& alias = {}, bool shownInGrid = false);

    // Orders the selected table by the tag stored for its alias in the table `order` (written by
    // the sort dialog) when there is one, then goes to its first row in every case.
    void _docustorder();

    DatenPosCheck _pruef{*this};
    FensterVerwalten _fenster;
    // The form that opened this one (the table box, beside which the list forms place themselves).
    QPointer<QWidget> _oformcalled;
    // The statement of the form's last export; cleared when the form opens.
    QString _cexport_sql;

public slots:
    // Redisplays the form's controls from its cursors. The base repaints.
    virtual void refresh();

protected:
    // Called when the form becomes the active window; nothing in the base. List forms bring their
    // open edit form to the front here with `_fenster.m_activate_window`.
    virtual void Activate() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    engine::DataSession session_;
    QString registeredName_;
    QPointer<QMdiSubWindow> dressed_;
    bool centred_ = false;
};

} // namespace forms
