// The save check of the member base form.
#include "engine/Transaction.h"
#include "forms/clock.h"
#include "members/mitgl_save.h"
#include "members/mv_edit_mitgl.h"
#include "members/mv_edit_mitgl_run.h"
#include "members/texts.h"
#include "ui/Dialogs.h"

namespace members {

using engine::CommitScope;
using engine::Cursor;
using engine::Value;

namespace {

const QString kMid = QStringLiteral("mid");
const QString kMkqnr = QStringLiteral("mkqnr");

void tell(const QString& line, const QString& caption) {
    ui::messageBox(line, caption, ui::Icon::Information);
}

// A null on either side is no match, so a row without a mid is never taken for another row without
// one.
bool sameMid(const Value& a, const Value& b) {
    return !a.isNull() && !b.isNull() && a.toInt() == b.toInt();
}

// A stored member whose leaving date is set to a new, non-empty date.
bool newLeavingDate(const Cursor& main) {
    // Off a row, or on a row whose state is Appended or higher, there is no stored date to compare
    // with, so the answer is false. The test relies on the order of the FieldState values.
    if (main.eof() || main.bof() || main.fieldState(0) >= engine::FieldState::Appended)
        return false;
    const engine::Date now = main.value(QStringLiteral("austritt")).toDate();
    // Both halves matter: clearing the date gives false because now is empty, and saving again
    // with an unchanged date gives false because the old value is equal. Only an empty or
    // different stored date replaced by a real one gives true.
    return now.hasValue() && !(now == main.oldValue(QStringLiteral("austritt")).toDate());
}

} // namespace

// Three conditions have to meet: direct debit is on, zahler is 0 (the member pays for himself),
// and the bank code or the account number is blank. With zahler 17 the member passes even if both
// are blank, because someone else's account is charged.
bool mv_edit_mitgl::bankDataMissing() const {
    Cursor* c = mainCursor();
    if (!c || c->eof() || c->bof())
        return false;
    return c->value(QStringLiteral("bankeinzug")).toBool() &&
           c->value(QStringLiteral("zahler")).toInt() == 0 &&
           (c->value(QStringLiteral("blz")).toText().trimmed().isEmpty() ||
            c->value(QStringLiteral("kontonr")).toText().trimmed().isEmpty());
}

// Looks at the buffers only, so text still standing in a control counts after writeBindings has
// run. An alias without an open cursor is passed over.
bool mv_edit_mitgl::anyPending() const {
    for (const QString& alias : _acheckAlias)
        if (Cursor* c = cursor(alias); c && c->hasChanges())
            return true;
    return false;
}

// Drops the pending rows of every checked cursor, whichever member they belong to;
// discardNewMember is the narrower form that spares other members' rows.
void mv_edit_mitgl::discardAll() {
    for (const QString& alias : _acheckAlias)
        if (Cursor* c = cursor(alias))
            c->revert(CommitScope::AllRows);
}

void mv_edit_mitgl::discardNewMember(Cursor& main) {
    // Every pending row of the refused member goes: its sub-table rows (contacts too), then its row.
    const QString key = main.value(kMkqnr).toText().trimmed();
    for (const QString& alias : _acheckAlias) {
        Cursor* c = cursor(alias);
        // The main cursor is left for the end. Cursors without an mkqnr column cannot be matched
        // to the member and keep their changes.
        if (!c || c == &main || c->fieldIndex(kMkqnr) < 0 || !c->hasChanges())
            continue;
        auto belongs = [&] {
            // With a blank key, stored rows that also have a blank number would match, so then
            // only appended rows count as belonging to the new member.
            return c->rowChanged() && c->value(kMkqnr).toText().trimmed() == key &&
                   (!key.isEmpty() || c->fieldState(0) >= engine::FieldState::Appended);
        };
        // Under row buffering only the current row is tested, and the cursor is not moved.
        if (c->buffering() == engine::Buffering::Row) {
            if (belongs())
                c->revert(CommitScope::CurrentRow);
            continue;
        }
        const int64_t here = c->recNo();
        // Walks from the end to the start, so that a row dropped by the revert shifts none of the
        // positions still to be visited.
        for (int p = c->size() - 1; p >= 0; --p)
            if (c->goToPosition(p) && belongs())
                c->revert(CommitScope::CurrentRow);
        // The row that was current may be one of those just discarded; then, or when there was
        // none, the cursor goes to the top.
        if (here == 0 || !c->goTo(here))
            (void)c->goTop();
    }
    main.revert(CommitScope::CurrentRow);
}

// Tries the cheapest way first: the current row, then the appended rows, then a seek. False means
// the member was not found or mid is null.
bool mv_edit_mitgl::positionOnMid(Cursor& main, const Value& mid) {
    if (mid.isNull())
        return false;
    if (!main.eof() && !main.bof() && sameMid(main.value(kMid), mid))
        return true;
    // A new member stands among the appended rows at the end of the list.
    const int f = main.fieldIndex(kMid);
    // Appended rows have negative record numbers, so the loop ends at the first stored row. In a
    // list of 12 with two new rows it looks at positions 11 and 10 and stops at 9.
    for (int p = main.size() - 1; p >= 0 && main.recNoAt(p) < 0; --p)
        if (!main.isDeletedAt(p) && sameMid(main.valueAt(p, f), mid))
            return main.goToPosition(p).ok();
    auto found = main.seek(kMid, mid);
    // The seek can succeed without a hit, so both its status and its result are tested.
    return found.ok() && *found;
}

// Shared ending of the checks that let the user go on: it returns to the member the check began
// with and forgets the recorded kind of change.
void mv_edit_mitgl::afterCheck(Cursor& main, const Value& mid) {
    (void)session().select(_main_alias);
    (void)positionOnMid(main, mid);
    _aenderung_status = KA_KEINE;
    statusaddnew = false;
    // During a move the row is about to be left, and nav_mitgl::move brings the form up to date on
    // the new one.
    if (!moving_)
        Refresh();
}

bool mv_edit_mitgl::checkdataBeforeMove() {
    moving_ = true;
    const bool ok = checkdata();
    moving_ = false;
    return ok;
}

// True lets the caller leave the member or read the list again; false means stay. Cancel, missing
// bank data, a duplicate and a failed save all give false.
bool mv_edit_mitgl::checkdata() {
    // Has to come first: what was typed last must be in the buffers before bankDataMissing and
    // anyPending look at them.
    writeBindings();
    Cursor* main = mainCursor();
    if (!main)
        return true;
    // Kept before anything is saved or reverted, since both can move the cursor. Off a row it is
    // null, and positionOnMid then leaves the cursor alone.
    const Value mid = main->eof() || main->bof() ? Value() : main->value(kMid);

    // Incomplete direct-debit data refuses every check, also without pending changes.
    if (bankDataMissing()) {
        tell(text::kBankMissing, text::kHinweisCaption);
        return false;
    }
    if (!anyPending()) {
        afterCheck(*main, mid);
        return true;
    }
    switch (ui::messageBox(text::kSaveQuestion, text::kSaveCaption, ui::Icon::Question,
                           ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        break;
    case ui::Answer::No:
        discardAll();
        afterCheck(*main, mid);
        return true;
    default:
        return false;
    }

    // A new leaving date of a stored member is reported as a leaving, whatever was recorded first.
    dropForeignKind();
    // A new member entered with a leaving date stays KA_NEU, so saveAll still creates his first
    // membership. kindMid_ ties the new kind to this member.
    if (_aenderung_status != KA_NEU && newLeavingDate(*main)) {
        _aenderung_status = kindOf_ = KA_LOESCHUNG;
        kindMid_ = mid;
    }
    const bool current = !main->eof() && !main->bof();
    if (_aenderung_status == KA_NEU && current) {
        // The result is the mid of the member already there, or 0 for none. That mid is used below
        // to show him in place of the refused entry.
        if (const int64_t existing = _dup_mitglied(); existing != 0) {
            tell(text::kDuplicate, text::kMitgliedCaption);
            discardNewMember(*main);
            (void)session().select(_main_alias);
            (void)positionOnMid(*main, Value(existing));
            _aenderung_status = KA_KEINE;
            statusaddnew = false;
            _retarget_konto();
            Refresh();
            return false;
        }
        (void)main->set(QStringLiteral("erfdat"), Value(forms::today()));
    } else if (current) {
        (void)main->set(QStringLiteral("aendat"), Value(forms::today()));
    }

    SaveRun run;
    // Read before saveAll commits the row, because the old value is replaced by then.
    if (current)
        run.leftBefore = main->oldValue(QStringLiteral("austritt")).toDate();
    // Makes the local run reachable for steps that do not get it as a parameter. It has to be null
    // again before run goes out of scope.
    run_ = &run;
    const bool saved = saveAll(*main, run);
    run_ = nullptr;
    if (!saved) {
        // Everything written in the save is taken back; the user's changes and the kind stay.
        (void)session().select(_main_alias);
        (void)positionOnMid(*main, mid);
        Refresh();
        tell(text::kNotSaved, text::kSaveCaption);
        return false;
    }
    showRunMessages(run);
    afterCheck(*main, mid);
    return true;
}

// One transaction spans all the cursors, so a failure in any of them leaves nothing of the save in
// the database.
bool mv_edit_mitgl::saveAll(Cursor& main, SaveRun& run) {
    engine::Transaction tx(session().database());
    if (!tx.begun())
        return false;
    for (const QString& alias : _acheckAlias) {
        Cursor* c = cursor(alias);
        if (!c)
            continue;
        if (c->hasChanges() && !c->commit(CommitScope::AllRows, true))
            return false; // the transaction is rolled back as it goes
        // The steps below run once, in the turn of the main cursor; other cursors are only
        // committed.
        if (c != &main || main.eof() || main.bof())
            continue;
        // Right after the member row: report, first membership and competition row, leaving, classes.
        const int kind = _aenderung_status;
        // All steps use the copy in kind, so a call that changes _aenderung_status cannot alter
        // which of the later ones run.
        _add_meldung(kind, main.value(kMid).toInt());
        if (kind == KA_NEU) {
            _add_mitgliedschaft();
            _add_wettkampf();
        }
        if (kind == KA_LOESCHUNG)
            _set_austritt_in_mitgliedschaft();
        if (Cursor* ak = cursor(QStringLiteral("MITGLAK")))
            (void)Altersklasse1->add_altersklassen(*ak, main.value(kMkqnr).toText(),
                                                   main.value(QStringLiteral("geschlecht")).toText(),
                                                   main.value(QStringLiteral("geboren")).toDate());
        (void)session().select(_main_alias);
        // The steps report failure through this flag rather than a return value, so it is tested
        // before the next alias is committed.
        if (run.failed)
            return false;
    }
    // A commit that fails counts as not saved, just like a failed step.
    return tx.commit().ok();
}

void mv_edit_mitgl::showRunMessages(const SaveRun& run) {
    // Rows written beside the form's own buffers are shown in the form's cursors on them.
    for (const char* alias : {"mldg", "mitglve"})
        if (Cursor* c = cursor(QLatin1String(alias)))
            (void)c->refresh();
    // The transaction object ended with saveAll, so no message waiting for an answer holds it
    // open.
    for (const auto& [line, caption] : run.notices)
        tell(line, caption);
}

} // namespace members
