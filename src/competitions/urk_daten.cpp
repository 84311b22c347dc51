/*
 * Builds the queries for certificates from the evaluation rows: the classes and disciplines that
 * have a placed row, and the cursor kCurUrk with the certificates themselves. The kind `art`
 * steers all of them through small helpers that return SQL fragments for team or individual and
 * for bow or not. These fragments name the alias w, so each query has to call area.wkausw by it.
 * Choices made by the user are bound as parameters and never pasted into the SQL.
 */
#include "competitions/urk_daten.h"

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"

namespace competitions {

using engine::Value;

namespace {

// The row's code, its class code and its place for the kind.
QString codeOf(int art) {
    return isTeam(art) ? QStringLiteral("w.dzak_m") : QStringLiteral("w.dzak_e");
}
QString classOf(int art) {
    // Trailing blanks are cut before the last two characters are taken; otherwise a padded code
    // such as "AB12  " would give blanks instead of 12.
    return QStringLiteral("substr(rtrim(%1), -2)").arg(codeOf(art));
}
QString placeOf(int art) {
    return isTeam(art) ? QStringLiteral("w.platz_m") : QStringLiteral("w.platz_e");
}
// The row's code begins with "6" for the bow kinds and does not for the others.
QString bowCode(const QString& code, int art) {
    return QStringLiteral("(substr(%1, 1, 1) %2 '6')")
        .arg(code, isBow(art) ? QStringLiteral("=") : QStringLiteral("<>"));
}
QString bowFlag(int art) {
    return isBow(art) ? QStringLiteral("1") : QStringLiteral("0");
}

// Takes the first two columns of each row as code and name, so the SQL must select them in that
// order. No rows give an empty list, not an error.
engine::Result<std::vector<CodeName>> pairs(engine::Database& db, const QString& sql,
                                            std::vector<Value> params) {
    auto rows = db.query(sql, params);
    if (!rows)
        return rows.error();
    std::vector<CodeName> out;
    for (const engine::Row& r : *rows)
        out.emplace_back(r[0].toText(), r[1].toText());
    return out;
}

} // namespace

engine::Result<std::vector<CodeName>> urkKlassen(engine::Database& db, int art) {
    // EXISTS only asks whether a placed row is there, so a class with many rows is still listed
    // once. Place 0 does not count as placed.
    const QString sql =
        QStringLiteral("SELECT DISTINCT ak.ak, ak.akbez FROM area.ak AS ak WHERE ak.akbogen = ? AND "
                       "EXISTS (SELECT 1 FROM area.wkausw AS w WHERE %1 = ak.ak AND %2 > 0 AND %3) "
                       "ORDER BY ak.ak, ak.akbez COLLATE UNIQWT")
            .arg(classOf(art), placeOf(art), bowCode(codeOf(art), art));
    return pairs(db, sql, {Value(bowFlag(art))});
}

engine::Result<std::vector<CodeName>> urkDisziplinen(engine::Database& db, int art) {
    // Only the first three characters are compared: one placed row brings in every discipline that
    // shares them, not just its own.
    const QString sql = QStringLiteral("SELECT DISTINCT dz.dz, dz.dzbez FROM area.dz AS dz WHERE EXISTS "
                                       "(SELECT 1 FROM area.wkausw AS w WHERE %2 > 0 AND %3 AND "
                                       "substr(dz.dz, 1, 3) = substr(%1, 1, 3)) "
                                       "ORDER BY dz.dz, dz.dzbez COLLATE UNIQWT")
                            .arg(codeOf(art), placeOf(art), bowCode(codeOf(art), art));
    return pairs(db, sql, {});
}

engine::Result<int> m_create_urk_data_mv(engine::DataSession& session, const UrkAuswahl& a) {
    // Closing comes before anything that can fail, so after an error no earlier result is left
    // under this name.
    session.close(kCurUrk);
    const int art = a.art;
    const bool team = isTeam(art);
    // The class name comes from the first class row of that code and bow flag, so that every
    // evaluation row gives one certificate.
    const QString akbez =
        QStringLiteral("(SELECT akbez FROM area.ak AS k WHERE k.ak = %1 AND k.akbogen = :bogen "
                       "ORDER BY k.akprim LIMIT 1)")
            .arg(classOf(art));
    // Results are stored in ten-thousandths: 3850000 becomes 385 and is padded to four characters;
    // null counts as 0. arg() replaces the lowest marker, %1, and leaves the %4 of the printf
    // format alone.
    const QString result = QStringLiteral("printf('%4d', CAST(round(coalesce(%1, 0) / 10000.0) AS INTEGER))");
    QStringList columns{QStringLiteral("m.fname"), QStringLiteral("m.vname"),
                        QStringLiteral("' ' AS kurzbez1"), QStringLiteral("' ' AS kurzbez2")};
    if (team)
        columns << QStringLiteral("w.venr AS st_venr")
                << result.arg(QStringLiteral("w.ergebnis_m")) + " AS gesamt";
    columns << QStringLiteral("d.dzbez AS disziplin") << QStringLiteral("d.dzeh")
            << akbez + QStringLiteral(" AS altersklasse");
    if (team)
        columns << QStringLiteral("CAST(coalesce(w.man_nr, 0) AS TEXT) AS man_nr");
    // The individual result is selected for teams too, beside the team's total in gesamt.
    columns << QStringLiteral("CAST(%1 AS TEXT) AS platz").arg(placeOf(art))
            << (team ? QStringLiteral("w.dzak_m AS dzak_wa_m") : QStringLiteral("w.dzak_e"))
            << result.arg(QStringLiteral("w.ergebnis_e")) + " AS ergebnis";

    // The lower bound 1 leaves out rows with place 0. A row whose class has no name for this bow
    // flag is dropped, as is one whose club is not in ve.
    QString where =
        QStringLiteral("%1 BETWEEN 1 AND :bis AND %2 IS NOT NULL AND substr(d.dz, 1, 1) %3 '6' AND "
                       "EXISTS (SELECT 1 FROM area.ve AS v WHERE v.venr = w.venr)")
            .arg(placeOf(art), akbez, isBow(art) ? QStringLiteral("=") : QStringLiteral("<>"));
    engine::Query q;
    // The class name subquery appears in both the columns and the condition; the one named value
    // :bogen serves both places.
    q.named = {{QStringLiteral(":bis"), Value(a.bisPlatz)}, {QStringLiteral(":bogen"), Value(bowFlag(art))}};
    const QString dz = a.dz.trimmed();
    // The code is compared as a prefix as long as the given text, so a shorter entry covers more
    // disciplines.
    if (dz != kAlle) {
        where += QStringLiteral(" AND substr(%1, 1, length(:dz)) = :dz").arg(codeOf(art));
        q.named.emplace_back(QStringLiteral(":dz"), Value(dz));
    }
    // Each chosen class gets its own parameter, :k0, :k1 and so on. With none chosen the condition
    // becomes 0 and no row matches, rather than all of them.
    if (!a.alleKlassen) {
        QStringList names;
        for (int i = 0; i < a.klassen.size(); ++i) {
            names << QStringLiteral(":k%1").arg(i);
            q.named.emplace_back(names.back(), Value(a.klassen.at(i).trimmed()));
        }
        where += names.isEmpty()
                     ? QStringLiteral(" AND 0")
                     : QStringLiteral(" AND %1 IN (%2)").arg(classOf(art), names.join(QStringLiteral(", ")));
    }
    // Teams can share a place, so club and team number follow it to keep the members of one team
    // together; rowid settles what is still equal.
    const QString order = team ? QStringLiteral("w.dzak_m, w.platz_m, w.venr, w.man_nr, w.rowid")
                               : QStringLiteral("w.dzak_e, w.platz_e, w.rowid");
    // All three parts go into a single arg() call, which does not search inserted text again.
    // Chained calls would take the %4 inside the columns for a marker and damage the printf
    // format.
    q.sql = QStringLiteral("SELECT %1 FROM area.wkausw AS w JOIN area.mitgl AS m ON m.mkqnr = w.mkqnr "
                           "JOIN area.dz AS d ON d.dz = w.dz WHERE %2 ORDER BY %3")
                .arg(columns.join(QStringLiteral(", ")), where, order);
    auto opened = session.openQuery(q, kCurUrk);
    if (!opened.ok())
        return opened.status().error();
    const int count = (*opened)->rowCount();
    // An empty result stays open but is not selected; the caller gets 0.
    if (count > 0)
        if (engine::Status s = session.select(kCurUrk); !s)
            return s.error();
    return count;
}

} // namespace competitions
