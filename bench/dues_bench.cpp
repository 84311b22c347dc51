// The charging run of the dues and one extra amount over an area of 100 000 members (or the count
// given), from the click on "Ausführen" to the commit, against raw SQLite writing the same rows in
// one transaction: an INSERT … SELECT of the postings and one UPDATE of both stamps.
//
//   build/bench/dues_bench [members]
#include "app/app.h"
#include "app/constants.h"
#include "datastore/mv_update.h"
#include "dues/frm_beitrag_soll.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <vector>

namespace {

using bench::median;

// Works on the connection's SQLite handle, past the engine's own statements, so the raw run
// carries none of their cost.
bool exec(engine::Database& db, const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db.handle(), sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
    // SQLite allocates the message, so it has to be released with its own function; null is
    // allowed.
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

// Every member with dues and an extra amount, a mandate, no leaving date; every tenth paid for by
// the member before him.
bool prepareMembers(engine::Database& db) {
    // Both amounts are above 0 for every member, which is what gives the two postings each that
    // main expects. Member 9 gets dues of 600000 + 2 * 10000 = 620000 and pays for himself; member
    // 10 has 9 as his payer.
    return exec(db,
                "UPDATE area.mitgl SET beitrag = 600000 + (mid % 7) * 10000, betrag1 = 25000, austritt = '', "
                "bankeinzug = 1, zahler = CASE WHEN mid % 10 = 0 THEN mid - 1 ELSE 0 END, einzdat = NULL, "
                "einzdat1 = NULL");
}

// Both stamps are cleared along with the postings, because the raw statements skip an amount
// already stamped in 2024 and would otherwise post nothing in the next round.
bool reset(engine::Database& db) {
    return exec(db, "DELETE FROM area.mitglbu") &&
           exec(db, "UPDATE area.mitgl SET einzdat = NULL, einzdat1 = NULL");
}

// Building and filling the form stays outside the clock. A result other than SollDone comes back
// as -1, which main takes as a failure.
double programRun(engine::Database& db) {
    dues::FrmBeitragSoll form(db);
    // The widgets are found by object name, so these names must match the form's. The year and the
    // date stand as literals in rawRun too; change them together.
    form.findChild<QLineEdit*>("txt_BuchJahr")->setText("2024");
    form.findChild<QLineEdit*>("txt_SollDat")->setText("15.03.2024");
    form.findChild<QCheckBox*>("chkB1")->setChecked(true);
    form.findChild<QCheckBox*>("chkB2")->setChecked(true);
    form.findChild<QCheckBox*>("chkBankeinzug")->setChecked(false);
    QElapsedTimer t;
    t.start();
    const int result = form.cmdDo_Click();
    const double ms = t.nsecsElapsed() / 1e6;
    return result == dues::SollDone ? ms : -1;
}

double rawRun(engine::Database& db) {
    QElapsedTimer t;
    t.start();
    // One SELECT per amount, with n telling dues (0) from the extra amount (1), so all dues are
    // written first. For member 10 with payer 9, the posting goes to mid 9 and keeps 10 in
    // fuer_mid and his name in fuer_mitgl; a member paying for himself gets '-' and 0.
    const char* postings =
        "INSERT INTO area.mitglbu (buchjahr, buchmonat, buchdat, solldat, betrag_s, betrag_h, betragsart, "
        "offen, "
        "einzug, mid, fuer_mitgl, aus_feld, fuer_mid) "
        "SELECT 2024, 3, '2024-03-15', '2024-03-15', a, 0, art, 1, 0, CASE WHEN zahler > 0 THEN zahler ELSE "
        "mid END, "
        "CASE WHEN zahler > 0 THEN substr(trim(vname) || ' ' || trim(fname), 1, 60) ELSE '-' END, n, "
        "CASE WHEN zahler > 0 THEN mid ELSE 0 END FROM ("
        "SELECT mid, zahler, vname, fname, beitrag AS a, 'Mitgliedsbeitrag' AS art, 0 AS n FROM area.mitgl "
        "WHERE beitrag > 0 AND austritt = '' AND (einzdat IS NULL OR einzdat = '' OR substr(einzdat, 1, 4) < "
        "'2024') "
        "UNION ALL SELECT mid, zahler, vname, fname, betrag1, 'Betrag 1', 1 FROM area.mitgl "
        "WHERE betrag1 > 0 AND austritt = '' AND (einzdat1 IS NULL OR einzdat1 = '' OR substr(einzdat1, 1, "
        "4) < '2024') "
        "ORDER BY n, mid)";
    // Repeats the conditions of the postings and has to run after them: stamped first, the members
    // would no longer qualify for a posting.
    const char* stamps = "UPDATE area.mitgl SET "
                         "einzdat = CASE WHEN beitrag > 0 AND (einzdat IS NULL OR einzdat = '' OR "
                         "substr(einzdat, 1, 4) < '2024') "
                         "THEN '2024-03-15' ELSE einzdat END, "
                         "einzdat1 = CASE WHEN betrag1 > 0 AND (einzdat1 IS NULL OR einzdat1 = '' OR "
                         "substr(einzdat1, 1, 4) < '2024') "
                         "THEN '2024-03-15' ELSE einzdat1 END WHERE austritt = ''";
    if (!exec(db, "BEGIN IMMEDIATE") || !exec(db, postings) || !exec(db, stamps) || !exec(db, "COMMIT"))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform while the application object is built, so this must be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1"); // the question takes OK, the result message its OK
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;

    bench::ProgramArea area(members);
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    datastore::MvUpdate update;
    update.m_add_field(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("MITGLBU"));
    engine::Database& db = app.db();
    if (!prepareMembers(db))
        return 1;

    std::vector<double> runs, raws;
    // Each run starts from a reset area, and its postings are counted before the next reset
    // deletes them.
    for (int i = 0; i < 5; ++i) {
        if (!reset(db))
            return 1;
        runs.push_back(programRun(db));
        const long long written = db.queryValue("SELECT count(*) FROM area.mitglbu")->toInt();
        if (!reset(db))
            return 1;
        raws.push_back(rawRun(db));
        const long long rawWritten = db.queryValue("SELECT count(*) FROM area.mitglbu")->toInt();
        // Times count only if both sides wrote exactly two postings per member, 200 000 for the
        // default count.
        if (runs.back() < 0 || raws.back() < 0 || written != rawWritten || written != 2LL * members) {
            std::fprintf(stderr, "runs differ: %lld postings against %lld\n", written, rawWritten);
            return 1;
        }
    }
    const double run = median(runs), raw = median(raws);
    std::printf("members %d, postings %d\n", members, 2 * members);
    std::printf("charging run, click to commit: %.1f ms (median of 5)\n", run);
    std::printf("raw INSERT … SELECT + UPDATE in one transaction: %.1f ms (median of 5)\n", raw);
    std::printf("ratio run / raw: %.2f\n", raw > 0 ? run / raw : 0.0);
    return 0;
}
