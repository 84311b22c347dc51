/*
 * Reads and changes the competition entries in area.wkmeldg and keeps the evaluation rows in
 * area.wkausw in step with them. The two tables are tied by a computed id (auswId), and the
 * members of a team by a shared wkbid. Reading goes through select, which turns rows into Meldung
 * values. Changes to an entry run inside inTransaction, so entry, team and evaluation rows change
 * together or not at all. insertRow and dissolveTeam open no transaction of their own and leave
 * that to their caller.
 */
#include "competitions/wk_meldungen.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <functional>

namespace competitions::wk {

using engine::Result;
using engine::Status;
using engine::Value;

namespace {

// fromStatement reads these columns by position, 0 to 18, so a column added or moved here must be
// added or moved there as well. The ifnull calls give empty texts and zeros for values that may be
// missing.
const QString kColumns = QStringLiteral(
    "mldgid, mkqnr, fname, vname, dz_mldg, ak_mldg, dzak_mldg, ifnull(wkbid, ''), ifnull(wkstand, ''), "
    "ifnull(erge_mldg, 0), ifnull(ergm_mldg, 0), ifnull(man_nr, 0), mldg_valid, mldg_chk1, mldg_chk2, "
    "mldg_chk3, mldg_chk4, ifnull(man_mldg, 0), man_chk");

// The columns read straight from the statement: a tree of thousands of entries reads each once.
Meldung fromStatement(const engine::Statement& st) {
    Meldung m;
    m.mldgid = st.columnText(0);
    m.mkqnr = st.columnText(1);
    m.fname = st.columnText(2);
    m.vname = st.columnText(3);
    m.dz = st.columnText(4);
    m.ak = st.columnText(5);
    m.dzak = st.columnText(6);
    m.wkbid = st.columnText(7).trimmed();
    m.wkstand = st.columnText(8).trimmed();
    m.erge = st.columnInt(9);
    m.ergm = st.columnInt(10);
    m.man_nr = int(st.columnInt(11));
    m.valid = st.columnInt(12) != 0;
    m.chk1 = st.columnInt(13) != 0;
    m.chk2 = st.columnInt(14) != 0;
    m.chk3 = st.columnInt(15) != 0;
    m.chk4 = st.columnInt(16) != 0;
    m.man_mldg = st.columnInt(17) != 0;
    m.man_chk = st.columnInt(18) != 0;
    return m;
}

// `where` is either empty or begins with a blank, as it is put right behind the table name. Values
// belong in `params`, one for each "?". Ordering by rowid gives repeated reads the same order.
Result<std::vector<Meldung>> select(const engine::Database& db, const QString& where,
                                    const std::vector<Value>& params) {
    auto st = db.prepare(QStringLiteral("SELECT %1 FROM area.wkmeldg%2 ORDER BY rowid").arg(kColumns, where));
    if (!st)
        return st.status();
    if (Status s = st->bindAll(params); !s)
        return s;
    std::vector<Meldung> out;
    for (;;) {
        auto row = st->step();
        if (!row)
            return row.status();
        // A step without error that yields no row marks the end of the result.
        if (!*row)
            break;
        out.push_back(fromStatement(*st));
    }
    return out;
}

// Ids compare exactly, trailing blanks ignored: stored texts carry none.
Value key(const QString& id) {
    // Leading blanks stay and count in the comparison.
    return Value(engine::rtrimBlanks(id));
}

// Any early return leaves the transaction uncommitted, so `work` only has to report its error and
// must not commit by itself.
Status inTransaction(engine::Database& db, const std::function<Status()>& work) {
    engine::Transaction tx(db);
    if (Status s = tx.begun(); !s)
        return s;
    if (Status s = work(); !s)
        return s; // rolled back by the transaction's end
    return tx.commit();
}

// Runs `work` on the entry inside one transaction; an id without entry changes nothing.
Status withMeldung(engine::Database& db, const QString& mldgid,
                   const std::function<Status(const Meldung&)>& work) {
    // The entry is read inside the transaction, so `work` gets the values its updates start from.
    // They are a copy and do not follow those updates.
    return inTransaction(db, [&]() -> Status {
        auto m = meldung(db, mldgid);
        if (!m)
            return m.status();
        return *m ? work(**m) : Status();
    });
}

// The entry's team leaves it and its evaluation rows lose the team data (inside a transaction).
Status dissolveTeamOf(engine::Database& db, const std::optional<Meldung>& m) {
    return m && m->inTeam() ? dissolveTeam(db, m->wkbid) : Status();
}

// Removing one member breaks up the whole team: the others stay entered but lose their team
// number, total and marks. An unknown id counts as success, so a list of ids may hold one that is
// already gone.
Status removeOne(engine::Database& db, const QString& mldgid) {
    auto m = meldung(db, mldgid);
    if (!m)
        return m.status();
    if (Status s = dissolveTeamOf(db, *m); !s)
        return s;
    if (!*m)
        return {};
    if (Status s = db.exec(QStringLiteral("DELETE FROM area.wkmeldg WHERE mldgid = ?"), {key(mldgid)}); !s)
        return s;
    // The id is built from the copy read at the start, since the entry itself has just been
    // deleted.
    return db.exec(QStringLiteral("DELETE FROM area.wkausw WHERE auswid = ?"),
                   {Value(auswId((*m)->mldgid, (*m)->ak))});
}

} // namespace

// Member number "4711 " and discipline " 110 " give "4711110": the first loses only its trailing
// blanks, the second those on both sides.
QString mldgId(const QString& mkqnr, const QString& dz) {
    return engine::rtrimBlanks(mkqnr) + dz.trimmed();
}

// Adds the first two characters of the class, so entry "4711110" in class "10" has the evaluation
// row "471111010". dissolveTeam builds the same id in SQL; the two must be changed together.
QString auswId(const QString& mldgid, const QString& ak) {
    return engine::rtrimBlanks(mldgid) + ak.left(2);
}

Result<std::vector<Meldung>> meldungen(const engine::Database& db, const Auswahl& auswahl) {
    switch (auswahl.art) {
    case Auswahl::Art::Alle:
        return select(db, QString(), {});
    case Auswahl::Art::Disziplin:
        return select(db, QStringLiteral(" WHERE dz_mldg = ?"), {key(auswahl.wert)});
    case Auswahl::Art::DisziplinKlasse:
        return select(db, QStringLiteral(" WHERE dzak_mldg = ?"), {key(auswahl.wert)});
    case Auswahl::Art::Klasse:
        return select(db, QStringLiteral(" WHERE ak_mldg = ?"), {key(auswahl.wert)});
    // No selection gives an empty list without asking the database.
    case Auswahl::Art::Keine:
        break;
    }
    return std::vector<Meldung>{};
}

Result<std::optional<Meldung>> meldung(const engine::Database& db, const QString& mldgid) {
    auto rows = select(db, QStringLiteral(" WHERE mldgid = ?"), {key(mldgid)});
    if (!rows)
        return rows.status();
    if (rows->empty())
        return std::optional<Meldung>();
    return std::optional<Meldung>(rows->front());
}

// dissolveTeam stores an empty wkbid, so an empty argument would find the entries without a team;
// setMelden therefore asks inTeam() first.
Result<std::vector<Meldung>> mannschaft(const engine::Database& db, const QString& wkbid) {
    return select(db, QStringLiteral(" WHERE wkbid = ?"), {key(wkbid)});
}

// An empty answer means that there is no evaluation row, while 0 means that the row is there
// without a place.
Result<std::optional<int>> platz(const engine::Database& db, const Meldung& m) {
    auto rows = db.query(QStringLiteral("SELECT ifnull(platz_e, 0) FROM area.wkausw WHERE auswid = ?"),
                         {Value(auswId(m.mldgid, m.ak))});
    if (!rows)
        return rows.status();
    if (rows->empty())
        return std::optional<int>();
    return std::optional<int>(int(rows->front()[0].toInt()));
}

// Builds the row from the table's definition, so fields not named in `values` get their initial
// value. Names are matched without regard to case; if one is given twice the last value counts,
// and a name the table lacks is ignored.
Status insertRow(engine::Database& db, const QString& table,
                 const std::vector<std::pair<QString, Value>>& values) {
    auto def = db.tableDef(engine::kAreaSchema, table);
    if (!def)
        return def.status();
    QStringList names;
    QStringList marks;
    std::vector<Value> params;
    for (const engine::FieldDef& f : def->fields) {
        // Left out of the statement even when a value was given, so that the database assigns the
        // number.
        if (f.autoInc)
            continue;
        Value v = Value::initial(f);
        for (const auto& [name, given] : values)
            if (name.compare(f.name, Qt::CaseInsensitive) == 0)
                v = given;
        // A value that cannot be converted for its field ends the call before anything is
        // inserted.
        auto stored = engine::forField(f, v);
        if (!stored)
            return stored.status();
        names << engine::quoteIdent(f.name);
        marks << QStringLiteral("?");
        params.push_back(*stored);
    }
    return db.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(engine::qualified(engine::kAreaSchema, table), names.join(u','), marks.join(u',')),
        params);
}

// The evaluation rows come first: they are found through the entries' wkbid, which the second
// statement clears. In the reverse order the subselect would find nothing and the old team results
// would remain.
Status dissolveTeam(engine::Database& db, const QString& wkbid) {
    if (Status s = db.exec(QStringLiteral("UPDATE area.wkausw SET man_nr = 0, ergebnis_m = 0, platz_m = 0, "
                                          "dzak_m = '' WHERE auswid IN (SELECT rtrim(mldgid) || "
                                          "substr(ak_mldg, 1, 2) FROM area.wkmeldg WHERE wkbid = ?)"),
                           {key(wkbid)});
        !s)
        return s;
    return db.exec(
        QStringLiteral("UPDATE area.wkmeldg SET man_nr = 0, man_mldg = 0, man_chk = 0, wkbid = '', "
                       "ergm_mldg = 0 WHERE wkbid = ?"),
        {key(wkbid)});
}

Status removeMeldung(engine::Database& db, const QString& mldgid) {
    return inTransaction(db, [&] { return removeOne(db, mldgid); });
}

// One transaction covers all ids, so a failure at the last one brings back the first. Two ids from
// the same team are no problem: removeOne reads each entry afresh and finds the second already
// without a team.
Status removeMeldungen(engine::Database& db, const QStringList& mldgids) {
    return inTransaction(db, [&]() -> Status {
        for (const QString& id : mldgids)
            if (Status s = removeOne(db, id); !s)
                return s;
        return {};
    });
}

Status setMelden(engine::Database& db, const QString& mldgid, bool melden) {
    return withMeldung(db, mldgid, [&](const Meldung& m) -> Status {
        if (Status s = db.exec(QStringLiteral("UPDATE area.wkmeldg SET mldg_valid = ? WHERE mldgid = ?"),
                               {Value(melden), key(mldgid)});
            !s)
            return s;
        if (!m.inTeam())
            return {};
        // One withdrawn member is enough to take man_chk from every row of the team.
        if (!melden)
            return db.exec(QStringLiteral("UPDATE area.wkmeldg SET man_chk = 0 WHERE wkbid = ?"),
                           {key(m.wkbid)});
        // Read again after the update, so that the count sees the new mldg_valid; `m` still holds
        // the old state.
        auto team = mannschaft(db, m.wkbid);
        if (!team)
            return team.status();
        int qualifying = 0;
        for (const Meldung& row : *team)
            qualifying += row.qualifies() ? 1 : 0;
        // Only exactly three qualifying rows set the mark; with two or four of them man_chk stays
        // as it was.
        if (qualifying != 3)
            return {};
        return db.exec(QStringLiteral("UPDATE area.wkmeldg SET man_chk = 1 WHERE wkbid = ?"), {key(m.wkbid)});
    });
}

// Each row of a team carries the team total, so the difference is added to all of them. If a
// member goes from 360 to 372, a total of 1100 becomes 1112 in every row; entering 372 again adds
// 0.
Status setErgebnis(engine::Database& db, const QString& mldgid, qint64 ergebnis) {
    return withMeldung(db, mldgid, [&](const Meldung& m) -> Status {
        if (m.inTeam())
            if (Status s =
                    db.exec(QStringLiteral("UPDATE area.wkmeldg SET ergm_mldg = ifnull(ergm_mldg, 0) + ? "
                                           "WHERE wkbid = ?"),
                            {Value(ergebnis - m.erge), key(m.wkbid)});
                !s)
                return s;
        return db.exec(
            QStringLiteral("UPDATE area.wkmeldg SET erge_mldg = ?, ergs_mldg = ? WHERE mldgid = ?"),
            {Value(ergebnis), Value(ergebnis), key(mldgid)});
    });
}

// Answers false when the entry or its evaluation row is missing. The row is counted first because
// the update itself would succeed without changing anything.
Result<bool> setPlatz(engine::Database& db, const QString& mldgid, int platz) {
    bool written = false;
    Status s = withMeldung(db, mldgid, [&](const Meldung& m) -> Status {
        const Value id(auswId(m.mldgid, m.ak));
        auto found = db.queryValue(QStringLiteral("SELECT count(*) FROM area.wkausw WHERE auswid = ?"), {id});
        if (!found)
            return found.status();
        if (found->toInt() == 0)
            return {};
        written = true;
        return db.exec(QStringLiteral("UPDATE area.wkausw SET platz_e = ? WHERE auswid = ?"),
                       {Value(platz), id});
    });
    // `written` is already true when the update fails, so the status has to be checked before it
    // is returned.
    if (!s)
        return s.error();
    return written;
}

// Empties both tables and their shadow tables in one transaction.
Status resetAll(engine::Database& db) {
    Status s = inTransaction(db, [&]() -> Status {
        for (const QString& table : {kWkmeldg, kWkausw})
            for (const QString& name : {table, engine::shadowTableName(table)})
                if (Status d = db.exec(
                        QStringLiteral("DELETE FROM %1").arg(engine::qualified(engine::kAreaSchema, name)));
                    !d)
                    return d;
        return {};
    });
    if (!s)
        return s;
    // Runs after the commit, so an error here is reported although the rows are already deleted.
    for (const QString& table : {kWkmeldg, kWkausw})
        if (Status r = db.reindex(engine::kAreaSchema, table); !r)
            return r;
    return {};
}

} // namespace competitions::wk
