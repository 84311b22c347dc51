// The age classes of every member written in one batch, as the change of competition year does:
// add_altersklassen for each member inside one BatchScope, against raw SQLite inserts of the same
// rows in the same run.
//
//   build/bench/altersklasse_bench [members...]   (default: 10000 100000)
#include "age_classes.h"
#include "bench_area.h"
#include "bench_run.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using engine::Value;

namespace {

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
    if (!bench::check(db.exec("DELETE FROM area.mitglak"), "clear"))
        return false;
    const std::vector<Member> list = members(n);
    QElapsedTimer t;
    t.start();
    {
        forms::Altersklasse calc(db);
        engine::BatchScope batch(db);
        for (const Member& m : list)
            (void)calc.add_altersklassen(m.mkqnr, m.sex, m.born, 2024);
        if (!bench::check(batch.finish(), "batch") || !bench::check(calc.status(), "calculator"))
            return false;
    }
    batchMs = t.elapsed();

    auto written = db.query("SELECT mkqnr, akprim, hauptak, wahlak FROM area.mitglak ORDER BY rowid");
    if (!written || !bench::check(db.exec("DELETE FROM area.mitglak"), "clear"))
        return false;
    rows = int(written->size());
    t.restart();
    {
        engine::Transaction tx(db);
        auto insert =
            db.prepare("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, ?, ?)");
        if (!insert)
            return bench::check(insert.status(), "prepare");
        for (const engine::Row& r : *written) {
            insert->reset();
            if (!bench::check(insert->bindAll(r), "bind") || !bench::check(insert->run(), "insert"))
                return false;
        }
        if (!bench::check(tx.commit(), "commit"))
            return false;
    }
    rawMs = t.elapsed();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::headless();
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizes(argc, argv, {10000, 100000});

    bench::ClassArea area(true);
    engine::Database& db = area.db;
    if (!area.ok())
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
