// The save-or-revert object `daten_pos_check` of the list forms (held as `_pruef`) and of the edit
// forms they open (held as `daten`). It works on the form that holds it: that form's buffered
// aliases `_acheckAlias`, its flag `_changed` and, on an edit form, the list form `_oformmain`
// that is redisplayed after saving.
//
// A change is what the change buffer shows for the current row of a table: a changed field or
// deletion mark, a new row with changed fields, or a new row still untouched. A write that fails
// keeps the changes in the buffer, so nothing the user typed is lost and the form stays open.
#pragma once

#include "engine/DataSession.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace forms {

// What a form that holds a DatenPosCheck offers it.
class DatenPosForm {
public:
    virtual ~DatenPosForm() = default;

    // The data session whose cursors the aliases name.
    virtual engine::DataSession& dataSession() = 0;
    // The form itself (its navigation bar `Nav1` for check_record, its redisplay).
    virtual QWidget* formWidget() = 0;

    // The buffered aliases whose changes are checked, saved and discarded, in this order.
    QStringList _acheckAlias;
    // Set by the form when it has begun a change the buffer does not show yet; counts as a change
    // and is cleared by daten_geaendert.
    bool _changed = false;
    // On an edit form: the list form that opened it, redisplayed after saving or discarding.
    QPointer<QWidget> _oformmain;

    // Asked before the buffered rows of `c` are written: false when the form refuses the write
    // (it has told the user why; the changes stay buffered and the caller stops).
    virtual bool mayCommit(engine::Cursor& c) {
        (void)c;
        return true;
    }
};

class DatenPosCheck {
public:
    explicit DatenPosCheck(DatenPosForm& form) : form_(form) {}

    // The list-form check before a move or close: true when the caller may go on (nothing was
    // changed, or the changes were written); false after No (changes discarded, the caller stays
    // where it is), after Cancel, and after a failed write (the changes stay buffered).
    bool daten_geaendert();
    // Checks one buffered table and, after asking, saves or discards its changes:
    // CHECKDATA_SAVED, CHECKDATA_NOT_SAVED, CHECKDATA_ABORT, CHECKDATA_ERROR (missing or unbuffered
    // table, failed write; the changes then stay buffered) or CHECKDATA_NOT_MODIFIED.
    int geaendert(const QString& alias);
    // The edit-form check before closing or adding a row: asks about each buffered alias. True
    // when the caller may go on; false when the last table asked about was cancelled or a write
    // failed.
    bool pruefung_ok();
    // After asking, writes every buffered alias and redisplays the main form. False when the user
    // cancelled or a write failed (those changes stay buffered).
    bool speichern();
    // After asking, discards the changes of every buffered alias. False when the user cancelled.
    bool verwerfen();
    // Redisplays the holding form's `_oformmain`; "Refresh nicht möglich." when `form` is no form.
    void refresh_mainform(QObject* form);
    // Enables the record buttons of the form's navigation bar for the current row of the selected
    // table (all off for a table without rows); a pointer past the last row goes to the last row.
    bool check_record();

    // The four record buttons of the form's bar, found by name: first, previous, next, last.
    struct NavButtons {
        QAbstractButton* top = nullptr;
        QAbstractButton* prev = nullptr;
        QAbstractButton* next = nullptr;
        QAbstractButton* bot = nullptr;
    };
    static NavButtons navButtons(QWidget* form);

private:
    engine::Cursor* cursor(const QString& alias) const;

    DatenPosForm& form_;
};

// Redisplays a form: its slot refresh() when it has one, else a repaint of its controls.
void refreshForm(QWidget* form);

} // namespace forms
