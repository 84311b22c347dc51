/*
 * Gives the dues tests a running application on a fresh working folder and a thin SQL layer for
 * filling and reading its area. SetUp has to finish first, because app() and db() dereference the
 * application object it creates. The insert helpers build their statements from name/value lists
 * and send them through sql(), and the read helpers return plain texts or values that tests
 * compare directly. TearDown puts back the global application pointer that SetUp replaced.
 */
#include "dues/dues_fixture.h"
#include "common/ProgramWiring.h"
#include "common/SqlRows.h"

#include "app/constants.h"
#include "datastore/mv_update.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/pdf_output.h"
#include "frame/menu_builder.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTimer>

namespace dtest {

// Raw SQL sees the amount scaled by 10000: money(120) is 1200000 in the table, so tests divide by
// 10000 to read euros.
engine::Value money(double amount) {
    return engine::Value(engine::Money::fromDouble(amount));
}

void DuesTest::SetUp() {
    AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    vtest::wireProgram();
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    // The previous global pointer is kept so that TearDown can restore it.
    before_ = app::setOApp(app_.get());
    // Queued before the area is opened, since opening it in an empty folder creates the database
    // and reports that at once.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(app_->openbereich(), app::DB_OK);
    // The start-up structure steps that the postings rely on (fuer_mid, the tag mid).
    datastore::MvUpdate update;
    update.m_add_field(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("MITGLBU"));
    dialogs.verifyAllConsumed();
}

void DuesTest::TearDown() {
    ui::FormRegistry::instance().reset();
    // The application is destroyed while the global pointer still names it; the old pointer comes
    // back afterwards.
    app_.reset();
    app::setOApp(before_);
    AppTest::TearDown();
}

void DuesTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db().exec(statement, params);
    // A fatal assertion leaves just this helper, so the calling test runs on after a failed
    // statement.
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

engine::Value DuesTest::value(const QString& statement, const std::vector<engine::Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v.ok() ? *v : engine::Value();
}

QStringList DuesTest::rows(const QString& statement, const std::vector<engine::Value>& params) {
    return vtest::sqlRows(db(), statement, params);
}

// The rows are sorted by key, so two snapshots can be compared with ==. Deleted postings in
// mitglbu__del count as well.
QStringList DuesTest::snapshot() {
    return rows(QStringLiteral("SELECT * FROM area.mitgl ORDER BY mid")) +
           rows(QStringLiteral("SELECT * FROM area.mitglbu ORDER BY id")) +
           rows(QStringLiteral("SELECT * FROM area.mitglbu__del ORDER BY id"));
}

int64_t DuesTest::addMember(const Fields& fields) {
    Fields all{{"mid", nextMid_},
               {"vname", QStringLiteral("Vn%1").arg(nextMid_)},
               {"fname", QStringLiteral("Fn%1").arg(nextMid_)},
               {"austritt", ""},
               {"bankeinzug", true},
               {"zahler", 0}};
    for (const auto& [name, v] : fields) {
        // A given field replaces the default of the same name in place, which keeps mid at the
        // front for the read below; unknown names are appended.
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& f) { return f.first == name; });
        if (it != all.end())
            it->second = v;
        else
            all.emplace_back(name, v);
    }
    const int64_t mid = all.front().second.toInt();
    QStringList names, marks;
    std::vector<engine::Value> params;
    for (const auto& [name, v] : all) {
        names << engine::quoteIdent(name);
        marks << QStringLiteral("?");
        params.push_back(v);
    }
    sql(QStringLiteral("INSERT INTO area.mitgl (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")),
        params);
    // An explicit mid moves the counter past itself: after mid 10 the next default is 11. A
    // smaller one leaves the counter alone.
    if (mid >= nextMid_)
        nextMid_ = mid + 1;
    return mid;
}

// At least one field is needed, as an empty list would give "() VALUES ()".
void DuesTest::addPosting(const Fields& fields) {
    QStringList names, marks;
    std::vector<engine::Value> params;
    for (const auto& [name, v] : fields) {
        names << engine::quoteIdent(name);
        marks << QStringLiteral("?");
        params.push_back(v);
    }
    sql(QStringLiteral("INSERT INTO area.mitglbu (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")),
        params);
}

QWidget* DuesTest::openForm(const QString& name, const QVariantList& args) {
    return app().doform(name, args);
}

QWidget* DuesTest::fromMenu(const QString& popup, int entry, const QString& form) {
    app().loadMenu(QStringLiteral("mv_menu"));
    QAction* action = frame::menus::barOf(popup, entry);
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; hence the separate null check.
    EXPECT_NE(action, nullptr) << popup.toStdString() << " " << entry;
    if (!action)
        return nullptr;
    action->trigger();
    QApplication::processEvents();
    return ui::FormRegistry::instance().find(form);
}

// The -layout switch keeps table columns on one text line, which the callers' patterns rely on. If
// pdftotext does not start, the answer is empty.
QString DuesTest::pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace dtest
