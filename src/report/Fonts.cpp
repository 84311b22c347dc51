/*
 * Finds the font files, keeps one FreeType face per family and style, and measures text with them.
 * load() has to succeed for a face first; until then widths, ascents and descents come out as 0.
 * The faces live in Impl behind one mutex, which the public methods lock before touching them;
 * filePath() uses no shared face and takes no lock. Advances are cached in unscaled font units and
 * multiplied by the font size at the end, so one table serves every size of a face.
 */
#include "report/Fonts.h"

#include "report/Units.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include <array>
#include <mutex>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace report {
namespace {

// Must equal the number of FontFamily values, which index both the name table and the face array.
constexpr int kFamilies = 4;

const char* fileName(FontFamily family, int style) {
    static const char* names[kFamilies][4] = {
        {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
         "LiberationSans-BoldItalic.ttf"},
        {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
         "LiberationSerif-BoldItalic.ttf"},
        {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
         "LiberationMono-BoldItalic.ttf"},
        {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    };
    // The columns follow the style bits (0 regular, 1 bold, 2 italic, 3 both), and the mask keeps
    // any other bits from reading past the row.
    return names[int(family)][style & 3];
}

QStringList fontFolders() {
    QStringList dirs;
    // A font folder named in the environment is the only place looked in.
    const QString env = qEnvironmentVariable("VARENO_FONT_DIR");
    if (!env.isEmpty())
        return env.split(QDir::listSeparator(), Qt::SkipEmptyParts);
#ifdef VARENO_SHARE_DIR
    dirs << QStringLiteral(VARENO_SHARE_DIR "/fonts");
#endif
    // applicationDirPath() needs an application object, so without one this folder is left out.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    // The order matters: filePath() takes the first folder that has the file.
    dirs << QStringLiteral("/usr/share/fonts/truetype/liberation2")
         << QStringLiteral("/usr/share/fonts/truetype/liberation")
         << QStringLiteral("/usr/share/fonts/truetype/dejavu");
    return dirs;
}

// One slot per family and style. ft stays null until load() succeeds, and the other methods test
// it to see whether the metrics can be used.
struct Face {
    FT_Face ft = nullptr;
    QString path;
    double unitsPerEm = 2048;
    double ascender = 0;       // font units
    double descender = 0;      // font units, positive
    std::vector<int> advances; // per BMP code point, -1 while unknown
    // Set on the first registration attempt, even a failed one, so that Qt is not asked again each
    // time.
    bool qtTried = false;
    QString qtFamily;
};

} // namespace

struct Fonts::Impl {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::array<Face, kFamilies * 4> faces;

    // Four slots per family: Serif (1) in italic (2) is slot 1 * 4 + 2 = 6.
    Face& face(FontFamily family, int style) { return faces[int(family) * 4 + (style & 3)]; }

    // Needs the mutex held and a loaded face, since the table gets its size in load(). The
    // reference writes a looked-up advance back into the table; code points from 0x10000 up lie
    // outside it and are looked up each time.
    int advance(Face& f, char32_t cp) {
        if (cp < 0x10000) {
            int& a = f.advances[cp];
            if (a < 0)
                a = lookup(f, cp);
            return a;
        }
        return lookup(f, cp);
    }

    int lookup(Face& f, char32_t cp) {
        FT_Fixed adv = 0;
        const FT_UInt glyph = FT_Get_Char_Index(f.ft, cp);
        // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set on the face.
        // A character the face lacks has glyph index 0 and gets the width of the missing-glyph
        // shape; an error counts as width 0.
        if (FT_Get_Advance(f.ft, glyph, FT_LOAD_NO_SCALE, &adv) != 0)
            return 0;
        return int(adv);
    }
};

FontFamily familyForFace(const QString& face) {
    const QString f = face.trimmed().toLower();
    if (f == QLatin1String("times new roman") || f == QLatin1String("times") ||
        f == QLatin1String("liberation serif"))
        return FontFamily::Serif;
    if (f == QLatin1String("courier new") || f == QLatin1String("courier") ||
        f == QLatin1String("liberation mono"))
        return FontFamily::Mono;
    if (f == QLatin1String("verdana") || f == QLatin1String("dejavu sans"))
        return FontFamily::Verdana;
    return FontFamily::Sans;
}

Fonts::Fonts() : d(std::make_unique<Impl>()) {
    FT_Init_FreeType(&d->library);
}

// The fonts live as long as the process: the FreeType faces are left to the end of the process.
Fonts::~Fonts() = default;

Fonts& Fonts::instance() {
    static Fonts fonts;
    return fonts;
}

QString Fonts::filePath(FontFamily family, int style) const {
    // A face that is not installed falls back to the family's bold or regular face, so a report
    // still prints (in every back end from the same file) where only the slanted faces are missing.
    for (const int tried : {style & 3, style & 1, 0}) {
        // Style 3 tries bold-italic, bold, then regular; style 2 tries italic, then regular. Every
        // folder is searched for one face before the next is tried, so the right face in the last
        // folder beats a substitute in the first.
        const QString name = QString::fromLatin1(fileName(family, tried));
        for (const QString& dir : fontFolders()) {
            const QString path = dir + u'/' + name;
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

Status Fonts::load(FontFamily family, int style) {
    std::lock_guard lock(d->mutex);
    Face& f = d->face(family, style);
    if (f.ft)
        return Status::success();
    // The path may belong to a substitute face, while the messages below name the file that was
    // asked for.
    const QString path = filePath(family, style);
    const QString name = QString::fromLatin1(fileName(family, style));
    if (path.isEmpty())
        return Status::failure(QStringLiteral("Schriftdatei %1 nicht gefunden.").arg(name));
    FT_Face ft = nullptr;
    if (!d->library || FT_New_Face(d->library, QFile::encodeName(path).constData(), 0, &ft) != 0)
        return Status::failure(QStringLiteral("Schriftdatei %1 ist fehlerhaft.").arg(name), path);
    // The slot is filled only after FreeType has opened the file, so a failed load leaves it
    // unloaded and a later call tries again.
    f.ft = ft;
    f.path = path;
    // The metrics divide by this value, so a face that reports none gets 2048 instead of 0.
    f.unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    f.ascender = ft->ascender;
    // FreeType gives the descender as negative below the baseline; the sign is turned so that
    // ascent plus descent is the line height.
    f.descender = -ft->descender;
    f.advances.assign(0x10000, -1);
    return Status::success();
}

double Fonts::textWidth(const FontSpec& font, QStringView text) {
    std::lock_guard lock(d->mutex);
    Face& f = d->face(font.family, font.style);
    if (!f.ft)
        return 0;
    long long sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        // Characters beyond the BMP take two UTF-16 units. The pair is joined and measured as one
        // character, and the extra ++i skips its second half.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        sum += d->advance(f, cp);
    }
    // With 2048 units per em, a sum of 1024 at 10 points is half an em, 5 points or about 694
    // layout units. Only plain advances are added, without kerning.
    return double(sum) / f.unitsPerEm * font.size * units::perPoint;
}

double Fonts::ascent(const FontSpec& font) {
    std::lock_guard lock(d->mutex);
    const Face& f = d->face(font.family, font.style);
    return f.ft ? f.ascender / f.unitsPerEm * font.size * units::perPoint : 0;
}

double Fonts::descent(const FontSpec& font) {
    std::lock_guard lock(d->mutex);
    const Face& f = d->face(font.family, font.style);
    return f.ft ? f.descender / f.unitsPerEm * font.size * units::perPoint : 0;
}

QString Fonts::qtFamily(FontFamily family, int style) {
    // load() locks the mutex itself, so it must run before the lock below; std::mutex cannot be
    // locked twice by one thread.
    if (!load(family, style))
        return QString();
    std::lock_guard lock(d->mutex);
    Face& f = d->face(family, style);
    // Without a QGuiApplication the attempt is not marked as made, so a call after one exists can
    // still register the file.
    if (!f.qtTried && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        f.qtTried = true;
        const int id = QFontDatabase::addApplicationFont(f.path);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        f.qtFamily = families.value(0);
    }
    return f.qtFamily;
}

QString Fonts::loadedFile(FontFamily family, int style) {
    std::lock_guard lock(d->mutex);
    // After a fallback this is the substitute's file; before loading it is empty.
    return d->face(family, style).path;
}

QByteArray Fonts::postScriptName(FontFamily family, int style) {
    std::lock_guard lock(d->mutex);
    const Face& f = d->face(family, style);
    // FreeType returns null for a face without a PostScript name, hence the fixed name.
    const char* name = f.ft ? FT_Get_Postscript_Name(f.ft) : nullptr;
    return name ? QByteArray(name) : QByteArray("ReportFont");
}

unsigned Fonts::glyphIndex(FontFamily family, int style, char32_t cp) {
    std::lock_guard lock(d->mutex);
    const Face& f = d->face(family, style);
    return f.ft ? FT_Get_Char_Index(f.ft, cp) : 0;
}

} // namespace report
