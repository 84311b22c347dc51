// A backup of an area of 100 000 members (with its check) against the sqlite3 shell's ".backup"
// of the container followed by PRAGMA quick_check on the copy.
//
//   build/backup_bench [members]
#include "app/app.h"
#include "app/constants.h"
#include "datastore/mv_backup.h"
#include "engine/SqlFunctions.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::fill;
using bench::median;

// The shell's .backup of the container, then quick_check of the copy (with the program's collations,
// which the index check needs).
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1"); // the closing messages take their default answers
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return 1;
    program::register_area_procedures();
    app::App app(paths);
    app::setOApp(&app);
    if (app.openbereich() != app::DB_OK || !fill(app, members)) {
        std::fprintf(stderr, "setting up the area failed\n");
        return 1;
    }
    const QString container = app.aktdb;
    std::fprintf(stderr, "area with %d members: %.1f MB\n", members, QFileInfo(container).size() / 1e6);

    std::vector<double> ours, shell;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (!datastore::mv_backup(QStringLiteral("Messung"))) {
            std::fprintf(stderr, "mv_backup failed\n");
            return 1;
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
        shell.push_back(shellBackupAndCheck(container, home.filePath(QStringLiteral("shell_copy.dbc"))));
    }
    app::setOApp(nullptr);
    const double a = median(ours), b = median(shell);
    std::printf("mv_backup with check: %.1f ms (median of 5)\n", a);
    std::printf("sqlite3 .backup + quick_check: %.1f ms (median of 5)\n", b);
    std::printf("ratio mv_backup / shell: %.2f (limit 1.5)\n", b > 0 ? a / b : 0.0);
    return b > 0 && a / b <= 1.5 ? 0 : 2;
}
