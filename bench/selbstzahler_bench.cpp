// "Alle Selbstzahler" of the member editor on a large area: the editor's write over every member
// and the refresh of its member cursor, against a raw SQLite UPDATE of the same column in the
// same run (median of several runs), at two sizes. Before every run each member gets a payer.
//
//   build/bench/selbstzahler_bench [members]   (default: 100000; the small size is a tenth)
#include "bench_area.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "members/mitgl_pages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double ms(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

bool run(int n, bool& ok) {
    QTemporaryDir dir;
    engine::Database db;
    if (!bench::createArea(db, dir.path()) || !bench::fillWithSubRows(db, 1, n))
        return false;
    auto opened = engine::Cursor::openTable(db, engine::kAreaSchema, QStringLiteral("mitgl"),
                                            QStringLiteral("mitgl"), engine::Buffering::Row);
    if (!opened || !(*opened)->setOrder(QStringLiteral("mkqnr")))
        return false;
    engine::Cursor& c = **opened;
    (void)c.goTop();
    auto payers = [&] { return db.exec(QStringLiteral("UPDATE area.mitgl SET zahler = 1 + mid % 7")).ok(); };
    std::vector<double> ours, raw;
    for (int r = 0; r < 5; ++r) {
        ok = payers() && ok;
        ours.push_back(ms([&] { return members::alleSelbstzahler(db).ok() && c.refresh().ok(); }, ok));
        ok = payers() && ok;
        raw.push_back(
            ms([&] { return db.exec(QStringLiteral("UPDATE area.mitgl SET zahler = 0")).ok(); }, ok));
    }
    auto left = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitgl WHERE zahler <> 0"));
    ok = ok && left && left->toInt() == 0;
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf("Alle Selbstzahler, %6d members   ours %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", n, a,
                b, b > 0 ? a / b : 0.0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    bool ok = true;
    if (!run(n / 10, ok) || !run(n, ok) || !ok) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    return 0;
}
