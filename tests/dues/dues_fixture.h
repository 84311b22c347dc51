// Fixture of the dues tests: a fresh working folder, the program's own registrations, an
// application object with the first area open and brought up to the current structure, and
// helpers to put members and postings in and read the tables back.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/Value.h"
#include "platform/AppPaths.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace dtest {

using Fields = std::vector<std::pair<QString, engine::Value>>;

engine::Value money(double amount);

class DuesTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value value(const QString& statement, const std::vector<engine::Value>& params = {});
    // Every row of the statement as "a|b|c" texts (NULL as "NULL").
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});
    // Every row of mitgl and mitglbu: the state a run must leave alone.
    QStringList snapshot();

    // A member: vname/fname "Vn<mid>"/"Fn<mid>", no leaving date (''), a mandate, paying
    // himself, no amounts; `fields` overrides. Answers the mid.
    int64_t addMember(const Fields& fields = {});
    // A posting with these fields (the rest NULL).
    void addPosting(const Fields& fields);

    // Opens a form by name through the form registry, as a menu entry does.
    template <class T> T* open(const QString& name, const QVariantList& args = {}) {
        return qobject_cast<T*>(openForm(name, args));
    }
    QWidget* openForm(const QString& name, const QVariantList& args);
    // Triggers entry `entry` of the main menu's popup `popup` and answers the form `form` it
    // opened (nullptr, with a failure, when the entry is missing).
    QWidget* fromMenu(const QString& popup, int entry, const QString& form);

    // The text of a PDF (pdftotext).
    static QString pdfText(const QString& pdf);

    std::unique_ptr<platform::AppPaths> paths;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
    int64_t nextMid_ = 1;
};

} // namespace dtest
