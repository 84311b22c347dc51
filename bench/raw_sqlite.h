// The raw baseline's pieces shared by the exchange benchmarks: a plain SQLite connection's
// statements, `sqlite3`'s `.import` of a text table into a staging table of texts, and the SQL
// that converts a staged text as the package reader stores it.
#pragma once

#include "engine/Sql.h"
#include "engine/SqlFunctions.h"
#include "engine/TableDef.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace bench {

// The staging value of a text field in SQL, converted as the import stores it.
inline QString converted(const engine::FieldDef& f) {
    const QString c = engine::quoteIdent(f.name);
    switch (f.type) {
    case engine::FieldType::Date:
        return QStringLiteral(
                   "CASE WHEN %1 = '' THEN NULL ELSE substr(%1, 7, 4) || '-' || substr(%1, 4, 2) || '-' || "
                   "substr(%1, 1, 2) END")
            .arg(c);
    case engine::FieldType::Logical:
        return QStringLiteral("CASE upper(%1) WHEN 'T' THEN 1 WHEN 'F' THEN 0 END").arg(c);
    case engine::FieldType::Integer:
    case engine::FieldType::Numeric:
        return QStringLiteral("CAST(NULLIF(trim(%1), '') AS INTEGER)").arg(c);
    default:
        return QStringLiteral("NULLIF(rtrim(%1), '')").arg(c);
    }
}

// A plain connection on the container that knows only the collation the area's indexes need;
// nullptr when it cannot be opened.
inline sqlite3* openRaw(const QString& container) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(container.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        engine::registerGermanFunctions(db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

inline bool exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", error ? error : "", qPrintable(sql.left(300)));
        sqlite3_free(error);
        return false;
    }
    return true;
}

inline bool importFile(sqlite3* db, const QString& path, const QString& stage, int columns) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(stage, marks.join(u',')).toUtf8().constData(),
            -1, &st, nullptr) != SQLITE_OK)
        return false;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    bool header = true;
    while (p < end) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = eol ? eol : end;
        const char* stop = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        if (!header && stop > p) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            int c = 0;
            const char* field = p;
            for (const char* q = p;; ++q) {
                if (q == stop || *q == ';') {
                    if (c < columns)
                        sqlite3_bind_text(st, ++c, field, int(q - field), SQLITE_STATIC);
                    field = q + 1;
                    if (q == stop)
                        break;
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                sqlite3_finalize(st);
                return false;
            }
        }
        header = false;
        p = eol ? eol + 1 : end;
    }
    sqlite3_finalize(st);
    return true;
}

} // namespace bench
