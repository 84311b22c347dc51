// A connection on fresh files in a temporary folder, and printers for engine results.
#pragma once

#include "engine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// Gives engine tests an open database in a temporary folder and turns a failed Status or Result
// into readable text. The two macros pass their expression's outcome to describe(), so a failing
// test prints the error number, message and detail. SetUp opens only the two main files; a test
// that needs tables in `area` calls openArea() afterwards.
inline std::string describe(const engine::Status& s) {
    if (s.ok())
        return "ok";
    return std::to_string(s.error().number) + " " + s.error().message.toStdString() + " | " +
           s.error().detail.toStdString();
}

template <class T> std::string describe(const engine::Result<T>& r) {
    return describe(r.status());
}

// The reference keeps a temporary result alive and has the expression evaluated once, although it
// is used twice. A failure returns from the enclosing function, which must therefore return void.
#define ASSERT_OK(expr)                                                                                      \
    do {                                                                                                     \
        const auto& r_ = (expr);                                                                             \
        ASSERT_TRUE(r_.ok()) << describe(r_);                                                                \
    } while (0)

#define EXPECT_OK(expr)                                                                                      \
    do {                                                                                                     \
        const auto& r_ = (expr);                                                                             \
        EXPECT_TRUE(r_.ok()) << describe(r_);                                                                \
    } while (0)

class EngineDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_OK(db.open(path("tblglb.db"), path("tblsys.db")));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A new container attached as `area`.
    void openArea(const QString& file = QStringLiteral("mv9999.dbc")) {
        ASSERT_OK(db.createContainer(path(file)));
        ASSERT_OK(db.attachArea(path(file)));
    }

    // Returns a value, so it cannot use ASSERT_OK: a failed query is recorded, the test goes on,
    // and the caller gets no rows.
    std::vector<engine::Row> rows(const QString& sql, const std::vector<engine::Value>& params = {}) {
        auto r = db.query(sql, params);
        EXPECT_TRUE(r.ok()) << describe(r) << " in " << sql.toStdString();
        return r.ok() ? r.value() : std::vector<engine::Row>{};
    }

    // Declared before db, so db is destroyed first and the folder is removed after it.
    QTemporaryDir dir;
    engine::Database db;
};
