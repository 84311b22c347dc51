/*
 * Gives SQL statements access to the parts of dates stored as text. One template, instantiated per
 * part, handles NULL and invalid text the same way for all four functions and takes the day from
 * storedDate. Registration applies to a single connection, so each connection that uses these
 * functions in its SQL needs its own call.
 */
#include "engine/DateFunctions.h"

#include <QDate>

#include <sqlite3.h>

namespace engine {

namespace {

enum class Part { Year, Month, Day, Weekday };

// The date of a stored 'YYYY-MM-DD' or 'YYYY-MM-DDTHH:MM:SS'; invalid for '' and other text.
QDate storedDate(sqlite3_value* v) {
    // The text call must come before the byte count, because it may convert the value and so
    // change its length. Only the first ten bytes are read, so "2009-12-24T13:05:00" gives the
    // same day as "2009-12-24".
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (!p || n < 10)
        return {};
    return QDate::fromString(QString::fromLatin1(p, 10), Qt::ISODate);
}

template <Part P> void datePartFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = storedDate(argv[0]);
    if (!d.isValid()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    int part = 0;
    switch (P) {
    case Part::Year:
        part = d.year();
        break;
    case Part::Month:
        part = d.month();
        break;
    case Part::Day:
        part = d.day();
        break;
    case Part::Weekday:
        // The remainder turns Sunday's 7 into 0, hence 1; Thursday 4 becomes 5 and Saturday 6
        // becomes 7.
        part = d.dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
        break;
    }
    sqlite3_result_int(ctx, part);
}

} // namespace

int registerDateFunctions(sqlite3* db) {
    // SQLite accepts only deterministic functions in index expressions, and innocuous ones stay
    // usable in views and triggers when the schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "zyear", 1, flags, nullptr, datePartFn<Part::Year>, nullptr,
                                        nullptr, nullptr);
    // The chain stops at the first failure and returns its code; functions registered before it
    // stay registered.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zmonth", 1, flags, nullptr, datePartFn<Part::Month>, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zday", 1, flags, nullptr, datePartFn<Part::Day>, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zdow", 1, flags, nullptr, datePartFn<Part::Weekday>, nullptr,
                                        nullptr, nullptr);
    return rc;
}

} // namespace engine
