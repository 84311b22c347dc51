// "Auswerten" of the competition entries (result take-over, individual places, team places in one
// transaction) over evaluation rows in 400 groups, most of them in teams of three. Against the raw
// baseline on the same rows in the same run: one SQL statement that takes the results over and
// computes both places with window functions. Both runs' places are compared row by row.
//
//   build/bench/auswerten_bench [rows...]   (default: 2000 20000)
#include "app/constants.h"
#include "bench_area.h"
#include "competitions/auswertung.h"
#include "engine/Database.h"
#include "engine/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kDisciplines = 20;
constexpr int kClasses = 20; // 400 groups

// Entries with their evaluation rows: row i is in group i % 400; three rows of a group in a row
// form a team (the last one or two of a group stay single).
bool fill(engine::Database& db, int n) {
    engine::Transaction tx(db);
    auto entry = db.prepare(QStringLiteral(
        "INSERT INTO area.wkmeldg (mldgid, mkqnr, mldg_ve, mldg_ab_ve, mldg_wkj, mldg_wkt, mldg_dat, ebene, "
        "fname, "
        "vname, abmldg, mldg_valid, mldg_chk1, mldg_chk2, mldg_chk3, mldg_chk4, mldg_chk5, mldg_chk6, "
        "man_chk, "
        "dz_mldg, dzak_mldg, ak_mldg, man_mldg, st_venr, man_nr, erge_mldg, ergm_mldg, dzak_st_m, wkbid, "
        "wkstand, mehrfach, belegung, durchl) VALUES (?1, ?2, '0100', '1001', '2024', '', '2024-06-01', 4, "
        "?3, "
        "'Hans', 0, 1, 0, 0, 1, 1, 0, 0, ?4, ?5, ?6, ?7, ?8, '1001', ?9, ?10, ?11, ?12, ?13, 'D', 0, 0, 0)"));
    auto row = db.prepare(QStringLiteral(
        "INSERT INTO area.wkausw (auswid, mkqnr, venr, wkjahr, dz, ak, dzak_e, dzak_m, man_nr, ergebnis_e, "
        "ergebnis_m, platz_e, platz_m) VALUES (?1, ?2, '1001', '2024', ?3, ?4, ?5, '', 0, 0, 0, 0, 0)"));
    if (!entry || !row)
        return false;
    const int groups = kDisciplines * kClasses;
    const int perGroup = (n + groups - 1) / groups;
    uint32_t seed = 12345;
    std::vector<int> results(static_cast<size_t>(n));
    for (int& r : results) {
        seed = seed * 1103515245u + 12345u;
        r = int((seed >> 16) % 60) * 5; // many ties; some zeros
    }
    for (int i = 0; i < n; ++i) {
        const int g = i % groups;
        const int k = i / groups; // position inside the group
        const QString dz = QStringLiteral("%1").arg(100 + g / kClasses);
        const QString ak = QStringLiteral("%1").arg(10 + g % kClasses);
        const QString mkqnr = QStringLiteral("KQ%1").arg(i, 10, 10, QChar('0'));
        const QString mldgid = mkqnr + dz;
        const int team = k / 3 < perGroup / 3 ? k / 3 + 1 : 0;
        int teamResult = 0;
        if (team)
            for (int j = 0; j < 3; ++j)
                teamResult += results[size_t((3 * (team - 1) + j) * groups + g)];
        entry->reset();
        row->reset();
        if (!entry->bindAll(
                {mldgid, mkqnr, QStringLiteral("Schütze %1").arg(i), bool(team), dz, dz + ak, ak, bool(team),
                 team, results[size_t(i)], teamResult, team ? dz + ak : QString(),
                 team ? QStringLiteral("_%1").arg(g * 1000 + team, 9, 10, QChar('0')) : QString()}) ||
            !entry->run())
            return false;
        if (!row->bindAll({mldgid + ak, mkqnr, dz, ak, dz + ak}) || !row->run())
            return false;
    }
    return tx.commit().ok();
}

// The same work in one statement: results taken over from the entries, the individual places by
// rank within dzak_e, the team places by rank of the distinct teams within dzak_m; a group whose
// best result is 0 leaves its zeros unplaced.
const char* kRaw =
    "WITH t AS (SELECT w.rowid AS id, w.dzak_e, w.venr, w.man_nr, "
    "  coalesce(m.erge_mldg, 0) * 10000 AS e, "
    "  CASE WHEN m.man_mldg <> 0 THEN m.dzak_st_m ELSE '' END AS dm, "
    "  CASE WHEN m.man_mldg <> 0 THEN m.ergm_mldg * 10000 ELSE 0 END AS em "
    "  FROM area.wkausw w JOIN area.wkmeldg m ON w.auswid = rtrim(m.mldgid) || m.ak_mldg), "
    "pe AS (SELECT id, CASE WHEN e = 0 AND max(e) OVER g = 0 THEN 0 ELSE rank() OVER (g ORDER BY e DESC) END "
    "AS p "
    "  FROM t WINDOW g AS (PARTITION BY dzak_e)), "
    "teams AS (SELECT DISTINCT dm, em, venr, man_nr FROM t WHERE man_nr > 0), "
    "pt AS (SELECT dm, em, venr, man_nr, CASE WHEN em = 0 AND max(em) OVER g = 0 THEN 0 "
    "  ELSE rank() OVER (g ORDER BY em DESC) END AS p FROM teams WINDOW g AS (PARTITION BY dm)) "
    "UPDATE area.wkausw AS w SET dzak_m = t.dm, ergebnis_e = t.e, ergebnis_m = t.em, platz_e = pe.p, "
    "  platz_m = coalesce(pt.p, 0) "
    "FROM t JOIN pe ON pe.id = t.id LEFT JOIN pt ON t.man_nr > 0 AND pt.dm = t.dm AND pt.em = t.em "
    "  AND pt.venr = t.venr AND pt.man_nr = t.man_nr WHERE w.rowid = t.id";

std::vector<engine::Row> places(engine::Database& db) {
    auto rows = db.query(QStringLiteral("SELECT rowid, platz_e, platz_m, dzak_m, ergebnis_e, ergebnis_m FROM "
                                        "area.wkausw ORDER BY rowid"));
    return rows ? *rows : std::vector<engine::Row>{};
}

bool measure(engine::Database& db, int n, double& ours, double& base) {
    if (!db.exec(QStringLiteral("DELETE FROM area.wkmeldg")) ||
        !db.exec(QStringLiteral("DELETE FROM area.wkausw")) || !fill(db, n))
        return false;
    std::vector<double> o, b;
    for (int run = 0; run < kRuns; ++run) {
        (void)db.exec(QStringLiteral("UPDATE area.wkausw SET platz_e = -1, platz_m = -1"));
        QElapsedTimer t;
        t.start();
        if (!competitions::auswerten(db))
            return false;
        o.push_back(double(t.nsecsElapsed()) / 1e6);
        const auto mine = places(db);

        (void)db.exec(QStringLiteral("UPDATE area.wkausw SET platz_e = -1, platz_m = -1"));
        sqlite3* h = db.handle();
        t.restart();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(h, kRaw, nullptr, nullptr, nullptr);
        sqlite3_exec(h, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        b.push_back(double(t.nsecsElapsed()) / 1e6);
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "raw statement: %s\n", sqlite3_errmsg(h));
            return false;
        }
        const auto theirs = places(db);
        if (mine.size() != size_t(n) || mine != theirs) {
            std::fprintf(stderr, "the places differ from the raw statement's\n");
            return false;
        }
    }
    ours = bench::median(o);
    base = bench::median(b);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {2000, 20000};
    QTemporaryDir dir;
    engine::Database db;
    if (!dir.isValid() || !bench::createArea(db, dir.path()))
        return 1;
    std::printf("Auswerten (take-over, individual and team places), 400 groups, median of %d runs\n", kRuns);
    double previous = 0;
    int previousN = 0;
    for (int n : sizes) {
        double ours = 0, base = 0;
        if (!measure(db, n, ours, base)) {
            std::fprintf(stderr, "the run failed at %d rows\n", n);
            return 1;
        }
        std::printf("rows %6d: ours %8.1f ms, raw window statement %8.1f ms, ratio %.2f", n, ours, base,
                    base > 0 ? ours / base : 0.0);
        if (previousN)
            std::printf(", ours grew %.1fx for %.0fx the rows", ours / previous, double(n) / previousN);
        std::printf("\n");
        previous = ours;
        previousN = n;
    }
    return 0;
}
