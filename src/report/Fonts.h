// The report fonts: one font file per family and style, used by pagination (metrics), the
// QPainter back end (as an application font) and the PostScript back end (embedded from the same
// file) alike, so that every output breaks lines and pages the same way.
//
// Layout face names map onto metric-compatible files: Arial -> Liberation Sans, Times New Roman
// -> Liberation Serif, Courier New -> Liberation Mono, Verdana -> DejaVu Sans. Unknown names
// print in Liberation Sans. The files are looked up in $VARENO_FONT_DIR (only there when it is
// set), else <share>/fonts, <program folder>/fonts and the system's TrueType folders; a missing
// bold, italic or bold-italic face takes the family's bold or regular file.
#pragma once

#include "report/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

namespace report {

enum class FontFamily { Sans = 0, Serif = 1, Mono = 2, Verdana = 3 };

struct FontSpec {
    FontFamily family = FontFamily::Sans;
    int style = 0;    // 1 bold, 2 italic, 3 both
    double size = 10; // points

    bool bold() const { return style & 1; }
    bool italic() const { return style & 2; }
    bool operator==(const FontSpec&) const = default;
};

FontFamily familyForFace(const QString& face);

class Fonts {
public:
    static Fonts& instance();

    // Loads the file of a family and style; "Schriftdatei <file> nicht gefunden." when missing.
    Status load(FontFamily family, int style);
    QString filePath(FontFamily family, int style) const;

    // Metrics in layout units (1/10000 inch) at the font's size. The font must be loaded.
    double textWidth(const FontSpec& font, QStringView text);
    double ascent(const FontSpec& font);
    double descent(const FontSpec& font);
    double lineHeight(const FontSpec& font) { return ascent(font) + descent(font); }

    // The family name under which Qt knows the file (registered on first use; needs a
    // QGuiApplication). Empty when the file cannot be registered.
    QString qtFamily(FontFamily family, int style);
    // For embedding the face: the file it was loaded from, its PostScript name and the glyph of a
    // character (0 when the face has none). The font must be loaded.
    QString loadedFile(FontFamily family, int style);
    QByteArray postScriptName(FontFamily family, int style);
    unsigned glyphIndex(FontFamily family, int style, char32_t cp);

    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

private:
    Fonts();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
