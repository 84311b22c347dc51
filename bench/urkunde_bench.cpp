// The certificates to PDF beside the report engine's plain member list to PDF, in the same run.
//
// Certificates: the rows of curUrk (kind Einzel, every discipline and class, places 1 to 3) and
// the working copy of the certificate layout through the program's PDF listener (pagination,
// PostScript, Ghostscript's pdfwrite), one page per certificate. List: the plain member list of
// 50 rows a page through the same listener. Both in pages per second; the goal is certificates
// within 2x of the list's rate. A second pass of each round takes the same steps one by one to
// show where the time goes (query, pagination, PostScript, Ghostscript). Paired, interleaved
// rounds; medians.
//
//   build/bench/urkunde_bench [certificates list-pages]...   (default: 100 200 1000 2000)
#include "bench_area.h"
#include "bench_run.h"
#include "competition_area.h"
#include "competitions/urk_daten.h"
#include "competitions/urk_layout.h"
#include "engine/DataSession.h"
#include "forms/pdf_output.h"
#include "member_list_layout.h"
#include "platform/Ghostscript.h"
#include "report/CursorSource.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PostScriptWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// One report through the listener into `pdf`; milliseconds, or -1 after printing the error.
double viaListener(const QString& gsFolder, const QString& pdf, const QString& layout,
                   const report::DataSource& data, const report::ReportContext& context) {
    // The clock includes setting up the listener and adding the report, as a caller in the program
    // would pay for both.
    QElapsedTimer t;
    t.start();
    forms::PDFListener listener;
    listener.setGslocation(gsFolder);
    listener.targetFileName = pdf;
    listener.timeoutMs = 900000;
    listener.AddReport(layout, data, context);
    // A run counts as successful only if the call reports success and no error text was left
    // behind.
    if (!listener.RunReports(true) || !listener.lastErrorText().isEmpty()) {
        std::fprintf(stderr, "PDF: %s\n", qPrintable(listener.lastErrorText()));
        return -1;
    }
    return msSince(t);
}

// Times in milliseconds. The steps function fills all but the query, which its caller measures, so
// the query stays 0 for a report without one.
struct Split {
    double query = 0, paginate = 0, postscript = 0, ghostscript = 0;
    int pages = 0;
    double total() const { return query + paginate + postscript + ghostscript; }
};

// The listener's steps one by one: the layout loaded and paginated, the PostScript file, and
// Ghostscript on it with the listener's command line.
bool steps(const QString& gsFolder, const QString& pdf, const QString& layoutPath,
           const report::DataSource& data, const report::ReportContext& context, Split& s) {
    QElapsedTimer t;
    t.start();
    report::Layout layout;
    report::Document doc;
    // Each step runs only if the one before succeeded, and the status is checked once after both.
    // Loading the layout counts as part of the pagination time.
    report::Status st = layout.load(layoutPath);
    if (st)
        st = report::paginate(layout, data, context, doc);
    s.paginate = msSince(t);
    // The names are appended directly, so gsFolder must end with a slash.
    const QString ps = gsFolder + QStringLiteral("steps.ps");
    t.restart();
    if (st)
        st = report::writePostScript(doc, ps);
    s.postscript = msSince(t);
    if (!st) {
        std::fprintf(stderr, "report: %s %s\n", qPrintable(st.message), qPrintable(st.detail));
        return false;
    }
    s.pages = int(doc.pages.size());
    // The command line names the PostScript file without its folder; the folder goes to
    // runCommandFile separately, as it does for the command file.
    const auto line = forms::PDFListener::commandLine(pdf, {QFileInfo(ps).fileName()});
    const auto gs = platform::Ghostscript::find(gsFolder);
    QFile command(gsFolder + QStringLiteral("steps.txt"));
    if (!line || !gs || !command.open(QIODevice::WriteOnly) || command.write(line->toUtf8() + "\r\n") < 0)
        return false;
    // Closing writes out the buffered line, which Ghostscript could otherwise miss when it opens
    // the file.
    command.close();
    // The listener has just written the same PDF. Without the removal, the check for the file
    // after the run would pass even if Ghostscript produced nothing.
    QFile::remove(pdf);
    // Restarted here so that finding Ghostscript and writing the command file do not count.
    t.restart();
    const auto run =
        platform::Ghostscript::runCommandFile(*gs, gsFolder, QStringLiteral("steps.txt"), 900000);
    s.ghostscript = msSince(t);
    QFile::remove(ps);
    if (!run.ok() || !QFileInfo(pdf).isFile()) {
        std::fprintf(stderr, "gs: %s\n", run.output.constData());
        return false;
    }
    return true;
}

// The times of all rounds for one kind of report. The page count is overwritten by each round, as
// each prints the same report.
struct Series {
    std::vector<double> whole, query, paginate, postscript, ghostscript;
    int pages = 0;
    void add(double w, const Split& s) {
        whole.push_back(w);
        query.push_back(s.query);
        paginate.push_back(s.paginate);
        postscript.push_back(s.postscript);
        ghostscript.push_back(s.ghostscript);
        pages = s.pages;
    }
    // Pages per second from the median in milliseconds: 100 pages in 2500 ms give 100 / 2500 *
    // 1000 = 40.
    double rate() const { return pages / bench::median(whole) * 1000; }
};

// Each column is a median of its own, and the whole comes from a different pass than the steps, so
// the steps need not add up to it.
void print(const char* what, const Series& s) {
    std::printf("  %-13s %5d pages: %8.0f ms, %7.1f pages/s | query %6.0f  paginate %6.0f  PostScript %6.0f  "
                "Ghostscript %7.0f ms\n",
                what, s.pages, bench::median(s.whole), s.rate(), bench::median(s.query),
                bench::median(s.paginate), bench::median(s.postscript), bench::median(s.ghostscript));
}

} // namespace

int main(int argc, char** argv) {
    bench::headless();
    QApplication app(argc, argv);
    std::vector<std::pair<int, int>> sizes;
    // Arguments are taken in pairs, and a last one without a partner is ignored: 500 1000 300
    // measures only 500 certificates beside 1000 pages.
    for (int i = 1; i + 1 < argc; i += 2)
        sizes.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
    if (sizes.empty())
        sizes = {{100, 200}, {1000, 2000}};
    const int rounds = 3;

    bench::ProgramArea area;
    if (!area.ok() || !bench::fillCompetitionReference(area.app().db()))
        return 1;
    app::App& program = area.app();
    const QString data = QFileInfo(program.aktdb).absolutePath();
    // The slash at the end is needed because steps appends its file names directly.
    const QString gsFolder = area.file(QStringLiteral("GS")) + u'/';
    QDir().mkpath(gsFolder);
    if (!competitions::makeWorkingCopy(program.cprogdir, data, false)) {
        std::fprintf(stderr, "no working copy of the certificate layout\n");
        return 1;
    }
    const QString certificateLayout = competitions::workingCopyPath(data, false);
    // These values go into the program's own report context, which is later passed to the
    // certificate layout. The list has a separate context with its heading.
    program.reportvars.setValue(QStringLiteral("_Meisterschaft"),
                                QStringLiteral("Vereinsmeisterschaft 2024"));
    program.reportvars.setValue(QStringLiteral("_Veranstalter"), QStringLiteral("Schützengesellschaft Nord"));

    report::ReportContext listContext;
    listContext.setValue("_ve", "Schützenverein Grünwald e. V. – Mitgliederliste");
    const QString listLayout = area.file(QStringLiteral("mitgl_liste.json"));
    report::Layout list = bench::memberList();
    // The list layout is made in memory but saved to a file, since the listener and steps both
    // take a path and load it themselves.
    list.setPath(listLayout);
    if (!list.save(listLayout))
        return 1;

    // Kept beyond the loop so that neighbouring sizes can be compared at the end.
    struct Point {
        int certificates, listPages;
        double certRate, listRate;
    };
    std::vector<Point> points;
    for (const auto& [certificates, listPages] : sizes) {
        // Three times the certificates as members: two thirds of the evaluation rows hold no place.
        if (!bench::fillCompetitionEntries(program.db(), certificates * 3, certificates))
            return 1;
        // At 50 rows a page, 200 pages need 10000 members. They are made before any clock starts,
        // so the list's time contains no data preparation.
        const report::TableSource members = bench::members(listPages * 50);
        competitions::UrkAuswahl choice;
        choice.art = competitions::EINZEL;
        choice.bisPlatz = 3;

        Series cert, plain;
        // Builds curUrk and its data source; milliseconds, or -1.
        std::unique_ptr<report::CursorSource> rows;
        const auto query = [&]() -> double {
            QElapsedTimer t;
            t.start();
            // The old source was made from the cursor that the next call builds anew, so it is
            // released first.
            rows.reset();
            auto built = competitions::m_create_urk_data_mv(program.datasession(), choice);
            // The row count must match exactly, because the page rate is only comparable when each
            // certificate asked for gives one page.
            if (!built || *built != certificates) {
                std::fprintf(stderr, "curUrk: %d rows\n", built ? *built : -1);
                return -1;
            }
            rows =
                std::make_unique<report::CursorSource>(*program.datasession().cursor(competitions::kCurUrk));
            return msSince(t);
        };
        const QString pdf = area.file(QStringLiteral("out.pdf"));
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                Split s;
                double whole = 0;
                // The order changes with each round: certificates first in rounds 0 and 2, the
                // list first in round 1. Slow changes in the machine's speed thus do not always
                // fall on the same kind.
                if ((turn + round) % 2 == 0) {
                    const double q = query();
                    if (q < 0)
                        return 1;
                    whole = viaListener(gsFolder, pdf, certificateLayout, *rows, program.reportvars);
                    // The query runs again so that the second pass has a time of its own and
                    // starts from newly built rows, like the first.
                    s.query = query();
                    if (whole < 0 || s.query < 0 ||
                        !steps(gsFolder, pdf, certificateLayout, *rows, program.reportvars, s))
                        return 1;
                    // For certificates the whole includes the query of the first pass, since the
                    // listener's time begins only after the rows exist.
                    cert.add(q + whole, s);
                } else {
                    whole = viaListener(gsFolder, pdf, listLayout, members, listContext);
                    if (whole < 0 || !steps(gsFolder, pdf, listLayout, members, listContext, s))
                        return 1;
                    // The list has no query step, so its whole is the listener's time alone.
                    plain.add(whole, s);
                }
            }
        }
        std::printf("%d certificates beside a %d-page list (medians of %d; the whole run through the PDF "
                    "listener, the steps from a second pass):\n",
                    certificates, listPages, rounds);
        print("certificates", cert);
        print("member list", plain);
        // Above 1 the list is faster: 80 pages/s against 50 for the certificates gives 1.60, which
        // is within the goal.
        std::printf("  list pages/s / certificate pages/s = %.2f (goal: at most 2)\n",
                    plain.rate() / cert.rate());
        points.push_back({certificates, listPages, cert.rate(), plain.rate()});
    }
    // Compares each size with the one before, so a single size prints nothing. Time is count
    // divided by rate: from 100 to 1000 certificates, with the rate falling from 50 to 40, it is
    // 50 / 40 * 1000 / 100 = x12.50, where x10 would be linear growth.
    for (size_t i = 1; i < points.size(); ++i)
        std::printf(
            "growth %d -> %d certificates: time x%.2f; %d -> %d list pages: time x%.2f\n",
            points[i - 1].certificates, points[i].certificates,
            points[i - 1].certRate / points[i].certRate * points[i].certificates / points[i - 1].certificates,
            points[i - 1].listPages, points[i].listPages,
            points[i - 1].listRate / points[i].listRate * points[i].listPages / points[i - 1].listPages);
    return 0;
}
