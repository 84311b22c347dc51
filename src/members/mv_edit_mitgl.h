// Base of the member editor: what makes saving a member more than writing rows. Its save check
// asks once over the member's tables, writes them in their listed order in one transaction, and
// for the saved member raises the association report, gives a new member its first membership,
// competition row and age classes, and ends the memberships of a member who left.
//
// The derived editor opens the member tables in session() (the member table `mitgl`, the sub-tables
// following it on `mkqnr`), fills _acheckAlias, binds its pages and calls Init().
#pragma once

#include "forms/altersklasse.h"
#include "forms/edit_base.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantList>

#include <array>
#include <memory>

namespace members {

class mv_edit_mitgl : public forms::EditBase {
    Q_OBJECT
public:
    explicit mv_edit_mitgl(engine::Database& db, QWidget* parent = nullptr);
    explicit mv_edit_mitgl(engine::DataSession& session, QWidget* parent = nullptr);
    ~mv_edit_mitgl() override;

    // The tables a save tests and writes, in this order.
    static QStringList memberTables();

    int _aenderung_status = 0; // pending report kind of the member being edited: 0, 41, 43 or 49
    QStringList& _acheckalias = _acheckAlias; // the same list under the member form's name
    bool& StatusAddNew = statusaddnew;        // a new member is neither saved nor discarded
    std::unique_ptr<forms::Altersklasse> Altersklasse1;

    // Records a pending kind while none is pending for the current member (the first reportable
    // change decides); a kind left over from another member gives way.
    void _set_aenderung_status(int kind);
    // A user change of a field of the member: records the kind the field marks.
    void markChange(const QString& field);

    // The save check: true lets the caller go on (saved, discarded, nothing pending), false stops
    // it (cancelled, incomplete bank data, a refused duplicate, a failed write).
    bool checkdata() override;
    // The save check before a move: as checkdata, but the form is not refreshed on the member it
    // leaves, since the move refreshes it on the next one (the mover refreshes it also when the
    // move fails).
    bool checkdataBeforeMove();
    // Move buttons by the current member's position; with no member current while there are
    // members, the first one becomes current and the whole bar is enabled.
    bool checkrecord() override;
    // Opening: selectnumber, the stored default order, checkrecord.
    virtual void Init();
    // The stored default order of the current table (only a tag the table has), then the first row.
    void _docustorder();
    // Closing: the save check; then the member account form goes with the editor.
    bool QueryUnload() override;

    // The steps a save runs right after the member row was written (each answers true).
    bool _add_meldung(int kind, int64_t mid);
    bool _add_mitgliedschaft();
    bool _add_wettkampf();
    // Ends the open memberships in the area's club of a member who left (kind 49); true.
    virtual bool _set_austritt_in_mitgliedschaft();
    // The duplicate test of a new member: the `mid` of a stored member with the same Soundex keys
    // and birth date, or 0. The member's keys are set from its names first.
    virtual int64_t _dup_mitglied();

    // The undo of a leaving (button cmdResetAustritt): enabled in a club area only; an empty
    // leaving-date box is refused with a notice, otherwise the undo runs and the form is refreshed.
    static bool resetAustrittEnabled();
    void cmdResetAustrittClick(const QString& austrittBox);
    // Asks, then sets memberships and reports straight, clears the leaving date and writes every
    // pending change of the member, its memberships and reports in one transaction (no save
    // question; the pending kind stays). Shows the summary, or the failure.
    void m_reset_austritt();

    // The club's members who have left (cursor curAustr, the club's name in `_ve`) shown in the
    // preview when there are any; true.
    bool m_check_austritte();

    // Guarded deletion of the current member with all its rows (archived first when the area
    // archives). Afterwards the first member is current. True when the member was deleted.
    bool m_delete_mitglied();

    // Re-targets an open member account form to the current member.
    void _retarget_konto();

    // What the member editor adds to the bar: the page "Mitglied" after adding (its salutation box
    // focused), the overview page before the filter dialog, the master sheet, and the steps after
    // a move (the account form follows the member).
    virtual void showPageMitglied() {}
    virtual void showOverviewPage() {}
    virtual void printStammblatt() {}
    virtual void afterMove() { _retarget_konto(); }

protected:
    // Enables every button of the member bar (after a discarded new member).
    virtual void enableBar();

private:
    struct SaveRun;
    engine::Cursor* mainCursor() const;
    bool bankDataMissing() const;
    bool anyPending() const;
    void discardAll();
    void discardNewMember(engine::Cursor& main);
    bool saveAll(engine::Cursor& main, SaveRun& run);
    void showRunMessages(const SaveRun& run);
    bool positionOnMid(engine::Cursor& main, const engine::Value& mid);
    engine::Value currentMid() const;
    // The pending kind belongs to the member it was recorded for: on any other member it is 0.
    void dropForeignKind();
    void afterCheck(engine::Cursor& main, const engine::Value& mid);

    engine::Value kindMid_;  // the member the pending kind was recorded for
    int kindOf_ = 0;         // the kind recorded for it (another value was set from outside)
    SaveRun* run_ = nullptr; // the save under way: the steps after the member row note into it
    bool moving_ = false;    // checkdataBeforeMove: the check's closing refresh is left to the move
    // The bar's move buttons (top, previous, bottom, next), looked up once: every move sets them.
    std::array<QPointer<QAbstractButton>, 4> moveButtons_;
};

} // namespace members
