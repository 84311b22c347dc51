/*
 * Turns pages into a PostScript stream and passes it on in pieces through a byte sink. A page's
 * body is built first, because that shows which fonts, characters and sizes it needs; their
 * definitions are then written ahead of it, outside its save and restore, so later pages can use
 * them again. Characters of the base encoding use one Type 42 font per typeface, and others get
 * codes in further fonts sharing the same font program. Pages go in through addPage and finish
 * must follow once, after the last of them. A failure is kept in one flag that makes later calls
 * return false.
 */
#include "report/PostScriptWriter.h"

#include "report/Images.h"
#include "report/Type42Font.h"
#include "report/Units.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace report {
namespace {

constexpr double kToPoints = 72.0 / units::perInch;
// Output is handed to the sink in pieces of about this size.
constexpr qsizetype kFlushAt = 256 * 1024;
// A font beside the base font takes at most this many further characters (codes 1..255).
constexpr int kCodesPerFont = 255;

// The procedures the pages use: (text) x y t; x1 y1 x2 y2 l; x y w h r; font s; w h ri <image data>.
const char* const kProlog =
    "%%BeginProlog\n"
    "/t { moveto show } bind def\n"
    "/l { 4 2 roll moveto lineto stroke } bind def\n"
    "/r { rectstroke } bind def\n"
    "/w { setlinewidth } bind def\n"
    "/s { setfont } bind def\n"
    "/ri { /ih exch def /iw exch def /imf currentfile /ASCIIHexDecode filter def /DeviceRGB setcolorspace\n"
    "  << /ImageType 1 /Width iw /Height ih /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
    "     /ImageMatrix [iw 0 0 ih neg 0 ih] /DataSource imf /FlateDecode filter >> image\n"
    "  imf flushfile } bind def\n"
    "%%EndProlog\n";

// A number in points with at most two decimals.
void appendNumber(QByteArray& out, double v) {
    // Works in whole hundredths, so the text has no exponent and no locale's decimal sign. -3.456
    // becomes -346 and prints as -3.46, while -0.001 rounds to 0 and gets no sign.
    long long n = std::llround(v * 100);
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[24];
    int len = 0;
    long long whole = n / 100;
    // Digits come out lowest first and are turned round below; the loop runs at least once so that
    // 0.05 gets its leading 0.
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (len > 0)
        out += digits[--len];
    // A trailing zero is dropped: 12.5 is 1250 hundredths and prints as 12.5, and 12 has no
    // decimal point.
    const int cents = int(n % 100);
    if (cents != 0) {
        out += '.';
        out += char('0' + cents / 10);
        if (cents % 10 != 0)
            out += char('0' + cents % 10);
    }
}

// Writes the codes as a PostScript string literal. Parentheses and backslashes would end or alter
// the string and are escaped. Bytes outside printable ASCII become three octal digits, so a digit
// that follows cannot be read as part of the code: 0xE9 is written as \351.
void appendString(QByteArray& out, const QByteArray& codes) {
    out += '(';
    for (const char c : codes) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and give
        // wrong octal digits.
        const auto b = uchar(c);
        if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += '\\';
            out += char('0' + (b >> 6));
            out += char('0' + ((b >> 3) & 7));
            out += char('0' + (b & 7));
        } else {
            out += c;
        }
    }
    out += ')';
}

// The font program of a file as an sfnts array, made once per file in a run of the program.
QByteArray fontProgram(const QString& path) {
    static std::mutex mutex;
    static QHash<QString, QByteArray> programs;
    // The table is shared by all streams of the process, so lookup and insertion happen under the
    // lock.
    std::lock_guard lock(mutex);
    auto it = programs.find(path);
    if (it == programs.end()) {
        QFile file(path);
        // A file that cannot be opened is stored as an empty program and not tried again; face()
        // treats an empty program as unusable.
        const QByteArray program =
            file.open(QIODevice::ReadOnly) ? type42::sfnts(file.readAll()) : QByteArray();
        it = programs.insert(path, program);
    }
    return *it;
}

// A composed RGB image on white (PostScript has no transparency), compressed for FlateDecode.
QByteArray rgbOnWhite(const QImage& image) {
    // Gives 32-bit pixels with colours not premultiplied by alpha, as the row cast and the
    // blending below expect.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray rgb;
    rgb.reserve(qsizetype(argb.width()) * argb.height() * 3);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(line[x]);
            // Blends with white, 127 being there for rounding: black at alpha 128 gives (0 + 255 *
            // 127 + 127) / 255 = 127. Alpha 255 keeps the colour and alpha 0 gives 255.
            for (const int c : {qRed(line[x]), qGreen(line[x]), qBlue(line[x])})
                rgb += char((c * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return qCompress(rgb).sliced(4); // without Qt's length prefix: a plain zlib stream
}

// What the stream has set up for one typeface. It lasts as long as the stream, so the font program
// is written once and a character keeps its font and code on later pages.
struct FaceState {
    bool tried = false;
    bool usable = false;
    QByteArray psName;
    QHash<char32_t, std::pair<int, int>> extra; // character -> (font beside the base, code)
    int fonts = 0;                              // fonts beside the base, defined or waiting
    int openFont = 0;                           // the one waiting for its definition (0: none)
    int openUsed = 0;                           // codes given out in it
};

// A character beside the base encoding waiting for the definition of its font.
struct Pending {
    // The code is not stored: it follows from the order of the entries of one font, see
    // definePending().
    int face;
    int font;
    char32_t cp;
};

} // namespace

struct PostScriptStream::Impl {
    ByteSink sink;
    // Once false it stays false, and addPage() and finish() write nothing more.
    bool ok = true;
    bool started = false;
    int pages = 0;
    // Negative at first, so the first page differs from it and sets the page size.
    double pageW = -1, pageH = -1; // points, of the current page device
    QByteArray out;
    // Indexed by family * 4 + style, which leaves room for four families of four styles.
    std::array<FaceState, 16> faces;
    std::map<std::tuple<int, int, double>, int> sized; // (face, font, size) -> fN
    std::vector<Pending> pending;
    // The parts of the next page: fonts, fonts beside the base, sized fonts, the page itself.
    QByteArray fontDefs, extraDefs, sizeDefs, body;
    int currentFont = -1;
    double currentWidth = -1;
    double height = 0; // of the page being written, points

    // Passes the collected bytes to the sink, at once if `all` is set and otherwise when enough
    // have gathered. truncate(0) empties the buffer but keeps its memory for the next pages.
    void flush(bool all) {
        if (!ok || (!all && out.size() < kFlushAt) || out.isEmpty())
            return;
        ok = sink(out.constData(), out.size());
        out.truncate(0);
    }

    void header(const QString& title) {
        out += "%!PS-Adobe-3.0\n%%Creator: vareno\n";
        if (!title.isEmpty()) {
            // A comment ends at the line break, so the rest of a title with several lines would be
            // run as PostScript.
            QString line = title;
            line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += "%%Title: " + line.left(200).toUtf8() + '\n';
        }
        // The page count is not known until finish() writes it in the trailer.
        out += "%%Pages: (atend)\n%%LanguageLevel: 3\n%%EndComments\n";
        out += kProlog;
        started = true;
    }

    // The face of a text, defined before the page; false when its file is missing or unreadable.
    bool face(int index, const FontSpec& font) {
        FaceState& f = faces[index];
        if (f.tried)
            return f.usable;
        // Set before the attempts, so a typeface that fails is not loaded again for each text.
        f.tried = true;
        Fonts& fonts = Fonts::instance();
        if (!fonts.load(font.family, font.style))
            return false;
        const QByteArray program = fontProgram(fonts.loadedFile(font.family, font.style));
        if (program.isEmpty())
            return false;
        f.usable = true;
        f.psName = fonts.postScriptName(font.family, font.style);
        const QByteArray n = QByteArray::number(index);
        // The program gets a name of its own, SF and the index, so that the fonts made in
        // definePending() can refer to it without repeating the data.
        fontDefs += "%%BeginResource: font " + f.psName + "\n/SF" + n + ' ' + program + " def\n";
        QByteArray encoding, glyphs;
        // Starts at 1 for .notdef, which stands in the glyph dictionary ahead of the counted ones.
        int count = 1;
        for (int code = 0x20; code <= 0xFF; ++code) {
            const char32_t cp = type42::character(code);
            // Codes without a character keep the .notdef that fontDict() put in every slot.
            if (cp == 0)
                continue;
            const QByteArray name = type42::glyphName(cp);
            encoding += "Encoding " + QByteArray::number(code) + " /" + name + " put\n";
            // Glyph 0 means the font lacks the character. Its name stays in the encoding but gets
            // no glyph entry, so showing it falls back to .notdef.
            if (const unsigned gid = fonts.glyphIndex(font.family, font.style, cp)) {
                glyphs += '/' + name + ' ' + QByteArray::number(gid) + " def\n";
                ++count;
            }
        }
        fontDefs += fontDict(f.psName) + encoding + "/CharStrings " + QByteArray::number(count) +
                    " dict dup begin\n/.notdef 0 def\n" + glyphs + "end readonly def\n/sfnts SF" + n +
                    " def\n/FF" + n + " currentdict end definefont pop\n%%EndResource\n";
        return true;
    }

    // Opens a font dictionary and leaves it open: the caller adds the encoding entries,
    // CharStrings and sfnts and must close it with definefont.
    static QByteArray fontDict(const QByteArray& psName) {
        return "12 dict begin\n/FontType 42 def\n/FontName /" + psName +
               " def\n/PaintType 0 def\n/FontMatrix [1 0 0 1 0 0] def\n/FontBBox [0 0 0 0] def\n"
               "/Encoding 256 array def\n0 1 255 { Encoding exch /.notdef put } for\n";
    }

    // The font and code of a character beside the base encoding, given out on its first use: in
    // the font that waits for its definition at the end of this page, or in a new one.
    std::pair<int, int> extraCode(int index, char32_t cp) {
        FaceState& f = faces[index];
        if (auto it = f.extra.constFind(cp); it != f.extra.constEnd())
            return *it;
        // A font already written takes no more characters, so a new one is begun when none is
        // waiting or all 255 codes are used. Two new characters on page 1 get font 1, codes 1 and
        // 2; another on page 2 gets font 2, code 1.
        if (f.openFont == 0 || f.openUsed == kCodesPerFont) {
            f.openFont = ++f.fonts;
            f.openUsed = 0;
        }
        const std::pair<int, int> code{f.openFont, ++f.openUsed};
        // Must be added in the order in which codes are given out, since definePending() numbers
        // the characters by position.
        pending.push_back({index, f.openFont, cp});
        f.extra.insert(cp, code);
        return code;
    }

    // Defines the fonts that took new characters on this page.
    void definePending() {
        std::map<std::pair<int, int>, std::vector<char32_t>> fonts;
        for (const Pending& p : pending)
            fonts[{p.face, p.font}].push_back(p.cp);
        Fonts& all = Fonts::instance();
        for (const auto& [key, chars] : fonts) {
            const auto [index, font] = key;
            // Undoes the index made in text(); the size plays no part in looking up glyphs.
            const FontSpec typeface{FontFamily(index / 4), index % 4, 0};
            const QByteArray n = QByteArray::number(index);
            QByteArray glyphs;
            extraDefs += fontDict(faces[index].psName);
            // i + 1 is the code extraCode() gave this character; code 0 stays .notdef.
            for (size_t i = 0; i < chars.size(); ++i) {
                const QByteArray name = type42::glyphName(chars[i]);
                extraDefs += "Encoding " + QByteArray::number(i + 1) + " /" + name + " put\n";
                glyphs += '/' + name + ' ' +
                          QByteArray::number(all.glyphIndex(typeface.family, typeface.style, chars[i])) +
                          " def\n";
            }
            extraDefs += "/CharStrings " + QByteArray::number(chars.size() + 1) +
                         " dict dup begin\n/.notdef 0 def\n" + glyphs + "end readonly def\n/sfnts SF" + n +
                         " def\n/FF" + n + 'x' + QByteArray::number(font) +
                         " currentdict end definefont pop\n";
        }
        pending.clear();
        // Closes the fonts just written, so that new characters on later pages start another one.
        for (FaceState& f : faces)
            f.openFont = 0;
    }

    // Makes a face at a size current for the text that follows. Each combination is defined once
    // per stream under a running number: if face 4, extra font 2 at 9.5 points comes first, it
    // gives "/f0 /FF4x2 findfont 9.5 scalefont def". Font 0 is the base font and gets no x part.
    void selectFont(int index, int font, double size) {
        const auto key = std::make_tuple(index, font, size);
        auto it = sized.find(key);
        if (it == sized.end()) {
            it = sized.emplace(key, int(sized.size())).first;
            sizeDefs += "/f" + QByteArray::number(it->second) + " /FF" + QByteArray::number(index);
            if (font > 0)
                sizeDefs += 'x' + QByteArray::number(font);
            sizeDefs += " findfont ";
            appendNumber(sizeDefs, size);
            sizeDefs += " scalefont def\n";
        }
        // The page already has this font set, so the operator is left out.
        if (it->second == currentFont)
            return;
        currentFont = it->second;
        body += 'f' + QByteArray::number(currentFont) + " s\n";
    }

    // Splits the text into runs of characters that share a font. If just the middle one of three
    // characters is outside the base encoding, three strings are written: the first placed with t,
    // the other two with show.
    void text(const TextItem& t) {
        if (t.text.isEmpty())
            return;
        const int index = int(t.font.family) * 4 + (t.font.style & 3);
        // A text the pagination measured but the file cannot show fails the document: a PDF
        // with words missing must not pass for a good one.
        if (!face(index, t.font)) {
            ok = false;
            return;
        }
        const double size = t.font.size;
        bool first = true;
        int runFont = -1;
        QByteArray codes;
        // Writes the gathered codes in runFont. The first run sets the position; later ones carry
        // on at the point where the previous show ended, so no widths are needed here.
        auto run = [&] {
            if (codes.isEmpty())
                return;
            selectFont(index, runFont, size);
            appendString(body, codes);
            if (first) {
                body += ' ';
                appendNumber(body, t.x * kToPoints);
                body += ' ';
                // PostScript counts y upwards from the bottom of the page, the layout downwards
                // from the top.
                appendNumber(body, height - t.baseline * kToPoints);
                body += " t\n";
                first = false;
            } else {
                body += " show\n";
            }
            codes.truncate(0);
        };
        const QString& s = t.text;
        for (qsizetype i = 0; i < s.size(); ++i) {
            char32_t cp = s[i].unicode();
            // Joins a surrogate pair into one character and skips its second half; an unpaired
            // surrogate goes on as it is.
            if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            }
            int font = 0;
            // Printable ASCII is its own code. A negative answer from baseCode() means the base
            // encoding lacks the character, which then gets a code in an extra font.
            int code = cp >= 0x20 && cp < 0x7F ? int(cp) : type42::baseCode(cp);
            if (code < 0)
                std::tie(font, code) = extraCode(index, cp);
            // runFont is still the old font when run() writes the codes, so it may change only
            // afterwards. Before the first character there are no codes and run() does nothing.
            if (font != runFont) {
                run();
                runFont = font;
            }
            codes += char(code);
        }
        run();
    }

    void lineWidth(double pen) {
        const double width = pen * kToPoints;
        if (width == currentWidth)
            return;
        currentWidth = width;
        appendNumber(body, width);
        body += " w\n";
    }

    // Writes a layout point as PostScript coordinates with y turned over. The closing space lets
    // the next operand or operator follow directly.
    void point(double x, double y) {
        appendNumber(body, x * kToPoints);
        body += ' ';
        appendNumber(body, height - y * kToPoints);
        body += ' ';
    }

    void image(const ImageItem& im) {
        const QImage image = loadImage(im.path);
        // A side of zero would also give a scale that cannot be inverted.
        if (image.isNull() || im.width <= 0 || im.height <= 0)
            return;
        body += "gsave ";
        // The picture is painted into the unit square, so the origin moves to its lower left
        // corner and the scale stretches the square to the wanted size.
        point(im.x, im.y + im.height);
        body += "translate ";
        appendNumber(body, im.width * kToPoints);
        body += ' ';
        appendNumber(body, im.height * kToPoints);
        body += " scale\n" + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) +
                " ri\n";
        // The data must follow ri directly, because that procedure reads it from the file being
        // run. Lines hold 128 hex digits, or 64 bytes.
        const QByteArray hex = rgbOnWhite(image).toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            body += QByteArrayView(hex).sliced(i, std::min<qsizetype>(128, hex.size() - i));
            body += '\n';
        }
        // The > ends the hex data, and the flushfile in ri reads up to it, so that execution goes
        // on with grestore.
        body += ">\ngrestore\n";
    }

    void page(const Page& page, const Document& document) {
        if (!started)
            header(document.title);
        const double w = document.pageWidth * kToPoints;
        const double h = document.pageHeight * kToPoints;
        height = h;
        // The restore at the end of the previous page undid its font and line width, so both must
        // be set anew.
        currentFont = -1;
        currentWidth = -1;
        for (const Item& item : page.items) {
            if (const TextItem* t = std::get_if<TextItem>(&item)) {
                text(*t);
            } else if (const LineItem* l = std::get_if<LineItem>(&item)) {
                lineWidth(l->pen);
                point(l->x1, l->y1);
                point(l->x2, l->y2);
                body += "l\n";
            } else if (const BoxItem* b = std::get_if<BoxItem>(&item)) {
                lineWidth(b->pen);
                // rectstroke takes the lower left corner, which in the layout is the top plus the
                // height.
                point(b->x, b->y + b->height);
                appendNumber(body, b->width * kToPoints);
                body += ' ';
                appendNumber(body, b->height * kToPoints);
                body += " r\n";
            } else if (const ImageItem* im = std::get_if<ImageItem>(&item)) {
                image(*im);
            }
        }
        // Has to wait until all items are done, when the page's new characters are known.
        definePending();
        // The order matters: extra fonts refer to the program defined with the base font, and
        // sized fonts look up both kinds by name.
        out += fontDefs;
        out += extraDefs;
        out += sizeDefs;
        fontDefs.truncate(0);
        extraDefs.truncate(0);
        sizeDefs.truncate(0);
        // Written when the size changes, and ahead of the page's save, as the restore would
        // otherwise bring back the old page size.
        if (w != pageW || h != pageH) {
            pageW = w;
            pageH = h;
            out += "<< /PageSize [";
            appendNumber(out, w);
            out += ' ';
            appendNumber(out, h);
            out += "] >> setpagedevice\n";
        }
        ++pages;
        const QByteArray n = QByteArray::number(pages);
        out += "%%Page: " + n + ' ' + n + "\n/pgsave save def\n";
        out += body;
        out += "pgsave restore showpage\n";
        body.truncate(0);
        flush(false);
    }
};

PostScriptStream::PostScriptStream(ByteSink sink) : d(std::make_unique<Impl>()) {
    d->sink = std::move(sink);
}

PostScriptStream::~PostScriptStream() = default;

// Output is buffered, so a sink that fails may show up here some pages later, or not until
// finish().
bool PostScriptStream::addPage(const Page& page, const Document& document) {
    if (d->ok)
        d->page(page, document);
    return d->ok;
}

bool PostScriptStream::finish() {
    if (!d->ok)
        return false;
    // A document without pages still gets a header and prolog, with no title.
    if (!d->started)
        d->header(QString());
    d->out += "%%Trailer\n%%Pages: " + QByteArray::number(d->pages) + "\n%%EOF\n";
    d->flush(true);
    return d->ok;
}

int PostScriptStream::pageCount() const {
    return d->pages;
}

Status writePostScript(const Document& document, const QString& path) {
    const QString failed =
        QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName());
    // Writes to a temporary file that replaces the target on commit, so a failed run leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(failed, file.errorString());
    // The stream holds a reference to the file, which therefore has to outlive it. A short write
    // counts as failure.
    PostScriptStream stream(
        [&file](const char* data, qsizetype size) { return file.write(data, size) == size; });
    bool ok = true;
    for (const Page& page : document.pages)
        ok = ok && stream.addPage(page, document);
    ok = ok && stream.finish();
    if (!ok) {
        // Read first, because cancelWriting() puts its own error in place of the real one.
        const QString why = file.errorString();
        file.cancelWriting();
        return Status::failure(failed, why);
    }
    if (!file.commit())
        return Status::failure(failed, file.errorString());
    return Status::success();
}

} // namespace report
