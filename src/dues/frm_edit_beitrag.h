// The dues-rate form `frm_edit_beitrag` ("Mitgliederbeitrag"): the list of rates, the name and
// amount of the current one, its save check, deletion only of a rate no member uses, the short
// list `tab_kurz`, and "Aktualisieren", which gives every member of a rate its amount.
#pragma once

#include "forms/mv_edit_form.h"

class QPushButton;
class QTableView;

namespace ui {
class CursorModel;
}

namespace dues {

class FrmEditBeitrag : public forms::mv_edit_form {
    Q_OBJECT
public:
    // nullptr when the rate table cannot be opened (the user has been told).
    static FrmEditBeitrag* create(engine::Database& db);

    // The save check of the current rate: "Änderung speichern?" for a pending change.
    bool checkdata() override;
    bool QueryUnload() override;
    void Refresh() override;

    bool cmdAddNew_Click();
    bool cmdUndo_Click();
    bool cmdDelete_Click();
    bool m_print_kurzliste();
    // "Aktualisieren": every member of a rate gets its amount (as shown) and the new total.
    bool Command1_Click();

private:
    explicit FrmEditBeitrag(engine::Database& db);
    bool open();
    void listRowChosen(int row);

    engine::Database& db_;
    QTableView* List1_ = nullptr;
    ui::CursorModel* model_ = nullptr;
    QPushButton* Command1_ = nullptr;
    bool syncing_ = false;
};

} // namespace dues
