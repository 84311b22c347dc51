// Fixture of the list forms and dialogs: a fresh area with real layouts of the tables they work
// on (members, districts, circles, clubs, statuses, the default-order table) and a small form
// whose session the dialogs use.
#pragma once

#include "common/AppTest.h"
#include "common/TypeText.h"
#include "datastore/area_schema.h"
#include "engine/Database.h"
#include "engine/Filter.h"
#include "forms/edit_base.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

namespace ltest {

// An edit form with nothing to save: the caller of the sort and filter dialogs.
class CallerForm : public forms::EditBase {
public:
    explicit CallerForm(engine::Database& db) : EditBase(db) { setObjectName(QStringLiteral("frm_caller")); }
    bool checkdata() override { return true; }
};

// A caller with SetFilter: the filter dialog hands it the filter instead of setting it.
class FilterTaker : public CallerForm {
    Q_OBJECT
public:
    using CallerForm::CallerForm;
    Q_INVOKABLE void SetFilter(const engine::Filter& f) {
        taken = f;
        ++calls;
    }
    engine::Filter taken;
    int calls = 0;
};

class ListFormsTest : public vtest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ui::FormRegistry::instance().reset();
        ASSERT_TRUE(db.open(homeFile("tblglb.db"), homeFile("tblsys.db")).ok());
        ASSERT_TRUE(db.createContainer(homeFile("mv9999.dbc")).ok());
        ASSERT_TRUE(db.attachArea(homeFile("mv9999.dbc")).ok());
        for (const char* t : {"mitgl", "order", "sb", "sk", "ve", "status", "la"})
            ASSERT_TRUE(
                db.createTable(engine::kAreaSchema, *datastore::area_table(QString::fromLatin1(t))).ok())
                << t;
    }
    void TearDown() override {
        ui::FormRegistry::instance().reset();
        AppTest::TearDown();
    }

    void exec(const QString& sql, const std::vector<engine::Value>& params = {}) {
        const engine::Status s = db.exec(sql, params);
        ASSERT_TRUE(s.ok()) << sql.toStdString() << ": " << s.error().message.toStdString();
    }
    QStringList column(const QString& sql) {
        QStringList out;
        auto rows = db.query(sql);
        EXPECT_TRUE(rows.ok()) << sql.toStdString();
        if (rows.ok())
            for (const auto& r : *rows)
                out << r.front().toText();
        return out;
    }

    // The values of one field in the cursor's order, from its first row.
    static QStringList values(engine::Cursor& c, const QString& field) {
        QStringList out;
        EXPECT_TRUE(c.goTop().ok());
        while (!c.eof()) {
            out << c.value(field).toText().trimmed();
            EXPECT_TRUE(c.skip().ok());
        }
        return out;
    }

    static void choose(QComboBox* box, const QString& text, bool byUser = true) {
        ASSERT_NE(box, nullptr);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        if (byUser)
            emit box->activated(i);
    }

    static void click(QWidget& form, const QString& button) {
        auto* b = form.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        ASSERT_TRUE(b->isEnabled()) << button.toStdString();
        b->click();
    }

    engine::Database db;
};

} // namespace ltest
