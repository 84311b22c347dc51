// The direct-debit run over 100 000 debit payers (or the count given) and over a tenth of them,
// with one open posting each: the run from selecting the postings to the commit (rows built, file
// written beside the target, postings, header and debits stored, file put in place) without and
// with its two accompanying lists (as PDF through Ghostscript, as the program prints them), and the
// lists alone to PostScript (query, pages laid out, PostScript written) in pages per second. Then
// the DTAUS writer alone for a tenth of the run's debits and for all of them, each against writing
// the same bytes raw in one write.
//
//   build/bench/lastschrift_bench [payers]
#include "app/app.h"
#include "app/constants.h"
#include "datastore/mv_update.h"
#include "dues/begleitlisten.h"
#include "dues/dtaus_writer.h"
#include "dues/lastschrift_run.h"
#include "engine/DataSession.h"
#include "forms/env.h"
#include "forms/list_output.h"
#include "forms/report_files.h"
#include "platform/AppPaths.h"
#include "platform/Shell.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "report/CursorSource.h"
#include "report/Paginator.h"
#include "report/PostScriptWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "bench_area.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

// The first `payers` members pay by direct debit, one open posting each.
bool prepare(engine::Database& db, int payers) {
    const QString n = QString::number(payers);
    return db.exec("UPDATE area.mitgl SET bankeinzug = (mid <= " + n +
                   "), kontonr = CAST(1000000 + mid AS TEXT), blz = '37050198', zahler = 0")
               .ok() &&
           db.exec("DELETE FROM area.mitglbu").ok() &&
           db.exec("INSERT INTO area.mitglbu (buchjahr, solldat, betrag_s, betrag_h, betragsart, offen, "
                   "einzug, "
                   "stoplast, mid, fuer_mitgl, aus_feld, fuer_mid) SELECT 2024, '2024-03-01', 600000 + (mid "
                   "% 7) * "
                   "10000, 0, 'Mitgliedsbeitrag', 1, 0, 0, mid, '-', 0, 0 FROM area.mitgl WHERE mid <= " +
                   n)
               .ok() &&
           db.exec("DELETE FROM area.a_satz").ok() && db.exec("DELETE FROM area.c_satz").ok();
}

dues::LastschriftInput input() {
    dues::LastschriftInput in;
    in.konto = "123456";
    in.blz = "37050198";
    in.empfaenger = "Schützenverein Tell";
    in.vw1 = "Beitrag 2024";
    in.alle = true;
    in.zahldat = engine::Date::of(2024, 3, 15);
    return in;
}

// Build, file, store, put in place: answers the milliseconds or -1; `nid` takes the run's header row.
double run(engine::Database& db, const QString& target, int payers, int64_t* nid = nullptr) {
    QFile::remove(target);
    QElapsedTimer t;
    t.start();
    auto built = dues::buildLastschrift(db, input());
    if (!built || int(built->c.size()) != payers)
        return -1;
    dues::DtausFile file(target);
    if (!file.askReplace() || file.write(built->a, built->c) != dues::DtausFile::Outcome::Written)
        return -1;
    auto stored = dues::storeLastschrift(db, *built, input().zahldat);
    if (!stored || !file.commit())
        return -1;
    if (nid)
        *nid = *stored;
    return t.nsecsElapsed() / 1e6;
}

// The lists of run `nid` to PostScript (into nothing): the query, both layouts over its rows, the
// PostScript written as the pages are laid out. Answers the milliseconds (or -1) and the pages.
double listsToPostScript(app::App& app, int64_t nid, const QString& dtausName, int* pages) {
    QElapsedTimer t;
    t.start();
    engine::DataSession session(app.db());
    auto cursor = session.openQuery(dues::begleitlistenQuery(nid, false), QStringLiteral("vDTAUS_PROT"));
    if (!cursor)
        return -1;
    const report::ReportContext context =
        forms::withRunValues(dues::begleitlistenContext(app.db(), dtausName));
    *pages = 0;
    for (const char* name : {"begleit_liste", "begleit_zettel"}) {
        report::Layout layout;
        if (const report::Status loaded = layout.load(forms::findLayout(QString::fromLatin1(name)));
            !loaded) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(loaded.message));
            return -1;
        }
        report::CursorSource rows(**cursor);
        report::PostScriptStream ps([](const char*, qsizetype) { return true; });
        report::Document doc;
        const report::Status laid = report::paginate(
            layout, rows, context, doc,
            [&ps](const report::Page& page, const report::Document& d) { return ps.addPage(page, d); });
        if (!laid || !ps.finish()) {
            std::fprintf(stderr, "%s: %s %s\n", name, qPrintable(laid.message), qPrintable(laid.detail));
            return -1;
        }
        *pages += ps.pageCount();
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
    QApplication application(argc, argv);
    const int payers = argc > 1 ? std::atoi(argv[1]) : 100000;

    bench::ProgramArea area(payers);
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    datastore::MvUpdate update;
    update.m_add_field(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("MITGLBU"));
    engine::Database& db = app.db();
    const QString target = area.file("TMP/DTAUS0.TXT");

    app.pdf_printer_treiber_ok = true;
    platform::ScopedOpenHandler noViewer([](const QUrl&) { return true; });

    double ratioBefore = 0;
    std::vector<double> runs;
    for (const int count : {payers / 10, payers}) {
        // Paired rounds: the run alone, then the run with its lists.
        std::vector<double> alone, withLists, lists, toPs;
        int pages = 0;
        for (int i = 0; i < 3; ++i) {
            if (!prepare(db, count))
                return 1;
            alone.push_back(run(db, target, count));
            if (!prepare(db, count))
                return 1;
            int64_t nid = 0;
            QElapsedTimer t;
            t.start();
            const double runMs = run(db, target, count, &nid);
            QElapsedTimer l;
            l.start();
            dues::printBegleitlisten(db, nid, false, target);
            lists.push_back(l.nsecsElapsed() / 1e6);
            withLists.push_back(t.nsecsElapsed() / 1e6);
            toPs.push_back(listsToPostScript(app, nid, target, &pages));
            if (alone.back() < 0 || runMs < 0 || toPs.back() < 0 ||
                !QFileInfo(QDir(app.c_listen_pfad).filePath("begleit_liste.pdf")).isFile()) {
                std::fprintf(stderr, "the run failed (%.0f %.0f %.0f %s)\n", alone.back(), runMs, toPs.back(),
                             qPrintable(app.c_listen_pfad));
                return 1;
            }
        }
        if (count == payers)
            runs = alone;
        const double ratio = median(withLists) / median(alone);
        std::printf(
            "payers %d: run %.0f ms, with its lists %.0f ms (lists %.0f ms, %d pages, %.0f pages/s as "
            "PDF), ratio %.2f",
            count, median(alone), median(withLists), median(lists), pages, pages / median(lists) * 1000,
            ratio);
        if (ratioBefore > 0)
            std::printf(", ratio grows %.2fx for 10x the payers", ratio / ratioBefore);
        std::printf("; lists to PostScript %.0f ms, %.0f pages/s (medians of 3)\n", median(toPs),
                    pages / median(toPs) * 1000);
        ratioBefore = ratio;
    }

    // The writer alone on the run's rows, at a tenth of them and at all of them: the records
    // formatted and written part by part beside the target, then put in place, against the
    // same bytes written raw in one write.
    if (!prepare(db, payers))
        return 1;
    auto built = dues::buildLastschrift(db, input());
    if (!built)
        return 1;
    std::printf("payers %d\n", payers);
    std::printf("run, selection to commit and file in place: %.1f ms (median of 3)\n", median(runs));
    ratioBefore = 0;
    for (const size_t count : {built->c.size() / 10, built->c.size()}) {
        const std::vector<dues::CSatz> rows(built->c.begin(), built->c.begin() + std::ptrdiff_t(count));
        std::vector<double> writes, raws;
        QByteArray bytes;
        for (int i = 0; i < 7; ++i) {
            QFile::remove(target);
            QElapsedTimer t;
            t.start();
            dues::DtausFile file(target);
            if (file.write(built->a, rows) != dues::DtausFile::Outcome::Written || !file.commit())
                return 1;
            writes.push_back(t.nsecsElapsed() / 1e6);

            bytes = dues::dtausBytes(built->a, rows);
            QFile::remove(target);
            t.restart();
            QFile raw(target);
            if (!raw.open(QIODevice::WriteOnly) || raw.write(bytes) != bytes.size())
                return 1;
            raw.close();
            raws.push_back(t.nsecsElapsed() / 1e6);
        }
        std::vector<double> formats;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            const dues::DtausParts parts = dues::dtausParts(built->a, rows);
            formats.push_back(t.nsecsElapsed() / 1e6);
            if (parts.count() == 0)
                return 1;
        }
        std::printf("formatting alone %.1f ms; ", median(formats));
        const double ratio = median(writes) / median(raws);
        std::printf("writer, %zu debits (%lld bytes): %.1f ms, raw write %.1f ms, ratio %.2f", count,
                    static_cast<long long>(bytes.size()), median(writes), median(raws), ratio);
        if (ratioBefore > 0)
            std::printf(", ratio grows %.2fx for 10x the debits", ratio / ratioBefore);
        std::printf(" (medians of 7)\n");
        ratioBefore = ratio;
    }
    return 0;
}
