// Timed run of the report engine: a 2 000-page member list (100 000 rows) paginated and written
// as PostScript, against the same rows written as a semicolon-separated text file.
// Usage: report_bench [output folder]   (default: a temporary folder, removed afterwards)
#include "member_list_layout.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PainterBackend.h"
#include "report/PostScriptWriter.h"
#include "report/TextWriter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace report;

using bench::memberList;
using bench::members;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int rows = 100000;

    QElapsedTimer timer;
    timer.start();
    const TableSource data = members(rows);
    const double genMs = double(timer.nsecsElapsed()) / 1e6;

    ReportContext ctx;
    ctx.setValue("_ve", "Schützenverein Grünwald e. V. – Mitgliederliste");
    Layout layout = memberList();
    layout.setPath(out + "/mitgl_liste.json");

    Document doc;
    timer.restart();
    const Status s = paginate(layout, data, ctx, doc);
    const double pageMs = double(timer.nsecsElapsed()) / 1e6;
    if (!s) {
        std::fprintf(stderr, "%s %s\n", qPrintable(s.message), qPrintable(s.detail));
        return 1;
    }
    const QString ps = out + "/mitgl_liste.ps";
    timer.restart();
    const Status w = writePostScript(doc, ps);
    const double psMs = double(timer.nsecsElapsed()) / 1e6;
    if (!w) {
        std::fprintf(stderr, "%s %s\n", qPrintable(w.message), qPrintable(w.detail));
        return 1;
    }
    const QString txt = out + "/mitgl_liste.txt";
    timer.restart();
    const Status t = writeTextFile(data, data.columnNames(), TextFileKind::Delimited, txt);
    const double txtMs = double(timer.nsecsElapsed()) / 1e6;
    if (!t)
        return 1;
    const int renderPages = 20;
    timer.restart();
    for (int p = 0; p < renderPages; ++p)
        (void)renderPage(doc, p, 96);
    const double pngMs = double(timer.nsecsElapsed()) / 1e6;

    const double pages = double(doc.pages.size());
    std::printf("rows                         %d\n", rows);
    std::printf("pages                        %d\n", int(doc.pages.size()));
    std::printf("generate rows                %8.0f ms\n", genMs);
    std::printf("paginate                     %8.0f ms  %8.0f pages/s\n", pageMs, pages / pageMs * 1000);
    std::printf("PostScript (Cairo)           %8.0f ms  %8.0f pages/s  %6.1f MB\n", psMs, pages / psMs * 1000,
                QFileInfo(ps).size() / 1e6);
    std::printf("paginate + PostScript        %8.0f ms  %8.0f pages/s\n", pageMs + psMs,
                pages / (pageMs + psMs) * 1000);
    std::printf("text file (same rows)        %8.0f ms  %8.0f rows/s   %6.1f MB\n", txtMs,
                rows / txtMs * 1000, QFileInfo(txt).size() / 1e6);
    std::printf("QPainter page at 96 dpi      %8.1f ms per page\n", pngMs / renderPages);
    return 0;
}
