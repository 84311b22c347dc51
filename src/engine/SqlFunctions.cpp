/*
 * Makes German text comparison, upper-casing and pattern matching available inside SQL. SQLite
 * calls the callbacks with UTF-8 values; they convert these to QString, leave the language rules
 * to the helpers of Text.h, and answer NULL as soon as one argument is NULL. Registration belongs
 * to a single connection, so it has to happen on each one before SQL there uses these names.
 */
#include "engine/SqlFunctions.h"

#include "engine/DateFunctions.h"
#include "engine/Text.h"

#include <sqlite3.h>

namespace engine {

namespace {

// The lengths are in bytes and the strings need not end in a zero byte. Indexes built with UNIQWT
// depend on this order; changing it requires rebuilding them.
int uniqwtCollation(void*, int lenA, const void* a, int lenB, const void* b) {
    return uniqwtCompare(static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when this function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void shortEqFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, shortEq(argText(argv[0]), argText(argv[1])) ? 1 : 0);
}

void vupperFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, germanUpper(argText(argv[0])));
}

void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // size() counts UTF-16 units, so an empty string and a character outside the basic plane
        // (two units) are both refused.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // SQLite turns `x LIKE y` into like(y, x), which is why the pattern comes first.
    sqlite3_result_int(ctx, germanLike(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

} // namespace

int registerGermanFunctions(sqlite3* db) {
    // SQLITE_DETERMINISTIC allows use in index expressions; SQLITE_INNOCUOUS allows use in views
    // and triggers even when the schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_collation_v2(db, "UNIQWT", SQLITE_UTF8, nullptr, uniqwtCollation, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "short_eq", 2, flags, nullptr, shortEqFn, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "vupper", 1, flags, nullptr, vupperFn, nullptr, nullptr, nullptr);
    // Replaces the built-in LIKE on this connection; the form with ESCAPE has three arguments and
    // needs its own registration.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFn, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFn, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = registerDateFunctions(db);
    return rc;
}

} // namespace engine
