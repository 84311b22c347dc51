// The postcode list form over 20 000 places (German names with umlauts): opening it until its grid
// is filled, then re-sorting by place and by postcode through its headers, each against a raw
// SQLite prepared query that reads the same rows in the same order.
//
//   build/bench/plz_list_bench [rows]
#include "app/app.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "engine/Database.h"
#include "engine/TagSql.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "reference/ref_list_form.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <vector>

namespace {

using bench::median;

// Times a list form against plain SQLite on the same postcode table. The table is filled once in a
// temporary area; then each of five runs opens the form, re-sorts it twice through its header,
// closes it and repeats the three reads with raw statements. Both sides of a run append to their
// own series, and the medians of these are printed with their ratio. The form's times include
// painting the visible rows, the raw times include preparing the statement and reading every row.
bool fillPostcodes(engine::Database& db, int rows) {
    // One transaction for all rows, since a commit per row would make the filling slow. A row that
    // fails returns before the commit.
    engine::Transaction tx(db);
    auto insert =
        db.prepare(QStringLiteral("INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES (?, ?, ?, ?)"));
    if (!insert)
        return false;
    const char* stems[] = {"München",    "Nürnberg", "Würzburg",   "Fürth",    "Görlitz",     "Lübeck",
                           "Düsseldorf", "Köln",     "Überlingen", "Öhringen", "Ägidienberg", "Straßkirchen"};
    for (int i = 0; i < rows; ++i) {
        // SQLite takes new bindings only on a reset statement, so this precedes the binding for
        // each row.
        insert->reset();
        // Scatters the names so that sorting by place has real work: with 20000 rows, row 1 is
        // Köln-7919 and row 2 is Würzburg-15838. As 7 and 12 share no factor, all twelve stems
        // come up in turn.
        const QString place =
            QString::fromUtf8(stems[(i * 7) % 12]) + QStringLiteral("-") + QString::number((i * 7919) % rows);
        // Five digits with leading zeros make the text order equal the numeric order: row 1 gives
        // 01037. The values start again near 01000 after row 2648, so stored order is not postcode
        // order.
        if (!insert->bindAll({QStringLiteral("%1").arg(1000 + (i * 37) % 98000, 5, 10, QChar('0')), place,
                              QStringLiteral("Bereich %1").arg(i % 50), QStringLiteral("D")}) ||
            !insert->run())
            return false;
    }
    return tx.commit().ok();
}

// Reads every row of plz in the order of the tag, all five fields, through a prepared statement.
double rawRead(engine::Database& db, const QString& tagName, int& rows) {
    auto def = db.tableDef(engine::kAreaSchema, QStringLiteral("plz"));
    if (!def.ok() || !def->tag(tagName))
        return -1;
    auto order = engine::tagKeySql(*def, *def->tag(tagName));
    if (!order.ok())
        return -1;
    const QByteArray sql =
        ("SELECT plzid, plz, plzort, plzbereich, la FROM area.plz ORDER BY " + *order).toUtf8();
    // Started after the SQL text is built, so only SQLite's own work from prepare to finalize is
    // counted.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    rows = 0;
    long long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Asking for the length makes SQLite deliver each text column; column 0 is the number and
        // is read separately below. The sum is used in the result, so the reads cannot be dropped
        // as unused.
        for (int c = 1; c < 5; ++c)
            bytes += sqlite3_column_bytes(st, c);
        bytes += sqlite3_column_int64(st, 0) & 1;
        ++rows;
    }
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    return bytes > 0 ? ms : -1;
}

// The grid shows its rows: the visible ones are read and painted.
void paintGrid(reference::RefListForm* list) {
    // repaint() paints at once, where update() would only queue it; the events handled next take
    // in what the painting or sorting has posted.
    list->grid()->viewport()->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the QApplication is built, because Qt chooses its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;

    program::register_program_parts();
    // Declared before the app, so it is destroyed after it and the folder is still there while the
    // app shuts down.
    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return 1;
    app::App app(paths);
    app::setOApp(&app);
    if (app.openbereich() != app::DB_OK || !fillPostcodes(app.db(), rows)) {
        std::fprintf(stderr, "setting up the area failed\n");
        return 1;
    }
    // A fixed size keeps the number of painted rows the same from run to run. The window has to be
    // shown, as a hidden widget is not painted.
    app.window()->resize(1200, 800);
    app.window()->show();

    std::vector<double> open, byPlace, byCode, rawOpen, rawPlace, rawCode;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        auto* list = qobject_cast<reference::RefListForm*>(app.doform(QStringLiteral("frm_as_plz")));
        // A form with fewer rows would look faster than it is, so the run ends unless the model
        // has them all.
        if (!list || list->grid()->model()->rowCount() != rows) {
            std::fprintf(stderr, "the list form did not open with %d rows\n", rows);
            return 1;
        }
        const double opened = t.nsecsElapsed() / 1e6;
        paintGrid(list);
        open.push_back(t.nsecsElapsed() / 1e6);
        if (qEnvironmentVariableIsSet("PLZ_BENCH_PARTS"))
            std::printf("  opened %.1f ms, painted %.1f ms\n", opened, open.back() - opened);
        t.restart();
        // sectionClicked is the header's signal; calling it emits it as a user's click would. The
        // list opens in stored order and goes to place, then to postcode, so each click asks for a
        // new order.
        list->grid()->horizontalHeader()->sectionClicked(2); // "Ort"
        paintGrid(list);
        byPlace.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        list->grid()->horizontalHeader()->sectionClicked(1); // "Postleitzahl"
        paintGrid(list);
        byCode.push_back(t.nsecsElapsed() / 1e6);
        list->parentWidget()->close();
        QApplication::processEvents();
        // processEvents() does not carry out deferred deletions, so they are sent here. A form
        // closed with deleteLater is then gone before the raw reads and the next run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int n = 0;
        // The list opens in stored order: the raw read of the same rows in row order.
        QElapsedTimer r;
        r.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(app.db().handle(),
                           "SELECT plzid, plz, plzort, plzbereich, la FROM area.plz ORDER BY rowid", -1, &st,
                           nullptr);
        long long bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 1; c < 5; ++c)
                bytes += sqlite3_column_bytes(st, c);
            bytes += sqlite3_column_int64(st, 0) & 1;
            ++n;
        }
        sqlite3_finalize(st);
        if (bytes <= 0)
            n = -1;
        rawOpen.push_back(r.nsecsElapsed() / 1e6);
        rawPlace.push_back(rawRead(app.db(), QStringLiteral("plzort"), n));
        rawCode.push_back(rawRead(app.db(), QStringLiteral("plz"), n));
        if (n != rows || rawPlace.back() < 0 || rawCode.back() < 0) {
            std::fprintf(stderr, "the raw read failed\n");
            return 1;
        }
    }
    // A raw time of zero prints the ratio as 0.00 instead of dividing by it.
    const auto line = [](const char* what, double form, double raw) {
        std::printf("%-34s form %8.1f ms   raw %8.1f ms   ratio %.2f\n", what, form, raw,
                    raw > 0 ? form / raw : 0.0);
    };
    std::printf("postcodes %d (median of 5)\n", rows);
    line("open, grid filled", median(open), median(rawOpen));
    line("re-sort by place (\"Ort\")", median(byPlace), median(rawPlace));
    line("re-sort by postcode (\"Postleitzahl\")", median(byCode), median(rawCode));
    // Clears the global pointer while the app still exists; the app itself is destroyed only when
    // main returns.
    app::setOApp(nullptr);
    return 0;
}
