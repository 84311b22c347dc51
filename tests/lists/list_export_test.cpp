// The export of a list query written straight from its rows: byte for byte the file that the
// result cursor and the report layer's writers give for the same query (awkward values and the
// wizard's own lists, CSV and Excel), and what an export leaves when it stops, finds nothing, or
// fails while writing.
#include "list_fixture_rows.h"

#include "engine/Cursor.h"
#include "engine/SqlFunctions.h"
#include "lists/list_export.h"
#include "lists/list_queries.h"
#include "platform/Biff5Writer.h"
#include "report/CursorSource.h"
#include "report/Format.h"
#include "report/TextWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace ltest {
namespace {

using engine::Value;
using lists::ExportKind;
using lists::ExportRun;

// Runs each query along two paths and compares the files byte for byte: throughCursor() goes
// through a result cursor and the report layer, streamed() through lists::exportList(). The two
// write to different file names, so one result cannot be taken for the other. awkward() supplies
// the table and query that most tests share, and some of them alter its SQL or its column list to
// provoke an empty result or an error.
class ListExport : public ListRowsTest {
protected:
    // The file as the result cursor gives it: the query run into a cursor, its rows written by
    // the report layer's text writer or into the workbook cell by cell.
    QByteArray throughCursor(const lists::ListQuery& q, ExportKind kind) {
        auto cur = engine::Cursor::openQuery(db(), q.query, QStringLiteral("curVergleich"));
        EXPECT_TRUE(cur.ok()) << (cur ? "" : cur.error().detail.toStdString());
        // The empty result of a failed query is caught by the callers, which demand a non-empty
        // file before they compare.
        if (!cur)
            return {};
        const report::CursorSource data(**cur);
        const QString path = QDir(home()).filePath("cursor.out");
        if (kind == ExportKind::Csv) {
            EXPECT_TRUE(report::writeTextFile(data, q.columns, report::TextFileKind::MailMerge, path).ok());
            return bytes(path);
        }
        platform::Biff5Writer book(q.columns);
        for (int r = 0; r < data.rowCount(); ++r) {
            QVariantList cells;
            // The cells follow the order of q.columns and are looked up by name, so the order in
            // the SELECT does not matter.
            for (const QString& c : q.columns)
                cells << report::format::spreadsheetCell(data.value(r, data.columnIndex(c)));
            book.addRow(cells);
        }
        return book.workbook();
    }
    // Expects the export to be written and puts both error texts into the failure message. It
    // passes no callback, so nothing can stop the run.
    QByteArray streamed(const lists::ListQuery& q, ExportKind kind) {
        const QString path = QDir(home()).filePath("streamed.out");
        const ExportRun run = lists::exportList(db(), q, kind, path);
        EXPECT_EQ(run.end, ExportRun::End::Written)
            << run.queryError.detail.toStdString() << run.writeError.message.toStdString();
        return bytes(path);
    }

    // A table of awkward values and the list query over it (an expression without a layout and a
    // bound caption among the columns).
    lists::ListQuery awkward() {
        using namespace engine;
        TableDef t;
        t.name = "sonderwerte";
        t.fields = {I("nr"),     C("txt", 40), M("memo"), I("anzahl"), N("wert", 10, 3),
                    Y("betrag"), D("datum"),   T("zeit"), L("ja")};
        EXPECT_TRUE(db().createTable("area", t).ok());
        const Value null;
        // The rows probe the edges of each type: quotes, commas and line breaks in texts,
        // characters outside the code page, NULL next to empty values, and the first and last
        // date. 2147483648 is one more than 32 bits hold, and the large negative number still fits
        // into 64 bits when doubled.
        const std::vector<std::vector<Value>> rows = {
            {1, "Müller, \"Hans\"", "Zeile 1\r\nZeile 2; ß € ¤", -7, 12.5, Money::fromCents(-123450),
             *Date::fromStorage("2009-12-24"), *DateTime::fromStorage("2024-02-29T13:05:09"), true},
            {2, "Łódź 😀 – „Gänsefüßchen“", "", 0, -0.125, Money::fromUnits(45), Date::empty(), null, false},
            {3, null, null, null, null, null, null, null, null},
            {4, "  Leerzeichen  ", "a,b;c\"d", 2147483648LL, 1e-4, Money::fromCents(-1),
             *Date::fromStorage("0001-01-01"), *DateTime::fromStorage("1999-12-31T23:59:59"), true},
            {5, "", "\n", -922337203685477580LL, 123456.75, Money::fromWhole(1234567),
             *Date::fromStorage("9999-12-31"), DateTime::empty(), false},
        };
        for (const auto& r : rows)
            sql("INSERT INTO area.sonderwerte VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", r);
        lists::ListQuery q;
        q.columns = QStringList{"txt",    "memo",  "anzahl", "doppelt", "gemischt",  "wert",
                                "betrag", "datum", "zeit",   "ja",      "rptCaption"};
        // nr is not exported but fixes the order of the rows. doppelt and gemischt have no field
        // layout, and gemischt is NULL, 5, NULL, 2.5, NULL from row to row. Other tests replace
        // "ORDER BY" and "? AS rptCaption" in this text, so both must stay in it as written.
        q.query.sql = "SELECT txt, memo, anzahl, anzahl * 2 AS doppelt, CASE nr WHEN 2 THEN 5 WHEN 4 THEN "
                      "2.5 END AS gemischt, wert, betrag, datum, zeit, ja, ? AS rptCaption FROM sonderwerte "
                      "ORDER BY nr";
        q.query.params = {Value("Sonder, \"Liste\"")};
        q.query.fields = {engine::C("rptcaption", 20)};
        return q;
    }
};

TEST_F(ListExport, AwkwardValuesAreWrittenAsTheResultCursorWritesThem) {
    const lists::ListQuery q = awkward();
    for (ExportKind kind : {ExportKind::Csv, ExportKind::Xls}) {
        SCOPED_TRACE(kind == ExportKind::Csv ? "CSV" : "XLS");
        const QByteArray before = throughCursor(q, kind);
        // Two empty files would be equal too, so the comparison means something only with this
        // check before it.
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(streamed(q, kind), before);
    }
    // What the rows came to: quoting, code page (a character without a byte as "?"), the date,
    // amount and logical forms, the empty date, NULL.
    const QList<QByteArray> lines = streamed(q, ExportKind::Csv).split('\n');
    ASSERT_EQ(lines.size(), 1 + 5 + 2 + 1); // two line breaks inside values
    EXPECT_EQ(lines[0], "txt,memo,anzahl,doppelt,gemischt,wert,betrag,datum,zeit,ja,rptCaption\r");
    EXPECT_EQ(lines[1], "\"M\xFCller, \"\"Hans\"\"\",\"Zeile 1\r");
    EXPECT_EQ(lines[2], "Zeile 2; \xDF \x80 \xA4\",-7,-14,,\"12,5\",\"-1234,50\",24.12.2009,"
                        "29.02.2024 13:05:09,Ja,\"Sonder, \"\"Liste\"\"\"\r");
    // Ł, ź and the emoji each become one "?". The letters d and c are written as \x64 and \x63,
    // since a hex escape in C++ would otherwise take them in as further digits. The empty memo is
    // written as "", while the empty date and the NULL time leave nothing between the commas.
    EXPECT_EQ(lines[3],
              "\"?\xF3\x64? ? \x96 \x84G\xE4nsef\xFC\xDF\x63hen\x93\",\"\",0,0,5,\"-0,125\",\"0,00\",,,"
              "Nein,\"Sonder, \"\"Liste\"\"\"\r");
    // NULL leaves every field empty, even the logical one, which is not turned into "Nein". The
    // caption is bound to the query and so appears in this row too.
    EXPECT_EQ(lines[4], ",,,,,,,,,,\"Sonder, \"\"Liste\"\"\"\r");
    // The column without a layout is a whole number by its first value: 2,5 is rounded.
    EXPECT_EQ(lines[5], "\"  Leerzeichen  \",\"a,b;c\"\"d\",2147483648,4294967296,3,\"0,0001\",\"-0,01\","
                        "01.01.0001,31.12.1999 23:59:59,Ja,\"Sonder, \"\"Liste\"\"\"\r");
    // The entry begins with the closing quote of the memo, whose whole value is a line break.
    // Doubling -922337203685477580 gives -1844674407370955160 without overflow.
    EXPECT_EQ(lines[7], "\",-922337203685477580,-1844674407370955160,,\"123456,75\",\"1234567,00\","
                        "31.12.9999,,Nein,\"Sonder, \"\"Liste\"\"\"\r");
}

TEST_F(ListExport, TheWizardsListsAreWrittenAsTheResultCursorWritesThem) {
    // Puts a comma and quotes into a member's name, so that the lists of the real tables need
    // quoting as well.
    sql("UPDATE mitgl SET fname = 'Meyer, \"Carl\"' WHERE mkqnr = 'K3'");
    const struct {
        const char* pool;
        const char* type;
        bool grouped;
        const char* group;
    } lists[] = {{"Mitglieder", "Kurzliste", false, ""},         {"Mitglieder", "Adressliste", false, ""},
                 {"Mitglieder", "Adressliste", true, "plz"},     {"Mitglieder", "Telefonliste", false, ""},
                 {"Funktionsträger", "Telefonliste", false, ""}, {"Wettkampfdaten", "Kurzliste", false, ""},
                 {"Mitgliederehrungen", "Kurzliste", false, ""}};
    for (const auto& l : lists) {
        SCOPED_TRACE(std::string(l.pool) + " " + l.type + (l.grouped ? " grouped" : ""));
        lists::ListChoices c;
        c.pool = QString::fromUtf8(l.pool);
        c.listType = QString::fromUtf8(l.type);
        c.grouped = l.grouped;
        c.groupKey = QString::fromUtf8(l.group);
        c.currentYear = year();
        // The queries are built by buildListQuery() for an export, so both paths run the same SQL
        // and columns.
        c.forExport = true;
        auto q = lists::buildListQuery(c);
        ASSERT_TRUE(q.ok()) << q.error().message.toStdString();
        for (ExportKind kind : {ExportKind::Csv, ExportKind::Xls}) {
            const QByteArray before = throughCursor(*q, kind);
            ASSERT_FALSE(before.isEmpty());
            EXPECT_EQ(streamed(*q, kind), before) << (kind == ExportKind::Csv ? "CSV" : "XLS");
        }
    }
}

TEST_F(ListExport, NothingFoundStoppedOrFailedLeavesTheTargetAsItWas) {
    const lists::ListQuery q = awkward();
    const QString path = QDir(home()).filePath("liste.csv");
    write(path, "alt\r\n");
    bool asked = false;
    // Answers the question with a refusal and notes that it was asked, which separates "no rows"
    // from "stopped".
    auto no = [&] {
        asked = true;
        return false;
    };

    lists::ListQuery none = q;
    none.query.sql.replace("ORDER BY", "WHERE nr > 99 ORDER BY");
    for (ExportKind kind : {ExportKind::Csv, ExportKind::Xls}) {
        // Without rows the export ends before the question, so the user is not asked about a file
        // that would not be written.
        EXPECT_EQ(lists::exportList(db(), none, kind, path, no).end, ExportRun::End::NoRows);
        EXPECT_FALSE(asked);
        EXPECT_EQ(lists::exportList(db(), q, kind, path, no).end, ExportRun::End::Stopped);
        EXPECT_TRUE(asked);
        // Reset, so that the second kind of file starts with the same condition.
        asked = false;
    }
    EXPECT_EQ(bytes(path), "alt\r\n");

    // The query fails at its fourth row, after three rows were written out.
    lists::ListQuery failing = q;
    // SQLite's abs() raises an overflow error for the smallest 64-bit integer, and the CASE limits
    // this to row 4. The number is written as a subtraction because 9223372036854775808 is too
    // large for an integer literal and would be read as a floating-point value.
    failing.query.sql.replace(
        "? AS rptCaption", "? AS rptCaption, CASE WHEN nr = 4 THEN abs(-9223372036854775807 - 1) END AS x");
    for (ExportKind kind : {ExportKind::Csv, ExportKind::Xls}) {
        const ExportRun run = lists::exportList(db(), failing, kind, path);
        EXPECT_EQ(run.end, ExportRun::End::QueryFailed);
        EXPECT_FALSE(run.queryError.message.isEmpty());
    }
    // The rows read before the error must not have reached the target, which still has its old
    // content.
    EXPECT_EQ(bytes(path), "alt\r\n");

    // A field the query does not have, and a target that is a folder.
    lists::ListQuery unknown = q;
    unknown.columns << "fehlt";
    const ExportRun missing = lists::exportList(db(), unknown, ExportKind::Csv, path);
    // The query itself runs without an error, so a column that it does not supply is reported as a
    // write error with the name of the field.
    EXPECT_EQ(missing.end, ExportRun::End::WriteFailed);
    EXPECT_EQ(missing.writeError.message, "Feld fehlt ist nicht vorhanden.");
    EXPECT_EQ(bytes(path), "alt\r\n");
    // The folder contains another folder, so it is not empty, and the last check shows that the
    // failed export has left its content in place.
    ASSERT_TRUE(QDir(home()).mkpath("ordner.csv/inhalt"));
    for (ExportKind kind : {ExportKind::Csv, ExportKind::Xls}) {
        const ExportRun run = lists::exportList(db(), q, kind, QDir(home()).filePath("ordner.csv"));
        EXPECT_EQ(run.end, ExportRun::End::WriteFailed);
        EXPECT_EQ(run.writeError.message, "Datei ordner.csv kann nicht geschrieben werden.");
    }
    EXPECT_TRUE(QFileInfo(QDir(home()).filePath("ordner.csv/inhalt")).isDir());
}

TEST_F(ListExport, WhileTheUserIsAskedAnotherProgramMayWriteAndItsRowIsExported) {
    const lists::ListQuery q = awkward();
    const QString path = QDir(home()).filePath("liste.csv");
    write(path, "alt\r\n");
    // Runs as the callback of the export and writes through a second connection with no busy
    // timeout, so a lock held by the export that excludes writers would make the insert fail at
    // once. Returning true lets the export go on.
    auto otherProgramWrites = [&] {
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(db().areaPath().toUtf8().constData(), &other), SQLITE_OK);
        // SQLite functions belong to one connection, so the new one needs its own registration.
        engine::registerGermanFunctions(other);
        const int rc = sqlite3_exec(other, "INSERT INTO sonderwerte (nr, txt) VALUES (6, 'Nachzügler')",
                                    nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
        return true;
    };
    const ExportRun run = lists::exportList(db(), q, ExportKind::Csv, path, otherProgramWrites);
    EXPECT_EQ(run.end, ExportRun::End::Written);
    // Five rows from awkward() and the one inserted during the question: the exported rows must
    // reflect the table after the answer.
    EXPECT_EQ(run.rows, 6);
    EXPECT_TRUE(bytes(path).contains("\"Nachz\xFCgler\""));
}

} // namespace
} // namespace ltest
