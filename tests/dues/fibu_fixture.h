// Fixture of the cash-book tests: a fresh working folder, the application object on it with its
// first area opened the way the program opens it, the structure update's fields in place, and the
// program's own start-up registration of every form. Helpers put master data into the area and
// drive the journal form through its controls.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "dues/frm_buchen.h"
#include "engine/Database.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <memory>
#include <vector>

namespace fibu {

using dues::FrmBuchen;

class FibuTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Database& db() { return app_->db(); }
    app::App& app() { return *app_; }
    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value value(const QString& statement, const std::vector<engine::Value>& params = {});
    // One text line per row, fields separated by "|".
    QStringList rows(const QString& statement, const std::vector<engine::Value>& params = {});

    void addAccount(int nr, const QString& name, const QString& art, const QString& steuerart = "Ohne");
    void addRate(const char* voll, const char* ermaessigt, const QString& abdat);
    void setYear(int year);
    // Accounts 1000 Kasse, 1200 Bank (N), 4000 Beiträge (E, USt. voll), 6000 Porto (A, VSt. voll),
    // 6100 Bücher (A, Ohne); rates 19/7 from 2007; booking year 2024.
    void standardMasterData();

    // The journal opened by name, shown.
    FrmBuchen* openJournal();

    // Controls of a form by name, failing the test when missing.
    template <class T> static T* child(QWidget* form, const QString& name) {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void choose(QComboBox* box, const QVariant& data);
    static void chooseText(QComboBox* box, const QString& text);
    static void type(QWidget* form, const QString& name, const QString& text);
    static void leave(QWidget* form, const QString& name); // the field is left (Tab)
    static void click(QWidget* form, const QString& name);

    struct Entry {
        QString kind;
        QString belegdat;
        QString belegnr;
        int konto = 0;
        int gkonto = 0;
        QString betrag;
        QString steuerart; // empty: as the counter account sets it
        QString text = QStringLiteral("Buchung");
    };
    // Fills the entry fields as a user does.
    void fill(FrmBuchen* f, const Entry& e);
    // Fills and books; the confirmation is expected.
    void book(FrmBuchen* f, const Entry& e);

private:
    std::unique_ptr<platform::AppPaths> paths_;
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace fibu
