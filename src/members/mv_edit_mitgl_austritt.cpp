// Duplicate test and leaving of the member base form.
#include "app/app.h"
#include "engine/Transaction.h"
#include "forms/clock.h"
#include "forms/report_direct.h"
#include "members/austritt.h"
#include "members/mitgl_duplikate.h"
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

// Empty without an application object; a query by club then looks for an empty number.
QString clubNumber() {
    return app::hasOApp() ? app::oApp().venr.trimmed() : QString();
}

void tell(const QString& line, const QString& caption) {
    ui::messageBox(line, caption, ui::Icon::Information);
}

} // namespace

// Writes both name keys into the member's row as a side effect, so they are stored with the member
// if the save goes on. With no member current it answers 0, the same as for no duplicate.
int64_t mv_edit_mitgl::_dup_mitglied() {
    Cursor* c = cursor(_main_alias);
    if (!c || c->eof() || c->bof())
        return 0;
    const QString fkey = mitgl_duplikate::dup_key(c->value(QStringLiteral("fname")).toText());
    const QString vkey = mitgl_duplikate::dup_key(c->value(QStringLiteral("vname")).toText());
    (void)c->set(QStringLiteral("dup_fname"), Value(fkey));
    (void)c->set(QStringLiteral("dup_vname"), Value(vkey));
    // The keys and the birth date are passed as values taken from the edited row, because the
    // search runs on the database and not on this cursor.
    const int64_t found = mitgl_duplikate::dup_mitglied(session().database(), fkey, vkey,
                                                        c->value(QStringLiteral("geboren")).toDate());
    (void)session().select(_main_alias);
    return found;
}

// Does nothing unless the pending kind is 49, so the kind must still be set when this step runs.
// The answer is true even after an error; within a save only the run's `failed` flag reports it.
bool mv_edit_mitgl::_set_austritt_in_mitgliedschaft() {
    Cursor* c = cursor(_main_alias);
    if (_aenderung_status != KA_LOESCHUNG || !c || c->eof() || c->bof())
        return true;
    // A corrected leaving date moves the memberships the earlier date ended along with it.
    const engine::Status s = set_austritt(session().database(), c->value(QStringLiteral("mkqnr")).toText(),
                                          clubNumber(), c->value(QStringLiteral("austritt")).toDate(),
                                          run_ ? run_->leftBefore : engine::Date::empty());
    if (!s) {
        // The whole save is taken back, so the member stays as typed and nothing half-written.
        if (run_) {
            run_->failed = true;
        } else {
            // Outside a save there is no run to note the failure in, so the user is told directly.
            tell(text::kMitgliedschaftGeaendertFehler, text::kMitgliedCaption);
        }
    }
    (void)session().select(_main_alias);
    return true;
}

bool mv_edit_mitgl::resetAustrittEnabled() {
    return app::hasOApp() && app::oApp().aktbereichkz.trimmed() == u"VE";
}

// Asks resetAustrittEnabled again, so a call that does not come from the enabled button is also
// refused outside a club area.
void mv_edit_mitgl::cmdResetAustrittClick(const QString& austrittBox) {
    if (!resetAustrittEnabled())
        return;
    // An empty date box can still hold the dots of its mask: "  .  .    " leaves only blanks and
    // is refused, while "31.12.1999" becomes "31121999" and goes on.
    QString digits = austrittBox;
    digits.remove(u'.');
    if (digits.trimmed().isEmpty()) {
        tell(text::kKeinAustritt, text::kHinweisCaption);
        return;
    }
    m_reset_austritt();
    // Runs after a refusal or a failed write as well, since m_reset_austritt gives no result.
    Refresh();
}

void mv_edit_mitgl::m_reset_austritt() {
    Cursor* main = cursor(_main_alias);
    if (!main || main->eof() || main->bof())
        return;
    if (ui::messageBox(text::kResetQuestion, text::kFrageCaption, ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    // Brings the text still in the controls into the cursors first; the values read below and the
    // rows committed later would otherwise miss the last input.
    writeBindings();
    engine::Database& db = session().database();
    const int64_t mid = main->value(QStringLiteral("mid")).toInt();
    const QString mkqnr = main->value(QStringLiteral("mkqnr")).toText();
    // Reads the leaving date from the table, not from the cursor, where the user may have typed
    // another one. It has to be read before the commit below clears it, because reset_austritt
    // gets it as the date the member had left.
    auto stored =
        db.queryValue(QStringLiteral("SELECT austritt FROM area.mitgl WHERE mid = ?"), {Value(mid)});
    const engine::Date left = stored.ok() ? stored->toDate() : engine::Date::empty();
    // Kept for the failure path, which puts it back after the cursor's date has been emptied.
    const Value typed = main->value(QStringLiteral("austritt"));

    ResetResult r;
    {
        // The block bounds the transaction: leaving it without a commit takes everything back
        // before the buffers are put right below. Each step runs only while r.status is good, so
        // the first error passes through to the end.
        engine::Transaction tx(db);
        r.status = tx.begun();
        if (r.status)
            r.status = main->set(QStringLiteral("austritt"), Value(engine::Date::empty()));
        // Pending rows go out before reset_austritt, which works on the database directly and
        // would not see changes still held in the buffers. An alias that is not open or has no
        // changes is passed over.
        for (const char* alias : {"mitgl", "mitglve", "mldg"}) {
            Cursor* c = cursor(QLatin1String(alias));
            if (r.status && c && c->hasChanges())
                r.status = c->commit(CommitScope::AllRows, true);
        }
        if (r.status) {
            // Replaces the whole result including its status, so it may run only after a good
            // status; an earlier error would be lost here.
            r = reset_austritt(db, mid, mkqnr, clubNumber(), left, forms::today());
        }
        if (r.status)
            r.status = tx.commit();
    }
    (void)session().select(_main_alias);
    if (!r.status) {
        // Rolled back: the buffers hold the user's changes again, the leaving date as it was typed.
        if (!main->eof() && !main->bof())
            (void)main->set(QStringLiteral("austritt"), typed);
        tell(text::kNotSaved, text::kSaveCaption);
        return;
    }
    // reset_austritt changed these tables past their cursors, so they are read again; `mitgl` was
    // written through its own cursor.
    for (const char* alias : {"mitglve", "mldg"})
        if (Cursor* c = cursor(QLatin1String(alias)))
            (void)c->refresh();
    tell(resetSummary(r).join(u'\n'), text::kHinweisCaption);
}

// Opens the ended memberships (status 'L') as a temporary cursor, previews them and closes it
// again. A failed query and an empty list both end without a preview, and the answer is true
// either way.
bool mv_edit_mitgl::m_check_austritte() {
    const QString venr = clubNumber();
    engine::Query q;
    // The sort by name needs the collation UNIQWT to be registered on the connection, or the query
    // fails. The closing `m.mid` gives members of the same name a fixed order.
    q.sql = QStringLiteral(
        "SELECT m.mkqnr, m.anrede, m.fname, m.vname, m.\"straße\", m.land, m.plz, m.ort, m.geboren, "
        "m.geschlecht, v.eindat, v.ausdat, v.status FROM area.mitglve v JOIN area.mitgl m "
        "ON m.mkqnr = v.mkqnr WHERE v.status = 'L' AND v.venr = ? "
        "ORDER BY m.fname COLLATE UNIQWT, m.vname COLLATE UNIQWT, m.mid");
    q.params = {Value(venr)};
    const QString alias = QStringLiteral("curAustr");
    // The alias is the same at each call, so a cursor left under it is closed before the new one
    // opens.
    session().close(alias);
    auto cur = session().openQuery(q, alias);
    if (cur.ok() && (*cur)->rowCount() > 0) {
        auto name = session().database().queryValue(
            QStringLiteral("SELECT langbez FROM area.ve WHERE venr = ?"), {Value(venr)});
        report::ReportContext context;
        // If the club's name cannot be read, `_ve` is empty and the preview still appears.
        context.setValue(QStringLiteral("_ve"), name.ok() ? name->toText().trimmed() : QString());
        (void)(*cur)->goTop();
        (void)forms::previewReport(QStringLiteral("mitgl_austritt"), **cur, context, this);
    }
    // The preview works on this cursor by reference, so it may be closed only after that call has
    // returned.
    session().close(alias);
    (void)session().select(_main_alias);
    return true;
}

} // namespace members
