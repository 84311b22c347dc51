// The VAT rates `frm_edit_steuer` ("Steuersätze"): an editable grid of the rate rows; moving down
// past the last row appends one. A row that a booking refers to is not deleted; there is no list
// to print.
#pragma once

#include "forms/mv_edit_form.h"

#include <memory>

class QTableView;

namespace ui {
class CursorModel;
}

namespace dues {

class FrmEditSteuer : public forms::mv_edit_form {
    Q_OBJECT
public:
    explicit FrmEditSteuer(engine::Database& db, QWidget* parent = nullptr);
    ~FrmEditSteuer() override;
    bool opened() const { return opened_; }

    bool checkdata() override;
    bool QueryUnload() override;

    bool save();
    bool undo();
    bool addNew();
    bool deleteRate();
    bool print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    engine::Cursor* steuer() const;
    bool append();

    bool opened_ = false;
    QTableView* grdSteuer_ = nullptr;
    std::unique_ptr<ui::CursorModel> model_;
};

} // namespace dues
