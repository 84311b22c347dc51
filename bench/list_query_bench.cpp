// The member short list of the list wizard over a large area, with a condition and two sort
// fields, into the result cursor curKurzListe, against the same SQL stepped raw through the
// SQLite API in the same run; then the CSV and Excel exports of that result (median of runs).
//
//   build/bench/list_query_bench [members...]   (default: 10000 100000)
#include "bench_area.h"
#include "datastore/area_schema.h"
#include "engine/Cursor.h"
#include "forms/filter_text.h"
#include "lists/list_export.h"
#include "lists/list_queries.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

double ms(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// The query's rows stepped with every column read, values bound as the engine binds them.
bool rawRun(sqlite3* db, const engine::Query& q, int* rows) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < int(q.params.size()); ++i) {
        const QVariant v = q.params[size_t(i)].toVariant();
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    *rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)sqlite3_column_text(st, c);
        ++*rows;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

int runSize(int n) {
    QTemporaryDir dir;
    engine::Database db;
    if (!bench::createArea(db, dir.path()))
        return 1;
    if (!bench::fillWithSubRows(db, 1, n))
        return 1;
    // Birth dates, sexes and statuses that vary from member to member.
    if (!db.exec(QStringLiteral(
                     "UPDATE area.mitgl SET geschlecht = CASE mid % 2 WHEN 0 THEN 'm' ELSE 'w' END, "
                     "geboren = printf('19%02d-%02d-%02d', 40 + mid % 60, 1 + mid % 12, 1 + mid % 28), "
                     "status = 1 + mid % 3"))
             .ok() ||
        !db.exec(QStringLiteral(
                     "INSERT INTO area.status (status, statusbez) VALUES (1, 'Aktiv'), (2, 'Passiv'), "
                     "(3, 'Ehrenmitglied')"))
             .ok())
        return 1;
    const int year = QDate::currentDate().year();
    auto condition = forms::parseFilterText(
        QStringLiteral("mitgl.geschlecht == 'm' OR MONTH(geboren) == 5"),
        *forms::PoolExpressions::of(QStringLiteral("Mitglieder"), datastore::area_table), year);
    if (!condition)
        return 1;
    lists::ListChoices c;
    c.pool = QStringLiteral("Mitglieder");
    c.listType = QStringLiteral("Kurzliste");
    c.filterTable = QStringLiteral("mitgl");
    c.condition = *condition;
    c.sortKeys = {QStringLiteral("fname"), QStringLiteral("vname")};
    c.currentYear = year;
    auto built = lists::buildListQuery(c);
    if (!built)
        return 1;

    bool ok = true;
    std::vector<double> ours, raw, csv, xls;
    int resultRows = 0, rawRows = 0;
    std::unique_ptr<engine::Cursor> result;
    for (int r = 0; r < 5; ++r) {
        ours.push_back(ms(
            [&] {
                result.reset();
                auto cur = engine::Cursor::openQuery(db, built->query, lists::kCurKurzListe);
                if (!cur)
                    return false;
                result = std::move(*cur);
                resultRows = result->size();
                return true;
            },
            ok));
        raw.push_back(ms([&] { return rawRun(db.handle(), built->query, &rawRows); }, ok));
    }
    for (int r = 0; r < 3; ++r) {
        csv.push_back(ms(
            [&] {
                return lists::exportRows(*result, built->columns, lists::ExportKind::Csv,
                                         dir.filePath("m.csv"))
                    .ok();
            },
            ok));
        xls.push_back(ms(
            [&] {
                return lists::exportRows(*result, built->columns, lists::ExportKind::Xls,
                                         dir.filePath("m.xls"))
                    .ok();
            },
            ok));
    }
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf("%7d members, %7d rows: curKurzListe %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", n,
                resultRows, a, b, b > 0 ? a / b : 0.0);
    std::printf("%7d members: CSV export %9.2f ms (%lld bytes)   XLS export %9.2f ms (%lld bytes)\n", n,
                bench::median(csv), QFileInfo(dir.filePath("m.csv")).size(), bench::median(xls),
                QFileInfo(dir.filePath("m.xls")).size());
    return ok && resultRows == rawRows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 100000};
    for (int n : sizes)
        if (int rc = runSize(n); rc != 0)
            return rc;
    return 0;
}
