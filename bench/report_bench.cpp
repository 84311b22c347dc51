// Timed run of the report engine: a 2 000-page member list (100 000 rows) paginated and written
// as PostScript, against the same rows written as a semicolon-separated text file.
// Usage: report_bench [output folder]   (default: a temporary folder, removed afterwards)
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

namespace {

Record band(BandCode code, double height) {
    Record r;
    r.objtype = ObjType::Band;
    r.objcode = int(code);
    r.height = height;
    return r;
}

Record field(const QString& expr, double x, double y, double w, const QString& format = {}, int style = 0) {
    Record r;
    r.expr = expr;
    r.hpos = x;
    r.vpos = y;
    r.width = w;
    r.height = 1800;
    r.fontsize = 9;
    r.fontstyle = style;
    r.format = format;
    return r;
}

// A4 portrait, 1 cm margins; page header 6000, 50 detail rows of 2000, page footer 3000.
Layout memberList() {
    Layout l;
    Record h;
    h.objtype = ObjType::Header;
    h.objcode = HeaderCode;
    h.hpos = 3937;
    h.topmargin = 3937;
    h.bottommargin = 3937;
    h.rightmargin = 3937;
    l.records() << h << band(BandCode::PageHeader, 6000) << band(BandCode::Detail, 2000)
                << band(BandCode::PageFooter, 3055);
    Record title = field("_ve", 0, 0, 50000, {}, 1);
    title.fontsize = 14;
    title.height = 3000;
    l.records() << title;
    Record t;
    t.objtype = ObjType::Text;
    t.fontstyle = 1;
    t.fontsize = 9;
    t.height = 1800;
    t.vpos = 3500;
    const QList<QPair<QString, double>> heads = {{"Mitgl.-Nr.", 0}, {"Name", 9000},     {"Vorname", 25000},
                                                 {"Straße", 36000}, {"PLZ Ort", 52000}, {"Geboren", 64000}};
    for (const auto& [caption, x] : heads) {
        t.expr = caption;
        t.hpos = x;
        t.width = 10000;
        l.records() << t;
    }
    l.records() << field("mkqnr", 0, 6000, 8800) << field("fname", 9000, 6000, 15800)
                << field("vname", 25000, 6000, 10800) << field("strasse", 36000, 6000, 15800)
                << field("plz + ' ' + ort", 52000, 6000, 11800)
                << field("geboren", 64000, 6000, 7000, "dd.MM.yyyy");
    Record beitrag = field("beitrag", 71000, 6000, 3800, "9.999,99");
    beitrag.align = "right";
    l.records() << beitrag;
    l.records() << field("'Seite ' + _pageno", 60000, 8000, 14800);
    return l;
}

TableSource members(int count) {
    static const char* names[] = {"Müller", "Schäfer", "Weiß",  "Groß",
                                  "Köhler", "Bäcker",  "Fuchs", "Zimmermann"};
    static const char* first[] = {"Jürgen", "Käthe", "Sören", "Anna", "Björn", "Renée", "Paul", "Uwe"};
    TableSource t({"mkqnr", "fname", "vname", "strasse", "plz", "ort", "geboren", "beitrag"});
    t.reserve(count);
    for (int i = 0; i < count; ++i) {
        t.appendRow({QStringLiteral("KQ%1").arg(i, 8, 10, QChar('0')), names[i % 8], first[(i / 8) % 8],
                     QStringLiteral("Hauptstraße %1").arg(i % 200 + 1),
                     QStringLiteral("%1").arg(10000 + i % 89999), QStringLiteral("Großstadt"),
                     QDate(1940, 1, 1).addDays(i % 25000), (i % 500) / 4.0});
    }
    return t;
}

} // namespace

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
