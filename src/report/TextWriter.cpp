/*
 * Turns the rows of a data source into a quoted, separated text file. writeTextFile resolves the
 * field names to columns, opens the file, writes the name line for a mail merge and then one
 * textFileLine per row, which joins the textFileValue of each column. Bytes go through a
 * QSaveFile, so the target changes only at the final commit.
 */
#include "report/TextWriter.h"

#include "platform/codepage.h"
#include "report/Format.h"

#include <QFileInfo>
#include <QSaveFile>

namespace report {
namespace {

QString quoted(const QString& s) {
    QString out = s;
    // The text a "b" comes out as "a ""b""".
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

bool needsQuotes(const QString& s, QChar separator) {
    return s.contains(separator) || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

QString textFileValue(const QVariant& value, QChar separator) {
    // Null gives an empty field without the quotes that text gets.
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = format::defaultText(value);
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar)
        return quoted(text);
    // A number such as 1,5 is quoted in the comma-separated file but stays bare between
    // semicolons.
    return needsQuotes(text, separator) ? quoted(text) : text;
}

QString textFileLine(const QVariantList& values, QChar separator) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += separator;
        line += textFileValue(values[i], separator);
    }
    return line;
}

Status writeTextFile(const DataSource& data, const QStringList& fields, TextFileKind kind,
                     const QString& path, TextEncoding encoding) {
    const QChar separator = kind == TextFileKind::Delimited ? u';' : u',';
    // Columns are looked up before the file is opened, so an unknown field leaves the disk
    // untouched.
    QList<int> columns;
    for (const QString& f : fields) {
        const int c = data.columnIndex(f.trimmed());
        if (c < 0)
            return Status::failure(QStringLiteral("Feld %1 ist nicht vorhanden.").arg(f.trimmed()));
        columns.append(c);
    }
    const QString failed =
        QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(failed, file.errorString());
    auto put = [&](const QString& line) {
        const QString withEnd = line + QStringLiteral("\r\n");
        // The result is not checked here: QSaveFile remembers a failed write, and commit then
        // returns false and keeps the old file.
        file.write(encoding == TextEncoding::Windows1252 ? platform::codepage::toWindows1252(withEnd) : withEnd.toUtf8());
    };
    if (kind == TextFileKind::MailMerge) {
        QStringList names;
        for (const QString& f : fields)
            names.append(needsQuotes(f.trimmed(), separator) ? quoted(f.trimmed()) : f.trimmed());
        put(names.join(separator));
    }
    const int rows = data.rowCount();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values.clear();
        for (int c : columns)
            values.append(data.value(r, c));
        put(textFileLine(values, separator));
    }
    if (!file.commit())
        return Status::failure(failed, file.errorString());
    return Status::success();
}

} // namespace report
