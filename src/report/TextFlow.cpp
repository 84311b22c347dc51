/*
 * Breaks each paragraph greedily: characters are measured one by one until the next would pass the
 * width, then the line is cut at a space or, failing that, inside the word.
 */
#include "report/TextFlow.h"

#include "report/Units.h"

namespace report {

QStringList wrapText(const FontSpec& font, const QString& text, double width) {
    Fonts& fonts = Fonts::instance();
    QStringList lines;
    QString all = text;
    all.remove(u'\r');
    const QStringList paragraphs = all.split(u'\n');
    for (const QString& p : paragraphs) {
        // A paragraph that fits is taken whole, so an empty one still gives an empty line; epsilon
        // absorbs rounding in the widths.
        if (width <= 0 || fonts.textWidth(font, p) <= width + units::epsilon) {
            lines.append(p);
            continue;
        }
        const qsizetype len = p.size();
        qsizetype pos = 0;
        while (pos < len) {
            const qsizetype start = pos;
            qsizetype lastSpace = -1;
            double w = 0;
            qsizetype i = pos;
            while (i < len) {
                const double cw = fonts.textWidth(font, QStringView(p).mid(i, 1));
                // The first character is taken even when wider than the line, or pos would never
                // advance. With room for three equal characters, "abcdef" becomes "abc" and "def".
                if (w + cw > width + units::epsilon && i > start)
                    break;
                w += cw;
                if (p[i] == u' ')
                    lastSpace = i;
                ++i;
            }
            if (i >= len) {
                lines.append(p.mid(start));
                break;
            }
            if (lastSpace > start) {
                QString line = p.mid(start, lastSpace - start);
                while (line.endsWith(u' '))
                    line.chop(1);
                lines.append(line);
                pos = lastSpace + 1;
            } else if (p[i] == u' ') {
                lines.append(p.mid(start, i - start));
                pos = i;
            } else {
                lines.append(p.mid(start, i - start));
                pos = i;
            }
            // Spaces at a break belong to neither line.
            while (pos < len && p[pos] == u' ')
                ++pos;
        }
    }
    return lines;
}

} // namespace report
