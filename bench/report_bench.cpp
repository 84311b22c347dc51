// Timed run of the report engine on a member list of 10 000 and 100 000 rows (200 and 2 000 pages):
// paginated and written as PostScript; the PDF as the program makes it (pages streamed into
// Ghostscript while they are laid out) against Ghostscript alone on the same PostScript file; at
// the larger size also the same rows as a semicolon-separated text file and a QPainter page.
// Usage: report_bench [output folder]   (default: a temporary folder, removed afterwards)
#include "bench_area.h"
#include "forms/pdf_output.h"
#include "member_list_layout.h"
#include "platform/Ghostscript.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PainterBackend.h"
#include "report/PostScriptWriter.h"
#include "report/TextWriter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace report;

using bench::memberList;
using bench::members;

namespace {

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

void fail(const Status& s) {
    std::fprintf(stderr, "%s %s\n", qPrintable(s.message), qPrintable(s.detail));
}

struct Figures {
    double ratio = 0; // PDF streamed through Ghostscript / Ghostscript alone
};

// One size: pagination and PostScript alone, then the PDF as the program makes it (layout read,
// pages laid out and streamed into Ghostscript) against Ghostscript alone on the same PostScript.
bool runSize(int rows, const QString& out, bool extras, Figures& figures) {
    QElapsedTimer timer;
    timer.start();
    const TableSource data = members(rows);
    const double genMs = msSince(timer);

    ReportContext ctx;
    ctx.setValue("_ve", "Schützenverein Grünwald e. V. – Mitgliederliste");
    Layout layout = memberList();
    const QString layoutPath = out + "/mitgl_liste.json";
    layout.setPath(layoutPath);
    if (const Status saved = layout.save(layoutPath); !saved) {
        fail(saved);
        return false;
    }

    Document doc;
    timer.restart();
    const Status s = paginate(layout, data, ctx, doc);
    const double pageMs = msSince(timer);
    if (!s) {
        fail(s);
        return false;
    }
    const QString ps = out + "/mitgl_liste.ps";
    timer.restart();
    const Status w = writePostScript(doc, ps);
    const double psMs = msSince(timer);
    if (!w) {
        fail(w);
        return false;
    }

    // Ghostscript alone on the PostScript file, with the arguments the program gives it, and the
    // program's PDF: the layout read, its pages streamed into Ghostscript as they are laid out.
    // Paired rounds, the medians reported.
    const QString gsPdf = out + "/gs_allein.pdf";
    const std::optional<QString> gs = platform::Ghostscript::find();
    if (!gs) {
        std::fprintf(stderr, "Ghostscript not found\n");
        return false;
    }
    std::vector<double> gsRuns, pdfRuns;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        QProcess alone;
        alone.start(
            *gs, {"-dSAFER", "-q", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + gsPdf, "-dBATCH", ps});
        if (!alone.waitForFinished(600000) || alone.exitCode() != 0) {
            std::fprintf(stderr, "Ghostscript failed\n");
            return false;
        }
        gsRuns.push_back(msSince(timer));

        forms::PDFListener listener;
        listener.setGslocation(out + "/GS");
        listener.targetFileName = out + "/mitgl_liste.pdf";
        listener.timeoutMs = 600000;
        listener.AddReport(layoutPath, data, ctx);
        timer.restart();
        if (!listener.RunReports() || !listener.lastErrorText().isEmpty()) {
            std::fprintf(stderr, "PDF failed: %s\n", qPrintable(listener.lastErrorText()));
            return false;
        }
        pdfRuns.push_back(msSince(timer));
    }
    const double gsMs = bench::median(gsRuns);
    const double pdfMs = bench::median(pdfRuns);

    const double pages = double(doc.pages.size());
    figures.ratio = pdfMs / gsMs;
    std::printf("rows %d, pages %d\n", rows, int(doc.pages.size()));
    std::printf("  generate rows                %8.0f ms\n", genMs);
    std::printf("  paginate                     %8.0f ms  %8.0f pages/s\n", pageMs, pages / pageMs * 1000);
    std::printf("  PostScript                   %8.0f ms  %8.0f pages/s  %6.1f MB\n", psMs,
                pages / psMs * 1000, QFileInfo(ps).size() / 1e6);
    std::printf("  paginate + PostScript        %8.0f ms  %8.0f pages/s\n", pageMs + psMs,
                pages / (pageMs + psMs) * 1000);
    std::printf("  Ghostscript alone on the PS  %8.0f ms  %8.0f pages/s  (median of 3)\n", gsMs,
                pages / gsMs * 1000);
    std::printf("  PDF, streamed (ours)         %8.0f ms  %8.0f pages/s  ratio %.2f\n", pdfMs,
                pages / pdfMs * 1000, figures.ratio);
    if (extras) {
        const QString txt = out + "/mitgl_liste.txt";
        timer.restart();
        const Status t = writeTextFile(data, data.columnNames(), TextFileKind::Delimited, txt);
        const double txtMs = msSince(timer);
        if (!t)
            return false;
        const int renderPages = 20;
        timer.restart();
        for (int p = 0; p < renderPages; ++p)
            (void)renderPage(doc, p, 96);
        const double pngMs = msSince(timer);
        std::printf("  text file (same rows)        %8.0f ms  %8.0f rows/s   %6.1f MB\n", txtMs,
                    rows / txtMs * 1000, QFileInfo(txt).size() / 1e6);
        std::printf("  QPainter page at 96 dpi      %8.1f ms per page\n", pngMs / renderPages);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    Figures small, large;
    if (!runSize(10000, out, false, small) || !runSize(100000, out, true, large))
        return 1;
    std::printf(
        "PDF against Ghostscript alone: ratio %.2f at 200 pages, %.2f at 2 000 pages, grows %.2fx for 10x "
        "the pages\n",
        small.ratio, large.ratio, large.ratio / small.ratio);
    return 0;
}
