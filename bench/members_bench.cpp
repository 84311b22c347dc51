// The member records on a large area: the name search (one that finds nothing; the first member
// of a dense and of a sparse name prefix and the next hundred, as "Ausführen" and "Weitersuchen"
// find them, in every order the editor offers) at a tenth of the members and at all of them,
// then marking all members and deleting one member with all its rows, each against raw SQLite
// statements doing the same in the same run (median of several runs).
//
//   build/bench/members_bench [members]   (default: 100000)
#include "bench_area.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "members/mitgl_loeschen.h"
#include "members/nav_mitgl.h"
#include "members/suchmuster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using engine::Value;

namespace {

bool check(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

// Times one call of f in milliseconds. f stands before ok in the condition, so it runs even after
// an earlier failure and each series keeps its full number of samples; ok, once false, stays
// false.
double ms(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// Prints the medians of both series and ours divided by raw; a raw median of zero gives ratio 0
// instead of a division by zero.
void printFigures(const char* what, std::vector<double> ours, std::vector<double> raw) {
    const double a = bench::median(ours), b = bench::median(raw);
    std::printf("%-42s ours %9.2f ms   raw SQLite %9.2f ms   ratio %5.2f\n", what, a, b, b > 0 ? a / b : 0.0);
}

// The raw peer of a prefix search: the statement prepared, its first `rows` rows stepped with
// every column read.
bool rawPrefix(engine::Database& db, const char* sql, int rows) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    int got = 0;
    int64_t sink = 0;
    // The row count is tested before stepping, so no row beyond the wanted number is fetched. With
    // rows = 1 the statement is stepped once.
    while (got < rows && sqlite3_step(st) == SQLITE_ROW) {
        ++got;
        // Asking for the byte length makes SQLite load each value and turn numbers into text, so
        // no column is skipped. NULL adds 0.
        for (int k = 0; k < sqlite3_column_count(st); ++k)
            sink += sqlite3_column_bytes(st, k);
    }
    sqlite3_finalize(st);
    // Fewer rows than asked for, or rows without any content, count as failure, so a pattern that
    // matches too little cannot pass as a fast result.
    return got == rows && sink > 0;
}

// Runs all searches on the cursor as it stands and prints their medians; n only labels the output.
// It changes the cursor's order and leaves it on the last one tried, birth date descending, so a
// caller that needs another order must set it again.
bool searches(engine::Database& db, engine::Cursor& c, int n) {
    bool ok = true;
    const int runs = 21;
    std::printf("%d members:\n", n);
    std::vector<double> ours, raw;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(ms(
            [&] {
                // The search returns a row position, negative when nothing matches. Here a
                // negative result is the success, and a hit would mark the run as failed.
                return members::suche(c, {{QStringLiteral("fname"), QStringLiteral("Zzz*")}}, 0) < 0;
            },
            ok));
        raw.push_back(ms(
            [&] {
                auto rows = db.query(QStringLiteral("SELECT rowid FROM area.mitgl WHERE fname GLOB 'Zzz*'"));
                return rows.ok() && rows->empty();
            },
            ok));
    }
    printFigures("name search, nothing found", ours, raw);
    const int fname = c.fieldIndex(QStringLiteral("fname"));
    // A dense prefix (every 8th member) and a sparse one (one or two members), in every order the
    // editor offers: the name order, which the prefix's range serves, and the others.
    struct Prefix {
        // The same prefix in two notations: `*` for the member search, `%` for LIKE in the raw
        // statement. Both must select the same names, or the two sides do different work.
        const char* pattern;
        const char* like;
        const char* label;
    };
    const Prefix prefixes[] = {{"Weber*", "Weber%", "\"Weber*\""},
                               {"Weber1004*", "Weber1004%", "\"Weber1004*\""}};
    struct Order {
        const char* tag;
        bool descending;
    };
    for (const Order& o : {Order{"fname", false}, Order{"fname", true}, Order{"mkqnr", false},
                           Order{"vname", false}, Order{"geboren", true}}) {
        // The order is set outside the timed calls, so sorting done here is not part of the search
        // figures. A failed order ends the function at once, since the figures below would carry
        // the wrong label.
        if (!check(c.setOrder(QString::fromLatin1(o.tag), o.descending), "order"))
            return false;
        (void)c.goTop();
        const QString orderName =
            QLatin1String(o.tag) + (o.descending ? QLatin1String(" desc") : QLatin1String(""));
        for (const Prefix& pre : prefixes) {
            const std::vector<std::pair<QString, QString>> patterns = {
                {QStringLiteral("fname"), QString::fromUtf8(pre.pattern)}};
            // The raw statements have no ORDER BY: they measure the bare prefix select and are the
            // same for each order of the cursor.
            const QByteArray firstRaw =
                QByteArray("SELECT * FROM area.mitgl WHERE fname LIKE '") + pre.like + "' LIMIT 1";
            const QByteArray allRaw =
                QByteArray("SELECT * FROM area.mitgl WHERE fname LIKE '") + pre.like + "'";
            // The pattern without its final `*`, so "Weber*" gives "Weber", used to verify that
            // the hit really starts with the prefix.
            const QString stem = QString::fromUtf8(pre.pattern).chopped(1);
            // A comparison of pointers, not of text. It works because pre refers to the array
            // element itself, and it is true for the first entry only; reordering the array would
            // change which prefix counts as dense.
            const bool dense = pre.pattern == prefixes[0].pattern;
            ours.clear();
            raw.clear();
            std::vector<double> nextOurs, nextRaw;
            for (int r = 0; r < runs; ++r) {
                // Declared outside the timed calls because the further search below continues from
                // the position the first search found.
                int p = -1;
                ours.push_back(ms(
                    [&] {
                        p = members::suche(c, patterns, 0);
                        return p >= 0 && c.valueAt(p, fname).toText().startsWith(stem);
                    },
                    ok));
                raw.push_back(ms([&] { return rawPrefix(db, firstRaw.constData(), 1); }, ok));
                if (!dense)
                    continue;
                // Each search starts one row after the last hit, otherwise it would find that hit
                // again. Running out of hits makes p negative, which ends the loop and fails the
                // step. With every 8th member matching, the 101 hits need about 808 members, so
                // the first round with n / 10 needs roughly 8080 in total.
                nextOurs.push_back(ms(
                    [&] {
                        for (int i = 0; i < 100 && p >= 0; ++i)
                            p = members::suche(c, patterns, p + 1);
                        return p >= 0;
                    },
                    ok));
                // The raw side has no position to resume from, so it starts over and reads 101
                // rows: the first hit and the hundred after it.
                nextRaw.push_back(ms([&] { return rawPrefix(db, allRaw.constData(), 101); }, ok));
            }
            const QByteArray first = QStringLiteral("%1, first hit, %2 order")
                                         .arg(QString::fromUtf8(pre.label), orderName)
                                         .toUtf8();
            printFigures(first.constData(), ours, raw);
            if (dense) {
                const QByteArray further =
                    QStringLiteral("  100 further hits, %1 order").arg(orderName).toUtf8();
                printFigures(further.constData(), nextOurs, nextRaw);
            }
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    engine::Database db;
    // Only members 1 to n / 10 are filled in at first, so that the searches can be timed on the
    // small area before the rest is added.
    if (!check(bench::createArea(db, dir.path()), "area") || !bench::fillWithSubRows(db, 1, n / 10))
        return 1;
    auto opened = engine::Cursor::openTable(db, engine::kAreaSchema, QStringLiteral("mitgl"),
                                            QStringLiteral("mitgl"), engine::Buffering::Row);
    if (!opened)
        return 1;
    // The result in opened owns the cursor; this reference is valid only as long as opened lives.
    engine::Cursor& c = **opened;
    // The order of these steps matters. After the first searches the remaining members are added,
    // and the cursor is refreshed before it is searched again at full size. Name order is then
    // restored for the marking. The first failure skips the rest.
    if (!searches(db, c, n / 10) || !bench::fillWithSubRows(db, n / 10 + 1, n) ||
        !check(c.refresh(), "refresh") || !searches(db, c, n) ||
        !check(c.setOrder(QStringLiteral("fname")), "order"))
        return 1;
    (void)c.goTop();
    bool ok = true;
    const int runs = 5;

    std::vector<double> ours, raw;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(ms(
            [&] {
                // The flag alternates between true and false from round to round, so the marks are
                // set and cleared in turn. The returned count must equal n, which means that no
                // member was passed over.
                auto marked = members::nav_mitgl::markiereAlle(c, r % 2 == 0);
                return marked.ok() && *marked == n;
            },
            ok));
        raw.push_back(ms(
            [&] {
                return db.exec(QStringLiteral("UPDATE area.mitgl SET markiert = ?"), {Value(r % 2 == 0)})
                    .ok();
            },
            ok));
    }
    printFigures("marking all members", ours, raw);

    ours.clear();
    raw.clear();
    // The wbkeintr rows go first because they are found through the wbk rows; with wbk emptied
    // before them, the subselect would find nothing and they would stay behind. The member row
    // itself goes last.
    const QStringList rawSteps = {
        "DELETE FROM area.wbkeintr WHERE wbk_id IN (SELECT id FROM area.wbk WHERE mkqnr_venr = ?)",
        "DELETE FROM area.wbk WHERE mkqnr_venr = ?",
        "DELETE FROM area.mldg WHERE mid = ?",
        "DELETE FROM area.mitglll WHERE mid = ?",
        "DELETE FROM area.mitglbu WHERE mid = ?",
        "DELETE FROM area.mitglwk WHERE mkqnr = ?",
        "DELETE FROM area.mitglve WHERE mkqnr = ?",
        "DELETE FROM area.mitgltel WHERE mkqnr = ?",
        "DELETE FROM area.mitglli WHERE mkqnr = ?",
        "DELETE FROM area.mitglfkt WHERE mkqnr = ?",
        "DELETE FROM area.mitgleh WHERE mkqnr = ?",
        "DELETE FROM area.mitgldz WHERE mkqnr = ?",
        "DELETE FROM area.mitglak WHERE mkqnr = ?",
        "DELETE FROM area.mitgl WHERE mid = ?",
    };
    for (int r = 0; r < runs; ++r) {
        // Each round uses two neighbouring members, one per side, since a deleted member cannot be
        // deleted again. The rounds take 1000 and 1001 up to 1008 and 1009, so the area must hold
        // at least 1009 members.
        const int a = 1000 + 2 * r, b = a + 1;
        ours.push_back(ms([&] { return members::delete_member(db, a, bench::memberNumber(a)).ok(); }, ok));
        raw.push_back(ms(
            [&] {
                // One transaction spans all the statements, so the raw side pays for a single
                // commit and not for one per table.
                if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")).ok())
                    return false;
                // The statement text decides the bound value: those with "mid =" get the numeric
                // id, the others, such as "mkqnr = ?" or "mkqnr_venr = ?", get the member number
                // built from it.
                for (const QString& s : rawSteps)
                    if (!db.exec(s, {s.contains(QLatin1String("mid =")) ? Value(b)
                                                                        : Value(bench::memberNumber(b))})
                             .ok())
                        return false;
                return db.exec(QStringLiteral("COMMIT")).ok();
            },
            ok));
    }
    printFigures("deleting one member with its rows", ours, raw);
    // Member 1000 was deleted by our side in the first round. A row of it left in mitglak, or a
    // failed count, fails the whole run.
    auto left = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mitglak WHERE mkqnr = ?"),
                              {Value(bench::memberNumber(1000))});
    if (!left || left->toInt() != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "a step failed\n");
    return ok ? 0 : 1;
}
