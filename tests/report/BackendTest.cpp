/*
 * Checks the ways a finished Document leaves the report code: PostScript turned into PDF, a PNG
 * page image, HTML, and the preview with its printing. Some tests get their pages from
 * germanDocument(), which runs a small table through paginate(); others fill the pages by hand and
 * so do not depend on the paginator. PDF results are read back with pdftotext, pdffonts and
 * pdfinfo, which the machine has to provide. Lengths are in 1/10000 inch. The font test works on a
 * process-wide environment variable and removes it at its end.
 */
#include "ReportTestUtil.h"
#include "report/Fonts.h"
#include "report/HtmlWriter.h"
#include "report/Paginator.h"
#include "report/PainterBackend.h"
#include "report/PostScriptWriter.h"
#include "report/ReportPreview.h"
#include "report/Units.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

const QString kGerman = QStringLiteral("Müller, Jürgen – Straße 5, Größe");

// One page per row: the German line in each report font (Arial regular, Times bold, Courier
// italic, Verdana bold italic), one inch from the top and left.
Document germanDocument(int pages = 1) {
    Layout l;
    Record h = header(3937);
    h.topmargin = 3937;
    // The band groups by nr and starts a new page. Each row has its own nr, so pages = 3 gives
    // groups 0, 1 and 2 on three pages. The height of 12000 holds the four lines of 3000 placed
    // below.
    Record detail = band(BandCode::GroupHeader, 12000, "nr");
    detail.newpage = true;
    l.records() << h << detail << band(BandCode::GroupFooter, 0);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
    for (int i = 0; i < 4; ++i) {
        Record o = field("text", 0, i * 3000, 60000, 3000, 12);
        o.fontface = faces[i];
        o.fontstyle = i;
        l.records() << o;
    }
    TableSource data({"nr", "text"});
    for (int p = 0; p < pages; ++p)
        data.appendRow({p, kGerman});
    Document doc;
    // The ASSERT macros return without a value and do not compile in a function that returns a
    // Document. A failed pagination is therefore reported here, and the test goes on with whatever
    // doc holds.
    EXPECT_TRUE(paginate(l, data, ReportContext(), doc).ok());
    return doc;
}

int darkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. The area
    // has to lie within the image, because pixel() has no valid result outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

} // namespace

TEST(Backends, PostScriptThroughGhostscriptGivesTheGermanTextBack) {
    QTemporaryDir dir;
    const Document doc = germanDocument();
    const QString pdf = toPdf(doc, dir.path(), "bericht");
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // pdftotext ends a page with a form feed, which is not an empty part but holds no visible
    // character, so the \S filter drops it. mid(0, 4) compares the first four lines, one for each
    // font; fewer lines fail as well.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("\\S"))).mid(0, 4),
              QStringList({kGerman, kGerman, kGerman, kGerman}))
        << text.toStdString();
    // The fonts are embedded: the PDF lists them as embedded subsets.
    const QString fonts = runTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("Liberation") || fonts.contains("LiberationSans")) << fonts.toStdString();
    // pdffonts pads its yes/no columns to three characters, so a "no" there is followed by two
    // blanks. The test fails if any listed font has one, for instance under embedded.
    EXPECT_FALSE(fonts.contains(" no  ")) << fonts.toStdString();
}

// Names from beyond the Windows code page: Polish, Turkish, Czech, and over 255 further characters
// on one page (Latin Extended-A and Cyrillic), each line read back from the PDF as it was.
TEST(Backends, TextBeyondTheCodePageComesBackFromThePdf) {
    QStringList lines = {QStringLiteral("Łukasz Wąsowicz, Şahin Öztürk, Dvořák – 5 € ‰")};
    QString all;
    for (char32_t cp = 0x100; cp < 0x180; ++cp)
        all += QChar(cp);
    for (char32_t cp = 0x410; cp < 0x450; ++cp)
        all += QChar(cp);
    for (char32_t cp = 0x391; cp < 0x3AA; ++cp) {
        // U+03A2 is an unassigned code point between the capital Rho and Sigma, so there is no
        // letter to draw or read back.
        if (cp != 0x3A2)
            all += QChar(cp);
    }
    // The 128 + 64 + 24 = 216 letters make five lines of 40 and a last one of 16, seven lines with
    // the names above.
    for (qsizetype i = 0; i < all.size(); i += 40)
        lines << all.mid(i, 40);
    Document doc;
    doc.pageWidth = units::a4Width;
    doc.pageHeight = units::a4Height;
    doc.pages.resize(2);
    for (Page& page : doc.pages) {
        for (int i = 0; i < lines.size(); ++i) {
            TextItem t;
            t.text = lines[i];
            // Lines alternate between Sans (0, 2, 4, 6) and Serif (1, 3, 5), so both fonts have to
            // carry characters from beyond the code page on the same page.
            t.font = FontSpec{i % 2 ? FontFamily::Serif : FontFamily::Sans, 0, 10};
            t.x = 5000;
            t.baseline = 5000 + i * 2000;
            page.items.push_back(t);
        }
    }
    QTemporaryDir dir;
    const QString pdf = toPdf(doc, dir.path(), "namen");
    ASSERT_FALSE(pdf.isEmpty());
    // Splitting at the form feed too keeps the one after the last page from staying behind as a
    // part of its own, which trimmed() would turn into an extra empty line.
    const QStringList back = runTool("pdftotext", {"-enc", "UTF-8", "-layout", pdf, "-"})
                                 .split(QRegularExpression(QStringLiteral("[\\n\\f]")), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& line : back)
        trimmed << line.trimmed();
    // Both pages carry the same lines, so the list has to come back twice in a row.
    EXPECT_EQ(trimmed, lines + lines);
}

TEST(Backends, PageRendersToPngWithTextPixelsWhereTheTextIs) {
    QTemporaryDir dir;
    const Document doc = germanDocument();
    const QImage image = renderPage(doc, 0, 72);
    // At 72 pixels per inch a pixel is one point, and A4 measures about 595.3 by 841.9 points.
    EXPECT_EQ(image.size(), QSize(595, 842));
    const QString png = dir.filePath("seite1.png");
    ASSERT_TRUE(image.save(png));
    const QImage back(png);
    ASSERT_FALSE(back.isNull());
    // The first line sits one inch from the top and the left, 12 points high.
    EXPECT_GT(darkPixels(back, QRect(72, 72, 300, 16)), 100);
    // The fourth line starts 3 * 3000 units, or 65 pixels, below the first, near y = 137. Rows 400
    // to 799 have to stay blank.
    EXPECT_EQ(darkPixels(back, QRect(0, 400, 595, 400)), 0);
}

TEST(Backends, HtmlPlacesEscapedTextInTheReportFonts) {
    Document doc;
    doc.pageWidth = 10000;
    doc.pageHeight = 10000;
    doc.pages.resize(1);
    TextItem t;
    t.text = "<Müller & Söhne>";
    t.font = FontSpec{FontFamily::Serif, 1, 12};
    // Ten points in units of 1/10000 inch, about 1388.9; the HTML has to give it back as 10.00pt.
    t.x = 10000 / 72.0 * 10;
    t.baseline = 2000;
    doc.pages[0].items.push_back(t);
    const QString html = toHtml(doc);
    EXPECT_TRUE(html.contains("&lt;Müller &amp; Söhne&gt;"));
    EXPECT_TRUE(html.contains("left:10.00pt"));
    EXPECT_TRUE(html.contains("'Times New Roman'"));
    EXPECT_TRUE(html.contains("font-weight:bold"));
    QTemporaryDir dir;
    ASSERT_TRUE(writeHtml(doc, dir.filePath("b.html")).ok());
    QFile f(dir.filePath("b.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), html);
}

TEST(Backends, PreviewNavigatesZoomsAndPrintsThroughQPainter) {
    ReportPreview p3(germanDocument(3), false);
    auto* l3 = p3.findChild<QLabel*>("lblPage");
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(p3.pageCount(), 3);
    EXPECT_EQ(l3->text(), "Seite 1 von 3");
    EXPECT_FALSE(p3.findChild<QPushButton*>("cmdPrev")->isEnabled());
    p3.findChild<QPushButton*>("cmdNext")->click();
    EXPECT_EQ(p3.currentPage(), 2);
    EXPECT_EQ(l3->text(), "Seite 2 von 3");
    p3.findChild<QPushButton*>("cmdLast")->click();
    EXPECT_EQ(p3.currentPage(), 3);
    EXPECT_FALSE(p3.findChild<QPushButton*>("cmdNext")->isEnabled());
    p3.findChild<QPushButton*>("cmdFirst")->click();
    EXPECT_EQ(p3.currentPage(), 1);

    auto* img3 = p3.findChild<QLabel*>("lblPageImage");
    const int width100 = img3->pixmap().width();
    p3.setZoom(2.0);
    // Both widths are whole pixels. Rounding at the first zoom counts double after the zoom, so an
    // exact factor of two cannot be expected.
    EXPECT_NEAR(img3->pixmap().width(), 2 * width100, 2);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("druck.pdf"));
    // Pages count from 1 and the last is included: 2 to 3 prints two pages.
    ASSERT_TRUE(p3.printTo(printer, 2, 3));
    EXPECT_TRUE(runTool("pdfinfo", {dir.filePath("druck.pdf")}).contains(QRegularExpression("Pages:\\s+2")));
    EXPECT_TRUE(runTool("pdftotext", {"-enc", "UTF-8", dir.filePath("druck.pdf"), "-"}).contains(kGerman));
}

TEST(Fonts, AMissingFaceFallsBackToTheFamilysRegularFile) {
    QTemporaryDir dir;
    // The copy comes before the variable is set, while filePath() still finds the usual font
    // directory. A failed ASSERT here also leaves the environment untouched.
    ASSERT_TRUE(QFile::copy(Fonts::instance().filePath(FontFamily::Sans, 0),
                            dir.filePath("LiberationSans-Regular.ttf")));
    qputenv("VARENO_FONT_DIR", dir.path().toUtf8());
    const QString regular = dir.filePath("LiberationSans-Regular.ttf");
    for (int style = 0; style < 4; ++style)
        EXPECT_EQ(Fonts::instance().filePath(FontFamily::Sans, style), regular) << style;
    // The fallback stays within a family: with only a Sans file in the directory, Serif yields an
    // empty path.
    EXPECT_TRUE(Fonts::instance().filePath(FontFamily::Serif, 0).isEmpty());
    // The checks above are EXPECTs, so a failure among them still reaches this line and later
    // tests do not inherit the temporary directory.
    qunsetenv("VARENO_FONT_DIR");
}
