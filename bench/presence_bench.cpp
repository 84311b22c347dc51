// Two programs saving members into one area at the same time against one program saving as many
// alone: the program's saves (one transaction per member with its membership, as the member
// editor stores them, by the test helper process) and raw SQLite inserts (the same rows, one
// BEGIN IMMEDIATE … COMMIT each, by this benchmark in a child process of its own), at two sizes.
// Reports the total times, the ratio two/one, the saves that had to wait for the other program's
// lock, and how the figures grow with the size.
//
//   build/bench/presence_bench [saves per program, default 1000] [sync|nosync, default sync]
//
// With nosync neither side syncs the file at each commit (the locks are the same): on a slow disk
// the synced figures are the disk's more than the programs'.
#include "app/app.h"
#include "app/constants.h"
#include "engine/SqlFunctions.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Outcome {
    int saved = 0, failed = 0;
    long long waits = 0;
};

// ---- the raw baseline, run as a child process ----------------------------------------------

int rawBusy(void* waits, int count) {
    if (count == 0)
        ++*static_cast<long long*>(waits);
    if (count * 5 >= 5000)
        return 0;
    sqlite3_sleep(5);
    return 1;
}

int rawSave(const char* container, int count, const char* prefix, bool nosync) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(container, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    long long waits = 0;
    sqlite3_busy_handler(db, rawBusy, &waits);
    engine::registerGermanFunctions(db); // the member indexes use the program's collation
    if (nosync)
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* member = nullptr;
    sqlite3_stmt* membership = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO mitgl (mkqnr, fname, vname) VALUES (?1, 'Name ' || ?1, 'Vorname')",
                       -1, &member, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO mitglve (mkqnr, venr) VALUES (?1, '9999')", -1, &membership, nullptr);
    int saved = 0, failed = 0;
    long long waitedSaves = 0;
    for (int i = 0; i < count; ++i) {
        const long long before = waits;
        const QByteArray number = QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (sqlite3_stmt* st : {member, membership}) {
            sqlite3_bind_text(st, 1, number.constData(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        ok ? ++saved : ++failed;
        if (waits > before)
            ++waitedSaves;
    }
    sqlite3_finalize(member);
    sqlite3_finalize(membership);
    sqlite3_close(db);
    std::printf("ok %d %d %lld 0\n", saved, failed, waitedSaves);
    return 0;
}

// ---- the runs ------------------------------------------------------------------------------

// Starts one saver per prefix at the same moment and waits for all; the wall time in ms.
double runSavers(bool ours, bool nosync, const QString& home, int count, const QStringList& prefixes,
                 Outcome& out) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QString& prefix : prefixes) {
        auto p = std::make_unique<QProcess>();
        if (ours) {
            p->setProgram(QStringLiteral(VARENO_PRESENCE_HELPER));
        } else {
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({"--raw-save", QDir(home).filePath("Daten9999/mv9999.dbc"),
                             QString::number(count), prefix, nosync ? "nosync" : "sync"});
        }
        p->start();
        p->waitForStarted();
        procs.push_back(std::move(p));
    }
    QElapsedTimer t;
    t.start();
    for (size_t i = 0; i < procs.size(); ++i)
        if (ours)
            procs[i]->write(QStringLiteral("members %1 9999 %2 %3 %4\nquit\n")
                                .arg(home)
                                .arg(count)
                                .arg(prefixes[int(i)], nosync ? "nosync" : "sync")
                                .toUtf8());
    for (auto& p : procs) {
        p->waitForFinished(-1);
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n').first().split(u' ');
        if (f.size() >= 4 && f[0] == "ok") {
            out.saved += f[1].toInt();
            out.failed += f[2].toInt();
            out.waits += f[3].toLongLong();
        }
    }
    return t.nsecsElapsed() / 1e6;
}

// A fresh working folder with area 9999, created by the program itself.
bool makeArea(QTemporaryDir& home) {
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return false;
    program::register_area_procedures();
    app::App app(paths);
    app::setOApp(&app);
    const bool ok = app.openbereich() == app::DB_OK;
    app::setOApp(nullptr);
    return ok;
}

struct Row {
    int size;
    double oursTwo, oursOne, rawTwo, rawOne;
    Outcome two, one, rawT, rawO;
};

} // namespace

int main(int argc, char** argv) {
    // A child run saves and ends; it never starts runs of its own.
    if (argc > 1 && std::strcmp(argv[1], "--raw-save") == 0)
        return argc == 6 ? rawSave(argv[2], std::atoi(argv[3]), argv[4], std::strcmp(argv[5], "nosync") == 0)
                         : 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int base = argc > 1 ? std::atoi(argv[1]) : 1000;
    const bool nosync = argc > 2 && std::strcmp(argv[2], "nosync") == 0;

    std::vector<Row> rows;
    for (const int size : {base, 4 * base}) {
        Row r{};
        r.size = size;
        struct Run {
            bool ours;
            int count;
            QStringList prefixes;
            double* ms;
            Outcome* out;
        };
        for (const Run& run :
             {Run{true, size, {"A", "B"}, &r.oursTwo, &r.two}, Run{true, 2 * size, {"C"}, &r.oursOne, &r.one},
              Run{false, size, {"A", "B"}, &r.rawTwo, &r.rawT},
              Run{false, 2 * size, {"C"}, &r.rawOne, &r.rawO}}) {
            QTemporaryDir home;
            if (!makeArea(home)) {
                std::fprintf(stderr, "setting up the area failed\n");
                return 1;
            }
            *run.ms = runSavers(run.ours, nosync, home.path(), run.count, run.prefixes, *run.out);
        }
        rows.push_back(r);
        std::printf("%5d saves per program (two programs) / %5d (one program)\n", size, 2 * size);
        std::printf(
            "  program: two %8.0f ms, one %8.0f ms, two/one %.2f; saved %d+%d, failed %d, waited %lld\n",
            r.oursTwo, r.oursOne, r.oursTwo / r.oursOne, r.two.saved, r.one.saved,
            r.two.failed + r.one.failed, r.two.waits);
        std::printf(
            "  raw:     two %8.0f ms, one %8.0f ms, two/one %.2f; saved %d+%d, failed %d, waited %lld\n",
            r.rawTwo, r.rawOne, r.rawTwo / r.rawOne, r.rawT.saved, r.rawO.saved,
            r.rawT.failed + r.rawO.failed, r.rawT.waits);
        std::printf("  program/raw: two %.2f, one %.2f\n", r.oursTwo / r.rawTwo, r.oursOne / r.rawOne);
    }
    std::printf("growth x4: program two %.2f, one %.2f; raw two %.2f, one %.2f\n",
                rows[1].oursTwo / rows[0].oursTwo, rows[1].oursOne / rows[0].oursOne,
                rows[1].rawTwo / rows[0].rawTwo, rows[1].rawOne / rows[0].rawOne);
    return 0;
}
