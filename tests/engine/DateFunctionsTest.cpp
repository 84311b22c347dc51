// The date-part SQL functions on a connection: an empty date counts as year (month, day) 0,
// NULL stays NULL, dates and date-times give their parts.
#include "engine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DateFunctions, PartsOfStoredDates) {
    QTemporaryDir dir;
    engine::Database db;
    ASSERT_TRUE(db.open(dir.filePath("glb.db"), dir.filePath("sys.db")).ok());
    struct Case {
        engine::Value date;
        const char* expected; // zyear|zmonth|zday|zdow
    };
    for (const Case& c : {Case{"", "0|0|0|0"}, Case{engine::Value(), "NULL|NULL|NULL|NULL"},
                          Case{"2024-03-15", "2024|3|15|6"}, Case{"2024-03-17T23:59:00", "2024|3|17|1"},
                          Case{"2023-12-30", "2023|12|30|7"}, Case{"kein Datum", "0|0|0|0"}}) {
        auto r = db.query("SELECT zyear(?1), zmonth(?1), zday(?1), zdow(?1)", {c.date});
        ASSERT_TRUE(r.ok());
        QStringList parts;
        for (const auto& v : r->front())
            parts << (v.isNull() ? QStringLiteral("NULL") : v.toText());
        EXPECT_EQ(parts.join('|'), c.expected) << c.date.debugString().toStdString();
    }
    // The empty date is earlier than every year, so "of an earlier year" takes it.
    auto earlier =
        db.queryValue("SELECT count(*) FROM (SELECT '' AS d UNION ALL SELECT '2023-05-01' UNION ALL "
                      "SELECT '2024-01-01' UNION ALL SELECT NULL) WHERE zyear(d) < 2024");
    ASSERT_TRUE(earlier.ok());
    EXPECT_EQ(earlier->toInt(), 2);
}

} // namespace
