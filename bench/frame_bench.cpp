// Start of the program to the idle main window on an area of 100 000 members, against the raw cost
// of opening that container and running PRAGMA quick_check and REINDEX through SQLite.
//
//   build/frame_bench [members]
#include "app/app.h"
#include "app/constants.h"
#include "engine/SqlFunctions.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include "bench_area.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::fill;
using bench::median;

// Opens the container with a plain connection, checks and re-indexes it.
double rawCheckAndReindex(const QString& container) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QDir::toNativeSeparators(container).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        return -1;
    engine::registerGermanFunctions(db); // the indexes on names use the German collation
    char* err = nullptr;
    int rc = sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, &err);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "REINDEX", nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "raw: %s\n", err ? err : "?");
    sqlite3_free(err);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

// The start sequence of the program up to the idle event loop.
double startToIdle(const platform::AppPaths& paths) {
    QElapsedTimer t;
    t.start();
    double idle = -1;
    {
        app::App app(paths);
        app::App* before = app::setOApp(&app);
        const int answer = program::start_program(app);
        if (answer == app::DB_OK) {
            QTimer::singleShot(0, [&] {
                idle = t.nsecsElapsed() / 1e6;
                app.endRun();
            });
            app.do_();
        }
        app::setOApp(before);
    }
    return idle;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1"); // the dialogs of the start take their default answers
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;

    program::register_area_procedures();
    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return 1;
    {
        app::App app(paths);
        app::setOApp(&app);
        if (app.openbereich() != app::DB_OK || !fill(app, members)) {
            std::fprintf(stderr, "setting up the area failed\n");
            return 1;
        }
        app::setOApp(nullptr);
    }
    const QString container = home.filePath(QStringLiteral("Daten9999/mv9999.dbc"));
    std::fprintf(stderr, "area with %d members: %.1f MB\n", members, QFileInfo(container).size() / 1e6);

    std::vector<double> starts, raws;
    for (int i = 0; i < 5; ++i) {
        starts.push_back(startToIdle(paths));
        raws.push_back(rawCheckAndReindex(container));
    }
    const double start = median(starts), raw = median(raws);
    std::printf("start to idle main window: %.1f ms (median of 5)\n", start);
    std::printf("raw open + quick_check + REINDEX: %.1f ms (median of 5)\n", raw);
    std::printf("ratio start / raw: %.2f\n", raw > 0 ? start / raw : 0.0);
    return 0;
}
