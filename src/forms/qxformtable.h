// A one-table edit form with a detail page and an overview grid. Its check looks only at the
// current row of the selected alias and saves that row alone.
#pragma once

#include "forms/nav_form_base.h"

class QTabWidget;
class QTableView;

namespace ui {
class CursorModel;
}

namespace forms {

class qxformtable : public NavFormBase {
    Q_OBJECT
public:
    explicit qxformtable(engine::Database& db, QWidget* parent = nullptr);
    ~qxformtable() override;

    QTabWidget* Pageframe1;
    QWidget* Page1; // "Detail": the derived form's controls
    QWidget* Page2; // "Übersicht"
    QTableView* Grid1;

    // The grid shows this alias of the session; choosing a row in it moves the alias there.
    void setGridAlias(const QString& alias);
    bool checkdata() override;

private:
    void showCurrentRow(); // the grid's current row is the table's
    std::unique_ptr<ui::CursorModel> model_;
};

} // namespace forms
