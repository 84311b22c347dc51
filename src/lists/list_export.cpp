/*
 * Runs a list query and writes its rows to a CSV file or a spreadsheet, with the outcome and the
 * row count in an ExportRun. exportList moves to the first row and finds the columns; the writers
 * take over with the query on that row, so they write a row before they advance. CSV rows gather
 * in a buffer that goes to the file in chunks, while the spreadsheet is built completely and saved
 * at the end. A list without rows ends before a file is opened.
 */
#include "lists/list_export.h"

#include "engine/QueryRows.h"
#include "platform/Biff5Writer.h"
#include "platform/codepage.h"
#include "report/Format.h"
#include "report/TextWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cstring>

namespace lists {

namespace {

QString cannotWrite(const QString& path) {
    return QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName());
}

// The comma-separated file of the report layer's mail-merge writer, built row by row into one
// buffer of Windows-1252 bytes: the common kinds of value are written straight from the query's
// values (a date by its digits, an amount by Money's own digits, no locale consulted), the rare
// ones through the report layer's value form.
class CsvRows {
public:
    static constexpr char kSeparator = ',';

    // Names are quoted only where a separator, quote or line break requires it, whereas text
    // values are quoted in every case.
    void header(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0)
                out_.append(kSeparator);
            const QString name = names[i].trimmed();
            if (name.contains(QLatin1Char(kSeparator)) || name.contains(u'"') || name.contains(u'\n') ||
                name.contains(u'\r'))
                quoted(name);
            else
                platform::codepage::appendWindows1252(out_, name);
        }
        endLine();
    }
    void separator() { out_.append(kSeparator); }
    // Null leaves the field empty, while an empty text gives a pair of quotes, so the two can be
    // told apart. The values Null, a"b and 5 make the line ,"a""b",5 in the file.
    void value(const engine::Value& v) {
        using K = engine::Value::Kind;
        switch (v.kind()) {
        case K::Null:
            return;
        case K::Text:
        case K::Memo:
            quoted(v.toText());
            return;
        case K::Integer: {
            // A 64-bit integer needs at most 20 characters with its sign. to_chars writes no
            // terminating zero, so the length comes from the end pointer.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, v.toInt()).ptr;
            out_.append(digits, qsizetype(end - digits));
            return;
        }
        case K::Money:
            // Always two decimals after a comma, so always quoted.
            quoted(v.toMoney().toString(2, false));
            return;
        case K::Logical:
            out_.append(v.toBool() ? "Ja" : "Nein");
            return;
        case K::Date: {
            const engine::Date d = v.toDate();
            const QDate q = d.qdate();
            if (d.isEmpty())
                return;
            // The fixed layout has room for four year digits; a date outside this range takes the
            // general form after the switch.
            if (q.year() >= 1 && q.year() <= 9999) {
                // For 5 March 2024 the divisions give 0 and 5, 0 and 3, then 2, 0, 2 and 4, so the
                // field reads 05.03.2024.
                char text[10] = {char('0' + q.day() / 10),
                                 char('0' + q.day() % 10),
                                 '.',
                                 char('0' + q.month() / 10),
                                 char('0' + q.month() % 10),
                                 '.',
                                 char('0' + q.year() / 1000),
                                 char('0' + q.year() / 100 % 10),
                                 char('0' + q.year() / 10 % 10),
                                 char('0' + q.year() % 10)};
                out_.append(text, sizeof text);
                return;
            }
            break;
        }
        case K::Number:
        case K::DateTime:
            break;
        }
        platform::codepage::appendWindows1252(out_, report::textFileValue(v.toVariant(), QChar(kSeparator)));
    }
    void endLine() { out_.append("\r\n", 2); }

    qsizetype size() const { return out_.size(); }
    const QByteArray& bytes() const { return out_; }
    void clear() { out_.clear(); }

private:
    // In double quotes, quotes inside doubled.
    void quoted(const QString& text) {
        out_.append('"');
        const qsizetype from = out_.size();
        platform::codepage::appendWindows1252(out_, text);
        // Only the bytes just appended are searched, and the copy is made only if they hold a
        // quote. The text 12" Rohr ends up as "12"" Rohr".
        if (std::memchr(out_.constData() + from, '"', size_t(out_.size() - from))) {
            const QByteArray inner = out_.mid(from);
            out_.truncate(from);
            for (char c : inner) {
                out_.append(c);
                if (c == '"')
                    out_.append('"');
            }
        }
        out_.append('"');
    }

    QByteArray out_;
};

// The rows from the current one (the query stands on its first row) into the file.
ExportRun writeCsv(engine::QueryRows& rows, const QStringList& columns, const QList<int>& index,
                   const QString& path) {
    ExportRun run;
    // QSaveFile writes to a temporary file and puts it in the target's place on commit, so a
    // failed run leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        run.end = ExportRun::End::WriteFailed;
        run.writeError = report::Status::failure(cannotWrite(path), file.errorString());
        return run;
    }
    // One mebibyte. The size is tested after a whole row, so the buffer can exceed it by part of a
    // row.
    constexpr qsizetype kChunk = 1 << 20;
    CsvRows csv;
    csv.header(columns);
    bool written = true;
    for (bool more = true; more;) {
        for (qsizetype i = 0; i < index.size(); ++i) {
            if (i > 0)
                csv.separator();
            csv.value(rows.value(index[i]));
        }
        csv.endLine();
        ++run.rows;
        if (csv.size() >= kChunk) {
            // The old value is joined in after the write, so one failure is remembered while later
            // chunks are still attempted; it is evaluated after the last row.
            written = file.write(csv.bytes()) == csv.size() && written;
            csv.clear();
        }
        auto next = rows.next();
        if (!next) {
            // The rows written so far are discarded, though run.rows still counts them.
            file.cancelWriting();
            run.end = ExportRun::End::QueryFailed;
            run.queryError = next.error();
            return run;
        }
        more = *next;
    }
    // Writes what is left since the last chunk. If nothing is left, zero bytes are written and the
    // comparison still holds.
    written = file.write(csv.bytes()) == csv.size() && written;
    // After a failed write commit is not called, and the temporary file is dropped with the
    // QSaveFile.
    if (!written || !file.commit()) {
        run.end = ExportRun::End::WriteFailed;
        run.writeError = report::Status::failure(cannotWrite(path), file.errorString());
    }
    return run;
}

// A value as the report layer reads a cursor's value: money keeps its type.
QVariant reportValue(const engine::Value& v) {
    return v.kind() == engine::Value::Kind::Money ? QVariant::fromValue(v.toMoney()) : v.toVariant();
}

// The file is written after the last row has been read, so a query failure on the way leaves no
// partial file behind.
ExportRun writeXls(engine::QueryRows& rows, const QStringList& columns, const QList<int>& index,
                   const QString& path) {
    ExportRun run;
    platform::Biff5Writer book(columns);
    QVariantList values;
    for (bool more = true; more;) {
        values.clear();
        for (int c : index)
            values << report::format::spreadsheetCell(reportValue(rows.value(c)));
        book.addRow(values);
        ++run.rows;
        auto next = rows.next();
        if (!next) {
            run.end = ExportRun::End::QueryFailed;
            run.queryError = next.error();
            return run;
        }
        more = *next;
    }
    QString error;
    if (!book.save(path, &error)) {
        run.end = ExportRun::End::WriteFailed;
        run.writeError = report::Status::failure(cannotWrite(path), error);
    }
    return run;
}

// For runs that end before a writer starts; the row count keeps its initial value.
ExportRun ended(ExportRun::End end, engine::EngineError error = {}) {
    ExportRun run;
    run.end = end;
    run.queryError = std::move(error);
    return run;
}

} // namespace

ExportRun exportList(const engine::Database& db, const ListQuery& list, ExportKind kind, const QString& path,
                     const std::function<bool()>& beforeWrite) {
    auto rows = engine::QueryRows::open(db, list.query);
    if (!rows)
        return ended(ExportRun::End::QueryFailed, rows.error());
    auto first = rows->next();
    if (!first)
        return ended(ExportRun::End::QueryFailed, first.error());
    // Tested before beforeWrite is called, so the user is not asked about an empty list.
    if (!*first)
        return ended(ExportRun::End::NoRows);
    // Positions are looked up once and used for each row. The first unknown column ends the run as
    // WriteFailed with the field's name, before a file is opened.
    QList<int> index;
    for (const QString& c : list.columns) {
        index << rows->fieldIndex(c.trimmed());
        if (index.back() < 0) {
            ExportRun run = ended(ExportRun::End::WriteFailed);
            run.writeError =
                report::Status::failure(QStringLiteral("Feld %1 ist nicht vorhanden.").arg(c.trimmed()));
            return run;
        }
    }
    if (beforeWrite) {
        // Nothing of the area stays locked while the user is asked.
        rows->restart();
        if (!beforeWrite())
            return ended(ExportRun::End::Stopped);
        // After the restart the query stands before its first row again. The data may have changed
        // during the question, so failure and emptiness are tested a second time; the column
        // positions stay valid because the query is the same.
        first = rows->next();
        if (!first)
            return ended(ExportRun::End::QueryFailed, first.error());
        if (!*first)
            return ended(ExportRun::End::NoRows);
    }
    return kind == ExportKind::Csv ? writeCsv(*rows, list.columns, index, path)
                                   : writeXls(*rows, list.columns, index, path);
}

} // namespace lists
