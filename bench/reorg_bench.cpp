// Opening an area at start (the check of the container, the system copy, the reorganisation and
// the structure update, without the rest of the start), against the sqlite3 shell running
// "PRAGMA quick_check; REINDEX;" on the same file, at 10 000 and 100 000 members with their sub-rows.
//
//   build/bench/reorg_bench [members ...] (default 10000 100000; median of 3 runs each)
#include "app/app.h"
#include "app/constants.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_area.h"
#include "shell_peer.h"

#include <cstdio>
#include <vector>

using engine::Value;

namespace {

bool check(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

// Members of the association, each with a membership, a start permission, an office and a posting.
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

// The opening as the start runs it: openbereich (check, system copy, reorganisation with its
// structure additions) and the structure update that follows it.
double opening(const platform::AppPaths& paths) {
    app::App app(paths);
    app::App* before = app::setOApp(&app);
    QElapsedTimer t;
    t.start();
    const int answer = app.openbereich();
    if (answer == app::DB_OK)
        program::run_structure_update(answer);
    const double ms = t.nsecsElapsed() / 1e6;
    app::setOApp(before);
    return answer == app::DB_OK ? ms : -1;
}

// sqlite3 mv.dbc 'PRAGMA quick_check; REINDEX;' (the shell with the German collation loaded, as
// the indexes on names need it).
double raw(const QString& container) {
    return bench::timedShell(container, QStringLiteral("PRAGMA quick_check; REINDEX;"), QStringLiteral("ok"));
}

bool measure(int members) {
    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return false;
    {
        // The first start creates the area; one full opening brings its tags to their steady state.
        app::App app(paths);
        app::App* before = app::setOApp(&app);
        const bool made = app.openbereich() == app::DB_OK &&
                          check(app.db().exec("UPDATE main.\"user\" SET o_intro = 0"), "intro") &&
                          app.openbereich() == app::DB_OK && fill(app.db(), members);
        app::setOApp(before);
        if (!made) {
            std::fprintf(stderr, "setting up the area failed\n");
            return false;
        }
    }
    const QString container = home.filePath(QStringLiteral("Daten9999/mv9999.dbc"));
    std::vector<double> opens, raws;
    for (int i = 0; i < 3; ++i) {
        opens.push_back(opening(paths));
        raws.push_back(raw(container));
        if (opens.back() < 0 || raws.back() < 0)
            return false;
    }
    const double open = bench::median(opens), r = bench::median(raws);
    std::printf("members %d (%.1f MB): opening %.0f ms, sqlite3 quick_check + REINDEX %.0f ms, ratio %.2f\n",
                members, QFileInfo(container).size() / 1e6, open, r, r > 0 ? open / r : 0.0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1"); // the dialogs of the start take their default answers
    QApplication application(argc, argv);
    program::register_area_procedures();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    for (int members : sizes)
        if (!measure(members))
            return 1;
    return 0;
}
