// Fixture of the reference-table forms: a fresh working folder, the application object with its
// main window, the program's own start-up registration, and an open area 9999 with every table.
// Forms are opened by name through the registry, as the menus and the box open them.
#pragma once

#include "app/app.h"
#include "common/AppTest.h"
#include "engine/Value.h"
#include "platform/AppPaths.h"
#include "reference/frm_tblbox.h"
#include "reference/ref_edit_detail_bar.h"
#include "reference/ref_edit_own_bar.h"
#include "reference/ref_list_form.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace rtest {

class RefTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }

    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    engine::Value sqlValue(const QString& statement, const std::vector<engine::Value>& params = {});
    int count(const QString& table, const QString& where = QStringLiteral("1"));

    // A list form opened by name: from a box (opened by name too) or alone.
    reference::RefListForm* openList(const QString& name, bool withBox = false);
    reference::FrmTblbox* openBox();
    // "Bearbeiten" of the list form; the edit form that is open afterwards.
    reference::RefEditForm* edit(reference::RefListForm* list);
    reference::RefEditOwnBar* ownBar(reference::RefListForm* list);
    reference::RefEditDetailBar* detailBar(reference::RefListForm* list);

    // Types into a field of the edit form and leaves it with Tab (its leave check runs).
    void type(reference::RefEditForm* form, const QString& field, const QString& text);
    QLineEdit* line(reference::RefEditForm* form, const QString& field);
    // Forms closed with deleteLater go now.
    static void settle();

    // Expected questions and notices.
    void expectInfo(const QString& text, const QString& caption = QStringLiteral("Hinweis"));
    void expectListQuestion(ui::Answer a);  // daten_geaendert
    void expectTableQuestion(ui::Answer a); // geaendert / pruefung_ok
    void expectSpeichern(ui::Answer a);
    void expectVerwerfen(ui::Answer a);

    std::unique_ptr<platform::AppPaths> paths;

private:
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace rtest
