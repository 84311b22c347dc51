// Opening an area of 100 000 members with their sub-rows: the start-up reorganisation and the
// structure update, against the raw cost of REINDEX of the same container in the same run.
//
//   build/bench/reorg_bench [members]
#include "bench_area.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_reindex.h"
#include "datastore/mv_update.h"
#include "datastore/system_tables.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using engine::Value;

namespace {

bool check(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

bool fill(engine::Database& db, int members) {
    engine::Transaction tx(db);
    auto m = db.prepare("INSERT INTO area.mitgl (mkqnr, fname, vname, geboren, austritt, zahler)"
                        " VALUES (?, ?, ?, '1970-01-01', NULL, 0)");
    auto ve = db.prepare("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '0815', 'A')");
    auto dz = db.prepare("INSERT INTO area.mitgldz (mkqnr, venr, dz) VALUES (?, '0815', 'LG')");
    auto fkt = db.prepare("INSERT INTO area.mitglfkt (mkqnr, venr, fkt) VALUES (?, '0815', 3)");
    auto bu = db.prepare("INSERT INTO area.mitglbu (mid, buchtext) VALUES (?, 'Beitrag')");
    if (!m || !ve || !dz || !fkt || !bu)
        return false;
    for (int i = 1; i <= members; ++i) {
        const QString k = QStringLiteral("KQ%1").arg(i, 10, 10, QLatin1Char('0'));
        m->reset();
        if (!check(m->bindAll({Value(k), Value(QStringLiteral("Name%1").arg(i)), Value("Vorname")}),
                   "bind") ||
            !check(m->run(), "mitgl"))
            return false;
        for (auto* st : {&*ve, &*dz, &*fkt}) {
            st->reset();
            if (!check(st->bindAll({Value(k)}), "bind") || !check(st->run(), "sub"))
                return false;
        }
        bu->reset();
        if (!check(bu->bindAll({Value(i)}), "bind") || !check(bu->run(), "mitglbu"))
            return false;
    }
    return check(tx.commit(), "commit");
}

// The table list as shipped: every area table but mitglbh, in creation order.
engine::Status writeList(const QString& folder) {
    QDir().mkpath(folder);
    QFile f(folder + "/mvtbls.txt");
    if (!f.open(QIODevice::WriteOnly))
        return engine::EngineError{engine::ErrWrite, "mvtbls.txt", folder};
    f.write("tblname\n");
    for (const auto& e : datastore::make_table_registry())
        if (QByteArray(e.table) != "MITGLBH")
            f.write(QByteArray(e.table).toLower() + "\n");
    return {};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    engine::Database db;
    if (!check(bench::createArea(db, dir.path()), "area") ||
        !check(writeList(dir.filePath("tblsys")), "list") ||
        !check(datastore::ensure_system_tables(db, dir.filePath("tblsys")), "mvtbls"))
        return 1;
    // The first opening brings the tags to their steady state (mitgl 14, mitglbu mid, …).
    if (!check(datastore::reconcile_structure(db), "update") || !datastore::mv_reindex_run(db, false).ok)
        return 1;
    if (!fill(db, members))
        return 1;

    QElapsedTimer t;
    t.start();
    const bool ok = datastore::mv_reindex_run(db, false).ok;
    const engine::Status upd = datastore::reconcile_structure(db);
    const qint64 opening = t.elapsed();
    if (!ok || !check(upd, "update"))
        return 1;

    auto tables = db.query("SELECT tblname FROM sys.mvtbls ORDER BY rowid");
    if (!tables)
        return 1;
    t.restart();
    for (const auto& r : *tables)
        if (!check(db.exec(QStringLiteral("REINDEX %1").arg(engine::qualified("area", r[0].toText()))),
                   "reindex"))
            return 1;
    const qint64 raw = t.elapsed();

    std::printf("members %d: reorganisation + structure update %lld ms, raw REINDEX %lld ms, ratio %.2f\n",
                members, static_cast<long long>(opening), static_cast<long long>(raw),
                raw > 0 ? double(opening) / double(raw) : 0.0);
    return 0;
}
