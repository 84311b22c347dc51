#include "competitions/auswertung.h"

#include "competitions/platz.h"
#include "engine/Database.h"
#include "engine/Transaction.h"

#include <functional>
#include <optional>
#include <vector>

namespace competitions {
namespace {

using engine::Status;
using engine::Value;

// One ranking: `select` reads the rows (row id first) in ranking order; `placeOf` gives each row
// its place from the row's columns; the places are then written through `update` (the place as
// ?1, the row id as ?2). All rows are read before the first write, so that the writes do not move
// under the running read.
Status rank(engine::Database& db, const QString& select, const QString& update,
            const std::function<int(const engine::Statement&)>& placeOf) {
    auto rows = db.prepare(select);
    if (!rows.ok())
        return rows.status();
    std::vector<std::pair<int64_t, int>> placed;
    for (;;) {
        auto more = rows->step();
        if (!more.ok())
            return more.status();
        if (!*more)
            break;
        placed.emplace_back(rows->columnInt(0), placeOf(*rows));
    }
    rows->reset();
    auto write = db.prepare(update);
    if (!write.ok())
        return write.status();
    for (const auto& [rowid, place] : placed) {
        write->reset();
        Status s = write->bind(1, Value(place));
        if (s)
            s = write->bind(2, Value(rowid));
        if (s)
            s = write->run();
        if (!s)
            return s;
    }
    return {};
}

} // namespace

Status m_akt_wertung(engine::Database& db) {
    // Individual results are whole numbers in the entries and money values (1/10000) here.
    return db.exec(QStringLiteral(
        "UPDATE area.wkausw AS w SET "
        "dzak_m = CASE WHEN coalesce(m.man_mldg, 0) <> 0 THEN coalesce(m.dzak_st_m, '') ELSE '' END, "
        "ergebnis_e = CAST(round(m.erge_mldg * 10000) AS INTEGER), "
        "ergebnis_m = CASE WHEN coalesce(m.man_mldg, 0) <> 0 THEN CAST(round(m.ergm_mldg * 10000) AS "
        "INTEGER) "
        "ELSE 0 END, "
        "platz_e = 0, platz_m = 0 "
        "FROM area.wkmeldg AS m WHERE w.auswid = rtrim(m.mldgid) || m.ak_mldg"));
}

Status rankIndividual(engine::Database& db) {
    PlaceRule rule;
    std::optional<QString> group;
    return rank(db,
                QStringLiteral(
                    "SELECT rowid, dzak_e, coalesce(ergebnis_e, 0) FROM area.wkausw ORDER BY dzak_e, 3 DESC"),
                QStringLiteral("UPDATE area.wkausw SET platz_e = ?1 WHERE rowid = ?2"),
                [&](const engine::Statement& row) {
                    if (const QString key = row.columnText(1); key != group) {
                        rule = PlaceRule();
                        group = key;
                    }
                    return rule.next(row.columnInt(2));
                });
}

Status rankTeams(engine::Database& db) {
    PlaceRule rule;
    std::optional<QString> group;
    QString club;
    int64_t result = 0, number = 0;
    int place = 0;
    return rank(db,
                QStringLiteral("SELECT rowid, dzak_m, coalesce(ergebnis_m, 0), venr, man_nr FROM area.wkausw "
                               "WHERE man_nr > 0 ORDER BY dzak_m, 3 DESC, venr, man_nr"),
                QStringLiteral("UPDATE area.wkausw SET platz_m = ?1 WHERE rowid = ?2"),
                [&](const engine::Statement& row) {
                    const int64_t r = row.columnInt(2);
                    const QString v = row.columnText(3);
                    const int64_t n = row.columnInt(4);
                    bool newTeam = r != result || v != club || n != number;
                    if (const QString key = row.columnText(1); key != group) {
                        rule = PlaceRule();
                        group = key;
                        newTeam = true;
                    }
                    // One place per team: its rows share class, result, club and number.
                    if (newTeam)
                        place = rule.next(r);
                    result = r;
                    club = v;
                    number = n;
                    return place;
                });
}

Status auswerten(engine::Database& db) {
    engine::Transaction tx(db);
    if (Status s = tx.begun(); !s)
        return s;
    for (Status (*step)(engine::Database&) : {&m_akt_wertung, &rankIndividual, &rankTeams})
        if (Status s = step(db); !s)
            return s; // the transaction rolls back
    return tx.commit();
}

} // namespace competitions
