// Re-pointing the open member account form at another member, as the member editor does when it
// moves to the next member: FrmEditMitglKto::Init with the other mid, against the raw SQLite select
// of that member's postings of the year the form then shows, in the same run. Measured on an area
// of a tenth of the members first, then on the full one, so that the growth with the table shows.
// Every member has three postings: the dues of the year before, the dues of the year and a
// payment of the year.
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

// One batch of re-points; -1 when the form refused or shows another number of rows than the
// member has in the year.
double formBatch(dues::FrmEditMitglKto& form, const std::vector<int>& mids) {
    QAbstractItemModel* rows = form.findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model();
    double total = 0;
    for (int mid : mids) {
        QElapsedTimer t;
        t.start();
        const bool ok = form.Init(memberArgs(mid));
        total += double(t.nsecsElapsed());
        if (!ok || rows->rowCount() != 2 || form.mid() != mid)
            return -1;
        // The grid paints outside the timed call, so that no paint piles up for the next one.
        QApplication::processEvents();
    }
    return total / 1e6;
}

// The same members' postings of the year, every column read, through one prepared statement.
double rawBatch(engine::Database& db, const std::vector<int>& mids) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(),
                           "SELECT * FROM area.mitglbu WHERE mid = ? AND buchjahr = ? ORDER BY rowid", -1,
                           &st, nullptr) != SQLITE_OK)
        return -1;
    double total = 0;
    bool ok = true;
    for (int mid : mids) {
        QElapsedTimer t;
        t.start();
        sqlite3_bind_int(st, 1, mid);
        sqlite3_bind_int(st, 2, kYear);
        int rows = 0;
        int64_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_bytes(st, c);
        }
        sqlite3_reset(st);
        total += double(t.nsecsElapsed());
        ok = ok && rows == 2 && sink > 0;
    }
    sqlite3_finalize(st);
    return ok ? total / 1e6 : -1;
}

struct Figures {
    double ours = 0; // ms per re-point
    double raw = 0;
};

bool measure(engine::Database& db, int members, Figures& out) {
    const std::vector<int> mids = visits(members);
    std::unique_ptr<dues::FrmEditMitglKto> form(dues::FrmEditMitglKto::create(db, memberArgs(mids.front())));
    if (!form)
        return false;
    form->show();
    QApplication::processEvents();
    std::vector<double> ours, raws;
    (void)formBatch(*form, mids); // warms the caches of both
    (void)rawBatch(db, mids);
    for (int b = 0; b < kBatches; ++b) {
        ours.push_back(formBatch(*form, mids));
        raws.push_back(rawBatch(db, mids));
        if (ours.back() < 0 || raws.back() < 0) {
            std::fprintf(stderr, "a re-point or the raw select went wrong\n");
            return false;
        }
    }
    out.ours = bench::median(ours) / kPerBatch;
    out.raw = bench::median(raws) / kPerBatch;
    return true;
}

void report(int members, const Figures& f) {
    std::printf("%7d members, %7d postings: re-point %8.1f µs   raw select %6.1f µs   ratio %5.2f\n", members,
                3 * members, f.ours * 1000, f.raw * 1000, f.raw > 0 ? f.ours / f.raw : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int small = std::max(1, members / 10);

    program::register_area_procedures();
    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return 1;
    app::App app(paths);
    app::setOApp(&app);
    if (app.openbereich() != app::DB_OK) {
        std::fprintf(stderr, "opening the area failed\n");
        return 1;
    }
    datastore::MvUpdate update;
    update.m_add_field(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("MITGLBU"));
    engine::Database& db = app.db();

    Figures atSmall, atFull;
    if (!addMembers(db, 1, small) || !measure(db, small, atSmall) || !addMembers(db, small + 1, members) ||
        !measure(db, members, atFull)) {
        app::setOApp(nullptr);
        return 1;
    }
    std::printf("re-pointing the member account form (Init with another mid), mean of %d re-points, "
                "median of %d batches\n",
                kPerBatch, kBatches);
    report(small, atSmall);
    report(members, atFull);
    std::printf("growth %dx members: re-point %.2fx, raw select %.2fx\n", members / small,
                atSmall.ours > 0 ? atFull.ours / atSmall.ours : 0.0,
                atSmall.raw > 0 ? atFull.raw / atSmall.raw : 0.0);
    app::setOApp(nullptr);
    return 0;
}
