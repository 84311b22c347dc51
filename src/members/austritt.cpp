/*
 * Ends memberships for a saved leaving date and takes that back, using UPDATE statements whose
 * conditions pick the rows. reset_austritt() handles reports, then memberships, then the member's
 * own row, and returns at the first failure with the error in its status; undoing the statements
 * already run is left to the caller's transaction. resetSummary() turns the outcome into text.
 */
#include "members/austritt.h"

#include "members/mitgl_save.h"
#include "members/texts.h"

namespace members {

using engine::Value;

engine::Status set_austritt(engine::Database& db, const QString& mkqnr, const QString& venr,
                            const engine::Date& austritt, const engine::Date& before) {
    if (!austritt.hasValue())
        return {};
    // An empty earlier date matches no membership ended by a date.
    const Value earlier = before.hasValue() ? Value(before) : Value();
    // Without an earlier date the last parameter is NULL, and a comparison with NULL is true for
    // no row, so the third condition drops out. coalesce() makes a NULL leaving date count like an
    // empty text.
    return db.exec(
        QStringLiteral("UPDATE area.mitglve SET status = 'L', ausdat = ? WHERE mkqnr = ? AND venr = ? "
                       "AND (status = 'A' OR coalesce(ausdat, '') = '' OR (status = 'L' AND ausdat = ?))"),
        {Value(austritt), Value(mkqnr.trimmed()), Value(venr.trimmed()), earlier});
}

ResetResult reset_austritt(engine::Database& db, int64_t mid, const QString& mkqnr, const QString& venr,
                           const engine::Date& austritt, const engine::Date& today) {
    ResetResult out;
    // Overridden reports are left out by the status limit. Among reports created on the same day
    // the higher mldg wins.
    auto newest = db.queryValue(QStringLiteral("SELECT status FROM area.mldg WHERE mid = ? AND grund_kz = ? "
                                               "AND status < ? ORDER BY erstellt DESC, mldg DESC LIMIT 1"),
                                {Value(mid), Value(KA_LOESCHUNG), Value(MLDG_UEBERSTEUERT)});
    if (!newest) {
        out.status = newest.status();
        return out;
    }
    // A delivered leaving report stays as it is; the new report is added beside it. A null value
    // is taken as no report and leaves meldung at None.
    if (!newest->isNull() && newest->toInt() == MLDG_GEMELDET) {
        out.meldung = AustrittMeldung::Delivered;
        out.status = db.exec(QStringLiteral("INSERT INTO area.mldg (mid, status, grund, erstellt, gemeldet, "
                                            "vermerk, grund_kz) VALUES (?, ?, ?, ?, '', ?, ?)"),
                             {Value(mid), Value(MLDG_OFFEN), Value(text::kGrundNeu), Value(today),
                              Value(text::kKeinVermerk), Value(KA_NEU)});
    } else if (!newest->isNull()) {
        out.meldung = AustrittMeldung::Cancelled;
        out.status = db.exec(QStringLiteral("UPDATE area.mldg SET status = ?, vermerk = ? WHERE mid = ? "
                                            "AND grund_kz = ? AND status <> ?"),
                             {Value(MLDG_UEBERSTEUERT), Value(text::resetNote(today.toGerman())), Value(mid),
                              Value(KA_LOESCHUNG), Value(MLDG_UEBERSTEUERT)});
    }
    if (!out.status)
        return out;
    if (austritt.hasValue()) {
        // Comparing with the stored leaving date leaves memberships that ended on another date
        // untouched.
        out.status =
            db.exec(QStringLiteral("UPDATE area.mitglve SET status = 'A', ausdat = '' WHERE mkqnr = ? "
                                   "AND venr = ? AND status = 'L' AND ausdat = ?"),
                    {Value(mkqnr.trimmed()), Value(venr.trimmed()), Value(austritt)});
        if (!out.status)
            return out;
        // changes() counts the rows of the latest data change on the connection, so no other write
        // may come between the UPDATE and this query. If the count fails, memberships becomes 0
        // and the undo goes on.
        auto n = db.queryValue(QStringLiteral("SELECT changes()"));
        out.memberships = n.ok() ? int(n->toInt()) : 0;
    }
    // Also reached without a leaving date, when the membership step was skipped.
    out.status = db.exec(QStringLiteral("UPDATE area.mitgl SET austritt = '' WHERE mid = ?"), {Value(mid)});
    return out;
}

QStringList resetSummary(const ResetResult& r) {
    QStringList lines{text::kResetDone};
    // With None, the summary consists of the first line alone.
    if (r.meldung == AustrittMeldung::Delivered)
        lines << text::kResetMeldung << text::kResetGemeldet << text::kResetNeumeldung;
    else if (r.meldung == AustrittMeldung::Cancelled)
        lines << text::kResetMeldung << text::kResetAufgehoben;
    return lines;
}

} // namespace members
