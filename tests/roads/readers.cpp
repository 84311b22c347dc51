/*
 * Reads back files the program has written, so that tests can compare their content. Database rows
 * come through SQLite, PDF and RTF text through command-line tools, and DTAUS files through a
 * parser working on fixed byte positions. The SQL and tool readers record a failure in the running
 * test themselves, whereas readDtaus reports through ok and error and leaves the verdict to its
 * caller. Each call opens its file or starts its tool anew; nothing is kept between calls.
 */
#include "roads/readers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace road::readers {

namespace {

// Runs a program with its arguments (never a shell line); answers its standard output, or fails
// the test with its error output.
QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // waitForFinished is false both when the program could not be started and when 60 seconds have
    // passed. A crash or an exit code other than 0 counts as failure too, so partial output is not
    // handed on.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        p.kill();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

QStringList sqlRows(const QString& file, const QString& sql) {
    QStringList rows;
    sqlite3* db = nullptr;
    // SQLite can hand back a connection even when opening fails; it carries the error text and
    // still has to be closed. Closing a null one does nothing.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << (db ? sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        return rows;
    }
    // Waits up to five seconds for a lock held by the program's own connection instead of failing
    // at once.
    sqlite3_busy_timeout(db, 5000);
    // Indexes of the area name the program's German collation. The reader sorts nothing by it; a
    // byte-wise stand-in lets SQLite read the schema (counts and lookups by other keys are exact).
    sqlite3_create_collation(db, "UNIQWT", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 // The common length is compared first, then the shorter text
                                 // sorts first: "ab" against "abc" gives 0 for two bytes, then 2 -
                                 // 3 = -1.
                                 const int common = std::min(la, lb);
                                 const int c = std::memcmp(a, b, size_t(common));
                                 return c != 0 ? c : la - lb;
                             });
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // The length passed is that of the UTF-8 bytes, not of the QString. Only the first statement
    // in the text is prepared and run.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList columns;
        // The type is asked before the text is fetched, since fetching may convert the value. A
        // row of 7, null and Huber becomes "7|NULL|Huber"; a "|" inside a value is not escaped.
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                columns << QStringLiteral("NULL");
            else
                columns << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
        }
        rows << columns.join(u'|');
    }
    // The loop also ends on an error such as a lock that outlasts the wait; SQLITE_DONE alone
    // means that the rows are complete.
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    // The statement goes before the connection, which SQLite refuses to close while a statement is
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The final "-" sends the text to standard output, where runTool collects it.
QString pdfText(const QString& file) {
    return QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
}

// Takes the number behind the six characters of "Pages:"; 0 when the tool failed or printed no
// such line.
int pdfPages(const QString& file) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}));
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// A line of the document itself that starts with "###" would be dropped as well.
QString rtfText(const QString& file) {
    const QString text =
        QString::fromUtf8(runTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), file}));
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (!line.startsWith(QLatin1String("###")) && line != QLatin1String("-----------------"))
            lines << line;
    return lines.join(u'\n');
}

// Stops at the first break in the structure: error then names the reason and mostly the byte, ok
// stays false, and what was read before it remains filled in.
Dtaus readDtaus(const QString& path) {
    Dtaus d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d.error = QStringLiteral("cannot open ") + path;
        return d;
    }
    const QByteArray bytes = f.readAll();
    auto decode = QStringDecoder(QStringDecoder::Latin1);
    // Latin-1 has one byte per character, so byte positions and field widths can be used directly.
    // Positions count from 0.
    auto text = [&](qsizetype at, qsizetype width) { return QString(decode(bytes.mid(at, width))); };
    auto number = [&](qsizetype at, qsizetype width, bool* ok) {
        return text(at, width).trimmed().toLongLong(ok);
    };
    auto fail = [&](const QString& why, qsizetype at) {
        d.error = why + QStringLiteral(" at byte %1").arg(at);
        return d;
    };
    // The shortest file is an A and an E record of 128 bytes each.
    if (bytes.size() < 256 || bytes.size() % 128 != 0)
        return fail(QStringLiteral("length %1 is no multiple of 128").arg(bytes.size()), 0);
    if (bytes.mid(0, 5) != "0128A")
        return fail(QStringLiteral("no A record"), 0);
    d.kind = text(5, 2);
    d.senderBlz = text(7, 8);
    d.senderKonto = text(60, 10);
    qsizetype at = 128;
    bool ok = true;
    // Positions move in steps of 128 within a length that is a multiple of 128, so looking at byte
    // at + 4 stays inside the file.
    while (at < bytes.size() && bytes.at(at + 4) == 'C') {
        const int length = int(number(at, 4, &ok));
        // A C record states 187 plus 29 for each extension: 187 means none, 245 means two.
        if (!ok || length < 187 || (length - 187) % 29 != 0)
            return fail(QStringLiteral("C record length"), at);
        const int extensions = (length - 187) / 29;
        // Two extensions fit into the second 128-byte part, four into each further one, rounded
        // up: five give 2 + (3 + 3) / 4 = 3 parts, seven give 4.
        const int parts = extensions <= 2 ? 2 : 2 + (extensions - 2 + 3) / 4;
        if (at + parts * 128 > bytes.size())
            return fail(QStringLiteral("C record cut short"), at);
        DtausC c;
        c.blz = text(at + 13, 8);
        c.konto = text(at + 21, 10);
        c.key = text(at + 44, 5);
        c.cents = number(at + 79, 11, &ok);
        if (!ok)
            return fail(QStringLiteral("amount"), at + 79);
        c.name = text(at + 93, 27).trimmed();
        const qsizetype second = at + 128;
        c.purposes << text(second + 27, 27).trimmed();
        if (int(number(second + 57, 2, &ok)) != extensions || !ok)
            return fail(QStringLiteral("number of extensions"), second + 57);
        for (int e = 0; e < extensions; ++e) {
            // Extensions 0 and 1 start at bytes 59 and 88 of the second part. Later ones fill the
            // following parts by fours: number 5 lies at at + 256 + 87, number 6 opens the next
            // part at at + 384.
            const qsizetype part =
                e < 2 ? second + 59 + e * 29 : at + 256 + ((e - 2) / 4) * 128 + ((e - 2) % 4) * 29;
            // Other kinds are skipped but still take up their place.
            if (text(part, 2) == QLatin1String("02"))
                c.purposes << text(part + 2, 27).trimmed();
        }
        d.c.push_back(c);
        at += parts * 128;
    }
    // The record after the last C must be the E record and must end the file.
    if (at + 128 != bytes.size() || bytes.mid(at, 5) != "0128E")
        return fail(QStringLiteral("no E record as the last one"), at);
    // The totals are taken as the file states them and are not added up here; a caller can compare
    // them with the C records. Seventeen digits fit into 64 bits.
    d.eCount = int(number(at + 10, 7, &ok));
    d.eSumKonto = number(at + 30, 17, &ok);
    d.eSumBlz = number(at + 47, 17, &ok);
    d.eSumCents = number(at + 64, 13, &ok);
    d.ok = true;
    return d;
}

} // namespace road::readers
