// Draws the pictures shipped in share/graphics: the program's icon in its raster forms, the toolbar
// and button pictures (16 x 16 tiles with a white sign), the about box's picture and the start
// screen's header. share/graphics/vareno.svg is the same icon as a vector drawing.
//
// Not part of the build; run it again after changing a picture:
//   g++ -std=c++20 -fPIC scripts/make_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/make_pictures share/graphics
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(0x1f, 0x5f, 0x8b);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kOrange(0xe6, 0x7e, 0x22);
const QColor kGrey(0x54, 0x6e, 0x7a);
const QColor kViolet(0x6a, 0x1b, 0x9a);
const QColor kTeal(0x00, 0x79, 0x6b);
const QColor kYellow(0xf9, 0xc8, 0x0e);

// The target of the program's icon, centred in `r`.
void drawTarget(QPainter& p, const QRectF& r) {
    const QPointF c = r.center();
    const double s = r.width() / 2;
    p.setPen(Qt::NoPen);
    const std::pair<double, QColor> rings[] = {
        {0.80, Qt::white}, {0.62, kBlue}, {0.46, Qt::white}, {0.30, kBlue}, {0.14, kRed}};
    for (const auto& [radius, colour] : rings) {
        p.setBrush(colour);
        p.drawEllipse(c, s * radius, s * radius);
    }
}

QImage programIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(r.adjusted(size * 0.03, size * 0.03, -size * 0.03, -size * 0.03), size * 0.18,
                      size * 0.18);
    drawTarget(p, r.adjusted(size * 0.12, size * 0.12, -size * 0.12, -size * 0.12));
    return image;
}

// A 16 x 16 tile of one colour with a sign drawn on it.
QImage tile(const QColor& colour, const std::function<void(QPainter&)>& sign) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    sign(p);
    return image;
}

std::function<void(QPainter&)> glyph(const QString& text, bool bold = true, bool italic = false,
                                     bool underline = false) {
    return [=](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    };
}

// Four lines of text, aligned left, centred or right; `indent` shifts them and draws an arrow.
std::function<void(QPainter&)> lines(Qt::Alignment align) {
    return [=](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::FlatCap));
        const int lengths[] = {10, 6, 10, 6};
        for (int i = 0; i < 4; ++i) {
            const double y = 4 + i * 2.7;
            const double w = lengths[i];
            const double x = align == Qt::AlignLeft ? 3 : (align == Qt::AlignRight ? 13 - w : 8 - w / 2);
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
    };
}

std::function<void(QPainter&)> arrow(bool left, bool bar) {
    return [=](QPainter& p) {
        QPainterPath path;
        if (left) {
            path.moveTo(11, 3.5);
            path.lineTo(4.5, 8);
            path.lineTo(11, 12.5);
        } else {
            path.moveTo(5, 3.5);
            path.lineTo(11.5, 8);
            path.lineTo(5, 12.5);
        }
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.drawPath(path);
        if (bar) {
            p.setPen(QPen(Qt::white, 1.6));
            const double x = left ? 3.5 : 12.5;
            p.drawLine(QPointF(x, 3.5), QPointF(x, 12.5));
        }
    };
}

std::function<void(QPainter&)> target() {
    return [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(8, 8), 4, 4);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2, 2);
    };
}

bool save(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <share/graphics>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    // The program's icon: the window icon and the icons the forms carry.
    ok &= save(programIcon(256), out.filePath("vareno.png"));
    for (const char* ico : {"misc28.ico", "mv_neu_16.ico", "zorv.ico"})
        ok &= save(programIcon(32), out.filePath(ico));

    const struct {
        const char* file;
        QColor colour;
        std::function<void(QPainter&)> sign;
    } tiles[] = {
        // main toolbar and the mode toolbars
        {"bitmaps/mitgl_16.bmp", kBlue, glyph(QStringLiteral("M"))},
        {"bitmaps/verein_16.bmp", kGreen, glyph(QStringLiteral("V"))},
        {"bitmaps/scheibe.bmp", kGreen, target()},
        {"bitmaps/brief_16.bmp", kTeal, glyph(QStringLiteral("✉"), false)},
        {"bitmaps/listen_16.bmp", kGrey, lines(Qt::AlignLeft)},
        {"bitmaps/beitrag.bmp", kOrange, glyph(QStringLiteral("€"))},
        {"bitmaps/close.bmp", kRed, glyph(QStringLiteral("✕"))},
        {"bitmaps/organigram.bmp", kGreen, glyph(QStringLiteral("☷"), false)},
        {"bitmaps/outline/shot.bmp", kGrey, glyph(QStringLiteral("✛"))},
        {"bitmaps/outline/verein_adr.bmp", kGreen, glyph(QStringLiteral("@"))},
        {"bitmaps/tabelle.bmp", kGrey, glyph(QStringLiteral("▦"), false)},
        {"bitmaps/explor_16.bmp", kTeal, glyph(QStringLiteral("▤"), false)},
        {"bitmaps/ma_test.bmp", kViolet, glyph(QStringLiteral("T"))},
        {"bitmaps/konto.bmp", kOrange, glyph(QStringLiteral("K"))},
        {"bitmaps/search.bmp", kTeal, glyph(QStringLiteral("?"))},
        {"bitmaps/markalle.bmp", kBlue, glyph(QStringLiteral("✓"))},
        {"bitmaps/nomarkalle.bmp", kGrey, glyph(QStringLiteral("○"))},
        {"bitmaps/prev.bmp", kBlue, arrow(true, false)},
        // navigation bar and record buttons
        {"bitmaps/first.bmp", kBlue, arrow(true, true)},
        {"bitmaps/previous.bmp", kBlue, arrow(true, false)},
        {"bitmaps/next.bmp", kBlue, arrow(false, false)},
        {"bitmaps/last.bmp", kBlue, arrow(false, true)},
        {"bitmaps/save.bmp", kGreen, glyph(QStringLiteral("✓"))},
        {"bitmaps/del.bmp", kRed, glyph(QStringLiteral("−"))},
        {"bitmaps/undo.bmp", kOrange, glyph(QStringLiteral("↶"), false)},
        {"bitmaps/new.bmp", kGreen, glyph(QStringLiteral("+"))},
        {"bitmaps/print.bmp", kGrey, glyph(QStringLiteral("P"))},
        {"bitmaps/sortasc.bmp", kTeal, glyph(QStringLiteral("▲"), false)},
        {"bitmaps/sortdesc.bmp", kTeal, glyph(QStringLiteral("▼"), false)},
        {"bitmaps/filter_16.bmp", kViolet, glyph(QStringLiteral("▽"), false)},
        {"bitmaps/dofilter_16.bmp", kViolet, glyph(QStringLiteral("▼"), false)},
        // letter editor
        {"bitmaps/open.bmp", kOrange, glyph(QStringLiteral("↑"))},
        {"bitmaps/disk.bmp", kBlue, glyph(QStringLiteral("↓"))},
        {"bitmaps/s_print.bmp", kGrey, glyph(QStringLiteral("S"))},
        {"bitmaps/freifeld.bmp", kTeal, glyph(QStringLiteral("✎"), false)},
        {"bitmaps/fett.bmp", kGrey, glyph(QStringLiteral("F"))},
        {"bitmaps/kursiv.bmp", kGrey, glyph(QStringLiteral("K"), false, true)},
        {"bitmaps/unterstr.bmp", kGrey, glyph(QStringLiteral("U"), false, false, true)},
        {"bitmaps/links.bmp", kGrey, lines(Qt::AlignLeft)},
        {"bitmaps/zenter.bmp", kGrey, lines(Qt::AlignHCenter)},
        {"bitmaps/rechts.bmp", kGrey, lines(Qt::AlignRight)},
        {"bitmaps/nachlinks.bmp", kTeal, arrow(true, true)},
        {"bitmaps/nachrechts.bmp", kTeal, arrow(false, true)},
        {"bitmaps/bullet.bmp", kGrey, glyph(QStringLiteral("•"))},
        // pictures of the graphics folder itself
        {"einz_neu_16.bmp", kBlue, glyph(QStringLiteral("+"))},
        {"do.bmp", kGreen, arrow(false, false)},
        // the account viewer's tree: a group of accounts, an account
        {"fibu_gruppe.png", kOrange, glyph(QStringLiteral("▤"), false)},
        {"fibu_konto.png", kBlue, glyph(QStringLiteral("K"))},
        // the member explorer's tree: letter, member, honour, home club, other club, discipline, league
        {"expl_buchstabe.png", kBlue, glyph(QStringLiteral("A"))},
        {"expl_mitglied.png", kTeal, glyph(QStringLiteral("M"))},
        {"expl_ehrung.png", kOrange, glyph(QStringLiteral("★"), false)},
        {"expl_stammverein.png", kGreen, glyph(QStringLiteral("V"))},
        {"expl_verein.png", kGrey, glyph(QStringLiteral("V"))},
        {"expl_disziplin.png", kGreen, target()},
        {"expl_liga.png", kViolet, glyph(QStringLiteral("L"))},
        // the competition entries' trees: reported, not reported, reported without the weapons-law check
        {"wk_bild1.png", kGreen, glyph(QStringLiteral("✓"), false)},
        {"wk_bild2.png", kRed, glyph(QStringLiteral("✗"), false)},
        {"wk_bild3.png", kYellow, glyph(QStringLiteral("!"))},
    };
    for (const auto& t : tiles)
        ok &= save(tile(t.colour, t.sign), out.filePath(QString::fromLatin1(t.file)));

    // The about box's and the splash form's picture.
    {
        QImage image(240, 180, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 180);
        sky.setColorAt(0, QColor(0xe3, 0xf2, 0xfd));
        sky.setColorAt(1, QColor(0x90, 0xca, 0xf9));
        p.fillRect(image.rect(), sky);
        drawTarget(p, QRectF(50, 20, 140, 140));
        p.end();
        ok &= save(image, out.filePath("schuetzen.jpg"));
    }
    // The start screen's header: a band in the icon's colour with the target at its left.
    {
        QImage image(600, 80, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 600, 0);
        band.setColorAt(0, kBlue);
        band.setColorAt(1, QColor(0x90, 0xca, 0xf9));
        p.fillRect(image.rect(), band);
        drawTarget(p, QRectF(10, 5, 70, 70));
        p.end();
        ok &= save(image, out.filePath("zorv_header.png"));
    }
    return ok ? 0 : 1;
}
