// The table explorer and the reference-table lists over a large area: 20 000 postcodes, 5 000
// addresses in 20 groups and 2 000 clubs (and half of each as the second size).
//  - "ALLE" tree ready: the explorer opened by name until its tree is built, against raw SQLite
//    reading the same rows in the same orders and building their keys and labels;
//  - list 4 (postcodes) filling printtbl, against raw prepared inserts of the same lines.
//
//   build/bench/table_explorer_bench
#include "app/app.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "datastore/system_tables.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "reference/frmtblview.h"
#include "reference/menu_tbl_print.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include "bench_area.h"

#include <cstdio>
#include <vector>

namespace {

using bench::median;

bool exec(engine::Database& db, const QString& sql, const std::vector<engine::Value>& params) {
    return db.exec(sql, params).ok();
}

// The scale divides the row counts: 1 gives the full area, 2 half of it. Each loop tests ok, so
// the first failing insert ends all later loops and the commit is skipped.
bool fillArea(engine::Database& db, int scale) {
    const int postcodes = 20000 / scale, addresses = 5000 / scale, clubs = 2000 / scale;
    engine::Transaction tx(db);
    bool ok = true;
    const char* stems[] = {"München", "Nürnberg", "Würzburg", "Fürth", "Görlitz", "Lübeck"};
    // The codes are padded to five digits: i = 0 gives 01000 and i = 19999 gives 20999. They stay
    // distinct as long as there are no more than 98000 rows.
    for (int i = 0; ok && i < postcodes; ++i)
        ok = exec(db, "INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES (?, ?, ?, 'D')",
                  {QStringLiteral("%1").arg(1000 + i % 98000, 5, 10, QChar('0')),
                   QString::fromUtf8(stems[i % 6]) + u'-' + QString::number(i),
                   QStringLiteral("Bereich %1").arg(i % 50)});
    for (int g = 1; ok && g <= 20; ++g)
        ok = exec(db, "INSERT INTO area.grp (grp_id, grp_bez) VALUES (?, ?)",
                  {g, QStringLiteral("Gruppe %1").arg(g)});
    // The remainder deals the addresses evenly over the groups 1 to 20: address 19 goes to group
    // 20, address 20 to group 1.
    for (int i = 1; ok && i <= addresses; ++i)
        ok = exec(db, "INSERT INTO area.adr (adresse, grp_id, ort) VALUES (?, ?, 'Ulm')",
                  {QStringLiteral("Adresse Ä%1").arg(i), 1 + i % 20});
    // Five districts with four circles each. The circle number carries its district, 11 to 14 and
    // so on up to 51 to 54, so it is unique across districts.
    for (int d = 1; ok && d <= 5; ++d) {
        ok = exec(db, "INSERT INTO area.sb (sb, sbbez) VALUES (?, ?)",
                  {d, QStringLiteral("Bezirk %1").arg(d)});
        for (int k = 1; ok && k <= 4; ++k)
            ok = exec(db, "INSERT INTO area.sk (sk, skbez, sb) VALUES (?, ?, ?)",
                      {d * 10 + k, QStringLiteral("Kreis %1").arg(k), d});
    }
    for (int i = 0; ok && i < clubs; ++i) {
        // Dividing by 5 before the second remainder moves to the next circle only after all five
        // districts had a club. For i = 7, d is 3 and k is 2, so club 1108 lies in circle 32,
        // which exists from the loop above.
        const int d = 1 + i % 5, k = 1 + (i / 5) % 4;
        ok = exec(db, "INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, sb, sk) VALUES (?, ?, ?, ?, ?)",
                  {QStringLiteral("%1").arg(1101 + i, 4, 10, QChar('0')), QStringLiteral("SG"),
                   QStringLiteral("Schützen %1").arg(i), d, d * 10 + k});
    }
    for (int i = 1; ok && i <= 10; ++i)
        ok = exec(db, "INSERT INTO area.status (status, statusbez) VALUES (?, ?)",
                  {i, QStringLiteral("Status %1").arg(i)});
    return ok && tx.commit().ok();
}

// SQLite returns a null pointer for NULL, which becomes an empty string here. The text is copied
// because SQLite's buffer is valid only until the next step.
QString text(sqlite3_stmt* st, int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? QString::fromUtf8(p).trimmed() : QString();
}

// Raw: the rows of every table of the tree in its orders, with their keys and labels.
double rawTree(engine::Database& db, int& nodes) {
    // Describes how to read a row: column 0 is the record's own id, then come the masters, then
    // the label columns. A query whose id is also shown in the label therefore selects it twice,
    // as the one on blz does.
    struct T {
        const char* sql;
        int parts; // label columns after key (and masters)
        int masters;
        const char* prefix;
    };
    // The order and the column positions of each query matter, because the loop below addresses
    // columns by number only. UNIQWT is no collation of SQLite itself, so these queries need the
    // program's own connection, on which it is registered.
    const T tables[] = {
        {"SELECT blz, blz, bank FROM area.blz ORDER BY blz", 2, 0, "DS11"},
        {"SELECT eh, vb, ehbez FROM area.eh ORDER BY vb COLLATE UNIQWT, ehbez COLLATE UNIQWT", 2, 0, "DS12"},
        {"SELECT la, labez FROM area.la ORDER BY rowid", 1, 0, "DS13"},
        {"SELECT plzid, la, plz, plzort, plzbereich FROM area.plz ORDER BY rowid", 4, 0, "DS14"},
        {"SELECT grp_id, grp_bez FROM area.grp ORDER BY grp_id", 1, 0, "DS15"},
        {"SELECT adr_id, grp_id, adresse FROM area.adr ORDER BY adr_id", 1, 1, "UDS15"},
        {"SELECT status, statusbez FROM area.status ORDER BY status", 1, 0, "DS17"},
        {"SELECT sb, sbbez FROM area.sb ORDER BY sb", 1, 0, "DS25"},
        {"SELECT sk, sb, sk, skbez FROM area.sk ORDER BY sk", 2, 1, "UDS25"},
        {"SELECT venr, sb, sk, kurzbez1, kurzbez2 FROM area.lvve WHERE sb > 0 AND sk > 0 ORDER BY venr", 2, 2,
         "VUDS25"},
    };
    QElapsedTimer t;
    t.start();
    nodes = 0;
    qsizetype bytes = 0;
    for (const T& table : tables) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.handle(), table.sql, -1, &st, nullptr) != SQLITE_OK)
            return -1;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The key is the prefix, the masters from the outermost inwards, and the own id. The
            // last master ends in #, earlier ones in X: club 1108 in district 3 and circle 32
            // gives VUDS253X32#1108_, and circle 32 itself gives UDS253#32_.
            QString key = QString::fromLatin1(table.prefix);
            for (int m = 1; m <= table.masters; ++m)
                key += text(st, m) + (m == table.masters ? u'#' : u'X');
            key += text(st, 0) + u'_';
            QString label;
            // The label starts after the id and the masters. For club 1108 these are columns 3 and
            // 4, which give SG - Schützen 7.
            for (int p = 0; p < table.parts; ++p) {
                if (p)
                    label += QStringLiteral(" - ");
                label += text(st, 1 + table.masters + p);
            }
            // The lengths are summed so that the strings built have a use. A total of 0 means that
            // nothing was read, and the result is then -1.
            bytes += key.size() + label.size();
            ++nodes;
        }
        sqlite3_finalize(st);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return bytes > 0 ? ms : -1;
}

// Raw: the lines of list 4, made beforehand, inserted through one prepared statement.
double rawInserts(engine::Database& db, const std::vector<std::array<QByteArray, 3>>& lines) {
    // The temporary table lives as long as the connection, so later runs find it again and only
    // empty it. Both happen before the clock starts.
    if (!db.exec("CREATE TEMP TABLE IF NOT EXISTS raw_printtbl (kennung TEXT, bezeichng TEXT, wert TEXT, "
                 "gruppe INTEGER)")
             .ok() ||
        !db.exec("DELETE FROM temp.raw_printtbl").ok())
        return -1;
    QElapsedTimer t;
    t.start();
    // The transaction belongs to the measured time; without it SQLite would commit each line
    // separately and the baseline would be far slower.
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), "INSERT INTO temp.raw_printtbl VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            sqlite3_bind_text(st, c + 1, lines[i][size_t(c)].constData(), int(lines[i][size_t(c)].size()),
                              SQLITE_STATIC);
        // The value alternates 1, 0, 1, 0 from line to line.
        sqlite3_bind_int(st, 4, i % 2 == 0 ? 1 : 0);
        sqlite3_step(st);
        // A reset keeps the old bindings, but all four are set again in the next pass.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

int runSize(app::App& app, int scale) {
    engine::Database& db = app.db();
    db.exec("DELETE FROM area.plz").ok();
    // Both sizes share one program and one area, so the rows of the first size must go before the
    // second is filled, or the counts would add up.
    for (const char* t : {"plz", "grp", "adr", "sb", "sk", "lvve", "status"})
        (void)db.exec(QStringLiteral("DELETE FROM area.\"%1\"").arg(QString::fromLatin1(t)));
    if (!fillArea(db, scale)) {
        std::fprintf(stderr, "filling the area failed\n");
        return 1;
    }
    std::vector<double> tree, raw, fill, inserts;
    int nodes = 0, rawNodes = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // The time covers the whole way from the form's name to the returned explorer. The cast
        // gives null if no form came back or it is of another class.
        auto* explorer =
            qobject_cast<reference::FrmTblview*>(app.doform("frmtblview", {QStringLiteral("ALLE")}));
        if (!explorer)
            return 1;
        tree.push_back(t.nsecsElapsed() / 1e6);
        nodes = 0;
        // The iterator visits the items of all levels, outside the measured time. The total is
        // printed beside the raw row count, so that a difference in the work done shows.
        for (QTreeWidgetItemIterator it(explorer->oTree); *it; ++it)
            ++nodes;
        explorer->closeRequest();
        QApplication::processEvents();
        // No event loop is running here, so deletions postponed with deleteLater are delivered by
        // hand; otherwise a closed explorer could still exist when the next run opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        raw.push_back(rawTree(db, rawNodes));

        // List 4 with plz closed, as the list opens it itself.
        app.datasession().close("plz");
        t.restart();
        if (!reference::fillPrinttbl(app.datasession(), 4).ok())
            return 1;
        fill.push_back(t.nsecsElapsed() / 1e6);
        std::vector<std::array<QByteArray, 3>> lines;
        // The lines that the list has just written serve as input for the raw inserts, in their
        // order of insertion. They are converted to UTF-8 beforehand, so the baseline measures
        // only binding and inserting.
        auto rows = db.query("SELECT kennung, bezeichng, wert FROM temp.printtbl ORDER BY rowid");
        for (const engine::Row& r : *rows)
            lines.push_back({r[0].toText().toUtf8(), r[1].toText().toUtf8(), r[2].toText().toUtf8()});
        inserts.push_back(rawInserts(db, lines));
    }
    // A base of 0 or less, such as the -1 of a failed raw run, prints the ratio as 0 instead of
    // dividing.
    const auto line = [](const char* what, double ours, double base) {
        std::printf("  %-30s ours %8.1f ms   raw %8.1f ms   ratio %.2f\n", what, ours, base,
                    base > 0 ? ours / base : 0.0);
    };
    std::printf("postcodes %d, addresses %d, clubs %d: tree nodes %d (raw rows %d), median of 5\n",
                20000 / scale, 5000 / scale, 2000 / scale, nodes, rawNodes);
    line("\"ALLE\" tree ready", median(tree), median(raw));
    line("list 4 filling printtbl", median(fill), median(inserts));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, because Qt chooses its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    program::register_program_parts();
    // The temporary folder is the home of all the program's data for this run, so a user's own
    // area is not touched.
    QTemporaryDir home;
    const platform::AppPaths paths(platform::AppPaths::defaultProgramFolder(), home.path());
    if (!platform::WorkingFolder::ensure(paths).ok)
        return 1;
    app::App app(paths);
    app::setOApp(&app);
    if (app.openbereich() != app::DB_OK || !datastore::ensure_system_tables(app.db(), paths.tblsys()).ok()) {
        std::fprintf(stderr, "setting up the area failed\n");
        return 1;
    }
    app.window()->resize(1200, 800);
    app.window()->show();
    // Half the size first; the full size runs only if that succeeded, and the code of the last run
    // becomes the exit code.
    int code = runSize(app, 2);
    if (code == 0)
        code = runSize(app, 1);
    // The program object is local to main, so the pointer to it is withdrawn before it is
    // destroyed.
    app::setOApp(nullptr);
    return code;
}
