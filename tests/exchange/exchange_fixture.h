// Fixture of the exchange tests: a fresh working folder with the shipped system tables, the
// program's own wiring, an application object with the first area (club 9999) open, and helpers
// to read the area back.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "platform/AppPaths.h"

#include <QStringList>
#include <memory>

namespace xtest {

class ExchangeTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value value(const QString& statement, const std::vector<engine::Value>& params = {});
    // Every row of the statement as "a|b|c" texts (NULL as "NULL").
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});
    // Every row of every area table and of `user`: the state a refused or failed run leaves.
    QStringList snapshot();
    // Every file below the folder, relative, sorted.
    static QStringList filesBelow(const QString& folder);

    std::unique_ptr<platform::AppPaths> paths;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace xtest
