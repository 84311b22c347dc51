/*
 * Keeps a team's data the same in its entries (wkmeldg) and their evaluation rows (wkausw).
 * m_update_mann_mldg puts store into a transaction; store first releases rows through leave, then
 * marks the members and sums their results, and last writes the totals to all rows with the team's
 * id. That order matters, because the totals are addressed by wkbid: stale rows must be gone and
 * members marked by then. reportTeam later switches the mark for a team already saved.
 */
#include "competitions/mannschaft.h"

#include "engine/Database.h"
#include "engine/Money.h"
#include "engine/Transaction.h"
#include "forms/pdf_output.h"

namespace competitions {
namespace {

using engine::Status;
using engine::Value;

// Entries in a team qualify when German or with a full start right.
const QString kQualifies = QStringLiteral("(trim(coalesce(wkstand, '')) = 'D' OR mldg_chk2 <> 0)");

// An entry and its evaluation row leave any team.
Status leave(engine::Database& db, const QString& mldgid) {
    // The evaluation row is found by a joined key: mldgid "M17  " with ak_mldg "A" gives auswid
    // "M17A". An entry without such a row changes only wkmeldg. The entry's own result erge_mldg
    // is kept.
    Status s =
        db.exec(QStringLiteral("UPDATE area.wkmeldg SET man_nr = 0, man_mldg = 0, man_chk = 0, wkbid = '', "
                               "ergm_mldg = 0 WHERE mldgid = ?"),
                {Value(mldgid)});
    if (s)
        s = db.exec(
            QStringLiteral("UPDATE area.wkausw SET man_nr = 0, platz_m = 0, dzak_m = '', ergebnis_m = 0 "
                           "WHERE auswid = (SELECT rtrim(mldgid) || ak_mldg FROM area.wkmeldg "
                           "WHERE mldgid = ?)"),
            {Value(mldgid)});
    return s;
}

Status store(engine::Database& db, const TeamSave& team) {
    // Released whatever team id they carry. This comes before the members are marked, so an id in
    // both lists ends up as a member.
    for (const QString& id : team.available)
        if (Status s = leave(db, id); !s)
            return s;
    // Rows that still carry the id but are no longer listed leave it too, so that no row claims
    // a team whose result does not count it.
    auto stale = db.query(QStringLiteral("SELECT mldgid FROM area.wkmeldg WHERE wkbid = ? AND wkbid <> ''"),
                          {Value(team.wkbid)});
    if (!stale.ok())
        return stale.status();
    // The query leaves out an empty id, as rows without a team carry just that and would otherwise
    // all match.
    for (const engine::Row& r : *stale)
        if (!team.members.contains(r[0].toText()))
            if (Status s = leave(db, r[0].toText()); !s)
                return s;
    // The rows are already released here, which is all that dissolving needs; front() below
    // requires a non-empty list.
    if (team.members.isEmpty())
        return {};

    auto first =
        db.query(QStringLiteral("SELECT rtrim(dz_mldg) || ak_mldg FROM area.wkmeldg WHERE mldgid = ?"),
                 {Value(team.members.front())});
    if (!first.ok())
        return first.status();
    // The first member sets the code for the whole team: "D1 " and "A" give "D1A". If its entry is
    // not found, the code is empty.
    const QString code = first->empty() ? QString() : (*first)[0][0].toText();
    int64_t result = 0;
    bool qualifies = true;
    for (const QString& id : team.members) {
        // kQualifies has its own parentheses, so the valid mark is demanded for both of its
        // alternatives. Results 280, 275 and 290 give 845; a single member failing the test makes
        // man_chk 0 for the whole team.
        auto row = db.query(QStringLiteral("SELECT coalesce(erge_mldg, 0), ") + kQualifies +
                                QStringLiteral(" AND mldg_valid <> 0 FROM area.wkmeldg WHERE mldgid = ?"),
                            {Value(id)});
        if (!row.ok())
            return row.status();
        // An id without an entry adds nothing to the sum and leaves the mark alone.
        if (row->empty())
            continue;
        result += (*row)[0][0].toInt();
        qualifies = qualifies && (*row)[0][1].toBool();
        Status s = db.exec(QStringLiteral("UPDATE area.wkmeldg SET man_nr = ?, man_mldg = 1, wkbid = ?, "
                                          "dzak_st_m = ? WHERE mldgid = ?"),
                           {Value(team.man_nr), Value(team.wkbid), Value(code), Value(id)});
        if (!s)
            return s;
    }
    // Only after the loop are the sum and the mark final, hence a second pass over the rows.
    Status s = db.exec(QStringLiteral("UPDATE area.wkmeldg SET ergm_mldg = ?, man_chk = ? WHERE wkbid = ?"),
                       {Value(result), Value(qualifies), Value(team.wkbid)});
    if (s)
        s = db.exec(
            QStringLiteral("UPDATE area.wkausw SET man_nr = ?, platz_m = 0, dzak_m = ?, ergebnis_m = ? "
                           "WHERE auswid IN (SELECT rtrim(mldgid) || ak_mldg FROM area.wkmeldg "
                           "WHERE wkbid = ?)"),
            {Value(team.man_nr), Value(code), Value(engine::Money::fromWhole(result)), Value(team.wkbid)});
    return s;
}

} // namespace

Status m_update_mann_mldg(engine::Database& db, const TeamSave& team) {
    engine::Transaction tx(db);
    if (Status s = tx.begun(); !s)
        return s;
    if (Status s = store(db, team); !s)
        return s;
    return tx.commit();
}

// Unlike the mark computed in store, this count does not look at mldg_valid.
engine::Result<int> qualifyingMembers(engine::Database& db, const QString& wkbid) {
    auto n =
        db.queryValue(QStringLiteral("SELECT count(*) FROM area.wkmeldg WHERE wkbid = ? AND ") + kQualifies,
                      {Value(wkbid)});
    if (!n.ok())
        return n.status().error();
    return int(n->toInt());
}

engine::Result<bool> reportTeam(engine::Database& db, const QString& wkbid, bool report) {
    auto n = qualifyingMembers(db, wkbid);
    if (!n.ok())
        return n.status().error();
    // Two or four qualifying rows answer false with nothing written; an error is returned only
    // when the database fails. With three, rows that do not qualify get the mark too.
    if (*n != 3)
        return false;
    if (Status s = db.exec(QStringLiteral("UPDATE area.wkmeldg SET man_chk = ? WHERE wkbid = ?"),
                           {Value(report), Value(wkbid)});
        !s)
        return s.error();
    return true;
}

// The id is not reserved: it counts as used once a save has written it to wkmeldg.
QString newTeamId(engine::Database& db) {
    for (;;) {
        const QString id = forms::uniqueName();
        auto used =
            db.queryValue(QStringLiteral("SELECT count(*) FROM area.wkmeldg WHERE wkbid = ?"), {Value(id)});
        if (!used.ok() || used->toInt() == 0)
            return id;
    }
}

} // namespace competitions
