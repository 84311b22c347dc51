// Fixture of the member records: a real application object on a fresh working folder with an open
// area (kind, club number, archiving, PDF readiness, list folder and competition year set per
// test), a small data set in it, a fixed today, and the neighbours the member forms talk to:
// a stand-in member account form, a spy on the print hook and the delivery of open reports.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/Database.h"
#include "engine/Filter.h"
#include "members/clock.h"
#include "platform/AppPaths.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace mtest {

// What the area of a test looks like.
struct Area {
    QString kind = QStringLiteral("VE");
    QString venr = QStringLiteral("1234");
    int larchivflag = 1;
    bool pdfReady = false;
    int nwkjahr = 2024;
    QString listen = {}; // list folder; empty: the area's folder Listen
};

// The day the tests run on.
inline const QDate kToday{2024, 6, 14};

// Members of the data set.
inline const QString kAnna = QStringLiteral("KQ0000000001");  // mid 1, W, 1980-05-15
inline const QString kBernd = QStringLiteral("KQ0000000002"); // mid 2, M, 1990-02-28
inline const QString kCarl = QStringLiteral("KQ0000000003");  // mid 3, M, 2008-02-29

class MembersTest : public vtest::AppTest {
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
    // Rows as text, columns joined by "|", for comparing with a table of expectations.
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});

    // Makes every write into `table` fail from now on (a storage error, not a duplicate key);
    // heal() lets writes through again.
    void failWrites(const QString& table);
    void heal(const QString& table);

    // Delivers every open report as the association report file does once the user confirms it:
    // status 1, gemeldet today, and the member snapshot.
    void deliverOpenReports();

    std::unique_ptr<platform::AppPaths> paths;
    Area area;

private:
    void seed();
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
    std::unique_ptr<members::ScopedToday> today_;
    bool opened_ = false;
};

// Stand-in of the member account form: registers in _omitglkonto while open and records the
// members it was opened or re-targeted with.
class KontoStub : public QWidget {
    Q_OBJECT
public:
    explicit KontoStub(const QVariantList& args);
    ~KontoStub() override;
    Q_INVOKABLE void Init(const QVariantList& args);

    std::vector<QVariantList> targets; // opening first, then every re-targeting

    // Registers the form under its name for the test; `opened` receives each new instance.
    static void registerForm(KontoStub** opened = nullptr);
};

// Records every report handed to the print hook of new forms.
struct PrintCall {
    QString report;
    QString filter;
};
class ReportSpy {
public:
    ReportSpy();
    ~ReportSpy();
    std::vector<PrintCall> calls;
};

} // namespace mtest
