/*
 * Writes a small table to text files and checks the result both as raw bytes and as fields read
 * back. sample supplies the rows, writeTextFile writes them into a temporary folder, and readAll
 * fetches the bytes, which parse splits again without using any code of the writer. That way
 * quoting, separators and line ends are checked against an independent reading, while the byte
 * comparisons settle the encoding.
 */
#include "report/TextWriter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// An independent reader of the files: fields and lines, with quoted fields that may hold the
// separator, line breaks and doubled quotes. Each field keeps whether it was quoted.
QList<QStringList> parse(const QString& text, QChar sep) {
    // Quoted fields come back with "Q:" in front, so an empty text ("Q:") differs from a missing
    // value (""). A line counts only once its CR LF has been read; anything after the last one is
    // not returned, so a file without a final line end loses its last line here.
    QList<QStringList> lines;
    QStringList fields;
    QString cur;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Two quotes inside a quoted field stand for one, so the second is skipped. This has
            // to be tested before the single quote, which ends the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            inQuotes = wasQuoted = true;
        } else if (c == sep) {
            fields << (wasQuoted ? "Q:" : "") + cur;
            cur.clear();
            wasQuoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields << (wasQuoted ? "Q:" : "") + cur;
            lines << fields;
            fields.clear();
            cur.clear();
            wasQuoted = false;
            ++i;
        } else {
            cur += c;
        }
    }
    return lines;
}

TableSource sample() {
    TableSource t({"fname", "vname", "geboren", "beitrag", "aktiv", "bemerkung"});
    // The remark holds quotes, a semicolon and a line break at once, everything that could split a
    // field wrongly. The second row adds missing values, an empty text and a whole number.
    t.appendRow({"Müller", "Jürgen", QDate(1970, 5, 3), 12.5, true, "sagt \"Hallo\"; dann\r\nneue Zeile"});
    t.appendRow({"Groß, Eva", QVariant(), QVariant(), 3, false, ""});
    return t;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TextWriter, SemicolonFileQuotesTextAndParsesBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("MITGL.TXT");
    // The blanks around vname check that field names are trimmed before they are looked up.
    const QStringList fields = {"fname", " vname ", "geboren", "beitrag", "aktiv", "bemerkung"};
    ASSERT_TRUE(writeTextFile(sample(), fields, TextFileKind::Delimited, path).ok());
    const QByteArray bytes = readAll(path);
    // One byte for each umlaut shows the default encoding, which is why the text is read back as
    // Latin-1.
    EXPECT_TRUE(bytes.startsWith("\"M\xFCller\";\"J\xFCrgen\";03.05.1970;12,5;Ja;")) << bytes.toStdString();
    const QList<QStringList> lines = parse(QString::fromLatin1(bytes), ';');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringList({"Q:Müller", "Q:Jürgen", "03.05.1970", "12,5", "Ja",
                                     "Q:sagt \"Hallo\"; dann\r\nneue Zeile"}));
    EXPECT_EQ(lines[1], QStringList({"Q:Groß, Eva", "", "", "3", "Nein", "Q:"}));
}

TEST(TextWriter, MailMergeFileHasFieldNamesAndQuotesNumbersHoldingTheSeparator) {
    QTemporaryDir dir;
    const QString path = dir.filePath("MITGL.CSV");
    ASSERT_TRUE(writeTextFile(sample(), {"fname", "beitrag", "aktiv"}, TextFileKind::MailMerge, path).ok());
    const QList<QStringList> lines = parse(QString::fromLatin1(readAll(path)), ',');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringList({"fname", "beitrag", "aktiv"}));
    // The decimal comma is also the separator here, so 12,5 must be quoted while 3 stays bare. In
    // the semicolon file 12,5 needs no quotes.
    EXPECT_EQ(lines[1], QStringList({"Q:Müller", "Q:12,5", "Ja"}));
    EXPECT_EQ(lines[2], QStringList({"Q:Groß, Eva", "3", "Nein"}));

    ASSERT_TRUE(writeTextFile(sample(), {"fname"}, TextFileKind::MailMerge, path, TextEncoding::Utf8).ok());
    // The exact bytes show two bytes for each umlaut, no byte order mark at the start and a CR LF
    // after the last line. The second write replaces the earlier content of the file.
    EXPECT_EQ(readAll(path), QByteArray("fname\r\n\"M\xC3\xBCller\"\r\n\"Gro\xC3\x9F, Eva\"\r\n"));
}

TEST(TextWriter, UnknownFieldWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("alt.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alt");
    f.close();
    // The first field exists and only the second is unknown, so the names have to be checked
    // before the file is opened for writing; otherwise the old content would be gone.
    const Status s = writeTextFile(sample(), {"fname", "ort"}, TextFileKind::Delimited, path);
    EXPECT_EQ(s.message, "Feld ort ist nicht vorhanden.");
    EXPECT_EQ(readAll(path), QByteArray("alt"));
}
