// The program as a new user meets it: a fresh working folder, the start sequence of the program
// (the first area is created and opened), the main window shown on the 1366 x 768 screen. Forms
// are opened through the program's own menus and toolbar.
#pragma once

#include "common/AppTest.h"

#include "app/app.h"
#include "platform/AppPaths.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <memory>

class QAction;
class QMdiArea;

namespace ptest {

class FreshAreaTest : public vtest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    app::App& app() { return *app_; }
    engine::Database& db() { return app_->db(); }
    QMdiArea* area() const;

    // Entry `entry` of the menu pad `pad` of the main menu bar ("Daten", "Verein"), or of one of
    // its submenus, as shown without its '&'; nullptr (after a failure) when there is none.
    QAction* menuEntry(const QString& pad, const QString& entry);
    // Triggers the entry and lets the events run.
    void choose(const QString& pad, const QString& entry);
    // The button of the current mode toolbar with this caption.
    QAction* toolbarButton(const QString& caption);

    // Windows the user sees: the sub-windows of the main window's area that are shown, and every
    // other shown top-level window but the main window.
    QList<QWidget*> shownWindows() const;

    // A child of `form` by object name; nullptr after a failure.
    template <typename T> static T* child(QWidget* form, const QString& name) {
        T* w = form ? form->findChild<T*>(name) : nullptr;
        if (!w)
            ADD_FAILURE() << "no " << name.toStdString();
        return w;
    }
    void sql(const QString& statement, const std::vector<engine::Value>& params = {});
    QString sqlText(const QString& statement, const std::vector<engine::Value>& params = {});

    static void settle();

private:
    std::unique_ptr<platform::AppPaths> paths_;
    std::unique_ptr<app::App> app_;
    app::App* before_ = nullptr;
};

} // namespace ptest
