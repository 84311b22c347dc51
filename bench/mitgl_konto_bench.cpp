// Re-pointing the open member account form at another member, as the member editor does when it
// moves to the next member: FrmEditMitglKto::Init with the other mid, against the raw SQLite select
// of that member's postings of the year the form then shows, in the same run. Measured on an area
// of a tenth of the members first, then on the full one, so that the growth with the table shows.
// Every member has three postings: the dues of the year before, the dues of the year and a
// payment of the year.
//
// Two regimes. "After paint": each re-point and each raw select follows a paint of the whole form,
// as a move in the member editor is followed by one; a paint leaves the processor's caches cold,
// and both steps then start from it alike. "Hot loops": the re-points one after the other without
// a paint, then the raw selects the same way.
//
//   build/bench/mitgl_konto_bench [members]   (default: 100000, i.e. 300 000 postings)
#include "app/app.h"
#include "app/constants.h"
#include "datastore/mv_update.h"
#include "dues/frm_edit_mitgl_kto.h"
#include "engine/Database.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kYear = 2024;    // the newest booking year: the one the form shows after Init
constexpr int kPerBatch = 200; // re-points per timed batch
constexpr int kBatches = 7;

bool exec(engine::Database& db, const char* sql, int from, int to) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int(st, 1, from);
        sqlite3_bind_int(st, 2, to);
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db.handle()));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Members from..to (mid = number) with their three postings.
bool addMembers(engine::Database& db, int from, int to) {
    const char* members = "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                          "INSERT INTO area.mitgl (mid, mkqnr, vname, fname, austritt) "
                          "SELECT i, printf('KQ%010d', i), 'Vorname' || (i % 997), 'Müller' || i, '' FROM n";
    const char* postings =
        "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2), "
        "k(j) AS (VALUES (0), (1), (2)) "
        "INSERT INTO area.mitglbu (mid, buchjahr, buchmonat, buchdat, solldat, betrag_s, betrag_h, "
        "betragsart, "
        "zahldat, buchtext, offen, einzug, stoplast, fuer_mitgl, aus_feld, fuer_mid) "
        "SELECT i, CASE WHEN j = 0 THEN 2023 ELSE 2024 END, 3, '2024-03-15', "
        "CASE WHEN j = 0 THEN '2023-03-15' ELSE '2024-03-15' END, "
        "CASE WHEN j = 2 THEN 0 ELSE 600000 + (i % 7) * 10000 END, "
        "CASE WHEN j = 2 THEN 600000 ELSE 0 END, "
        "CASE WHEN j = 2 THEN 'Barzahlung' ELSE 'Mitgliedsbeitrag' END, "
        "CASE WHEN j = 2 THEN '2024-04-02' ELSE NULL END, "
        "CASE WHEN j = 2 THEN 'Barzahlung' ELSE 'Beitrag' END, "
        "CASE WHEN j = 0 THEN 0 WHEN j = 1 THEN 1 ELSE 0 END, 0, 0, '-', 0, 0 FROM n, k ORDER BY i, j";
    return exec(db, "BEGIN IMMEDIATE", 0, 0) && exec(db, members, from, to) && exec(db, postings, from, to) &&
           exec(db, "COMMIT", 0, 0);
}

// The members a batch visits, spread over the whole area.
std::vector<int> visits(int members) {
    std::vector<int> mids;
    for (int k = 0; k < kPerBatch; ++k)
        mids.push_back(1 + int((int64_t(k) * 7919) % members));
    return mids;
}

QVariantList memberArgs(int mid) {
    return {mid, QStringLiteral("Vorname%1").arg(mid % 997), QStringLiteral("Müller%1").arg(mid)};
}

// The raw select of one member's postings of the year, every column read; -1 unless it finds
// the member's two postings.
double rawSelect(sqlite3_stmt* st, int mid) {
    QElapsedTimer t;
    t.start();
    sqlite3_bind_int(st, 1, mid);
    sqlite3_bind_int(st, 2, kYear);
    const int rows = bench::stepAllColumns(st);
    sqlite3_reset(st);
    const double ns = double(t.nsecsElapsed());
    return rows == 2 ? ns : -1;
}

// One re-point; -1 when the form refused or shows another number of rows than the member has in
// the year.
double rePoint(dues::FrmEditMitglKto& form, QAbstractItemModel* rows, int mid) {
    QElapsedTimer t;
    t.start();
    const bool ok = form.Init(memberArgs(mid));
    const double ns = double(t.nsecsElapsed());
    return ok && rows->rowCount() == 2 && form.mid() == mid ? ns : -1;
}

// The whole form painted, as it is between two moves of the member editor.
void paint(QWidget& form) {
    form.update();
    QApplication::processEvents();
}

struct Batch {
    double ours = 0; // ms per batch
    double raw = 0;
};

// After a paint: every re-point and every raw select follows a paint of the whole form, so that
// both start from the same state of the processor's caches. The raw select at a visit reads
// another member than the re-point, half a batch away, so that neither warms the other's pages.
bool afterPaint(dues::FrmEditMitglKto& form, sqlite3_stmt* st, const std::vector<int>& mids, Batch& out) {
    QAbstractItemModel* rows = form.findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model();
    out = {};
    for (size_t k = 0; k < mids.size(); ++k) {
        paint(form);
        const double raw = rawSelect(st, mids[(k + mids.size() / 2) % mids.size()]);
        paint(form);
        const double ours = rePoint(form, rows, mids[k]);
        if (raw < 0 || ours < 0)
            return false;
        out.raw += raw / 1e6;
        out.ours += ours / 1e6;
    }
    return true;
}

// Hot loops: the re-points one after the other with no paint between, then the raw selects the
// same way.
bool hotLoops(dues::FrmEditMitglKto& form, sqlite3_stmt* st, const std::vector<int>& mids, Batch& out) {
    QAbstractItemModel* rows = form.findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model();
    out = {};
    for (int mid : mids) {
        const double ours = rePoint(form, rows, mid);
        if (ours < 0)
            return false;
        out.ours += ours / 1e6;
    }
    paint(form);
    for (int mid : mids) {
        const double raw = rawSelect(st, mid);
        if (raw < 0)
            return false;
        out.raw += raw / 1e6;
    }
    return true;
}

struct Figures {
    double ours = 0; // ms per re-point
    double raw = 0;
};

struct Regimes {
    Figures afterPaint, hot;
};

bool measure(engine::Database& db, int members, Regimes& out) {
    const std::vector<int> mids = visits(members);
    std::unique_ptr<dues::FrmEditMitglKto> form(dues::FrmEditMitglKto::create(db, memberArgs(mids.front())));
    if (!form)
        return false;
    form->show();
    QApplication::processEvents();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(),
                           "SELECT * FROM area.mitglbu WHERE mid = ? AND buchjahr = ? ORDER BY rowid", -1,
                           &st, nullptr) != SQLITE_OK)
        return false;
    std::vector<double> ours[2], raws[2];
    Batch batch;
    bool ok = afterPaint(*form, st, mids, batch) && hotLoops(*form, st, mids, batch); // warm-up
    for (int b = 0; ok && b < kBatches; ++b) {
        ok = afterPaint(*form, st, mids, batch);
        ours[0].push_back(batch.ours);
        raws[0].push_back(batch.raw);
        ok = ok && hotLoops(*form, st, mids, batch);
        ours[1].push_back(batch.ours);
        raws[1].push_back(batch.raw);
    }
    sqlite3_finalize(st);
    if (!ok) {
        std::fprintf(stderr, "a re-point or the raw select went wrong\n");
        return false;
    }
    out.afterPaint = {bench::median(ours[0]) / kPerBatch, bench::median(raws[0]) / kPerBatch};
    out.hot = {bench::median(ours[1]) / kPerBatch, bench::median(raws[1]) / kPerBatch};
    return true;
}

void printFigures(const char* regime, int members, const Figures& f) {
    std::printf("%-12s %7d members, %7d postings: re-point %7.1f µs   raw select %6.1f µs   ratio %5.2f\n",
                regime, members, 3 * members, f.ours * 1000, f.raw * 1000, f.raw > 0 ? f.ours / f.raw : 0.0);
}

void growth(const char* regime, int times, const Figures& small, const Figures& full) {
    std::printf("%-12s growth %dx members: re-point %.2fx, raw select %.2fx\n", regime, times,
                small.ours > 0 ? full.ours / small.ours : 0.0, small.raw > 0 ? full.raw / small.raw : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int small = std::max(1, members / 10);

    bench::ProgramArea area;
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    datastore::MvUpdate update;
    update.m_add_field(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("MITGLBU"));
    engine::Database& db = app.db();

    Regimes atSmall, atFull;
    if (!addMembers(db, 1, small) || !measure(db, small, atSmall) || !addMembers(db, small + 1, members) ||
        !measure(db, members, atFull)) {
        return 1;
    }
    std::printf("re-pointing the member account form (Init with another mid) against the raw select, "
                "mean of %d, median of %d batches\n",
                kPerBatch, kBatches);
    printFigures("after paint", small, atSmall.afterPaint);
    printFigures("after paint", members, atFull.afterPaint);
    printFigures("hot loops", small, atSmall.hot);
    printFigures("hot loops", members, atFull.hot);
    growth("after paint", members / small, atSmall.afterPaint, atFull.afterPaint);
    growth("hot loops", members / small, atSmall.hot, atFull.hot);
    return 0;
}
