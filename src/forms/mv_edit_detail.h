// Base of the member editor's detail forms: one bar nav_edit_detail under the form's own
// controls, one question per changed alias, and the duplicate-key handler that shows the row
// that already holds the key.
//
// A member detail form edits one row of a member sub-table: openDetail() opens the main table
// (in the form's own session, or takes the caller's open table), restricts it to the member and a
// key and shows the first match, or an empty row when nothing matches so that the user starts
// with "new". Its save is either direct (the bar writes at once) or confirmed (dataok, the save
// question, "Änderung gespeichert."); print is off; closing lifts the restriction.
#pragma once

#include "engine/Filter.h"
#include "forms/checkdata.h"
#include "forms/edit_base.h"

class QVBoxLayout;

namespace forms {

class nav_edit_detail;

namespace text {
inline const QString kIncomplete = QStringLiteral("Angaben sind unvollständig.");
inline const QString kChangeSaved = QStringLiteral("Änderung gespeichert.");
inline const QString kNoBuffering = QStringLiteral("Änderungen nicht möglich.");
} // namespace text

class mv_edit_detail : public EditBase {
    Q_OBJECT
public:
    // A form with tables of its own.
    explicit mv_edit_detail(engine::Database& db, QWidget* parent = nullptr);
    // A form on the caller's open tables (they stay open when the form closes).
    explicit mv_edit_detail(engine::DataSession& shared, QWidget* parent = nullptr);

    nav_edit_detail* Nav_edit_detail1;
    QWidget* body() const { return body_; } // the area for the derived form's controls

    int64_t _oldrecno = 0;        // row before the last add
    bool _eof_for_append = false; // the alias stood past its end before the last add

    bool checkdata() override;
    // "Index bereits vorhanden.", revert, show the row that holds _index_value; true.
    virtual bool _doppelter_key();
    // After the derived form opened its tables: checkrecord, then _main_alias = selected alias.
    virtual void Init();

    // The member-detail opening: `table` becomes the main table and the one table of the save
    // question, row-buffered and restricted by `restriction`, on its first match (past its end
    // when none matches). False when the table cannot be opened (error box shown); a table that
    // cannot hold changes back shows "Änderungen nicht möglich." and the form stays read-only.
    bool openDetail(const QString& table, const engine::Filter& restriction, const QString& caption);
    // The restriction set by openDetail (the base restriction of later re-restrictions).
    const engine::Filter& restriction() const { return restriction_; }

    // Save of the bar: false = direct (write at once), true = confirmed (below).
    bool _confirmed_save = false;
    // Confirmed save: dataok ("Angaben sind unvollständig." when it fails), then the save
    // question; "Änderung gespeichert." after a write or with nothing pending.
    bool saveConfirmed();
    // What the last save question ended with.
    const CheckOutcome& lastCheck() const { return lastCheck_; }
    // The restriction that shows the current row by its own key (the base: the opening's). After a
    // write the form keeps showing the written row, also a new one outside the first restriction.
    virtual engine::Filter rowRestriction() const { return restriction_; }
    // The defaults of a new row, written after the bar appended it.
    virtual void newRowDefaults() {}
    // The save question, then the restriction is lifted and the form goes.
    bool QueryUnload() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void setupBar();
    // After a successful write: the written row stays shown.
    void keepShown(const engine::Filter& row);
    QWidget* body_;
    engine::Filter restriction_;
    bool ownsMain_ = true;
    CheckOutcome lastCheck_;
};

} // namespace forms
