// The list wizard's results over a large area. First the member short list with a condition
// and two sort fields, into the result cursor curKurzListe, against the same SQL stepped raw
// through the SQLite API. Then the address list exported as CSV file, from its query to the
// file written, against the sqlite3 shell writing the same select as CSV (`sqlite3 -csv`, with
// the program's collation loaded); and the same list as Excel file beside the raw select.
// Interleaved rounds, medians; the ratios and how the times grow from one size to the next.
//
//   build/bench/list_query_bench [members...]   (default: 10000 100000)
#include "bench_area.h"
#include "bench_rounds.h"
#include "datastore/area_schema.h"
#include "engine/Cursor.h"
#include "forms/filter_text.h"
#include "lists/list_export.h"
#include "lists/list_queries.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The query's rows stepped with every column read, values bound as the engine binds them.
bool rawRun(sqlite3* db, const engine::Query& q, int* rows) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < int(q.params.size()); ++i)
        engine::bindValue(st, i + 1, q.params[size_t(i)]);
    *rows = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    return *rows >= 0;
}

// The select with its bound values written in as SQL literals, for the shell.
QString withLiterals(const engine::Query& q) {
    QString out;
    size_t next = 0;
    bool inText = false;
    for (QChar c : q.sql) {
        if (c == u'\'')
            inText = !inText;
        if (c != u'?' || inText || next >= q.params.size()) {
            out += c;
            continue;
        }
        const engine::Value& v = q.params[next++];
        if (v.isNull())
            out += QStringLiteral("NULL");
        else if (v.isNumeric())
            out += v.toText();
        else
            out += u'\'' + QString(v.toText()).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return out;
}

// The shell writes the select's rows with a header line as CSV into `path`.
bool shellCsv(const QString& container, const QString& sql, const QString& path) {
    QProcess p;
    p.setStandardOutputFile(path);
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), QStringLiteral("-csv"), QStringLiteral("-header"),
             QStringLiteral("-cmd"), QStringLiteral(".load %1 vareno_german_init").arg(VARENO_SHELL_GERMAN),
             container, sql});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int lineCount(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : -1;
}

struct Figures {
    int members = 0;
    double ours = 0, raw = 0, csv = 0, shell = 0, xls = 0, xlsRaw = 0;
};

engine::Result<lists::ListQuery> listQuery(const QString& type, const QString& conditionText) {
    const int year = QDate::currentDate().year();
    auto condition = forms::parseFilterText(
        conditionText, *forms::PoolExpressions::of(QStringLiteral("Mitglieder"), datastore::area_table),
        year);
    if (!condition)
        return engine::EngineError{engine::ErrGeneric, QStringLiteral("condition"), conditionText};
    lists::ListChoices c;
    c.pool = QStringLiteral("Mitglieder");
    c.listType = type;
    c.filterTable = QStringLiteral("mitgl");
    c.condition = *condition;
    c.sortKeys = {QStringLiteral("fname"), QStringLiteral("vname")};
    c.currentYear = year;
    c.forExport = true;
    return lists::buildListQuery(c);
}

int runSize(int n, Figures& fig) {
    QTemporaryDir dir;
    engine::Database db;
    // Birth dates, sexes, statuses and address lines that vary from member to member; some places
    // hold the separator and quotes, some members have no birth date.
    if (!bench::createFilledArea(
            db, dir.path(), n,
            {"UPDATE area.mitgl SET geschlecht = CASE mid % 2 WHEN 0 THEN 'm' ELSE 'w' END, "
             "geboren = CASE WHEN mid % 50 = 0 THEN NULL ELSE printf('19%02d-%02d-%02d', 40 + mid % 60, "
             "1 + mid % 12, 1 + mid % 28) END, status = 1 + mid % 3, anrede = CASE mid % 2 WHEN 0 THEN "
             "'Herrn' ELSE 'Frau' END, land = 'D', zusatz1 = CASE WHEN mid % 7 = 0 THEN 'bei \"Schütz\", "
             "Haus ' || mid END",
             "INSERT INTO area.status (status, statusbez) VALUES (1, 'Aktiv'), (2, 'Passiv'), "
             "(3, 'Ehrenmitglied')"}))
        return 1;
    auto shortList = listQuery(QStringLiteral("Kurzliste"),
                               QStringLiteral("mitgl.geschlecht == 'm' OR MONTH(geboren) == 5"));
    auto addresses = listQuery(QStringLiteral("Adressliste"), QStringLiteral("mitgl.geschlecht == 'm'"));
    if (!shortList || !addresses)
        return 1;

    bool ok = true;
    int resultRows = 0, rawRows = 0, xlsRawRows = 0;
    std::unique_ptr<engine::Cursor> result;
    const std::vector<double> query = bench::interleavedMedians(
        5,
        {[&] {
             result.reset();
             auto cur = engine::Cursor::openQuery(db, shortList->query, lists::kCurKurzListe);
             if (!cur)
                 return false;
             result = std::move(*cur);
             resultRows = result->size();
             return true;
         },
         [&] { return rawRun(db.handle(), shortList->query, &rawRows); }},
        ok);
    result.reset();

    const QString csvPath = dir.filePath("adr.csv"), shellPath = dir.filePath("adr_shell.csv"),
                  xlsPath = dir.filePath("adr.xls");
    const QString shellSql = withLiterals(addresses->query);
    auto ourExport = [&](lists::ExportKind kind, const QString& path) {
        return lists::exportList(db, *addresses, kind, path).end == lists::ExportRun::End::Written;
    };
    const std::vector<double> files =
        bench::interleavedMedians(5,
                                  {[&] { return ourExport(lists::ExportKind::Csv, csvPath); },
                                   [&] { return shellCsv(db.areaPath(), shellSql, shellPath); },
                                   [&] { return ourExport(lists::ExportKind::Xls, xlsPath); },
                                   [&] { return rawRun(db.handle(), addresses->query, &xlsRawRows); }},
                                  ok);
    fig = {n, query[0], query[1], files[0], files[1], files[2], files[3]};
    std::printf("%7d members, %7d rows: curKurzListe %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", n,
                resultRows, fig.ours, fig.raw, fig.ours / fig.raw);
    std::printf("%7d members, %7d rows: address list CSV %9.2f ms (%lld bytes)   sqlite3 -csv %9.2f ms "
                "(%lld bytes)   ratio %5.2f\n",
                n, xlsRawRows, fig.csv, QFileInfo(csvPath).size(), fig.shell, QFileInfo(shellPath).size(),
                fig.csv / fig.shell);
    std::printf("%7d members: address list XLS %9.2f ms (%lld bytes)   raw select %9.2f ms   ratio %5.2f\n",
                n, fig.xls, QFileInfo(xlsPath).size(), fig.xlsRaw, fig.xls / fig.xlsRaw);
    const bool sameLines = lineCount(csvPath) == lineCount(shellPath) && lineCount(csvPath) == xlsRawRows + 1;
    if (!sameLines)
        std::fprintf(stderr, "the files differ in their lines: ours %d, the shell's %d\n", lineCount(csvPath),
                     lineCount(shellPath));
    return ok && resultRows == rawRows && sameLines ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    std::vector<Figures> all;
    const int rc = bench::runSizes(argc, argv, [&](int n) {
        Figures f;
        const int r = runSize(n, f);
        all.push_back(f);
        return r;
    });
    for (size_t i = 1; rc == 0 && i < all.size(); ++i) {
        const Figures &a = all[i - 1], &b = all[i];
        std::printf("growth %d -> %d members: curKurzListe x%.2f, raw x%.2f; CSV x%.2f, sqlite3 -csv x%.2f "
                    "(ratio %.2f -> %.2f); XLS x%.2f, raw x%.2f\n",
                    a.members, b.members, b.ours / a.ours, b.raw / a.raw, b.csv / a.csv, b.shell / a.shell,
                    a.csv / a.shell, b.csv / b.shell, b.xls / a.xls, b.xlsRaw / a.xlsRaw);
    }
    return rc;
}
