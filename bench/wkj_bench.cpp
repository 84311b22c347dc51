// The change of competition year over a whole area (wkj_close_run: every member's class rows of the
// new year, the competition data reset, the protocol and the area's year), against raw SQLite
// doing the same row changes in one transaction, in the same run.
//
//   build/bench/wkj_bench [members...]   (default: 10000 100000)
#include "age_classes.h"
#include "app/constants.h"
#include "app/user_table.h"
#include "bench_area.h"
#include "bench_run.h"
#include "competitions/wkj_lauf.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"
#include "forms/tbl_prot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using engine::Value;

namespace {

// n members, every tenth gone, each with competition data (every other one active), a main class
// of last year and every twentieth a class for members with a disability.
bool seed(engine::Database& db, int n) {
    // Emptying the tables is what makes every run comparable: seed() comes before the measured run
    // and again before raw(), so both start from identical rows and the year 2024.
    for (const char* t : {"mitgl", "mitglwk", "mitglak", "mitglak__del", "mitglli", "mitgldz"})
        if (!bench::check(db.exec(QStringLiteral("DELETE FROM area.%1").arg(QLatin1String(t))), "clear"))
            return false;
    if (!bench::check(db.exec("DELETE FROM sys.tbl_prot"), "clear") ||
        !bench::check(db.exec("UPDATE main.user SET o_wkjahr = 2024 WHERE o_bid = 9999"), "user"))
        return false;
    // One transaction spans all inserts, since SQLite would otherwise commit after every single
    // row.
    engine::Transaction tx(db);
    auto m = db.prepare("INSERT INTO area.mitgl (mkqnr, fname, vname, geboren, geschlecht, austritt) "
                        "VALUES (?, ?, 'Vorname', ?, ?, ?)");
    auto wk = db.prepare("INSERT INTO area.mitglwk (mkqnr, wk_aktiv, klassenent, wk_start, passstatus) "
                         "VALUES (?, ?, ?, 1, 'X')");
    auto ak = db.prepare("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, ?, ?)");
    if (!m || !wk || !ak)
        return false;
    for (int i = 1; i <= n; ++i) {
        // The number is padded to ten digits, so i = 42 gives KQ0000000042, and text order equals
        // creation order.
        const QString nr = QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0'));
        const QString sex = i % 2 ? "M" : "W";
        m->reset();
        wk->reset();
        ak->reset();
        // Every value follows from i alone, so repeated seeding gives the same data. For i = 20:
        // sex W, born 1950-09-21 (1930 + 20, 1 + 8, 1 + 20), left on 2023-12-31, active, class
        // 3100W. Days stop at 28, so the date is valid in every month.
        if (!bench::check(m->bindAll({Value(nr), Value(QStringLiteral("Müller %1").arg(i)),
                                      Value(engine::Date::of(1930 + i % 90, 1 + i % 12, 1 + i % 28)),
                                      Value(sex), Value(i % 10 == 0 ? "2023-12-31" : "")}),
                          "bind") ||
            !bench::check(m->run(), "member") ||
            !bench::check(wk->bindAll({Value(nr), Value(i % 2 == 0), Value(i % 7 == 0)}), "bind") ||
            !bench::check(wk->run(), "wk") ||
            !bench::check(
                ak->bindAll({Value(nr), Value(QString(i % 2 ? "3000M" : "3100W")), Value(true), Value(true)}),
                "bind") ||
            !bench::check(ak->run(), "ak"))
            return false;
        // The second class row starts with 9, the prefix that capture() and raw() leave out, so it
        // survives the delete in raw().
        if (i % 20 == 0) {
            ak->reset();
            if (!bench::check(
                    ak->bindAll({Value(nr), Value(QString("9000") + sex), Value(false), Value(false)}),
                    "bind") ||
                !bench::check(ak->run(), "ak"))
                return false;
        }
    }
    return bench::check(tx.commit(), "seed");
}

// Rows read back after the measured run, which raw() then writes again. The column order of each
// list is a contract between the SELECTs in capture() and the bindings in raw().
struct Changes {
    std::vector<engine::Row> ak, wk, prot;
};

bool capture(engine::Database& db, Changes& c) {
    auto ak = db.query("SELECT mkqnr, akprim, hauptak, wahlak, dateintr, datwahl, hinweis FROM area.mitglak "
                       "WHERE substr(akprim, 1, 1) <> '9' ORDER BY rowid");
    // The rowid comes first here but is the last parameter of the UPDATE in raw(), which therefore
    // reorders the columns instead of binding the row whole.
    auto wk =
        db.query("SELECT rowid, wk_start, wk_start_j, akwahl_j, passstatus, klassenent FROM area.mitglwk "
                 "ORDER BY rowid");
    auto prot = db.query("SELECT mkqnr, fname, vname, ptext, oldwkj FROM sys.tbl_prot ORDER BY rowid");
    if (!ak || !wk || !prot)
        return false;
    // The rows are copied into memory because the next seed() empties the tables they came from.
    c = {*ak, *wk, *prot};
    return true;
}

// The same row changes with plain prepared statements in one transaction.
bool raw(engine::Database& db, const Changes& c) {
    engine::Transaction tx(db);
    // Class rows are replaced, not updated: all but those starting with 9 go, then the captured
    // ones are inserted.
    if (!bench::check(db.exec("DELETE FROM area.mitglak WHERE substr(akprim, 1, 1) <> '9'"), "delete"))
        return false;
    auto ak =
        db.prepare("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak, dateintr, datwahl, hinweis) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto wk =
        db.prepare("UPDATE area.mitglwk SET wk_start = ?, wk_start_j = ?, akwahl_j = ?, passstatus = ?, "
                   "klassenent = ? WHERE rowid = ?");
    auto prot =
        db.prepare("INSERT INTO sys.tbl_prot (mkqnr, fname, vname, ptext, oldwkj) VALUES (?, ?, ?, ?, ?)");
    if (!ak || !wk || !prot)
        return false;
    for (const engine::Row& r : c.ak) {
        ak->reset();
        if (!bench::check(ak->bindAll(r), "bind") || !bench::check(ak->run(), "insert"))
            return false;
    }
    for (const engine::Row& r : c.wk) {
        wk->reset();
        // The captured rowid must name the same member after reseeding, which relies on seed()
        // filling the emptied table in the same order. An UPDATE that matches no row still
        // succeeds, so a mismatch would not show as an error.
        if (!bench::check(wk->bindAll({r[1], r[2], r[3], r[4], r[5], r[0]}), "bind") ||
            !bench::check(wk->run(), "update"))
            return false;
    }
    for (const engine::Row& r : c.prot) {
        prot->reset();
        if (!bench::check(prot->bindAll(r), "bind") || !bench::check(prot->run(), "protocol"))
            return false;
    }
    // The year changes inside the same transaction; if this update fails, the commit is not
    // reached.
    return bench::check(db.exec("UPDATE main.user SET o_wkjahr = 2025 WHERE o_bid = 9999"), "user") &&
           bench::check(tx.commit(), "commit");
}

} // namespace

int main(int argc, char** argv) {
    // This precedes the QApplication because Qt chooses its platform plugin in that constructor.
    bench::headless();
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizes(argc, argv, {10000, 100000});

    bench::ClassArea area(false);
    engine::Database& db = area.db;
    if (!area.ok() || !bench::check(forms::ensure_tbl_prot(db), "prot"))
        return 1;
    if (!app::user_rows::tableExists(db) && !bench::check(app::user_rows::create(db), "user"))
        return 1;
    // The user row is appended once for all rounds. Its number 9999 must match the one in seed(),
    // raw() and lauf.bereich.
    app::Bereich b;
    b.o_bid = 9999;
    b.o_wkjahr = 2024;
    if (!app::user_rows::append(db, b))
        return 1;

    for (int n : sizes) {
        std::vector<double> ours, base, ratio;
        size_t rows = 0;
        for (int i = 0; i < 3; ++i) {
            if (!seed(db, n))
                return 1;
            QElapsedTimer t;
            t.start();
            // The calculator is built after the clock starts, so its construction counts towards
            // the measured time.
            forms::Altersklasse calc(db);
            competitions::WkjLauf lauf;
            lauf.bereich = 9999;
            lauf.altesJahr = 2024;
            lauf.neuesJahr = 2025;
            if (!bench::check(competitions::wkj_close_run(db, calc, lauf), "run"))
                return 1;
            const double o = double(t.elapsed());
            Changes c;
            // Order matters: capture() has to read the results before seed() wipes them. Neither
            // is timed, as the clock was read above and restarts below.
            if (!capture(db, c) || !seed(db, n))
                return 1;
            rows = c.ak.size() + c.wk.size() + c.prot.size();
            t.restart();
            if (!raw(db, c))
                return 1;
            const double r = double(t.elapsed());
            ours.push_back(o);
            base.push_back(r);
            // elapsed() counts whole milliseconds, so a small run can take 0; the ratio is then
            // recorded as 0 instead of dividing by zero.
            ratio.push_back(r > 0 ? o / r : 0.0);
        }
        // The ratio is the median of the per-round ratios, not the quotient of the two medians.
        // Times of 100, 200, 300 against 100, 100, 200 give ratios 1, 2, 1.5 and so 1.50, while
        // the medians would give 2.
        std::printf("members %d (%zu rows written): year change %.0f ms, raw SQLite %.0f ms, ratio %.2f "
                    "(medians of 3)\n",
                    n, rows, bench::median(ours), bench::median(base), bench::median(ratio));
    }
    return 0;
}
