/*
 * Builds the member statistics in two steps that must run in order: m_erstellesql fills the cursor
 * curStat, then m_berechnestatistik evaluates it and can be repeated for another kind without a
 * new member query. The evaluation first condenses curStat into buckets with a row count, then
 * adds the matching buckets into a Tally per output row. The grouping tables supply labels and
 * bounds, and rowOf turns a Tally into a StatRow. Errors from the database or a missing cursor are
 * passed back to the caller.
 */
#include "lists/statistik.h"

#include "engine/Database.h"
#include "engine/Sql.h"

#include <map>

namespace lists {

using engine::Value;

namespace {

// The alias is the bare table name, so the SQL can write mitglve.venr or lvve.sk without repeating
// the schema.
QString area(const QString& table) {
    return engine::qualified(engine::kAreaSchema, table) + QStringLiteral(" AS ") + engine::quoteIdent(table);
}

// One aggregate of curStat rows that share every value the groupings look at.
struct Bucket {
    qint64 age = 0;
    bool hasAge = false; // false for a member without a birth date (NULL): no age group, no average
    QString sex;         // upper case
    QString ak;          // trimmed
    bool behindert = false, wkAktiv = false, wkpass = false;
    qint64 count = 0;
};

// Buckets are weighted by their row count: three members aged 40 and one aged 20 give aged 4 and
// ageSum 140, hence a mean of 35. Age and sex are tallied independently, so a missing birth date
// doesn't remove a member from mann or frau.
struct Tally {
    qint64 mann = 0, frau = 0, aged = 0, ageSum = 0;
    void add(const Bucket& b) {
        if (b.hasAge) {
            aged += b.count;
            ageSum += b.age * b.count;
        }
        if (b.sex == QLatin1String("M"))
            mann += b.count;
        else if (b.sex == QLatin1String("W"))
            frau += b.count;
    }
};

// The meaning of ug and og depends on the kind: age bounds for 1 to 3, but for kind 4 the numbers
// of active members and of passes.
StatRow rowOf(const QString& bez, const Tally& t, int ug, int og, int kind) {
    StatRow r;
    r.bez = bez;
    r.mann = int(t.mann);
    r.frau = int(t.frau);
    r.gesamt = int(t.mann + t.frau);
    r.mittel = roundedMean(t.ageSum, t.aged);
    r.ug = ug;
    r.og = og;
    r.groupfield = kind;
    return r;
}

// Lets the database do the counting, so the groupings loop over distinct combinations instead of
// single members. NULL flags become 0 and a NULL sex or class becomes empty text; only mialter
// keeps its NULL, because an age of 0 would enter the average.
engine::Result<std::vector<Bucket>> buckets(engine::DataSession& session) {
    engine::Cursor* stat = session.cursor(QStringLiteral("curStat"));
    if (!stat)
        return engine::EngineError{
            engine::ErrAliasNotFound, QStringLiteral("curStat ist nicht geöffnet."), {}};
    auto rows = session.database().query(
        QStringLiteral("SELECT mialter, upper(coalesce(geschlecht, '')), trim(coalesce(ak, '')),"
                       " coalesce(behindert, 0), coalesce(wk_aktiv, 0), coalesce(wkpass, 0), count(*)"
                       " FROM %1 GROUP BY 1, 2, 3, 4, 5, 6")
            .arg(engine::qualified(stat->schema(), stat->layout().name)));
    if (!rows)
        return rows.error();
    std::vector<Bucket> out;
    out.reserve(rows->size());
    // Bucket is filled by position, so the SELECT's column order and the order of Bucket's members
    // have to change together.
    for (const engine::Row& r : rows.value())
        out.push_back({r[0].toInt(), !r[0].isNull(), r[1].toText(), r[2].toText(), r[3].toInt() != 0,
                       r[4].toInt() != 0, r[5].toInt() != 0, r[6].toInt()});
    return out;
}

// Groups by age bounds: one row per row of `table` in its stored order.
engine::Result<std::vector<StatRow>> byAge(const engine::Database& db, const std::vector<Bucket>& all,
                                           const QString& table, const QString& bez, const QString& ug,
                                           const QString& og, int kind) {
    // Identifiers cannot be bound as parameters, hence the quoting of the column names.
    auto groups = db.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY rowid")
                               .arg(engine::quoteIdent(bez), engine::quoteIdent(ug), engine::quoteIdent(og),
                                    engine::qualified(engine::kAreaSchema, table)));
    if (!groups)
        return groups.error();
    std::vector<StatRow> out;
    for (const engine::Row& g : groups.value()) {
        // Both bounds are inclusive: with 21 to 40, age 40 counts and 41 does not. Groups are
        // checked independently, so an age in overlapping groups counts in each of them and an age
        // in a gap counts in none.
        const qint64 low = g[1].toInt(), high = g[2].toInt();
        Tally t;
        for (const Bucket& b : all)
            if (b.hasAge && low <= b.age && b.age <= high)
                t.add(b);
        out.push_back(rowOf(g[0].toText(), t, int(low), int(high), kind));
    }
    return out;
}

// Members are matched by their stored class code, not by age; akug and akog are merely passed on
// for output. That is why members without a birth date appear here. The akgrp and akbogen
// conditions repeat those of statMemberQuery, so both sides use the same set of classes.
engine::Result<std::vector<StatRow>> byClass(const engine::Database& db, const std::vector<Bucket>& all) {
    auto classes = db.query(
        QStringLiteral("SELECT ak, akbez, akug, akog FROM %1 WHERE akgrp = '0' AND akbogen = '0' ORDER BY ak")
            .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("ak"))));
    if (!classes)
        return classes.error();
    std::vector<StatRow> out;
    for (const engine::Row& c : classes.value()) {
        // Trimmed to match Bucket::ak, which the SQL trims as well. The comparison with "90" is
        // one of text, not of numbers.
        const QString code = c[0].toText().trimmed();
        // Classes from "90" on are the classes of disabled competitors.
        const bool disabledOnly = code >= QLatin1String("90");
        Tally t;
        for (const Bucket& b : all)
            if (b.ak == code && (!disabledOnly || b.behindert))
                t.add(b);
        out.push_back(
            rowOf(code + QStringLiteral(" - ") + c[1].toText(), t, int(c[2].toInt()), int(c[3].toInt()), 3));
    }
    return out;
}

} // namespace

// The numbers must stay in step with the switch in m_berechnestatistik.
QString statKindName(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("Altersstufen");
    case 2:
        return QStringLiteral("Altersklassen-Hauptgruppen");
    case 3:
        return QStringLiteral("Altersklassen");
    case 4:
        return QStringLiteral("Mitgliederbestand");
    default:
        return {};
    }
}

int roundedMean(qint64 sum, qint64 count) {
    if (count <= 0)
        return 0;
    // Integer form of "mean plus one half, rounded down": sum 5 and count 2 give (10 + 2) / 4 = 3.
    // Working on the absolute value makes -5 and 2 give -3, since integer division truncates
    // toward zero.
    const qint64 a = sum < 0 ? -sum : sum;
    const qint64 q = (2 * a + count) / (2 * count);
    return int(sum < 0 ? -q : q);
}

engine::Query statMemberQuery(const StatScope& scope, int year) {
    // Every value is bound; a scope choice of "all" binds NULL, which drops its condition.
    const bool circles = scope.bereichkz == QLatin1String("LV") || scope.bereichkz == QLatin1String("KR");
    const QString kreis = scope.kreis.trimmed();
    const QString verein = scope.verein.trimmed();
    // The circle counts for the areas LV and KR alone and is bound as a number, so "07" becomes 7;
    // the club is bound as text and applies to any area.
    const Value circle =
        circles && !kreis.isEmpty() && kreis < QLatin1String("99") ? Value(kreis.toLongLong()) : Value();
    const Value club = !verein.isEmpty() && verein < QLatin1String("9999") ? Value(verein) : Value();
    // Padding to four digits keeps the date texts in year-month-day form, so comparing them as
    // text follows the calendar.
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // The position in this list is the parameter number in the SQL: ?1 is the year and ?6 the last
    // day of the year.
    std::vector<Value> params{Value(year),
                              circle,
                              club,
                              Value(scope.austritte),
                              Value(yearText + QStringLiteral("-01-01")),
                              Value(yearText + QStringLiteral("-12-31"))};
    // A membership counts if its status is neither empty nor L. Otherwise it counts only when
    // departures are wanted and ausdat falls within the year.
    const QString status =
        QStringLiteral("((coalesce(mitglve.status, '') <> '' AND upper(mitglve.status) <> 'L')"
                       " OR (?4 = 1 AND mitglve.ausdat BETWEEN ?5 AND ?6))");
    const QStringList scopeConds = {QStringLiteral("(?2 IS NULL OR lvve.sk = ?2)"),
                                    QStringLiteral("(?3 IS NULL OR lvve.venr = ?3)")};
    // These conditions narrow the joined class rows; without them a member with several mitglak
    // rows would be counted once for each.
    QStringList where = {QStringLiteral("mitglak.hauptak = 1"), QStringLiteral("mitglak.wahlak = 1"),
                         QStringLiteral("ak.akgrp = '0'"), QStringLiteral("ak.akbogen = '0'"), status};
    where << scopeConds;

    engine::Query q;
    // All joins are inner, so a membership lacking a partner row in any of these tables drops out.
    // MiAlter is the difference of the years: someone born in December 2000 is 24 throughout 2024.
    q.sql =
        QStringLiteral(
            "SELECT lvve.venr AS venr, mitgl.geschlecht AS geschlecht, mitglve.status AS status,"
            " mitglve.stve AS stve, (?1 - zyear(mitgl.geboren)) AS MiAlter, ak.ak AS ak,"
            " mitglwk.behindert AS behindert, mitglwk.wkpass AS wkpass, mitglwk.wk_aktiv AS wk_aktiv,"
            " mitglak.akprim AS akprim, ak.akbez AS akbez, ak.akog AS akog, ak.akug AS akug,"
            " akhg.akhg AS akhg, akhg.akhgbez AS akhgbez, akhg.akhgog AS akhgog, akhg.akhgug AS akhgug"
            " FROM %1 JOIN %2 ON lvve.venr = mitglve.venr JOIN %3 ON mitgl.mkqnr = mitglve.mkqnr"
            " JOIN %4 ON mitglak.mkqnr = mitglve.mkqnr JOIN %5 ON mitglwk.mkqnr = mitglve.mkqnr"
            " JOIN %6 ON ak.akprim = mitglak.akprim JOIN %7 ON akhg.akhg = ak.akhg WHERE ")
            .arg(area(QStringLiteral("mitglve")), area(QStringLiteral("lvve")), area(QStringLiteral("mitgl")),
                 area(QStringLiteral("mitglak")), area(QStringLiteral("mitglwk")), area(QStringLiteral("ak")),
                 area(QStringLiteral("akhg"))) +
        where.join(QStringLiteral(" AND "));
    q.params = std::move(params);
    q.fields = {engine::I("mialter")};
    return q;
}

engine::Status m_erstellesql(engine::DataSession& session, const StatScope& scope, int year) {
    const engine::Query q = statMemberQuery(scope, year);
    // The previous result is closed before the new query opens, so it is given up even if opening
    // fails.
    session.close(QStringLiteral("curStat"));
    auto c = session.openQuery(q, QStringLiteral("curStat"));
    if (!c)
        return c.error();
    return {};
}

engine::Result<StatResult> m_berechnestatistik(engine::DataSession& session, int kind) {
    auto all = buckets(session);
    if (!all)
        return all.error();
    const engine::Database& db = session.database();
    engine::Result<std::vector<StatRow>> rows = std::vector<StatRow>{};
    switch (kind) {
    case 1:
        rows = byAge(db, *all, QStringLiteral("as"), QStringLiteral("asbez"), QStringLiteral("asug"),
                     QStringLiteral("asog"), 1);
        break;
    case 2:
        rows = byAge(db, *all, QStringLiteral("akhg"), QStringLiteral("akhgbez"), QStringLiteral("akhgug"),
                     QStringLiteral("akhgog"), 2);
        break;
    case 3:
        rows = byClass(db, *all);
        break;
    // Takes all buckets without bounds, so members of unknown age are included in the counts.
    case 4: {
        Tally t;
        qint64 aktiv = 0, pass = 0;
        for (const Bucket& b : *all) {
            t.add(b);
            aktiv += b.wkAktiv ? b.count : 0;
            pass += b.wkpass ? b.count : 0;
        }
        rows = std::vector<StatRow>{rowOf(QStringLiteral("Mitgliederbestand"), t, int(aktiv), int(pass), 4)};
        break;
    }
    default:
        return engine::EngineError{engine::ErrGeneric, QStringLiteral("Unbekannte Statistik."),
                                   QString::number(kind)};
    }
    if (!rows)
        return rows.error();
    StatResult out;
    out.rows = std::move(rows.value());
    // The totals add up the output rows, so they cover what the chosen grouping shows, including
    // members counted in two overlapping groups.
    for (const StatRow& r : out.rows) {
        out.mann += r.mann;
        out.frau += r.frau;
        out.gesamt += r.gesamt;
    }
    // The overall mean comes from the buckets, not from the row means: one member aged 20 and
    // three aged 40 average 35, whereas the two row means would give 30.
    Tally overall;
    for (const Bucket& b : *all)
        overall.add(b);
    out.mittel = roundedMean(overall.ageSum, overall.aged);
    return out;
}

} // namespace lists
