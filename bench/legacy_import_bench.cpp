// The legacy import from the predecessor's Access database of import kind "M", through the ODBC
// stand-in (the SQLite ODBC driver on a file built from tests/fixtures/odbc/predecessor.sql with N
// members, a membership and three contacts each), against the raw baseline in the same run: the
// same source tables read through platform::Odbc ("SELECT *" of each table of the transfer list once)
// plus the rows the import wrote, inserted with prepared statements in one transaction into a copy
// of the same empty area (a plain SQLite connection that knows only the collation the area's
// indexes need).
//
//   build/bench/legacy_import_bench [members ...] (default 10000 100000; median of 3 runs each)
#include "app/constants.h"
#include "engine/Sql.h"
#include "engine/SqlFunctions.h"
#include "engine/Value.h"
#include "exchange/imptbl.h"
#include "exchange/legacy_import.h"
#include "platform/Odbc.h"

#include "bench_area.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>

namespace {

// Measures the legacy import and a plain read and insert of the same data, in milliseconds, and
// prints their medians and ratio. main points the ODBC settings at a temporary folder and calls
// runOnce three times for each size. runOnce builds the source with makeSource, copies the area
// while it is still empty, runs the import, and then replays what writtenRows reads back into that
// copy. This order matters: the copy must be taken before the import, and the baseline needs the
// rows the import wrote. A failed run ends the program with 1.
struct Times {
    double ours = 0;
    double raw = 0;
};

// sqlite3_exec runs all statements in the text, so callers may pass several separated by
// semicolons, as makeSource does with a whole script. The error text is allocated by SQLite and
// has to be released with sqlite3_free.
bool exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// The stand-in with `members` members, each with a membership and three contact values.
bool makeSource(const QString& path, int members) {
    QFile f(QStringLiteral(VARENO_FIXTURES_DIR "/odbc/predecessor.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // sqlite3_open creates a missing file but not its folders.
    QDir().mkpath(QFileInfo(path).path());
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // The members and memberships that came with the script are deleted, so only the generated
    // ones count. The closing BEGIN leaves a transaction open until the COMMIT below; without it
    // each insert would be committed on its own.
    bool ok =
        exec(db, QString::fromUtf8(f.readAll())) &&
        exec(db, QStringLiteral("UPDATE tblVersion SET DtaVersion = '02.12.0003'; DELETE FROM Mitglieder; "
                                "DELETE FROM Mitgliedschaften; BEGIN"));
    sqlite3_stmt* member = nullptr;
    sqlite3_stmt* membership = nullptr;
    // ?1 is the running number, and most columns are derived from it. Member 1 gets the key
    // KQ0000000001, postcode 10001, Ort1, birth year 1941 and "w". The year is 40 plus a remainder
    // below 60, so it stays within 40 to 99 and fits two digits. The membership builds its key
    // with the same format, which ties it to its member.
    ok = ok &&
         sqlite3_prepare_v2(
             db,
             "INSERT INTO Mitglieder (MIID, MITGLNR, MIMITGLNR, MINAME, MIVORNAME, MISTRAßE, MILAND, "
             "MIPLZ, MIORT, MIGEBDAT, MIGESCHLECHT, MIEINTRITT, MIEINTRITTZORV, MIXAusw, MIBank, "
             "MIBankBLZ, MIBankBez, MIZahler, MITel, MIEMail, MIMobil, MIKlassenentscheid, "
             "MIBehindertenklasse, MIPass) VALUES (?1, ?1, printf('KQ%010d', ?1), ?2, 'Vorname', "
             "printf('Hauptstraße %d', ?1 % 200), 'D', printf('%05d', 10000 + ?1 % 500), "
             "printf('Ort%d', ?1 % 500), printf('19%02d-03-01 00:00:00', 40 + ?1 % 60), "
             "CASE ?1 % 2 WHEN 0 THEN 'm' ELSE 'w' END, '2001-01-01', '2001-01-01', 0, 1, "
             "printf('6225%04d', ?1 % 300), 'Bank', 0, printf('0791 %d', ?1), "
             "printf('m%d@example.org', ?1), printf('0170 %d', ?1), 0, 0, 1)",
             -1, &member, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(
             db,
             "INSERT INTO Mitgliedschaften VALUES (printf('KQ%010d', ?1), '0815', '2001-01-01', 1, "
             "'A', 0, NULL)",
             -1, &membership, nullptr) == SQLITE_OK;
    const char* names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    for (int i = 1; ok && i <= members; ++i) {
        sqlite3_bind_int(member, 1, i);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, which is allowed here
        // because string literals outlive the statement. Member 1 is "Schmidt" and member 8
        // "Müller".
        sqlite3_bind_text(member, 2, names[i % 8], -1, SQLITE_STATIC);
        sqlite3_bind_int(membership, 1, i);
        ok = sqlite3_step(member) == SQLITE_DONE && sqlite3_step(membership) == SQLITE_DONE;
        // A statement that has been stepped must be reset before new values can be bound to it in
        // the next pass.
        sqlite3_reset(member);
        sqlite3_reset(membership);
    }
    // Finalizing a null statement does nothing, so this also holds if a prepare failed or was
    // skipped. Both must be gone before sqlite3_close, which refuses to close a connection with
    // open statements.
    sqlite3_finalize(member);
    sqlite3_finalize(membership);
    ok = ok && exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

// One table's content held in memory, so that reading it back does not count towards the
// baseline's time.
struct TableRows {
    QString table;
    int columns = 0;
    std::vector<engine::Row> rows;
};

// The rows the import wrote into the area's tables and `user` / `ben`, read back for the baseline.
std::vector<TableRows> writtenRows(engine::Database& db) {
    std::vector<TableRows> out;
    auto tables = db.tableNames(engine::kAreaSchema);
    if (!tables)
        return out;
    for (const QString& t : *tables) {
        auto rows =
            db.query(QStringLiteral("SELECT * FROM %1").arg(engine::qualified(engine::kAreaSchema, t)));
        // Empty tables are left out: there is nothing to insert, and the column count is taken
        // from the first row.
        if (!rows || rows->empty())
            continue;
        // The values in braces are initialized from left to right, so the column count is read
        // before the rows are moved away.
        out.push_back({t, int(rows->front().size()), std::move(*rows)});
    }
    return out;
}

bool runOnce(int members, Times& t) {
    bench::ProgramArea program;
    if (!program.ok())
        return false;
    const QString source = program.file(QStringLiteral("Altdaten/DATEN07/data.mdb"));
    if (!makeSource(source, members))
        return false;
    const auto driver = platform::Odbc::findDriver(QString(platform::Odbc::kSqliteLibrary));
    if (!driver) {
        std::fprintf(stderr, "SQLite ODBC driver not installed\n");
        return false;
    }
    app::App& app = program.app();
    const QString rawArea = program.file(QStringLiteral("raw.dbc"));
    if (!QFile::copy(app.aktdb, rawArea))
        return false;

    exchange::LegacyImportParams p;
    p.txt_file = source;
    p._importtyp = QStringLiteral("M");
    p.driver = *driver;
    QElapsedTimer clock;
    clock.start();
    // With VARENO_BENCH_STEPS set, each progress text is written with the time the step before took.
    QElapsedTimer step;
    step.start();
    QString last;
    // A step's duration is known only when the next one reports, so each call prints the previous
    // text with the time since then. The first line therefore has an empty text, and the last step
    // is not printed. The output itself falls within the measured import time.
    if (qEnvironmentVariableIsSet("VARENO_BENCH_STEPS"))
        p.txt_aktion = [&](const QString& text) {
            std::fprintf(stderr, "%8.1f ms  %s\n", double(step.nsecsElapsed()) / 1e6, qPrintable(last));
            last = text;
            step.restart();
        };
    if (!exchange::ImportFromAccess20(p))
        return false;
    t.ours = double(clock.nsecsElapsed()) / 1e6;
    auto count = app.db().queryValue(QStringLiteral("SELECT count(*) FROM area.mitgl"));
    if (!count || count->toInt() != members) {
        std::fprintf(stderr, "the import wrote %lld members\n", count ? (long long)count->toInt() : -1LL);
        return false;
    }

    // The baseline: the same views read, the same rows inserted.
    const std::vector<TableRows> written = writtenRows(app.db());
    auto imptbl = exchange::read_imptbl(app.db(), false);
    if (!imptbl)
        return false;
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing copy is an error instead of a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(rawArea).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        engine::registerGermanFunctions(raw) != SQLITE_OK)
        return false;
    // The clock starts after the read-back and the opening of the copy, but connecting to the
    // source counts.
    clock.restart();
    auto connection = platform::Odbc::connectDataSource(exchange::kDsnAccess);
    if (!connection)
        return false;
    size_t read = 0;
    QStringList tables; // each source table once, as the import reads it
    for (const exchange::ImptblRow& r : *imptbl) {
        if (!r.impflag || r.dtable == QLatin1String("beitrag") || tables.contains(r.stable))
            continue;
        tables << r.stable;
        auto rows = connection->query(QStringLiteral("SELECT * FROM \"%1\"").arg(r.stable));
        if (!rows)
            return false;
        read += rows->rows.size();
    }
    bool ok = exec(raw, QStringLiteral("BEGIN"));
    // The insert names no columns, so values go in by position. That fits because the rows came
    // from SELECT * on tables of which this is a copy. Three columns give VALUES (?,?,?).
    for (const TableRows& table : written) {
        QStringList marks;
        for (int i = 0; i < table.columns; ++i)
            marks << QStringLiteral("?");
        sqlite3_stmt* st = nullptr;
        ok = ok && sqlite3_prepare_v2(raw,
                                      QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                          .arg(engine::quoteIdent(table.table), marks.join(u','))
                                          .toUtf8()
                                          .constData(),
                                      -1, &st, nullptr) == SQLITE_OK;
        for (const engine::Row& row : table.rows) {
            if (!ok)
                break;
            // SQLite counts parameters from 1, the row's values from 0.
            for (int i = 0; i < table.columns; ++i)
                engine::bindValue(st, i + 1, row[size_t(i)]);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        // st is still null if an earlier table failed, and finalizing it then does nothing.
        sqlite3_finalize(st);
    }
    // The commit is part of the measured time. After a failure it is skipped, and closing the
    // connection rolls the open transaction back.
    ok = ok && exec(raw, QStringLiteral("COMMIT"));
    t.raw = double(clock.nsecsElapsed()) / 1e6;
    sqlite3_close(raw);
    // With 10000 members the source holds at least 10000 memberships as well, so a total of 10000
    // or less means that the baseline did not read everything.
    return ok && read > size_t(members);
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    qputenv("VARENO_HEADLESS", "1");
    // The ODBC configuration of this run only (the driver manager reads its location once).
    QTemporaryDir odbc;
    QDir(odbc.path()).mkpath(QStringLiteral("home"));
    qputenv("ODBCSYSINI", QFile::encodeName(odbc.path()));
    // unixODBC looks for this file name inside the ODBCSYSINI folder, so no path is given.
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(odbc.filePath(QStringLiteral("home/.odbc.ini"))));
    qputenv("HOME", QFile::encodeName(odbc.filePath(QStringLiteral("home"))));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    std::printf("%10s %12s %12s %8s\n", "members", "import ms", "raw ms", "ratio");
    double firstOurs = 0, firstRaw = 0;
    int firstSize = 0;
    for (int members : sizes) {
        std::vector<double> ours, raw;
        for (int run = 0; run < 3; ++run) {
            // Each run builds its own program area and source, so no import meets rows from an
            // earlier one.
            Times t;
            if (!runOnce(members, t)) {
                std::fprintf(stderr, "run failed\n");
                return 1;
            }
            ours.push_back(t.ours);
            raw.push_back(t.raw);
        }
        const double o = bench::median(ours), r = bench::median(raw);
        std::printf("%10d %12.1f %12.1f %8.2f\n", members, o, r, o / r);
        // Zero marks that no size is done yet. Later sizes are compared with the first one, not
        // with the one before; the factor is a whole-number division, so 25000 after 10000 prints
        // 2x.
        if (!firstSize) {
            firstSize = members;
            firstOurs = o;
            firstRaw = r;
        } else {
            std::printf("  growth over %dx the members: import %.2fx, raw %.2fx\n", members / firstSize,
                        o / firstOurs, r / firstRaw);
        }
    }
    return 0;
}
