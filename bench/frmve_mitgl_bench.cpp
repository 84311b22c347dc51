// The member explorer on a large area, each step against raw SQLite reading the same rows in the
// same run (median of several runs), on a tenth of the members first and then on all of them:
// - building the letter level, against the distinct first letters in the same order;
// - opening the largest letter, against its members in name order.
//
//   build/bench/frmve_mitgl_bench [members]   (default: 100000)
#include "bench_area.h"
#include "engine/Database.h"
#include "forms/tree_nodes.h"
#include "members/frmve_mitgl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times the two explorer steps next to plain SQLite statements over the same rows and prints the
// medians side by side. main fills one database in two stages and calls measure after each, so the
// second set of figures also covers the rows of the first stage. In each round measure runs an
// explorer step and then its raw counterpart through ms, which gathers the success of the steps in
// one flag. printFigures is reached only if that flag held for both stages.
constexpr int kRuns = 5;

// f is called before ok is looked at, so a step still runs and is timed after an earlier one
// failed. Once false, ok stays false.
double ms(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// Steps through every row of the statement reading each column; the number of rows.
int readAll(engine::Database& db, const char* sql, const QByteArray& upper = {},
            const QByteArray& lower = {}) {
    sqlite3_stmt* st = nullptr;
    // The -1 fails both checks the callers make, "> 0" and "== most", since most is never
    // negative.
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    if (!upper.isEmpty()) {
        sqlite3_bind_text(st, 1, upper.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, lower.constData(), -1, SQLITE_TRANSIENT);
    }
    const int n = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    return n;
}

struct Figures {
    std::vector<double> letters, lettersRaw, open, openRaw;
    int largest = 0;
};

bool measure(engine::Database& db, Figures& out) {
    bool ok = true;
    // The largest letter.
    QString letter;
    int most = 0;
    // Grouping by the upper-case letter counts both cases together: 40 names with "M" and 2 with
    // "m" give 42. The raw query below therefore binds both cases to reach the same total. On a
    // tie the letter met first stays.
    if (auto r = db.query(
            QStringLiteral("SELECT upper(substr(fname, 1, 1)), count(*) FROM area.mitgl GROUP BY 1"));
        r.ok())
        for (const engine::Row& row : *r)
            if (row[1].toInt() > most) {
                most = int(row[1].toInt());
                letter = row[0].toText();
            }
    out.largest = most;
    // Six rounds leave five samples. Each round makes a new explorer, so no letter level or opened
    // node is carried over.
    for (int r = 0; r < kRuns + 1; ++r) { // the first run warms the caches
        members::frmve_mitgl explorer(db);
        const double letters = ms(
            [&] {
                explorer.buildLetters();
                return explorer.oTree->topLevelItemCount() > 0;
            },
            ok);
        const double lettersRaw = ms(
            [&] {
                return readAll(
                           db,
                           "SELECT DISTINCT substr(fname, 1, 1) AS b FROM area.mitgl WHERE fname IS NOT NULL "
                           "AND fname <> '' ORDER BY b COLLATE UNIQWT") > 0;
            },
            ok);
        // Looked up outside the timed steps, and only after buildLetters has filled this round's
        // tree. The key for "M" is "ABM_".
        QTreeWidgetItem* node = forms::findNode(explorer.oTree, QStringLiteral("AB") + letter + u'_');
        const double open = ms(
            [&] {
                explorer.NodeClick(node);
                // Comparing with the counted members turns a partly filled node into a failure
                // instead of a good time.
                return node && node->childCount() == most;
            },
            ok);
        const double openRaw = ms(
            [&] {
                return readAll(
                           db,
                           "SELECT mkqnr, fname, vname FROM area.mitgl WHERE substr(fname, 1, 1) IN (?, ?) "
                           "ORDER BY fname COLLATE UNIQWT, vname COLLATE UNIQWT, mid",
                           letter.toUtf8(), letter.toLower().toUtf8()) == most;
            },
            ok);
        if (r == 0)
            continue;
        out.letters.push_back(letters);
        out.lettersRaw.push_back(lettersRaw);
        out.open.push_back(open);
        out.openRaw.push_back(openRaw);
    }
    return ok;
}

void line(const char* what, const std::vector<double>& ours, const std::vector<double>& raw) {
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf("  %-36s ours %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", what, a, b,
                b > 0 ? a / b : 0.0);
}

void printFigures(int members, const Figures& f) {
    std::printf("%d members (largest letter %d):\n", members, f.largest);
    line("building the letter level", f.letters, f.lettersRaw);
    line("opening the largest letter", f.open, f.openRaw);
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede the QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Below ten members the division gives 0, so at least one is kept; 100000 gives 10000.
    const int small = std::max(1, members / 10);
    QTemporaryDir home;
    engine::Database db;
    if (engine::Status s = bench::createArea(db, home.path()); !s) {
        std::fprintf(stderr, "creating the area failed\n");
        return 1;
    }
    Figures atSmall, atFull;
    // The chain stops at the first failure. The second fill continues behind the first, for
    // example 1 to 10000 and then 10001 to 100000, so measure sees the full area only in its
    // second call.
    const bool ok = bench::fillWithSubRows(db, 1, small) && measure(db, atSmall) &&
                    bench::fillWithSubRows(db, small + 1, members) && measure(db, atFull);
    if (!ok) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf("member explorer, median of %d runs\n", kRuns);
    printFigures(small, atSmall);
    printFigures(members, atFull);
    return 0;
}
