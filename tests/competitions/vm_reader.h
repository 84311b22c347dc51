// An independent reader of the association report file, written from its column table: CR LF
// after every line, a header of 32 names joined by ";" (none after the last), then lines of 32
// values each followed by ";", in Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ctest {

inline const QStringList kVmSpalten = {"MIID",      "MLSTATUS",    "MLGRUND",      "MLDATUM",
                                       "MLVERMERK", "MITGLNR",     "MITITEL",      "MINAME",
                                       "MIVORNAME", "MISTRAßE",    "MILAND",       "MIPLZ",
                                       "MIORT",     "MIGEBDAT",    "MIGESCHLECHT", "MINATIONAL",
                                       "MIMITGLNR", "VEABK",       "VEABKNAME",    "VEANSPRECHPARTNER",
                                       "VESTR",     "VEPLZ",       "VEORT",        "VEFAX",
                                       "VETELEFON", "VEVEREINSNR", "MIPASS",       "MLMIBUCH",
                                       "MLWKPASS",  "MLZUM",       "MLGEBORT",     "MLZUS1"};

struct VmDatei {
    QString error; // empty when the bytes follow the format
    QStringList header;
    std::vector<QStringList> lines;

    // The value of a column (by its name) in line `line`.
    QString at(int line, const QString& column) const {
        return lines[size_t(line)][kVmSpalten.indexOf(column)];
    }
};

// Windows-1252 bytes as text: the bytes 0x80 to 0x9F from the code page's table, the others as
// their Latin-1 characters.
inline QString decode1252(const QByteArray& bytes) {
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

inline VmDatei readVm(const QByteArray& bytes) {
    VmDatei d;
    const QString all = decode1252(bytes);
    if (!all.endsWith(QStringLiteral("\r\n"))) {
        d.error = QStringLiteral("no CR LF at the end");
        return d;
    }
    QStringList lines = all.split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString& l : lines)
        if (l.contains(u'\r') || l.contains(u'\n')) {
            d.error = QStringLiteral("a line break that is not CR LF");
            return d;
        }
    if (lines.isEmpty()) {
        d.error = QStringLiteral("no header");
        return d;
    }
    d.header = lines.takeFirst().split(u';');
    if (d.header != kVmSpalten)
        d.error = QStringLiteral("header: ") + d.header.join(u'|');
    for (const QString& l : lines) {
        if (!l.endsWith(u';')) {
            d.error = QStringLiteral("no ';' after the last value: ") + l;
            return d;
        }
        QStringList values = l.split(u';');
        values.removeLast();
        if (values.size() != kVmSpalten.size()) {
            d.error = QStringLiteral("%1 values: ").arg(values.size()) + l;
            return d;
        }
        d.lines.push_back(values);
    }
    return d;
}

} // namespace ctest
