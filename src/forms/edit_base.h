// What every edit form shares: the data session with the form's cursors, the properties the
// save check and the bars read, the hooks a derived form fills, controls bound to cursor fields,
// and the close request that runs the save check first.
//
// A derived form opens its tables in session() (buffered: Row or Table), names the aliases to
// check in _acheckAlias, binds its controls with bind(), and calls the base's Init() once its
// tables are open.
#pragma once

#include "engine/DataSession.h"
#include "engine/Value.h"
#include "forms/printhook.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace ui {
class FieldBinding;
}

namespace forms {

class EditBase : public QWidget {
    Q_OBJECT
public:
    // A form with a data session of its own.
    explicit EditBase(engine::Database& db, QWidget* parent = nullptr);
    // A form that works in another's session (the edit page of a form set).
    explicit EditBase(engine::DataSession& session, QWidget* parent = nullptr);
    ~EditBase() override;

    engine::DataSession& session() const { return *session_; }
    engine::Cursor* cursor(const QString& alias) const { return session_->cursor(alias); }

    QStringList _acheckAlias;   // aliases the save check looks at, in this order
    QString _main_alias;        // the alias the bar's buttons act on
    QString _amainalias;        // the alias the navigation bar moves in
    QString _feld_spalte1;      // key field: duplicate-key search, print key box txt_<field>
    engine::Value _index_value; // key value of the duplicate-key search
    QString selectnumber;       // alias selected at Init, selected again on activation
    QString creportname;        // report of the print button
    QString cfilter;            // filter text handed on with the report
    bool statusaddnew = false;  // a new row is being added
    PrintHook oPRN;             // the form's print service

    // The save check: true lets the caller go on, false stops it.
    virtual bool checkdata() = 0;
    // Sets the move buttons for the current row.
    virtual bool checkrecord() { return true; }
    // The input is complete enough to leave the row.
    virtual bool dataok() { return true; }
    // Fits the controls to the window.
    virtual void Resize() {}
    // Redisplays the current rows.
    virtual void Refresh();
    // The close request: the save check, then the form goes (false: it stays open).
    virtual bool QueryUnload();
    // Closes and releases the form without asking.
    void release();
    // A bound control was changed while its cursor `c` stands on no row: a form that can add a
    // row there starts it as its own "new" does and answers true; the input is then written into
    // it. The default adds nothing.
    virtual bool startRowForInput(engine::Cursor& c) {
        (void)c;
        return false;
    }

    // Controls bound to a field of a cursor of the session.
    ui::FieldBinding* bind(const QString& alias, const QString& field, QLineEdit* edit);
    ui::FieldBinding* bind(const QString& alias, const QString& field, QCheckBox* box);
    ui::FieldBinding* bind(const QString& alias, const QString& field, QComboBox* combo);
    // Writes what is typed in bound controls into the buffer (before a check looks at it).
    void writeBindings();

    // The value typed in the text box `name` (null when there is none).
    engine::Value controlText(const QString& name) const;
    // Bound text boxes on pages out of sight show their fields from the next change of page on;
    // this sets them now, for code that reads several boxes at once.
    void flushBindings();

protected:
    // Lets go of every bound control (before a form closes the cursors of a set it shares).
    void unbindAll();
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void installPrintService();
    ui::FieldBinding* keep(ui::FieldBinding* b, engine::Cursor& c, QLineEdit* edit = nullptr);
    struct Bound {
        std::unique_ptr<ui::FieldBinding> binding;
        QPointer<QLineEdit> edit; // text boxes write on leaving; typed text may still wait
    };

    std::unique_ptr<engine::DataSession> own_;
    engine::DataSession* session_;
    std::vector<Bound> bindings_; // go before the session
    bool releasing_ = false;
    bool inCloseEvent_ = false; // the close request runs inside the window's close event
};

} // namespace forms
