// A small reader of comma-separated files for the export tests: CR LF lines, fields in double
// quotes with doubled inner quotes, Windows-1252 bytes. A quoted field keeps its quotes out; a
// field is marked quoted by a leading "\x01" so tests can tell "" from an empty field.
#pragma once

#include "platform/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace ctest {

inline std::vector<QStringList> readCsv(const QByteArray& bytes) {
    const QString text = platform::codepage::fromWindows1252(bytes);
    std::vector<QStringList> lines;
    QStringList fields;
    QString field;
    bool inQuotes = false, quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            fields << (quoted ? QStringLiteral("\x01") : QString()) + field;
            field.clear();
            quoted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            fields << (quoted ? QStringLiteral("\x01") : QString()) + field;
            lines.push_back(fields);
            fields.clear();
            field.clear();
            quoted = false;
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ctest
