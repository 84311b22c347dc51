// Fixture for the application frame: a fresh working folder made good from the shipped files, an
// application object on it installed as oApp, and stand-ins for the modal forms the start runs
// (the about box and the login form) that record their calls and answer at once.
#pragma once

#include "app/app.h"
#include "app/user_table.h"
#include "common/AppTest.h"
#include "platform/AppPaths.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace vtest {

class FrameTest : public AppTest {
public:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    // Puts the stand-in about box and login form (back) in place, e.g. after the program's own
    // registrations replaced them.
    void installStandIns();
    // The first start: creates and opens area 9999.
    void firstStart();
    // home()/relative, public for table-driven cases.
    QString path(const QString& relative) const { return homeFile(relative); }
    // Builds the container of an area in `folder` (created when missing).
    void makeContainer(int bid, const QString& folder);
    // Adds an area row marked used (every other row unmarked); without a folder the area gets
    // home()/Daten<bid> with its archive folder inside.
    app::Bereich addArea(int bid, const QString& name = QStringLiteral("Verein"), const QString& folder = {});
    // Runs SQL on the connection and fails the test on an error.
    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value sqlValue(const QString& statement, const std::vector<engine::Value>& params = {});

    // Stand-in forms.
    int aboutShown = 0;
    int loginShown = 0;
    QVariantList loginArgs;
    bool loginAnswer = true;
    std::function<void()> onLogin; // runs while the login form is open

    std::unique_ptr<platform::AppPaths> paths;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace vtest
