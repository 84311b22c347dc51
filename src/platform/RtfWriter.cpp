/*
 * Builds RTF from a document block by block, and writes the header last because the font table is
 * known only after all runs have been seen. Each paragraph restates its whole paragraph format and
 * each run group its whole character format, so neither depends on what came before. Run texts and
 * font names both pass through escapeText, which keeps them 7-bit ASCII.
 */
#include "platform/RtfCodec.h"
#include "platform/codepage.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace platform::rtf {

namespace {

// The formatting a run carries into RTF.
struct RunFormat {
    // Index into the writer's font list, which is also the N of \fN.
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const RunFormat&) const = default;
};

// The reverse of the reader's conversion, rounded to whole twips: 48 units give 720.
int twips(qreal units) {
    return int(std::lround(units * kTwipsPerUnit));
}

QString familyOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

qreal pointSizeOf(const QTextCharFormat& format, const QTextDocument& document) {
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    const qreal size = document.defaultFont().pointSizeF();
    // Qt gives -1 for a font sized in pixels; 12 pt then stands in.
    return size > 0 ? size : 12;
}

// For one run only, since the font list grows while paragraphs are written. The document is held
// by reference.
class Writer {
public:
    explicit Writer(const QTextDocument& document) : document_(document) {}

    QByteArray run() {
        QByteArray body;
        // Must come before the font table is written: formatting the runs is what fills fonts_. A
        // document without text gets an empty table.
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            body += paragraph(block);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + escapeText(fonts_.at(i)) + ";}";
        out += "}\r\n\\viewkind4\\uc1\r\n" + body + "}\r\n";
        return out;
    }

private:
    // Numbers families in order of first use, so \deff0 means the first one met in the text.
    int fontIndex(const QString& family) {
        qsizetype i = fonts_.indexOf(family);
        if (i < 0) {
            fonts_.append(family);
            i = fonts_.size() - 1;
        }
        return int(i);
    }

    RunFormat formatOf(const QTextCharFormat& format) {
        RunFormat run;
        run.font = fontIndex(familyOf(format, document_));
        run.halfPoints = int(std::lround(pointSizeOf(format, document_) * 2));
        // RTF knows only on and off here: weights from Bold upwards are bold, while DemiBold is
        // written as \b0.
        run.bold = format.fontWeight() >= QFont::Bold;
        run.italic = format.fontItalic();
        run.underline = format.fontUnderline();
        return run;
    }

    static QByteArray alignment(Qt::Alignment align) {
        if (align & Qt::AlignHCenter)
            return "\\qc";
        if (align & Qt::AlignJustify)
            return "\\qj";
        if (align & (Qt::AlignRight | Qt::AlignTrailing))
            return "\\qr";
        return "\\ql";
    }

    QByteArray paragraph(const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        // \pard comes first because paragraph formatting outlives \par. Placed after the bullet
        // group it would cancel the bullet.
        QByteArray out = "\\pard" + alignment(format.alignment());
        out += "\\li" + QByteArray::number(twips(format.leftMargin()));
        out += "\\ri" + QByteArray::number(twips(format.rightMargin()));
        out += "\\fi" + QByteArray::number(twips(format.textIndent()));
        if (const QTextList* list = block.textList()) {
            // List level 2 at an indent width of 40 is 80 units, written as \pnindent1200.
            const qreal indent = list->format().indent() * document_.indentWidth();
            out += "{\\*\\pn\\pnlvlblt\\pnindent" + QByteArray::number(twips(indent)) + "{\\pntxtb\\'B7}}";
        }
        // Runs of equal formatting are written as one group each.
        QString text;
        RunFormat current;
        bool open = false;
        auto flush = [&] {
            if (open && !text.isEmpty())
                out += group(current, text);
            text.clear();
        };
        // Qt also splits fragments at differences that RunFormat does not hold, such as colour.
        // Comparing only RunFormat joins them again and keeps a placeholder whole.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const RunFormat run = formatOf(fragment.charFormat());
            if (!open || !(run == current)) {
                flush();
                current = run;
                open = true;
            }
            text += fragment.text();
        }
        flush();
        // The last block gets its \par too; the reader drops the empty paragraph this opens.
        return out + "\\par\r\n";
    }

    static QByteArray group(const RunFormat& run, const QString& text) {
        QByteArray out = "{\\f" + QByteArray::number(run.font) + "\\fs" + QByteArray::number(run.halfPoints);
        out += run.bold ? "\\b" : "\\b0";
        out += run.italic ? "\\i" : "\\i0";
        out += run.underline ? "\\ul" : "\\ulnone";
        // The space ends the last control word and is swallowed on reading, so a text that starts
        // with a letter, a digit or a space of its own stays intact.
        return out + ' ' + escapeText(text) + '}';
    }

    const QTextDocument& document_;
    QStringList fonts_;
};

} // namespace

QByteArray escapeText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\r' || u == '\n' || u == 0x2028 || u == 0x2029) {
            // CR LF is one break, so the LF is passed over.
            if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // The trailing space keeps following letters from being read as part of the word.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0xA0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            // Other control characters have no place in a letter's text.
        } else {
            bool ok = false;
            const QByteArray byte = codepage::toWindows1252(QStringView(&c, 1), &ok);
            if (ok) {
                // Always two digits, as the reader takes exactly two: "ä" becomes \'e4.
                out += "\\'" + QByteArray::number(uchar(byte.at(0)), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
            }
        }
    }
    return out;
}

QByteArray write(const QTextDocument& document) {
    return Writer(document).run();
}

} // namespace platform::rtf
