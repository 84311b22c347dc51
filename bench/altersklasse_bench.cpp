// The age classes of every member written in one batch, as the change of competition year does:
// add_altersklassen for each member inside one BatchScope, against raw SQLite inserts of the same
// rows in the same run.
//
//   build/bench/altersklasse_bench [members...]   (default: 10000 100000)
#include "bench_area.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using engine::Value;

namespace {

bool check(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

// Classes of a typical association table: youth by sex, adults with class decisions, seniors, bow.
bool fillClasses(engine::Database& db) {
    struct K {
        const char *ak, *sex;
        int from, to;
        const char *bogen, *ent, *ake, *ake1;
    };
    const K ks[] = {{"10", "M", 0, 14, "0", "0", "", ""},    {"11", "W", 0, 14, "0", "0", "", ""},
                    {"20", "M", 15, 17, "0", "0", "", ""},   {"21", "W", 15, 17, "0", "0", "", ""},
                    {"22", "M", 18, 20, "0", "1", "30", ""}, {"23", "W", 18, 20, "0", "1", "31", ""},
                    {"30", "M", 21, 45, "0", "1", "40", ""}, {"31", "W", 21, 45, "0", "1", "41", "42"},
                    {"40", "M", 46, 55, "0", "0", "", ""},   {"41", "W", 46, 55, "0", "0", "", ""},
                    {"50", "B", 56, 200, "0", "0", "", ""},  {"60", "B", 0, 200, "1", "0", "", ""}};
    for (const K& k : ks)
        if (!check(
                db.exec(
                    "INSERT INTO area.ak (ak, akgesch, akug, akog, akgrp, akbogen, akent, ake, ake1, akprim) "
                    "VALUES (?, ?, ?, ?, '0', ?, ?, ?, ?, ?)",
                    {Value(k.ak), Value(k.sex), Value(k.from), Value(k.to), Value(k.bogen),
                     Value(QString(k.ent).toInt()), Value(k.ake), Value(k.ake1),
                     Value(QString(k.ak) + "0" + k.bogen + k.sex)}),
                "ak"))
            return false;
    return true;
}

struct Member {
    QString mkqnr;
    QString sex;
    engine::Date born;
};

std::vector<Member> members(int n) {
    std::vector<Member> out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i)
        out.push_back({QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0')), i % 2 ? "M" : "W",
                       engine::Date::of(1930 + i % 90, 1 + i % 12, 1 + i % 28)});
    return out;
}

// Milliseconds of the batch run and of the raw inserts of the rows it wrote; false on a failure.
bool run(engine::Database& db, int n, qint64& batchMs, qint64& rawMs, int& rows) {
    if (!check(db.exec("DELETE FROM area.mitglak"), "clear"))
        return false;
    const std::vector<Member> list = members(n);
    QElapsedTimer t;
    t.start();
    {
        forms::Altersklasse calc(db);
        engine::BatchScope batch(db);
        for (const Member& m : list)
            (void)calc.add_altersklassen(m.mkqnr, m.sex, m.born, 2024);
        if (!check(batch.finish(), "batch") || !check(calc.status(), "calculator"))
            return false;
    }
    batchMs = t.elapsed();

    auto written = db.query("SELECT mkqnr, akprim, hauptak, wahlak FROM area.mitglak ORDER BY rowid");
    if (!written || !check(db.exec("DELETE FROM area.mitglak"), "clear"))
        return false;
    rows = int(written->size());
    t.restart();
    {
        engine::Transaction tx(db);
        auto insert =
            db.prepare("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, ?, ?)");
        if (!insert)
            return check(insert.status(), "prepare");
        for (const engine::Row& r : *written) {
            insert->reset();
            if (!check(insert->bindAll(r), "bind") || !check(insert->run(), "insert"))
                return false;
        }
        if (!check(tx.commit(), "commit"))
            return false;
    }
    rawMs = t.elapsed();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};

    QTemporaryDir dir;
    engine::Database db;
    if (!check(bench::createArea(db, dir.path()), "area") || !fillClasses(db))
        return 1;

    // Three runs per size; the medians are printed.
    for (int n : sizes) {
        std::vector<double> batch, raw, ratio;
        int rows = 0;
        for (int i = 0; i < 3; ++i) {
            qint64 b = 0;
            qint64 r = 0;
            if (!run(db, n, b, r, rows))
                return 1;
            batch.push_back(double(b));
            raw.push_back(double(r));
            ratio.push_back(r > 0 ? double(b) / double(r) : 0.0);
        }
        std::printf("members %d (%d rows): add_altersklassen in one BatchScope %.0f ms, raw inserts %.0f ms, "
                    "ratio %.2f (medians of 3)\n",
                    n, rows, bench::median(batch), bench::median(raw), bench::median(ratio));
    }
    return 0;
}
