// The member editor on a large area, each step against raw SQLite doing the same reads in the same
// run (median of several runs), on a tenth of the members first and then on all of them:
// - opening the editor until its overview page shows, against the members in number order with
//   their home club, the pick-list tables and the leavers' query;
// - a header click sorting the overview by name, against the raw ORDER BY;
// - 1 000 moves with the bar's next button, every sub-table following the member, against one
//   seek per member and per sub-table;
// - 200 moves, each followed by the repaint the event loop makes of what it changed (overview
//   grid, caption, pages), against the same raw seeks, and against the raw seeks plus one
//   repaint of the overview grid's rows on show per move (what a move that scrolls the grid by a
//   row has to draw at least).
//
//   build/bench/frm_edit_mitgl_bench [members]   (default: 100000)
#include "app/app.h"
#include "app/constants.h"
#include "bench_area.h"
#include "engine/Database.h"
#include "members/frm_edit_mitgl.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FrozenGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each size gets one run more than this, because measure drops its first, so the medians rest on
// five samples.
constexpr int kRuns = 5;
// Together with kPaintedMoves this sets how many members a run needs: 1000 plain moves and 200
// painted ones from the first member end on member 1201.
constexpr int kMoves = 1000;
constexpr int kPaintedMoves = 200;

// Returns the elapsed time whether or not f succeeds; success goes into ok instead. f stands left
// of the &&, so it still runs after an earlier step has failed, and a later success cannot turn ok
// back to true.
double ms(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// Steps through every row of a statement, reading each column, as a cursor does when it lists them.
bool readAll(engine::Database& db, const char* sql, const char* param = nullptr, int* rows = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db.handle()));
        return false;
    }
    if (param)
        sqlite3_bind_text(st, 1, param, -1, SQLITE_TRANSIENT);
    // A negative count stands for failure. The statement is finalized before the result is looked
    // at, so both outcomes release it.
    const int n = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    if (rows)
        *rows = n;
    return n >= 0;
}

// The condition stve = 1 sits in the ON clause, so a member without such a row still yields one
// row. The count must equal members exactly: a member with two matching rows would make the step
// fail instead of quietly reading more.
bool rawOpening(engine::Database& db, int members) {
    int rows = 0;
    if (!readAll(db,
                 "SELECT m.rowid, l.kurzbez1, l.kurzbez2 FROM area.mitgl m LEFT JOIN area.mitglve v "
                 "ON v.mkqnr = m.mkqnr AND v.stve = 1 LEFT JOIN area.lvve l ON l.venr = v.venr "
                 "ORDER BY m.mkqnr",
                 nullptr, &rows) ||
        rows != members)
        return false;
    // UNIQWT is not a collation SQLite brings along, so these statements prepare only on a
    // connection that has it registered; here that is the engine's own handle.
    for (const char* sql :
         {"SELECT bezeichn, id FROM area.telbez", "SELECT ehbez, eh FROM area.eh", "SELECT vb FROM area.vb",
          "SELECT libez, li FROM area.li", "SELECT lidzbez, lidz FROM area.lidz",
          "SELECT kurzbez1, kurzbez2, venr FROM area.lvve", "SELECT dz, dzbez FROM area.dz",
          "SELECT ak, akbez, akprim FROM area.ak",
          "SELECT bank, blz FROM area.blz ORDER BY bank COLLATE UNIQWT"})
        if (!readAll(db, sql))
            return false;
    // The club number is fixed in the text and has to match the venr that main sets on the app, or
    // the two sides would read different leavers.
    return readAll(
        db, "SELECT m.mkqnr, m.anrede, m.fname, m.vname, m.\"straße\", m.land, m.plz, m.ort, m.geboren, "
            "m.geschlecht, v.eindat, v.ausdat, v.status FROM area.mitglve v JOIN area.mitgl m "
            "ON m.mkqnr = v.mkqnr WHERE v.status = 'L' AND v.venr = '1001' "
            "ORDER BY m.fname COLLATE UNIQWT, m.vname COLLATE UNIQWT, m.mid");
}

// The next member in number order and, for it, the rows of each sub-table that follows it.
bool rawMoves(engine::Database& db, int moves) {
    sqlite3_stmt* next = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "SELECT * FROM area.mitgl WHERE mkqnr > ? ORDER BY mkqnr LIMIT 1", -1,
                           &next, nullptr) != SQLITE_OK)
        return false;
    // These eight tables are sought by mkqnr; mldg is prepared separately because it is sought by
    // mid.
    const char* children[] = {"mitglwk", "mitglve", "mitgldz", "mitglli",
                              "mitgleh", "mitglbh", "mitglak", "mitgltel"};
    std::vector<sqlite3_stmt*> subs;
    for (const char* t : children) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT rowid FROM area.") + t + " WHERE mkqnr = ? ORDER BY rowid";
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        subs.push_back(st);
    }
    sqlite3_stmt* mldg = nullptr;
    sqlite3_stmt* eh = nullptr;
    sqlite3_stmt* ak = nullptr;
    // The results of these three prepares are not tested here: a failed prepare leaves its pointer
    // null, and the initial value of ok below catches that before the loop starts.
    sqlite3_prepare_v2(db.handle(), "SELECT rowid FROM area.mldg WHERE mid = ? ORDER BY rowid", -1, &mldg,
                       nullptr);
    sqlite3_prepare_v2(db.handle(), "SELECT * FROM area.eh WHERE eh = ?", -1, &eh, nullptr);
    sqlite3_prepare_v2(db.handle(), "SELECT * FROM area.ak WHERE akprim = ?", -1, &ak, nullptr);
    // The seek asks for numbers greater than the key, so starting from member 1 the first move
    // lands on member 2, and N moves need N + 1 members.
    QByteArray key = bench::memberNumber(1).toUtf8();
    bool ok = mldg && eh && ak;
    for (int i = 0; ok && i < moves; ++i) {
        sqlite3_bind_text(next, 1, key.constData(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(next) == SQLITE_ROW;
        if (!ok)
            break;
        // The statement selects *, so the position of mkqnr is looked up by name, on every move
        // and inside the timed span.
        const int mkqnrCol = [&] {
            for (int c = 0; c < sqlite3_column_count(next); ++c)
                if (qstrcmp(sqlite3_column_name(next, c), "mkqnr") == 0)
                    return c;
            return 0;
        }();
        // The QByteArray takes a copy of the text. The pointer from sqlite3_column_text is no
        // longer valid after the reset below, and the key is still needed for the sub-tables and
        // the next seek.
        key = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(next, mkqnrCol)));
        const int64_t mid = sqlite3_column_int64(next, 0);
        sqlite3_reset(next);
        for (sqlite3_stmt* st : subs) {
            sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            // A statement must be reset before it can be bound again; without this the bind for
            // the next member would be refused.
            sqlite3_reset(st);
        }
        sqlite3_bind_int64(mldg, 1, mid);
        while (sqlite3_step(mldg) == SQLITE_ROW) {
        }
        sqlite3_reset(mldg);
        for (sqlite3_stmt* st : {eh, ak}) {
            // The key is the same on every move, so these two add one seek each whichever member
            // is current. Finding no row does not count as a failure.
            sqlite3_bind_int(st, 1, 10);
            (void)sqlite3_step(st);
            sqlite3_reset(st);
        }
    }
    for (sqlite3_stmt* st : subs)
        sqlite3_finalize(st);
    // Finalizing a null statement does nothing, so this also holds when one of the three prepares
    // failed.
    for (sqlite3_stmt* st : {next, mldg, eh, ak})
        sqlite3_finalize(st);
    return ok;
}

// One entry per kept run in each list, in milliseconds; the same index means the same run
// throughout.
struct Figures {
    std::vector<double> open, openRaw, sort, sortRaw, moves, movesRaw, painted, paintedRaw, paintedRawAndGrid;
};

// Processing the events inside the timed step makes the first painting part of the opening. The
// editor is returned only if the first page is current and the grid visible, otherwise the result
// is null.
members::frm_edit_mitgl* openEditor(app::App& app) {
    members::frm_edit_mitgl* f = members::frm_edit_mitgl::open(app.datasession());
    if (!f)
        return nullptr;
    f->show();
    QApplication::processEvents();
    return f->pgf->currentIndex() == 0 && f->grdMitgl->isVisible() ? f : nullptr;
}

// members must be the exact number of rows in mitgl, since the raw reads compare their counts with
// it. Each run opens a new editor and deletes it at the end.
bool measure(app::App& app, int members, Figures& out) {
    engine::Database& db = app.db();
    bool ok = true;
    for (int r = 0; r < kRuns + 1; ++r) { // the first run of each warms the caches
        members::frm_edit_mitgl* f = nullptr;
        const double open = ms([&] { return (f = openEditor(app)) != nullptr; }, ok);
        // Without an editor nothing below can run, so this ends the measurement at once; other
        // failed steps only clear ok.
        if (!f)
            return false;
        const double openRaw = ms([&] { return rawOpening(db, members); }, ok);
        const double sort = ms(
            [&] {
                // Emitting the header's signal directly runs the connected sort without a mouse
                // event. The picture checked afterwards proves that the sort took place.
                emit f->grdMitgl->horizontalHeader()->sectionClicked(0);
                QApplication::processEvents();
                return f->headerPicture(1) == QLatin1String("sort_d.bmp");
            },
            ok);
        int sorted = 0;
        const double sortRaw = ms(
            [&] {
                // Ordering the whole table by rowid alone, then fetching one full row, compares
                // with a grid that needs the order of all members but the contents of few.
                return readAll(db, "SELECT rowid FROM area.mitgl ORDER BY fname COLLATE UNIQWT, rowid",
                               nullptr, &sorted) &&
                       readAll(db, "SELECT * FROM area.mitgl ORDER BY fname COLLATE UNIQWT, rowid LIMIT 1") &&
                       sorted == members;
            },
            ok);
        // Back to number order for the moves, from the first member.
        (void)app.datasession().cursor(QStringLiteral("mitgl"))->setOrder(QStringLiteral("mkqnr"));
        (void)app.datasession().cursor(QStringLiteral("mitgl"))->goTop();
        QAbstractButton* next = f->findChild<QAbstractButton*>(QStringLiteral("cmdNext"));
        const double moves = ms(
            [&] {
                // The loop does not return to the event loop, so repaints that were posted stay
                // pending and are not part of this figure.
                for (int i = 0; i < kMoves; ++i)
                    next->click();
                // From member 1, 1000 clicks must end on member 1001. The two rows in mitglak show
                // that a sub-table has followed the move.
                return f->fieldValue(QStringLiteral("mitgl"), QStringLiteral("mkqnr")).toString() ==
                           bench::memberNumber(kMoves + 1) &&
                       app.datasession().cursor(QStringLiteral("mitglak"))->rowCount() == 2;
            },
            ok);
        const double movesRaw = ms([&] { return rawMoves(db, kMoves); }, ok);
        // Works off the repaints left over from the plain moves, so that they are not charged to
        // the first painted move.
        QApplication::processEvents();
        const double painted = ms(
            [&] {
                for (int i = 0; i < kPaintedMoves; ++i) {
                    next->click();
                    QApplication::processEvents();
                }
                // The painted moves go on from member 1001, so 200 more end on member 1201.
                return f->fieldValue(QStringLiteral("mitgl"), QStringLiteral("mkqnr")).toString() ==
                       bench::memberNumber(kMoves + kPaintedMoves + 1);
            },
            ok);
        // The raw side starts again from member 1 and reads members 2 to 201: the same number of
        // seeks, on other members.
        const double paintedRaw = ms([&] { return rawMoves(db, kPaintedMoves); }, ok);
        // repaint() draws at once, whereas update() would merge the 200 requests into few
        // paintings.
        const double gridRepaints = ms(
            [&] {
                for (int i = 0; i < kPaintedMoves; ++i)
                    f->grdMitgl->viewport()->repaint();
                return true;
            },
            ok);
        delete f;
        QApplication::processEvents();
        if (r == 0)
            continue;
        out.open.push_back(open);
        out.openRaw.push_back(openRaw);
        out.sort.push_back(sort);
        out.sortRaw.push_back(sortRaw);
        out.moves.push_back(moves);
        out.movesRaw.push_back(movesRaw);
        out.painted.push_back(painted);
        out.paintedRaw.push_back(paintedRaw);
        // Seeks and repaints are timed apart and added per run: 40 ms of seeks and 60 ms of
        // painting give 100 ms.
        out.paintedRawAndGrid.push_back(paintedRaw + gridRepaints);
    }
    return ok;
}

// A ratio above 1 means the editor takes longer than raw SQLite, such as 30 ms against 20 ms
// giving 1.50; a raw median of zero prints 0.00 instead of dividing.
void line(const char* what, const std::vector<double>& ours, const std::vector<double>& raw) {
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf("  %-36s ours %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", what, a, b,
                b > 0 ? a / b : 0.0);
}

void printFigures(int members, const Figures& f) {
    std::printf("%d members with their sub-rows:\n", members);
    line("opening until the overview shows", f.open, f.openRaw);
    line("header sort by name", f.sort, f.sortRaw);
    line("1000 moves, sub-tables following", f.moves, f.movesRaw);
    line("200 moves, each repainted", f.painted, f.paintedRaw);
    line("  against raw + a grid repaint each", f.painted, f.paintedRawAndGrid);
    // The painted figure covers all 200 moves, so a median of 500 ms prints as 2.50 ms for one.
    std::printf("  %-36s ours %9.2f ms\n", "one move with its repaint",
                bench::median(f.painted) / kPaintedMoves);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    // A tenth of the members, but at least the 1201 that the moves walk through: 100000 gives
    // 10000, while 5000 would give 500 and is raised to 1201.
    const int small = std::max(kMoves + kPaintedMoves + 1, members / 10);

    // Owns the running program; app and db below are references obtained through it, so it has to
    // outlive both measurements.
    bench::ProgramArea area;
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    app.venr = QStringLiteral("1001");
    engine::Database& db = app.db();
    Figures atSmall, atFull;
    // The order matters: the small size is measured before the remaining members are added to the
    // same area, and the first failure skips everything after it.
    const bool ok = bench::fillWithSubRows(db, 1, small) && measure(app, small, atSmall) &&
                    bench::fillWithSubRows(db, small + 1, members) && measure(app, members, atFull);
    if (!ok) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf("member editor, median of %d runs\n", kRuns);
    printFigures(small, atSmall);
    printFigures(members, atFull);
    return 0;
}
