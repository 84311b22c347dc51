// The member picker and the postcode picker: modal lists that answer the chosen member number
// ("SELBST" for a member who pays for himself) or postcode id, false when closed without a choice.
#pragma once

#include "engine/Database.h"
#include "forms/formreturnvalue.h"

class QPushButton;
class QTableWidget;

namespace members {

class frm_sel_mitgl : public forms::formreturnvalue {
    Q_OBJECT
public:
    // With a club number one row per membership in that club (member number hidden), else one row
    // per member. `closeMitgl`: the table `mitgl` of the caller is closed with the picker.
    frm_sel_mitgl(engine::Database& db, const QString& venr, bool closeMitgl, bool showSelbstzahler,
                  QWidget* parent = nullptr);

    QTableWidget* grdListe;
    QPushButton* cmdSelbstzahler;

    void doClick() override;
    void done(int r) override;

private:
    bool closeMitgl_;
};

class frm_sel_plz : public forms::formreturnvalue {
    Q_OBJECT
public:
    frm_sel_plz(engine::Database& db, bool closePlz, QWidget* parent = nullptr);

    QTableWidget* grdListe;

    void doClick() override;
    void done(int r) override;

private:
    bool closePlz_;
};

} // namespace members
