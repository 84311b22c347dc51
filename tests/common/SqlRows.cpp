/*
 * Runs SQL for tests and turns engine errors into non-fatal GoogleTest failures that name the
 * statement.
 */
#include "common/SqlRows.h"

#include <gtest/gtest.h>

namespace vtest {

QStringList sqlRows(const engine::Database& db, const QString& statement,
                    const std::vector<engine::Value>& params) {
    auto r = db.query(statement, params);
    EXPECT_TRUE(r.ok()) << statement.toStdString() << ": " << (r.ok() ? "" : r.error().detail.toStdString());
    QStringList out;
    // EXPECT_TRUE lets the function go on after a failure, so the result must be checked again
    // before its rows are read.
    if (!r.ok())
        return out;
    for (const auto& row : *r) {
        QStringList cells;
        // A row of 3, null and Maier becomes "3|NULL|Maier"; a stored text "NULL" looks the same
        // as a null.
        for (const auto& v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toText());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

bool sqlExec(const engine::Database& db, const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db.exec(statement, params);
    EXPECT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
    return s.ok();
}

engine::Value sqlValue(const engine::Database& db, const QString& statement,
                       const std::vector<engine::Value>& params) {
    auto v = db.queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v.ok() ? *v : engine::Value();
}

} // namespace vtest
