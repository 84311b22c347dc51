// Fixture of the list wizard tests: a fresh working folder, the program's own registrations, an
// application object with the first area open and the system tables seeded, and helpers to open
// the wizard as the menu does and to read tables back.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/Value.h"
#include "lists/frm_listen_print.h"
#include "platform/AppPaths.h"

#include <QStringList>

#include <memory>

namespace ltest {

// A file's bytes (empty when it cannot be read), and a file written with these bytes.
QByteArray bytes(const QString& path);
void write(const QString& path, const QByteArray& data);

class ListsTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    // Every row of the statement as "a|b|c" texts (NULL as "NULL").
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});
    // The wizard opened through the main menu "Listen" > "Listen-Assistent".
    lists::FrmListenPrint* openFromMenu();

    std::unique_ptr<platform::AppPaths> paths;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace ltest
