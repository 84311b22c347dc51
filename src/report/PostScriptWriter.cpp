#include "report/PostScriptWriter.h"

#include "report/Images.h"
#include "report/Units.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cairo-ps.h>
#include <cairo.h>

namespace report {
namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<QSaveFile*>(closure);
    const qint64 written = file->write(reinterpret_cast<const char*>(data), length);
    return written == qint64(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void drawImage(cairo_t* cr, const ImageItem& im) {
    QImage image = loadImage(im.path);
    if (image.isNull() || im.width <= 0 || im.height <= 0)
        return;
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine()));
    cairo_save(cr);
    cairo_translate(cr, im.x, im.y);
    cairo_scale(cr, im.width / image.width(), im.height / image.height());
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(src);
}

} // namespace

Status writePostScript(const Document& document, const QString& path) {
    const QString failed =
        QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(failed, file.errorString());
    const double toPoints = 72.0 / units::perInch;
    const double w = document.pageWidth * toPoints;
    const double h = document.pageHeight * toPoints;
    cairo_surface_t* surface = cairo_ps_surface_create_for_stream(writeToFile, &file, w, h);
    cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_3);
    if (!document.title.isEmpty())
        cairo_ps_surface_dsc_comment(surface, ("%%Title: " + document.title.toUtf8()).constData());
    cairo_t* cr = cairo_create(surface);

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);

    Fonts& fonts = Fonts::instance();
    for (const Page& page : document.pages) {
        cairo_save(cr);
        cairo_scale(cr, toPoints, toPoints);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_options(cr, options);
        for (const Item& item : page.items) {
            if (const TextItem* t = std::get_if<TextItem>(&item)) {
                cairo_font_face_t* face = fonts.cairoFace(t->font.family, t->font.style);
                if (!face)
                    continue;
                cairo_set_font_face(cr, face);
                cairo_set_font_size(cr, t->font.size * units::perPoint);
                cairo_move_to(cr, t->x, t->baseline);
                cairo_show_text(cr, t->text.toUtf8().constData());
            } else if (const LineItem* l = std::get_if<LineItem>(&item)) {
                cairo_set_line_width(cr, l->pen);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
                cairo_move_to(cr, l->x1, l->y1);
                cairo_line_to(cr, l->x2, l->y2);
                cairo_stroke(cr);
            } else if (const BoxItem* b = std::get_if<BoxItem>(&item)) {
                cairo_set_line_width(cr, b->pen);
                cairo_rectangle(cr, b->x, b->y, b->width, b->height);
                cairo_stroke(cr);
            } else if (const ImageItem* im = std::get_if<ImageItem>(&item)) {
                drawImage(cr, *im);
            }
        }
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_font_options_destroy(options);
    const cairo_status_t drawStatus = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status =
        drawStatus != CAIRO_STATUS_SUCCESS ? drawStatus : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        file.cancelWriting();
        return Status::failure(failed, QString::fromUtf8(cairo_status_to_string(status)));
    }
    if (!file.commit())
        return Status::failure(failed, file.errorString());
    return Status::success();
}

} // namespace report
