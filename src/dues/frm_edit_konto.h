// The chart of accounts `frm_edit_konto` ("Kontenrahmen"): a read-only grid of all accounts and
// the current account's fields below it. Every move of the grid, a new row, the print and the
// close first ask whether to keep the pending changes; an account that a booking of any year uses
// is not deleted; an account number used by another account is refused on save.
#pragma once

#include "forms/mv_edit_form.h"

#include <memory>

class QTableView;

namespace ui {
class CursorModel;
}

namespace forms {
class cbo;
class txt;
} // namespace forms

namespace dues {

class FrmEditKonto : public forms::mv_edit_form {
    Q_OBJECT
public:
    explicit FrmEditKonto(engine::Database& db, QWidget* parent = nullptr);
    ~FrmEditKonto() override;
    bool opened() const { return opened_; }

    QString _ve; // the club's long name while a print runs

    bool checkdata() override;
    bool QueryUnload() override;

    // The bar's buttons.
    bool save();
    bool undo();
    bool addNew();
    bool deleteAccount();
    bool print();

private:
    engine::Cursor* konten() const;
    // The current account's number is not held by another account; refuses with its message.
    bool numberIsFree();

    bool opened_ = false;
    QTableView* grdKonten_ = nullptr;
    std::unique_ptr<ui::CursorModel> model_;
};

} // namespace dues
