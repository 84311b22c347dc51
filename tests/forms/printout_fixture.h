// Fixture of the print output tests: an application object on a fresh working folder, an area
// container with the member table and three members whose values test quoting and escaping, and a
// data session with the member cursor selected in German name order.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/DataSession.h"
#include "platform/AppPaths.h"

#include <QStringList>

#include <memory>

namespace ptest {

class PrintoutTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fields of the member table by name, for oApp._felder.
    static std::vector<engine::FieldDef> memberFields(const QStringList& names);
    // Rows of a delimited file as read by Python's csv module (an independent reader), each field
    // decoded from Windows-1252.
    static std::vector<QStringList> parseCsv(const QString& path, char delimiter);
    // The file's bytes.
    static QByteArray bytes(const QString& path);

    app::App& app() { return *app_; }
    engine::Cursor& mitgl() { return *session->cursor(QStringLiteral("mitgl")); }

    std::unique_ptr<platform::AppPaths> paths;
    std::unique_ptr<engine::DataSession> session;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace ptest
