#include "exchange/exchange_fixture.h"

#include "app/constants.h"
#include "common/ProgramWiring.h"
#include "common/SqlRows.h"
#include "datastore/area_schema.h"
#include "datastore/system_tables.h"
#include "engine/Sql.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QDirIterator>

namespace xtest {

void ExchangeTest::SetUp() {
    AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    vtest::wireProgram();
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    before_ = app::setOApp(app_.get());
    ASSERT_TRUE(datastore::ensure_system_tables(app_->db(), paths->tblsys()).ok());
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(app_->openbereich(), app::DB_OK);
    dialogs.verifyAllConsumed();
    ASSERT_EQ(app_->venr, QStringLiteral("9999"));
}

void ExchangeTest::TearDown() {
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    AppTest::TearDown();
}

void ExchangeTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    ASSERT_TRUE(vtest::sqlExec(db(), statement, params));
}

engine::Value ExchangeTest::value(const QString& statement, const std::vector<engine::Value>& params) {
    return vtest::sqlValue(db(), statement, params);
}

QStringList ExchangeTest::rows(const QString& statement, const std::vector<engine::Value>& params) {
    return vtest::sqlRows(db(), statement, params);
}

QStringList ExchangeTest::snapshot() {
    QStringList out;
    for (const engine::TableDef& t : datastore::area_tables())
        for (const QString& r : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                         .arg(engine::qualified(engine::kAreaSchema, t.name))))
            out << t.name + u':' + r;
    out << rows(QStringLiteral("SELECT * FROM main.\"user\" ORDER BY rowid"));
    out << rows(QStringLiteral("SELECT name, seq FROM area.sqlite_sequence ORDER BY name"));
    return out;
}

QStringList ExchangeTest::filesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace xtest
