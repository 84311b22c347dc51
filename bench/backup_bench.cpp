// A backup of the area ("Sichern", with its check of the copy) against the sqlite3 shell's
// ".backup" of the container followed by PRAGMA quick_check on the copy, in the same run, at two
// sizes (a tenth of the members with their sub-rows first, then all of them). The program is started the way
// its main starts it (working folder, system tables, every part registered, the start sequence), so the
// backup meets the area and the system tables as a user's backup does.
//
//   build/bench/backup_bench [members]   (default 100000)
#include "app/app.h"
#include "datastore/mv_backup.h"
#include "engine/SqlFunctions.h"
#include "program/start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;

// The shell's .backup of the container, then quick_check of the copy (with the program's
// collations, which the index check needs).
double shellBackupAndCheck(const QString& container, const QString& copy) {
    QFile::remove(copy);
    QElapsedTimer t;
    t.start();
    if (QProcess::execute(QStringLiteral("sqlite3"),
                          {container, QStringLiteral(".backup '%1'").arg(QDir::toNativeSeparators(copy))}) !=
        0)
        return -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QDir::toNativeSeparators(copy).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return -1;
    engine::registerGermanFunctions(db);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "shell copy: %s\n", err ? err : "?");
    sqlite3_free(err);
    sqlite3_close(db);
    return rc == SQLITE_OK ? t.nsecsElapsed() / 1e6 : -1;
}

struct Figure {
    int members = 0;
    double ours = -1, shell = -1;
};

// Paired rounds: our backup, then the shell's, each round; the medians of both.
bool measure(app::App& app, const QString& scratch, Figure& out) {
    std::vector<double> ours, shell;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        if (!datastore::mv_backup(QStringLiteral("Messung"))) {
            std::fprintf(stderr, "mv_backup failed\n");
            return false;
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
        shell.push_back(shellBackupAndCheck(app.aktdb, scratch));
        if (shell.back() < 0)
            return false;
    }
    out.ours = bench::median(ours);
    out.shell = bench::median(shell);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1"); // the dialogs of the start take their default answers
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir home;
    qputenv("VARENO_HOME", home.path().toLocal8Bit());
    program::register_program_parts();
    program::Session session;
    if (const int answer = session.start(); !session.running()) {
        std::fprintf(stderr, "the start failed (%d)\n", answer);
        return 1;
    }
    app::App& app = *session.app();
    const QString scratch = home.filePath(QStringLiteral("shell_copy.dbc"));
    Figure small{members / 10}, full{members};
    const bool ok = bench::fillWithSubRows(app.db(), 1, small.members) && measure(app, scratch, small) &&
                    bench::fillWithSubRows(app.db(), small.members + 1, full.members) &&
                    measure(app, scratch, full);
    if (!ok) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf("backup of the area with its check against sqlite3 .backup + quick_check, median of %d\n",
                kRuns);
    for (const Figure& f : {small, full})
        std::printf("  %6d members: ours %8.1f ms   shell %8.1f ms   ratio %.2f\n", f.members, f.ours,
                    f.shell, f.ours / f.shell);
    std::printf("  growth x%d members: ours x%.2f   shell x%.2f\n", full.members / small.members,
                full.ours / small.ours, full.shell / small.shell);
    return 0;
}
