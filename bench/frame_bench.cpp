// Start of the program to the idle main window, the whole way main goes (working folder, system
// tables, the check of the container with its system copy, the reorganisation, the structure
// update, the start form, the event loop until it idles), against the sqlite3 shell running
// "PRAGMA quick_check; REINDEX;" on the same container, in the same run, at two sizes (a tenth of
// the members with their sub-rows first, then all of them). Paired rounds, medians.
//
//   build/bench/frame_bench [members]   (default 100000)
#include "app/app.h"
#include "program/start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_area.h"
#include "shell_peer.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

// One start as main runs it, up to the first turn of the idle event loop; the milliseconds, or
// -1 when the start did not reach the event loop.
double startToIdle() {
    QElapsedTimer t;
    t.start();
    double idle = -1;
    program::Session session;
    session.start();
    if (!session.running())
        return -1;
    QTimer::singleShot(0, [&] {
        idle = t.nsecsElapsed() / 1e6;
        session.app()->endRun();
    });
    session.app()->do_();
    return idle;
}

// Adds members from..to with their sub-rows through a started program.
bool addMembers(int from, int to) {
    program::Session session;
    session.start();
    return session.running() && bench::fillWithSubRows(session.app()->db(), from, to);
}

struct Figure {
    int members = 0;
    double ours = -1, shell = -1;
    double megabytes = 0;
};

bool measure(const QString& container, Figure& f) {
    // One start brings the area to its steady state (the tags of new rows, the system copy).
    if (startToIdle() < 0)
        return false;
    std::vector<double> ours, shell;
    for (int i = 0; i < kRounds; ++i) {
        ours.push_back(startToIdle());
        shell.push_back(bench::timedShell(container, QStringLiteral("PRAGMA quick_check; REINDEX;"),
                                          QStringLiteral("ok")));
        if (ours.back() < 0 || shell.back() < 0)
            return false;
    }
    f.ours = bench::median(ours);
    f.shell = bench::median(shell);
    f.megabytes = QFileInfo(container).size() / 1e6;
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
    // The first start makes the first area; its introduction is not shown again.
    {
        program::Session first;
        first.start();
        if (!first.running() ||
            !first.app()->db().exec(QStringLiteral("UPDATE main.\"user\" SET o_intro = 0")).ok()) {
            std::fprintf(stderr, "the first start failed\n");
            return 1;
        }
    }
    const QString container = home.filePath(QStringLiteral("Daten9999/mv9999.dbc"));
    Figure small{members / 10}, full{members};
    const bool ok = addMembers(1, small.members) && measure(container, small) &&
                    addMembers(small.members + 1, full.members) && measure(container, full);
    if (!ok) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf("start to idle main window against sqlite3 'PRAGMA quick_check; REINDEX;', median of %d\n",
                kRounds);
    for (const Figure& f : {small, full})
        std::printf("  %6d members (%5.1f MB): ours %8.1f ms   shell %8.1f ms   ratio %.2f\n", f.members,
                    f.megabytes, f.ours, f.shell, f.ours / f.shell);
    std::printf("  growth x%d members: ours x%.2f   shell x%.2f\n", full.members / small.members,
                full.ours / small.ours, full.shell / small.shell);
    return 0;
}
