// The first import of the association's data package, from the unpacked files to the commit,
// against the raw baseline on the same files in the same run: `.import` of every text table into
// a staging table (as `sqlite3` does it, through the SQLite C API) and one INSERT … SELECT per
// target table (with the same date and logical conversions) in one transaction, on a copy of the
// same empty area. The unpacking is
// timed on its own. Packages come from the generator (N members with their sub-rows, about N/50
// clubs).
//
//   build/bench/import_bench [members ...] (default 10000 100000; median of 3 runs each)
#include "app/user_table.h"
#include "datastore/area_schema.h"
#include "datastore/system_tables.h"
#include "engine/Sql.h"
#include "engine/SqlFunctions.h"
#include "exchange/cur_def.h"
#include "exchange/first_import.h"
#include "exchange/import_tables.h"
#include "exchange/imptbl.h"
#include "platform/AppPaths.h"

#include "bench_area.h"
#include "package_generator.h"
#include "raw_sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <sqlite3.h>

#include <cstdio>

namespace {

using bench::converted;
using bench::exec;
using bench::importFile;

bool report(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

// The raw baseline: what `sqlite3`'s `.import` does (each line split at ";" and inserted as texts
// into a staging table through one prepared statement), then one INSERT … SELECT per target table
// with the date and logical conversions, all in one transaction, on a plain SQLite connection
// that knows only the collation the area's indexes need. (The `sqlite3` program itself cannot
// write into the area's tables, whose indexes use that collation.)
bool rawImport(const QString& container, const std::vector<exchange::ImptblRow>& rows,
               const QString& packageFolder) {
    sqlite3* db = bench::openRaw(container);
    if (!db)
        return false;
    bool ok = exec(db, QStringLiteral("BEGIN"));
    for (const auto& row : rows) {
        const exchange::ImportTable* t = exchange::import_table(row.dtable);
        if (!ok || !t)
            continue;
        const auto def = exchange::parse_cur_def(row.cur_def, row.dtable);
        QStringList staging, names, values;
        for (const auto& c : def->columns)
            staging << engine::quoteIdent(c.field.name) + QStringLiteral(" TEXT");
        for (const QString& column : t->columns) {
            const auto& f = def->columns[size_t(def->columnIndex(column))].field;
            names << engine::quoteIdent(column);
            QString value = row.dtable == QStringLiteral("mitgl") && column == QStringLiteral("geschlecht")
                                ? QStringLiteral("upper(\"geschlecht\")")
                                : converted(f);
            // A field that refuses NULL takes its default, as a new row does.
            const engine::FieldDef* dest = datastore::area_table(row.dtable)->field(column);
            if (!dest->nullable) {
                const engine::Value init = engine::Value::initial(*dest);
                value = QStringLiteral("coalesce(%1, %2)")
                            .arg(value, init.isText() ? u'\'' + init.toText() + u'\''
                                                      : QString::number(init.toInt()));
            }
            values << value;
        }
        if (row.dtable == QStringLiteral("mitgl")) {
            const QString entry =
                converted(def->columns[size_t(def->columnIndex(QStringLiteral("eintrzorv")))].field);
            names << QStringLiteral("mnr") << QStringLiteral("eintritt") << QStringLiteral("erfdat");
            values << QStringLiteral("\"mkqnr\"") << entry << entry;
        }
        const QString stage = QStringLiteral("s_") + row.dtable;
        ok =
            exec(
                db,
                QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(stage, staging.join(QStringLiteral(", ")))) &&
            importFile(db, QStringLiteral("%1/downloads/_9999/%2.txt").arg(packageFolder, row.dtable), stage,
                       int(def->columns.size())) &&
            exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                         .arg(engine::quoteIdent(row.dtable), names.join(u','), values.join(u','), stage));
    }
    for (int n = 1; ok && n <= 7; ++n)
        ok = exec(db,
                  QStringLiteral("INSERT INTO grp (grp_bez) VALUES ('Gruppe %1'); INSERT INTO adr (adresse, "
                                 "grp_id) VALUES ('<Bearbeite mich>', %1)")
                      .arg(n));
    ok = ok && exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

struct Times {
    double unpack = 0, ours = 0, raw = 0;
};

bool runOnce(int members, Times& t) {
    QTemporaryDir dir;
    const bench::PackageShape shape{members};
    if (!bench::writePackageFiles(dir.filePath("src"), shape) ||
        !bench::packPackage(dir.filePath("src"), dir.filePath("pkg/9999_MITGLIEDER.ZIP"))) {
        std::fprintf(stderr, "package not written\n");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    const auto package = exchange::m_entpacke_zip(dir.filePath("pkg/9999_MITGLIEDER.ZIP"));
    t.unpack = double(clock.nsecsElapsed()) / 1e6;
    if (!package)
        return false;

    engine::Database db;
    if (!report(bench::createArea(db, dir.path()), "area") ||
        !report(datastore::ensure_system_tables(db, platform::AppPaths::defaultProgramFolder() + "/tblsys"),
                "imptbl") ||
        !report(app::user_rows::create(db), "user"))
        return false;
    app::Bereich area;
    area.o_bid = 9999;
    area.o_nutzer = QStringLiteral("VE");
    area.o_venr = QStringLiteral("9999");
    area.o_used = 1;
    if (!app::user_rows::append(db, area).ok())
        return false;
    const QString copy = dir.filePath("raw.dbc");
    if (!QFile::copy(dir.filePath("mv9999.dbc"), copy))
        return false;
    auto rows = exchange::read_imptbl(db, true);
    if (!rows)
        return false;

    clock.restart();
    const auto out = exchange::run_first_import(db, *package, QStringLiteral("9999"), {});
    t.ours = double(clock.nsecsElapsed()) / 1e6;
    if (out.kind != exchange::ImportOutcome::Kind::Done) {
        std::fprintf(stderr, "import: %s %s\n", qPrintable(out.text), qPrintable(out.error.message));
        return false;
    }

    clock.restart();
    const bool rawDone = rawImport(copy, *rows, package->folder);
    t.raw = double(clock.nsecsElapsed()) / 1e6;
    if (!rawDone)
        return false;
    // Both made the same number of members and sub-rows.
    auto ourRows =
        db.queryValue(QStringLiteral("SELECT (SELECT count(*) FROM area.mitgl) + (SELECT count(*) FROM "
                                     "area.mitglve) + (SELECT count(*) FROM area.mitglwk)"));
    QProcess count;
    count.start(
        QStringLiteral("sqlite3"),
        {copy, QStringLiteral("SELECT (SELECT count(*) FROM mitgl) + (SELECT count(*) FROM mitglve) + "
                              "(SELECT count(*) FROM mitglwk)")});
    count.waitForFinished(-1);
    if (!ourRows ||
        QString::number(ourRows->toInt()) != QString::fromUtf8(count.readAllStandardOutput()).trimmed()) {
        std::fprintf(stderr, "row counts differ\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    qputenv("VARENO_HEADLESS", "1");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    std::printf("%10s %12s %12s %12s %8s\n", "members", "unpack ms", "import ms", "raw ms", "ratio");
    double firstOurs = 0, firstRaw = 0;
    int firstSize = 0;
    for (int members : sizes) {
        std::vector<double> unpack, ours, raw;
        for (int run = 0; run < 3; ++run) {
            Times t;
            if (!runOnce(members, t))
                return 1;
            unpack.push_back(t.unpack);
            ours.push_back(t.ours);
            raw.push_back(t.raw);
        }
        const double u = bench::median(unpack), o = bench::median(ours), r = bench::median(raw);
        std::printf("%10d %12.1f %12.1f %12.1f %8.2f\n", members, u, o, r, o / r);
        if (!firstSize) {
            firstSize = members;
            firstOurs = o;
            firstRaw = r;
        } else {
            const double scale = double(members) / firstSize;
            std::printf("  growth over %dx the members: import %.2fx, raw %.2fx\n", int(scale), o / firstOurs,
                        r / firstRaw);
        }
    }
    return 0;
}
