// The member statistic "Altersstufen" in an association area: the member query into curStat plus
// the grouping by age levels, against the raw SQLite run of the same member query (prepared,
// every row stepped and its columns read), at two sizes.
//
//   build/bench/statistik_bench [members]
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "lists/statistik.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <vector>

namespace {

using engine::Value;

// Reduces the result to a bool, so that fill can chain its inserts and stop at the first one that
// fails.
bool exec(engine::Database& db, const char* sql) {
    return db.exec(QString::fromUtf8(sql)).ok();
}

// Members with one membership each in one of 60 clubs of 11 circles, a class row and a
// competition row; a tenth have left, a twentieth left this year.
bool fill(engine::Database& db, int members, int year) {
    // One transaction spans all inserts, so SQLite does not commit row by row. The early returns
    // below leave before the commit at the end.
    engine::Transaction tx(db);
    if (!exec(db, "INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (1, 0, 12, 'Kinder'),"
                  " (2, 13, 17, 'Jugend'), (3, 18, 20, 'Junioren'), (4, 21, 45, 'Schützen'),"
                  " (5, 46, 55, 'Alters'), (6, 56, 65, 'Senioren'), (7, 66, 120, 'Veteranen')") ||
        !exec(db, "INSERT INTO area.akhg (akhg, akhgbez, akhgug, akhgog) VALUES (1, 'Jugend', 0, 20),"
                  " (2, 'Aktive', 21, 120)"))
        return false;
    // Statements are prepared once and rerun with new values, so the SQL of the large tables is
    // parsed a single time however many members are asked for.
    auto ak = db.prepare(QStringLiteral("INSERT INTO area.ak (ak, akbez, akug, akog, akhg, akgrp, akbogen,"
                                        " akprim) VALUES (?, ?, ?, ?, ?, '0', '0', ?)"));
    auto club = db.prepare(
        QStringLiteral("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, sk) VALUES (?, 'SV', ?, ?)"));
    if (!ak || !club)
        return false;
    // Ten classes of ten years each: k = 3 gives class 40 for ages 30 to 39 with akprim K3, and
    // only k = 0 and 1 belong to group 1. The member rows below refer to the classes by this
    // akprim.
    for (int k = 0; k < 10; ++k) {
        ak->reset();
        if (!ak->bindAll({Value(QString::number(10 + k * 10)), Value(QStringLiteral("Klasse %1").arg(k)),
                          Value(k * 10), Value(k * 10 + 9), Value(k < 2 ? 1 : 2),
                          Value(QStringLiteral("K%1").arg(k))}) ||
            !ak->run())
            return false;
    }
    // Clubs 1200 to 1259; 1 + c % 11 spreads them over the circles 1 to 11.
    for (int c = 0; c < 60; ++c) {
        club->reset();
        if (!club->bindAll({Value(QString::number(1200 + c)), Value(QStringLiteral("Verein %1").arg(c)),
                            Value(1 + c % 11)}) ||
            !club->run())
            return false;
    }
    auto m = db.prepare(
        QStringLiteral("INSERT INTO area.mitgl (mkqnr, fname, geschlecht, geboren) VALUES (?, ?, ?, ?)"));
    auto ve = db.prepare(
        QStringLiteral("INSERT INTO area.mitglve (mkqnr, venr, status, ausdat) VALUES (?, ?, ?, ?)"));
    auto cls = db.prepare(
        QStringLiteral("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, 1, 1)"));
    auto wk = db.prepare(
        QStringLiteral("INSERT INTO area.mitglwk (mkqnr, behindert, wk_aktiv, wkpass) VALUES (?, 0, ?, ?)"));
    if (!m || !ve || !cls || !wk)
        return false;
    // The remainders of i decide everything, so every run with the same size and year gets the
    // same data. Member 130 is 5 + 130 % 80 = 55 years old, belongs to club 1210 and class K5, and
    // has left, as 130 % 10 is 0.
    for (int i = 1; i <= members; ++i) {
        // The same number goes into all four rows of the member and ties them together.
        const QString id = bench::memberNumber(i);
        // Ages run from 5 to 84, so every one falls into one of the seven levels inserted above,
        // which cover 0 to 120 without a gap.
        const int age = 5 + i % 80;
        const bool left = i % 10 == 0;
        // Multiples of 20 left this year and the other multiples of 10 last year: 130 % 20 is 10,
        // so member 130 left on 1 March of last year. Members who stay get an empty string.
        const QString leftOn =
            left ? QStringLiteral("%1-03-01").arg(i % 20 == 0 ? year : year - 1) : QString();
        // All four statements have run in the previous pass, and SQLite takes new bindings only
        // after a reset.
        for (engine::Statement* st : {&*m, &*ve, &*cls, &*wk})
            st->reset();
        if (!m->bindAll({Value(id), Value(QStringLiteral("Name%1").arg(i)), Value(QString(i % 3 ? "M" : "W")),
                         Value(QStringLiteral("%1-05-05").arg(year - age))}) ||
            !m->run() ||
            !ve->bindAll({Value(id), Value(QString::number(1200 + i % 60)), Value(QString(left ? "L" : "A")),
                          Value(leftOn)}) ||
            !ve->run() ||
            !cls->bindAll({Value(id), Value(QStringLiteral("K%1").arg(std::min(9, age / 10)))}) ||
            !cls->run() || !wk->bindAll({Value(id), Value(i % 4 == 0), Value(i % 5 == 0)}) || !wk->run())
            return false;
    }
    return tx.commit().ok();
}

// The member query run by SQLite alone: prepared, bound, every row stepped and its columns read.
double rawQuery(engine::Database& db, const engine::Query& q, int& rows) {
    // The clock starts before the conversion to UTF-8 and the prepare, so parsing and planning
    // count towards the baseline.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    // SQLite numbers its parameters from 1, the vector from 0.
    for (size_t i = 0; i < q.params.size(); ++i)
        engine::bindValue(st, int(i) + 1, q.params[i]);
    rows = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    // The time is read after the statement is finalized; a negative row count marks a failed run
    // and becomes -1.
    return rows >= 0 ? t.nsecsElapsed() / 1e6 : -1;
}

// Each size gets its own temporary folder and database, so the small run leaves nothing behind for
// the large one.
int runSize(int members) {
    QTemporaryDir folder;
    engine::Database db;
    // The test data and the query share this year, so the ages and the leaving dates keep their
    // distance from it whenever the benchmark runs.
    const int year = QDate::currentDate().year();
    if (!bench::createArea(db, folder.path()).ok() || !fill(db, members, year)) {
        std::fprintf(stderr, "setting up %d members failed\n", members);
        return 1;
    }
    lists::StatScope scope;
    scope.bereichkz = QStringLiteral("LV");
    scope.kreis = QStringLiteral("99");
    scope.austritte = true;
    // Built from the same scope and year that m_erstellesql receives below, so that both sides
    // select the same members.
    const engine::Query q = lists::statMemberQuery(scope, year);
    std::vector<double> ours, raw;
    int rawRows = 0, counted = 0;
    for (int run = 0; run < 5; ++run) {
        // A new session for each run, made before the clock starts, so that no run finds the
        // curStat of the one before.
        engine::DataSession session(db);
        QElapsedTimer t;
        t.start();
        if (!lists::m_erstellesql(session, scope, year).ok())
            return 1;
        auto result = lists::m_berechnestatistik(session, 1);
        if (!result.ok())
            return 1;
        ours.push_back(t.nsecsElapsed() / 1e6);
        // Summed after the time is taken and restarted in each run, so the printed figure is that
        // of the last run and not five times as large.
        counted = 0;
        for (const lists::StatRow& r : result->rows)
            counted += r.gesamt;
        raw.push_back(rawQuery(db, q, rawRows));
    }
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf(
        "%7d members: m_erstellesql + Altersstufen %8.1f ms | raw member query %8.1f ms (%d rows, %d counted)"
        " | ratio %.2f\n",
        members, a, b, rawRows, counted, b > 0 ? a / b : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int large = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The smaller size comes first: an argument of 5000 measures 500 and then 5000 members. A size
    // that fails ends the program with its code.
    for (int size : {large / 10, large})
        if (int rc = runSize(size); rc != 0)
            return rc;
    return 0;
}
