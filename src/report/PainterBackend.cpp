/*
 * Draws laid-out pages with QPainter, either onto an image or onto a printer. Both ways work out a
 * scale from layout units to device pixels and hand the page to paintPage, which multiplies
 * coordinates, pen widths and font sizes by it. Resolution and page setup must be in place before
 * painting starts, because fonts are sized from the resolution the device reports.
 */
#include "report/PainterBackend.h"

#include "report/Images.h"
#include "report/Units.h"

#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace report {
namespace {

QFont makeFont(const FontSpec& fontSpec, double scale, const QPaintDevice* device) {
    QFont font(Fonts::instance().qtFamily(fontSpec.family, fontSpec.style));
    font.setBold(fontSpec.bold());
    font.setItalic(fontSpec.italic());
    // Qt turns point sizes into pixels with the device's own resolution, so the wanted pixel
    // height is divided by it here. 40 pixels on a 96 dpi device become 40 * 72 / 96 = 30 points,
    // which Qt renders as 40 pixels again.
    const double pixels = fontSpec.size * units::perPoint * scale;
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(pixels * 72.0 / dpi);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferMatch | QFont::PreferAntialias));
    return font;
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double scale) {
    // Lives for one call because the key holds neither scale nor device, and a font made for one
    // of them has the wrong size for another.
    QHash<QString, QFont> fonts;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    for (const Item& item : page.items) {
        if (const TextItem* t = std::get_if<TextItem>(&item)) {
            const QString key =
                QStringLiteral("%1/%2/%3").arg(int(t->font.family)).arg(t->font.style).arg(t->font.size);
            auto it = fonts.find(key);
            if (it == fonts.end())
                it = fonts.insert(key, makeFont(t->font, scale, painter.device()));
            painter.setFont(*it);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(t->x * scale, t->baseline * scale), t->text);
        } else if (const LineItem* l = std::get_if<LineItem>(&item)) {
            // Thin pens are raised to one device pixel, so a width of 0.4 pixels is drawn as 1.
            // The flat cap ends the line exactly at its end points.
            painter.setPen(QPen(Qt::black, std::max(1.0, l->pen * scale), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(l->x1 * scale, l->y1 * scale), QPointF(l->x2 * scale, l->y2 * scale));
        } else if (const BoxItem* b = std::get_if<BoxItem>(&item)) {
            painter.setPen(QPen(Qt::black, std::max(1.0, b->pen * scale), Qt::SolidLine, Qt::SquareCap));
            painter.drawRect(QRectF(b->x * scale, b->y * scale, b->width * scale, b->height * scale));
        } else if (const ImageItem* im = std::get_if<ImageItem>(&item)) {
            const QImage image = loadImage(im->path);
            if (!image.isNull())
                painter.drawImage(QRectF(im->x * scale, im->y * scale, im->width * scale, im->height * scale),
                                  image);
        }
    }
    painter.restore();
}

QImage renderPage(const Document& document, int pageIndex, double dpi) {
    const double scale = dpi / units::perInch;
    // At least one pixel each way, since an image with a zero side is null and cannot be painted
    // on.
    const QSize size(std::max(1, qRound(document.pageWidth * scale)),
                     std::max(1, qRound(document.pageHeight * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    // An index outside the document leaves the page blank white.
    if (pageIndex >= 0 && pageIndex < int(document.pages.size())) {
        QPainter painter(&image);
        paintPage(painter, document.pages[pageIndex], scale);
    }
    return image;
}

bool printDocument(const Document& document, QPrinter& printer, int from, int to) {
    const int count = int(document.pages.size());
    if (count == 0)
        return true;
    // With 5 pages, 0 to 9 becomes 1 to 5, and 4 to 2 becomes 4 to 4, so at least one page is
    // printed.
    from = std::clamp(from, 1, count);
    to = to <= 0 ? count : std::clamp(to, from, count);
    // The paper is described upright and then turned by the orientation: a 297 x 210 mm page is
    // set as 210 x 297 plus landscape.
    const bool landscape = document.pageWidth > document.pageHeight;
    const double shortSide = std::min(document.pageWidth, document.pageHeight) / units::perInch * 25.4;
    const double longSide = std::max(document.pageWidth, document.pageHeight) / units::perInch * 25.4;
    printer.setFullPage(true);
    printer.setPageSize(
        QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (printer.docName().isEmpty())
        printer.setDocName(document.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / units::perInch;
    for (int p = from; p <= to; ++p) {
        // begin() has already opened the first sheet, so a new one is asked for just between
        // pages.
        if (p > from)
            printer.newPage();
        paintPage(painter, document.pages[p - 1], scale);
    }
    painter.end();
    return true;
}

} // namespace report
