/*
 * Renders a finished document as one HTML text and saves it. Each page becomes a positioned div,
 * and its items become absolutely placed elements inside it in drawing order, so later ones lie on
 * top. Pictures are embedded as data, so the result needs no files beside it. The fonts must be
 * loaded beforehand, because the top of each text is worked out from its font's ascent.
 */
#include "report/HtmlWriter.h"

#include "report/Images.h"
#include "report/Units.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

namespace report {
namespace {

// 10000 layout units are one inch and give "72.00pt". QString::number writes a decimal point in
// every locale, as CSS requires.
QString pt(double units) {
    return QString::number(units * 72.0 / units::perInch, 'f', 2) + QStringLiteral("pt");
}

QString cssFamily(FontFamily f) {
    switch (f) {
    case FontFamily::Serif:
        return QStringLiteral("'Times New Roman','Liberation Serif',serif");
    case FontFamily::Mono:
        return QStringLiteral("'Courier New','Liberation Mono',monospace");
    case FontFamily::Verdana:
        return QStringLiteral("Verdana,'DejaVu Sans',sans-serif");
    case FontFamily::Sans:
        break;
    }
    return QStringLiteral("Arial,'Liberation Sans',sans-serif");
}

// The picture is encoded anew as PNG whatever its source format, so the fixed media type is right.
// An image that cannot be loaded gives an empty string, and toHtml() then leaves it out.
QString imageData(const QString& path) {
    const QImage image = loadImage(path);
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

QString toHtml(const Document& document) {
    Fonts& fonts = Fonts::instance();
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n")
               .arg(document.title.toHtmlEscaped());
    // position:relative makes the page the origin for its items, and overflow:hidden cuts off what
    // reaches past the paper. white-space:pre keeps runs of spaces, which the layout has already
    // measured.
    out += QStringLiteral("<style>body{background:#ccc;margin:0}"
                          ".page{position:relative;background:#fff;margin:12pt auto;overflow:hidden}"
                          ".page *{position:absolute;margin:0}"
                          ".t{white-space:pre;line-height:1}</style></head><body>\n");
    for (const Page& page : document.pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(pt(document.pageWidth), pt(document.pageHeight));
        for (const Item& item : page.items) {
            if (const TextItem* t = std::get_if<TextItem>(&item)) {
                // CSS places the top edge while the item gives the baseline, so the ascent is
                // taken off.
                const double top = t->baseline - fonts.ascent(t->font);
                // All values go into a single arg() call, which fills the placeholders in one
                // pass; a "%1" in the report text is therefore printed and not replaced.
                out +=
                    QStringLiteral("<span class=\"t\" "
                                   "style=\"left:%1;top:%2;font-family:%3;font-size:%4pt%5%6\">%7</span>\n")
                        .arg(pt(t->x), pt(top), cssFamily(t->font.family), QString::number(t->font.size),
                             t->font.bold() ? QStringLiteral(";font-weight:bold") : QString(),
                             t->font.italic() ? QStringLiteral(";font-style:italic") : QString(),
                             t->text.toHtmlEscaped());
            } else if (const LineItem* l = std::get_if<LineItem>(&item)) {
                // A line is a filled rectangle. From x 1000 to 11000 at one height with pen 100 it
                // is 72.00pt wide and 0.72pt high. When the y values differ, the pen becomes the
                // width and the y distance the height.
                const bool horizontal = l->y1 == l->y2;
                out += QStringLiteral(
                           "<div style=\"left:%1;top:%2;width:%3;height:%4;background:#000\"></div>\n")
                           .arg(pt(std::min(l->x1, l->x2)), pt(std::min(l->y1, l->y2)),
                                pt(horizontal ? std::abs(l->x2 - l->x1) : l->pen),
                                pt(horizontal ? l->pen : std::abs(l->y2 - l->y1)));
            } else if (const BoxItem* b = std::get_if<BoxItem>(&item)) {
                // border-box keeps the border inside the given width and height, so a thicker pen
                // does not enlarge the box.
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;border:%5 solid "
                                      "#000;box-sizing:border-box\"></div>\n")
                           .arg(pt(b->x), pt(b->y), pt(b->width), pt(b->height), pt(b->pen));
            } else if (const ImageItem* im = std::get_if<ImageItem>(&item)) {
                const QString src = imageData(im->path);
                if (!src.isEmpty())
                    out += QStringLiteral(
                               "<img alt=\"\" src=\"%1\" style=\"left:%2;top:%3;width:%4;height:%5\">\n")
                               .arg(src, pt(im->x), pt(im->y), pt(im->width), pt(im->height));
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out;
}

Status writeHtml(const Document& document, const QString& path) {
    const QString failed =
        QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed run leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(failed, file.errorString());
    file.write(toHtml(document).toUtf8());
    // commit() also fails when an earlier write failed, which is why the result of write() is not
    // tested.
    if (!file.commit())
        return Status::failure(failed, file.errorString());
    return Status::success();
}

} // namespace report
