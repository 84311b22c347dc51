// The member picker and the postcode picker: modal lists that answer the chosen member number
// ("SELBST" for a member who pays for himself) or postcode id, false when closed without a choice.
#pragma once

#include "engine/Cursor.h"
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
    // `callers`: the caller's open `mitgl`, or nullptr; the list of all members shows it as the
    // caller sees it, with its members entered, changed or deleted and not yet saved.
    frm_sel_mitgl(engine::Database& db, const QString& venr, bool closeMitgl, bool showSelbstzahler,
                  const engine::Cursor* callers = nullptr, QWidget* parent = nullptr);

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
    // `callers`: the caller's open `plz`, or nullptr; its pending rows show as for frm_sel_mitgl.
    frm_sel_plz(engine::Database& db, bool closePlz, const engine::Cursor* callers = nullptr,
                QWidget* parent = nullptr);

    QTableWidget* grdListe;

    void doClick() override;
    void done(int r) override;

private:
    bool closePlz_;
};

} // namespace members
