// The member export over a large area: name, first name, birth date, direct-debit flag and the
// contact field, filtered by two conditions (sex and age), built into the pivoted result, against
// the same SELECT stepped raw through the SQLite API in the same run; then the workbook and the
// HTML page written from that result (median of runs).
//
//   build/bench/mitgl_export_bench [members...]   (default: 10000 100000)
#include "app/constants.h"
#include "bench_area.h"
#include "exchange/mitgl_export.h"
#include "exchange/mitgl_export_write.h"
#include "forms/cursotohtml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

// The statement stepped with every column read, its values bound as the engine binds them.
int rawRun(sqlite3* db, const exchange::ExportQuery& q) {
    // Returns the number of rows stepped, or -1 when the statement cannot be prepared, so the
    // caller can tell a failure from an empty result.
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    // SQLite numbers its parameters from 1, the vector from 0, hence i + 1.
    for (int i = 0; i < int(q.params.size()); ++i) {
        const engine::Value& v = q.params[size_t(i)];
        // Numeric values are bound as integers, so that they are compared as numbers and not as
        // text.
        if (v.isNumeric()) {
            sqlite3_bind_int64(st, i + 1, v.toInt());
        } else {
            const QByteArray t = v.toText().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text. The byte array is gone at the end of
            // this block, long before the statement is stepped.
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    const int rows = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    return rows;
}

forms::FilterField field(const char* lang, const char* kurz, const char* sub, const char* typ) {
    return {QString::fromUtf8(lang), QString::fromUtf8(kurz), QStringLiteral("mitgl"), QString::fromUtf8(sub),
            QString::fromUtf8(typ)};
}

// Returns 0 when all steps worked and the row counts agree, else 1. The birth dates follow from
// the id: member 61 gets year 40 + 1, month 1 + 1 and day 1 + 5, so 1941-02-06. Days stop at 28,
// which keeps each date valid in any month.
int runSize(int n) {
    QTemporaryDir dir;
    engine::Database db;
    // Sexes, birth dates, direct debits and contact kinds that vary from member to member.
    if (!bench::createFilledArea(
            db, dir.path(), n,
            {"UPDATE area.mitgl SET geschlecht = CASE mid % 2 WHEN 0 THEN 'M' ELSE 'W' END, "
             "geboren = printf('19%02d-%02d-%02d', 40 + mid % 60, 1 + mid % 12, 1 + mid % 28), "
             "bankeinzug = mid % 3 = 0",
             "UPDATE area.mitgltel SET telbez_id = 1 + id % 3",
             "INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefonnummer'), (2, 'EMailAdresse'), "
             "(3, 'Handynummer')"}))
        return 1;

    exchange::MitglExportChoice choice;
    // A fixed year instead of the clock's keeps the age condition on the same members whenever the
    // benchmark is run.
    choice.currentYear = 2024;
    choice.fields = {field("Name", "mitgl.fname", "", "C"), field("Vorname", "mitgl.vname", "", "C"),
                     field("Geburtsdatum", "mitgl.geboren", "", "D"),
                     field("Bankeinzug", "mitgl.bankeinzug", "", "L"),
                     field("Telefonart", "MITGLTEL.TELBEZ_ID", "telbez", "N")};
    using forms::FilterPiece;
    // The pieces stand in reading order: condition, And, condition. The sex condition alone keeps
    // the members with even ids, as the data above gives those 'M'.
    choice.filter = {
        {FilterPiece::Kind::Condition, field("Geschlecht", "mitgl.geschlecht", "", "C"), "==", "M"},
        {FilterPiece::Kind::And, {}, {}, {}},
        {FilterPiece::Kind::Condition, field("Alter", "MIALTER", "", "N"), ">=", "30"}};
    // Built once, outside the timing, and shared by the query-only run and the raw run, so both
    // execute the same SQL with the same values. The full export starts from the choice instead.
    auto query = exchange::exportQuery(choice);
    if (!query)
        return 1;

    bool ok = true;
    exchange::ExportResult result;
    int rawRows = 0, queryRows = 0;
    // The medians come back in the order of the three calls: full export, query alone, raw SQLite.
    // Each call also stores its result or row count outside, and the last round's values are the
    // ones used below.
    const std::vector<double> times =
        bench::interleavedMedians(5,
                                  {[&] {
                                       auto built = exchange::buildExport(db, choice, nullptr);
                                       if (!built)
                                           return false;
                                       result = std::move(built.value());
                                       return true;
                                   },
                                   [&] {
                                       // A failed query sets the count to -1, so a count from an
                                       // earlier round cannot hide the failure.
                                       auto rows = exchange::runExportQuery(db, query.value());
                                       queryRows = rows ? rows.value().rowCount() : -1;
                                       return rows.ok();
                                   },
                                   [&] {
                                       rawRows = rawRun(db.handle(), query.value());
                                       return rawRows >= 0;
                                   }},
                                  ok);
    std::vector<double> xls, html;
    // Both writers take the result of the last export round, so these times contain no query. Each
    // run writes to the same two paths, and the sizes printed below are read from the files after
    // the last run.
    for (int r = 0; r < 3; ++r) {
        xls.push_back(bench::timedMs(
            [&] { return exchange::writeExportXls(result, dir.filePath("m.xls"), nullptr); }, ok));
        html.push_back(bench::timedMs(
            [&] {
                return forms::Cursotohtml().createhtmlfile(exchange::exportHtml(result),
                                                           dir.filePath("m.html"));
            },
            ok));
    }
    // A difference between q and a is the cost of building the pivoted result on top of the query.
    const double a = times[0], q = times[1], b = times[2];
    std::printf(
        "%7d members, %7d raw rows, %7d members exported: query + pivot %9.2f ms (query alone %9.2f ms)"
        "   raw SQLite %9.2f ms   ratio %5.2f (query alone %5.2f)\n",
        n, rawRows, result.rowCount(), a, q, b, b > 0 ? a / b : 0.0, b > 0 ? q / b : 0.0);
    std::printf("%7d members: XLS %9.2f ms (%lld bytes)   HTML %9.2f ms (%lld bytes)\n", n,
                bench::median(xls), QFileInfo(dir.filePath("m.xls")).size(), bench::median(html),
                QFileInfo(dir.filePath("m.html")).size());
    // Equal row counts show that the engine and the raw API returned the same number of rows;
    // without that the ratio would compare unequal work.
    return ok && queryRows == rawRows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    return bench::runSizes(argc, argv, runSize);
}
