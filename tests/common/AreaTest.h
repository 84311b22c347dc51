// Fixture of a test on an open club area: a real application object on a fresh working folder
// with an open area (kind, club number, archiving, PDF readiness, list folder and competition
// year set per test), a small data set in it (the own club, the association's directory, the
// reference tables, age classes, three members with rows in every member table; left out for an
// area that is not `seeded`) and a fixed today.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/Database.h"
#include "forms/clock.h"
#include "platform/AppPaths.h"

#include <QDate>
#include <QStringList>

#include <memory>
#include <vector>

namespace vtest {

// What the area of a test looks like.
struct Area {
    QString kind = QStringLiteral("VE");
    QString venr = QStringLiteral("1234");
    int larchivflag = 1;
    bool pdfReady = false;
    int nwkjahr = 2024;
    QString listen = {}; // list folder; empty: the area's folder Listen
    bool seeded = true;  // false: the area's tables stay empty (a new area)
};

// The day the tests run on.
inline const QDate kToday{2024, 6, 14};

// Members of the data set.
inline const QString kAnna = QStringLiteral("KQ0000000001");  // mid 1, W, 1980-05-15
inline const QString kBernd = QStringLiteral("KQ0000000002"); // mid 2, M, 1990-02-28
inline const QString kCarl = QStringLiteral("KQ0000000003");  // mid 3, M, 2008-02-29

class AreaTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the area of `area` (once per test; SetUp opens the default area).
    void openArea(const Area& area);

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    // SQL on the connection; a failure fails the test.
    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value value(const QString& statement, const std::vector<engine::Value>& params = {});
    int count(const QString& statement, const std::vector<engine::Value>& params = {});
    // Rows as text, columns joined by "|" (NULL for SQL null), for comparing with a table of
    // expectations.
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});

    // Makes every write into `table` fail from now on (a storage error, not a duplicate key);
    // heal() lets writes through again.
    void failWrites(const QString& table);
    void heal(const QString& table);

    std::unique_ptr<platform::AppPaths> paths;
    Area area;

private:
    void seed();
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
    std::unique_ptr<forms::ScopedToday> today_;
};

} // namespace vtest
