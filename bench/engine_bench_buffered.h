// The write paths of the cursor modes against raw SQLite: append, update and delete of N members
// through unbuffered, row-buffered and table-buffered cursors (committed per row, or once at the
// end), each next to the same work done by raw prepared statements. Both sides run inside one
// transaction, so the figures compare the engine's work and not the disk's flushes. A delete
// moves the row into the shadow table, so the raw side copies it there and deletes it.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Transaction.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace bufferedbench {

using namespace engine;
using Fields = std::vector<std::pair<QString, Value>>;

struct Row {
    QString name;
    double engineMs;
    double rawMs;
};

inline void check(const Status& s, const char* what) {
    if (!s) {
        std::fprintf(stderr, "%s: %d %s | %s\n", what, s.error().number, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
        std::exit(1);
    }
}

inline void rawRun(sqlite3* h, sqlite3_stmt* st, const char* what) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(h));
        std::exit(1);
    }
    sqlite3_reset(st);
}

inline sqlite3_stmt* rawPrepare(sqlite3* h, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
    return st;
}

inline void rawExec(sqlite3* h, const char* sql) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
        std::exit(1);
    }
}

struct Mode {
    const char* name;
    Buffering buffering;
    bool perRow; // commit after every row; else once at the end
};

// The cursor's row loop: one change per row, committed per row or at the end, in one transaction.
template <class Change>
Q_NEVER_INLINE void engineLoop(Database& db, Cursor& c, const Mode& m, Change change) {
    Transaction tx(db);
    check(tx.begun(), "begin");
    check(c.goTop(), "top");
    while (!c.eof()) {
        check(change(c), "change");
        if (m.perRow && m.buffering != Buffering::None)
            check(c.commit(CommitScope::CurrentRow), "commit row");
        check(c.skip(), "skip");
    }
    check(c.commit(), "commit");
    check(tx.commit(), "end");
}

Q_NEVER_INLINE inline void engineAppend(Database& db, Cursor& c, const Mode& m,
                                        const std::vector<Fields>& members) {
    Transaction tx(db);
    check(tx.begun(), "begin");
    for (const Fields& f : members) {
        check(c.appendRow(f), "append");
        if (m.perRow && m.buffering != Buffering::None)
            check(c.commit(CommitScope::CurrentRow), "commit row");
    }
    check(c.commit(), "commit");
    check(tx.commit(), "end");
}

Q_NEVER_INLINE inline void rawAppend(sqlite3* h, const QString& table, const TableDef& def,
                                     const std::vector<Fields>& members) {
    QStringList cols, marks;
    std::vector<int> index; // field position in the member's list, per column
    for (const FieldDef& f : def.fields)
        if (!f.autoInc) {
            cols << quoteIdent(f.name);
            marks << "?";
        }
    sqlite3_stmt* st = rawPrepare(
        h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", ")));
    rawExec(h, "BEGIN");
    for (const Fields& f : members) {
        sqlite3_clear_bindings(st);
        int col = 1;
        for (const FieldDef& d : def.fields) {
            if (d.autoInc)
                continue;
            for (const auto& [name, v] : f)
                if (name == d.name)
                    bindValue(st, col, v);
            ++col;
        }
        rawRun(h, st, "insert");
    }
    rawExec(h, "COMMIT");
    sqlite3_finalize(st);
}

inline std::vector<int64_t> rawIds(sqlite3* h, const QString& table) {
    std::vector<int64_t> ids;
    sqlite3_stmt* st = rawPrepare(h, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table));
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

Q_NEVER_INLINE inline void rawUpdate(sqlite3* h, const QString& table) {
    const std::vector<int64_t> ids = rawIds(h, table);
    sqlite3_stmt* st = rawPrepare(h, QStringLiteral("UPDATE %1 SET ort = ? WHERE rowid = ?").arg(table));
    rawExec(h, "BEGIN");
    for (size_t i = 0; i < ids.size(); ++i) {
        const QByteArray u = QStringLiteral("Ort %1").arg(i % 1000).toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, ids[i]);
        rawRun(h, st, "update");
    }
    rawExec(h, "COMMIT");
    sqlite3_finalize(st);
}

Q_NEVER_INLINE inline void rawDelete(sqlite3* h, const QString& table, const QString& shadow) {
    const std::vector<int64_t> ids = rawIds(h, table);
    sqlite3_stmt* copy =
        rawPrepare(h, QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE rowid = ?").arg(shadow, table));
    sqlite3_stmt* del = rawPrepare(h, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table));
    rawExec(h, "BEGIN");
    for (int64_t id : ids) {
        sqlite3_bind_int64(copy, 1, id);
        rawRun(h, copy, "copy");
        sqlite3_bind_int64(del, 1, id);
        rawRun(h, del, "delete");
    }
    rawExec(h, "COMMIT");
    sqlite3_finalize(copy);
    sqlite3_finalize(del);
}

// The best of several runs, row by row: on a busy machine a single run catches the others' load.
inline void keepBest(std::vector<Row>& best, const std::vector<Row>& run) {
    if (best.empty()) {
        best = run;
        return;
    }
    for (size_t i = 0; i < best.size() && i < run.size(); ++i) {
        best[i].engineMs = std::min(best[i].engineMs, run[i].engineMs);
        best[i].rawMs = std::min(best[i].rawMs, run[i].rawMs);
    }
}

// Each mode on a table of its own (in the engine's area and in the raw file), N members appended,
// then updated, then deleted.
inline std::vector<Row> run(Database& db, const TableDef& layout, const std::vector<Fields>& members) {
    const Mode modes[] = {{"unbuffered", Buffering::None, true},
                          {"row-buffered, commit per row", Buffering::Row, true},
                          {"row-buffered, commit at end", Buffering::Row, false},
                          {"table-buffered, commit per row", Buffering::Table, true},
                          {"table-buffered, commit at end", Buffering::Table, false}};
    std::vector<Row> out;
    QElapsedTimer t;
    static int k = 0; // table names stay new over repeated runs
    for (const Mode& m : modes) {
        TableDef def = layout;
        def.name = QStringLiteral("bm%1").arg(++k);
        check(db.createTable(kAreaSchema, def), "create");
        check(db.createTable("raw", def), "create raw");
        const QString raw = qualified("raw", def.name);
        auto opened = Cursor::openTable(db, kAreaSchema, def.name, {}, m.buffering);
        check(opened.status(), "open");
        Cursor& c = *opened.value();
        sqlite3* h = db.handle();

        t.start();
        engineAppend(db, c, m, members);
        const double ea = double(t.nsecsElapsed()) / 1e6;
        t.start();
        rawAppend(h, raw, def, members);
        out.push_back({QStringLiteral("append, %1").arg(m.name), ea, double(t.nsecsElapsed()) / 1e6});

        int i = 0;
        t.start();
        engineLoop(db, c, m, [&i](Cursor& cur) {
            return cur.set("ort", Value(QStringLiteral("Ort %1").arg(i++ % 1000)));
        });
        const double eu = double(t.nsecsElapsed()) / 1e6;
        t.start();
        rawUpdate(h, raw);
        out.push_back({QStringLiteral("update, %1").arg(m.name), eu, double(t.nsecsElapsed()) / 1e6});

        t.start();
        engineLoop(db, c, m, [](Cursor& cur) { return cur.deleteRow(); });
        const double ed = double(t.nsecsElapsed()) / 1e6;
        t.start();
        rawDelete(h, raw, qualified("raw", shadowTableName(def.name)));
        out.push_back({QStringLiteral("delete, %1").arg(m.name), ed, double(t.nsecsElapsed()) / 1e6});

        const auto left =
            db.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(qualified(kAreaSchema, def.name)));
        const auto moved = db.queryValue(
            QStringLiteral("SELECT count(*) FROM %1").arg(qualified(kAreaSchema, shadowTableName(def.name))));
        if (!left || left->toInt() != 0 || !moved || moved->toInt() != int64_t(members.size()))
            std::fprintf(stderr, "%s: %lld rows left, %lld moved to the shadow table\n", m.name,
                         left ? qlonglong(left->toInt()) : -1LL, moved ? qlonglong(moved->toInt()) : -1LL);
    }
    return out;
}

} // namespace bufferedbench
