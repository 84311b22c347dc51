/*
 * Turns what happened to a member into rows of `mldg`, `mitglve` and `mitglwk`. A changed field's
 * name becomes a report kind in meldeart, and that kind later decides which of the add_ functions
 * writes anything. These functions start no transaction and stop at the first error, so rows
 * changed before it stay changed until the caller rolls back. The caller therefore has to look at
 * the returned status before it uses the rest of a result.
 */
#include "members/mitgl_save.h"

#include "engine/Filter.h"
#include "members/texts.h"

namespace members {

using engine::Cursor;
using engine::Filter;
using engine::Value;

// The empty text for 0 or an unknown number doubles as a test: add_meldung takes it to mean that
// the kind raises no report. A new kind needs a case here before it can be reported.
QString grundText(int kind) {
    switch (kind) {
    case KA_NEU:
        return text::kGrundNeu;
    case KA_AENDERUNG:
        return text::kGrundAenderung;
    case KA_LOESCHUNG:
        return text::kGrundLoeschung;
    default:
        return {};
    }
}

// The name is trimmed and lowered before the comparison, so " PLZ " gives 43 and "Austritt" gives
// 49. Entries of the list must be in lower case to be found.
int meldeart(const QString& field) {
    static const QStringList reportable = {
        QStringLiteral("straße"), QStringLiteral("plz"),        QStringLiteral("ort"),
        QStringLiteral("land"),   QStringLiteral("titel"),      QStringLiteral("vname"),
        QStringLiteral("fname"),  QStringLiteral("geschlecht"), QStringLiteral("geboren"),
        QStringLiteral("nation"), QStringLiteral("mitgl_buch"), QStringLiteral("wk_pass"),
        QStringLiteral("alter")};
    const QString f = field.trimmed().toLower();
    if (f == u"austritt")
        return KA_LOESCHUNG;
    return reportable.contains(f) ? KA_AENDERUNG : KA_KEINE;
}

namespace {

// The table gets an alias of its own, `_save_mldg` for `mldg`, which keeps this cursor apart from
// the one the editor holds under the plain name.
engine::Result<std::unique_ptr<Cursor>> open(engine::Database& db, const QString& table) {
    return Cursor::openTable(db, engine::kAreaSchema, table, QStringLiteral("_save_") + table);
}

} // namespace

// Works through a private cursor filtered to the member's open reports. With two open reports a
// leaving sets both to 9, counts 2 in `overridden` and appends one row, so one open report
// remains; a change in the same situation writes nothing.
MeldungResult add_meldung(engine::Database& db, const QString& areaKind, int kind, int64_t mid,
                          const engine::Date& today) {
    MeldungResult out;
    if (areaKind.trimmed() != u"VE" || grundText(kind).isEmpty())
        return out;
    auto c = open(db, QStringLiteral("mldg"));
    if (!c) {
        out.status = c.status();
        return out;
    }
    Cursor& mldg = **c;
    // From here on `open` names the filter and hides the helper function, so the table has to be
    // opened above.
    const Filter open = Filter::equals(QStringLiteral("mid"), Value(mid)) &&
                        Filter::equals(QStringLiteral("status"), Value(MLDG_OFFEN));
    if (engine::Status s = mldg.setFilter(open); !s) {
        out.status = s;
        return out;
    }
    const bool anyOpen = mldg.rowCount() > 0;
    if (kind == KA_LOESCHUNG) {
        // The open reports are overridden by the leaving. Setting the status takes the row out of
        // the filter, so the ids come first.
        std::vector<int64_t> ids;
        for (int p = 0; p < mldg.size(); ++p)
            if (!mldg.isDeletedAt(p))
                ids.push_back(mldg.recNoAt(p));
        // Without the filter a row stays reachable by its id while its status changes from 0 to 9
        // under the cursor.
        if (engine::Status s = mldg.setFilter({}); !s) {
            out.status = s;
            return out;
        }
        for (int64_t id : ids) {
            engine::Status s = mldg.goTo(id);
            if (s)
                s = mldg.set(QStringLiteral("gemeldet"), Value(today));
            if (s)
                s = mldg.set(QStringLiteral("status"), Value(MLDG_UEBERSTEUERT));
            if (!s) {
                out.status = s;
                return out;
            }
            ++out.overridden;
        }
    } else if (anyOpen) {
        // The report still open keeps its first reason: after a 41 that is not yet reported, a 43
        // adds no second row.
        return out;
    }
    // The reason is filled in before the write, so it is set even when the append fails; `added`
    // is what tells whether the row exists.
    out.grund = grundText(kind);
    out.status = mldg.appendRow({{QStringLiteral("mid"), Value(mid)},
                                 {QStringLiteral("status"), Value(MLDG_OFFEN)},
                                 {QStringLiteral("grund"), Value(out.grund)},
                                 {QStringLiteral("erstellt"), Value(today)},
                                 {QStringLiteral("gemeldet"), Value(engine::Date::empty())},
                                 {QStringLiteral("vermerk"), Value(text::kKeinVermerk)},
                                 {QStringLiteral("grund_kz"), Value(kind)}});
    out.added = out.status.ok();
    return out;
}

// Checks from the cheapest condition to the write: the kind, the club, an existing membership.
// Each check that ends the run sets its own result, and `status` carries an error only with
// Failed.
MitgliedschaftResult add_mitgliedschaft(engine::Database& db, int kind, const QString& venr,
                                        const NeuesMitglied& member) {
    MitgliedschaftResult out;
    // Relies on KA_NEU being the smallest kind above 0: 0 and 41 pass, 43 and 49 leave the result
    // at Skipped.
    if (kind > KA_NEU)
        return out;
    const QString club = venr.trimmed();
    auto clubs = db.queryValue(QStringLiteral("SELECT count(*) FROM area.ve WHERE venr = ?"), {Value(club)});
    if (!clubs) {
        out.result = Mitgliedschaft::Failed;
        out.status = clubs.status();
        return out;
    }
    // An empty club number counts as no club whatever the query counted.
    if (club.isEmpty() || clubs->toInt() == 0) {
        out.result = Mitgliedschaft::NoClub;
        return out;
    }
    // The trimmed number serves both the test and the new row, so a later test finds what was
    // written here.
    const QString mkqnr = member.mkqnr.trimmed();
    // The count ignores the status, so a membership that has already ended also gives Exists.
    auto there =
        db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitglve WHERE mkqnr = ? AND venr = ?"),
                      {Value(mkqnr), Value(club)});
    if (!there) {
        out.result = Mitgliedschaft::Failed;
        out.status = there.status();
        return out;
    }
    if (there->toInt() > 0) {
        out.result = Mitgliedschaft::Exists;
        return out;
    }
    auto c = open(db, QStringLiteral("mitglve"));
    if (!c) {
        out.result = Mitgliedschaft::Failed;
        out.status = c.status();
        return out;
    }
    out.status = (*c)->appendRow({{QStringLiteral("mkqnr"), Value(mkqnr)},
                                  {QStringLiteral("venr"), Value(club)},
                                  {QStringLiteral("mibuch"), Value(member.mitglBuch)},
                                  {QStringLiteral("status"), Value(QStringLiteral("A"))},
                                  {QStringLiteral("eindat"), Value(member.eintritt)}});
    out.result = out.status ? Mitgliedschaft::Added : Mitgliedschaft::Failed;
    return out;
}

// Walks the cursor from the top and compares trimmed numbers, so it judges only by the rows the
// cursor shows under its present filter or relation. A match ends the walk with success and leaves
// the cursor on that row.
engine::Status add_wettkampf(Cursor& mitglwk, const QString& mkqnr, bool wkPass) {
    const QString key = mkqnr.trimmed();
    if (engine::Status s = mitglwk.goTop(); !s)
        return s;
    while (!mitglwk.eof()) {
        if (mitglwk.value(QStringLiteral("mkqnr")).toText().trimmed() == key)
            return {};
        if (engine::Status s = mitglwk.skip(1); !s)
            return s;
    }
    // One flag fills both columns: a member with a pass also starts as active, one without it as
    // inactive.
    return mitglwk.appendRow({{QStringLiteral("mkqnr"), Value(key)},
                              {QStringLiteral("wk_aktiv"), Value(wkPass)},
                              {QStringLiteral("wkpass"), Value(wkPass)}});
}

} // namespace members
