// "Meldedatei erstellen..." of the association reports through OK: the open reports read with
// their members, the file written and moved into place, the reports marked with their snapshots
// in one transaction and the form's grid read again. Against the raw baseline on the same work in
// the same run: the same bytes written in one write and the same updates in one raw SQLite
// transaction.
//
//   build/bench/vb_mldg_bench [reports...]   (default: 1000 10000)
#include "app/constants.h"
#include "bench_area.h"
#include "competitions/frm_vb_mldg.h"
#include "datastore/mv_update.h"
#include "engine/Database.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// An odd number of runs, so the median is a time that was really measured and not the mean of two.
constexpr int kRuns = 3;

// Answers every question with OK but the offer of the protocol.
class Answers : public ui::Dialogs {
public:
    ui::Answer message(const QString& text, const QString& caption, ui::Icon, ui::Buttons,
                       ui::Answer) override {
        // With the offscreen platform nobody sees a message box, so errors and hints go to stderr,
        // where they explain a failed run.
        if (caption == QLatin1String("Fehler") || caption == QLatin1String("Hinweis"))
            std::fprintf(stderr, "%s | %s\n", qPrintable(caption), qPrintable(text));
        // The offer is known by the first words of its text alone. If that wording changes, it
        // gets Ok like the rest, and whatever the Ok starts would run inside the timed click.
        return text.startsWith(QStringLiteral("Soll das Meldeprotokoll")) ? ui::Answer::Cancel
                                                                          : ui::Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return {}; }
    bool choosePrinter(QPrinter&, const QString&, ui::PrintPages) override { return false; }
    std::optional<QFont> chooseFont(const QFont&, const QString&) override { return {}; }
};

bool reopen(engine::Database& db, int n) {
    // One transaction covers the delete and all inserts, so a run starts from a table holding
    // nothing but open reports. With fewer than n members in the area fewer reports are made, and
    // the count in measure() then fails the run.
    engine::Transaction tx(db);
    if (!db.exec("DELETE FROM area.mldg"))
        return false;
    auto insert = db.prepare("INSERT INTO area.mldg (mid, status, grund, grund_kz, erstellt, vermerk) "
                             "VALUES (?, 0, 'Änderung (KA 43)', 43, '2024-06-01', '*kein Vermerk*')");
    if (!insert)
        return false;
    auto mids = db.query("SELECT mid FROM area.mitgl ORDER BY mid LIMIT ?", {n});
    if (!mids)
        return false;
    for (const engine::Row& r : *mids) {
        // The one prepared statement serves all rows, and SQLite takes new bindings on a stepped
        // statement only after a reset.
        insert->reset();
        if (!insert->bindAll({r[0]}) || !insert->run())
            return false;
    }
    return tx.commit().ok();
}

// The raw baseline: the file's bytes in one write, then the updates the run made, replayed from
// the marked rows in one raw transaction.
double raw(engine::Database& db, const QByteArray& bytes, const QString& file) {
    // This needs the rows the form has just marked, so it can run only after the click. The column
    // order is a contract with the UPDATE below: columns 0 to 15 feed parameters 1 to 16, and
    // mldg, column 16, is the key.
    auto marked =
        db.query("SELECT gemeldet, mnr, titel, fname, vname, \"straße\", land, plz, ort, geboren, "
                 "geschlecht, nation, mkqnr, aktiv, mitglbuch, wkpass, mldg FROM area.mldg WHERE status = 1 "
                 "ORDER BY mldg");
    // Taking the marks back before the clock starts lets the raw updates turn status from 0 to 1
    // again, as the form's did.
    if (!marked || !db.exec("UPDATE area.mldg SET status = 0"))
        return -1;
    // The conversion to UTF-8 is done ahead of the clock, so the baseline pays for SQLite and the
    // file alone. The vector must also outlive the statement, which binds these bytes without
    // copying them.
    std::vector<std::vector<QByteArray>> texts;
    texts.reserve(marked->size());
    for (const engine::Row& r : *marked) {
        std::vector<QByteArray> row;
        for (const engine::Value& v : r)
            row.push_back(v.toText().toUtf8());
        texts.push_back(std::move(row));
    }
    QElapsedTimer t;
    t.start();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return -1;
    out.close();
    sqlite3* h = db.handle();
    // IMMEDIATE takes the write lock at the start, and the single transaction means one commit for
    // all rows and not one per update.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        h,
        "UPDATE area.mldg SET status = 1, gemeldet = ?, mnr = ?, titel = ?, fname = ?, vname = ?, "
        "\"straße\" = ?, land = ?, plz = ?, ort = ?, geboren = ?, geschlecht = ?, nation = ?, "
        "mkqnr = ?, aktiv = ?, mitglbuch = ?, wkpass = ? WHERE mldg = ?",
        -1, &st, nullptr);
    for (const auto& row : texts) {
        // SQLite counts parameters from 1 and the row from 0, hence i + 1. SQLITE_STATIC leaves
        // the bytes where they are, in texts.
        for (int i = 0; i < 16; ++i)
            sqlite3_bind_text(st, i + 1, row[size_t(i)].constData(), int(row[size_t(i)].size()),
                              SQLITE_STATIC);
        // The key went through text like the other columns and is turned back into an integer for
        // the comparison with mldg.
        sqlite3_bind_int64(st, 17, row[16].toLongLong());
        if (sqlite3_step(st) != SQLITE_DONE)
            return -1;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The commit belongs to the measured time, since the form's figure includes its own
    // transaction too.
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

bool measure(app::App& app, int n, const QString& file, double& ours, double& base) {
    std::vector<double> o, b;
    for (int run = 0; run < kRuns; ++run) {
        // Each run marks its reports, so they are opened afresh before the next one. This and the
        // making of the form stay outside the clock.
        if (!reopen(app.db(), n))
            return false;
        competitions::frm_vb_mldg* form = competitions::frm_vb_mldg::create(app);
        if (!form)
            return false;
        form->txt_meldedatei->setText(file);
        QElapsedTimer t;
        t.start();
        // click() returns after the directly connected slots have run, and Answers replies without
        // waiting, so the elapsed time holds the work and no user's pause.
        form->cmdCreateDatei->click();
        o.push_back(double(t.nsecsElapsed()) / 1e6);
        // This count has to come before raw(), which sets the marks back to 0. For n = 1000
        // exactly 1000 marked reports are expected; any other number makes the run fail and not
        // count as a fast one.
        const bool allMarked =
            app.db().queryValue("SELECT count(*) FROM area.mldg WHERE status = 1")->toInt() == n;
        delete form;
        QFile f(file);
        if (!allMarked || !f.open(QIODevice::ReadOnly))
            return false;
        // The raw copy gets a name of its own, so the form's file stays as written.
        const double r = raw(app.db(), f.readAll(), file + ".raw");
        if (r < 0)
            return false;
        b.push_back(r);
    }
    ours = bench::median(o);
    base = bench::median(b);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is built, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    // The area is made once, for the largest size; the smaller sizes take their first n members
    // from it through the LIMIT in reopen().
    int largest = 0;
    for (int s : sizes)
        largest = std::max(largest, s);

    // Only a pointer is handed over, so the object is declared ahead of the area and outlives it
    // and the forms.
    Answers answers;
    ui::Dialogs::setInstance(&answers);
    bench::ProgramArea area(largest);
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    datastore::MvUpdate(app.db()).m_add_field(QStringLiteral("MELDG")); // the start's structure update
    // The number 1001 must agree with the ve row inserted below.
    app.aktbereichkz = QStringLiteral("VE");
    app.venr = QStringLiteral("1001");
    if (!app.db().exec("INSERT INTO area.ve (venr, kurzbez1, ort) VALUES ('1001', 'SG Nord', 'Nordheim')"))
        return 1;
    const QString file = area.file(QStringLiteral("VM_1001.txt"));
    std::printf("Meldedatei erstellen... through OK, median of %d runs\n", kRuns);
    // Growth is measured against the size before, so the first size prints none. From 1000 to
    // 10000 reports it reads "for 10x the reports", and a linear cost would show about 10x as
    // well.
    double previous = 0;
    int previousN = 0;
    for (int n : sizes) {
        double ours = 0, base = 0;
        if (!measure(app, n, file, ours, base)) {
            std::fprintf(stderr, "the run failed at %d reports\n", n);
            return 1;
        }
        std::printf("reports %6d: ours %8.1f ms, raw write + updates %8.1f ms, ratio %.2f", n, ours, base,
                    base > 0 ? ours / base : 0.0);
        if (previousN)
            std::printf(", ours grew %.1fx for %.0fx the reports", ours / previous, double(n) / previousN);
        std::printf("\n");
        previous = ours;
        previousN = n;
    }
    return 0;
}
