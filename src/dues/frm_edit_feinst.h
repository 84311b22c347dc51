// The finance settings `frm_edit_feinst` ("Einstellungen Finanzen"): the booking year of the one
// settings row. On an area without the row the form appends it (this year, double-entry
// bookkeeping) as a pending row that only Save or the save question stores. Delete, New and Print
// are off, so the table keeps its single row.
#pragma once

#include "forms/mv_edit_form.h"

class QGroupBox;

namespace dues {

class FrmEditFeinst : public forms::mv_edit_form {
    Q_OBJECT
public:
    explicit FrmEditFeinst(engine::Database& db, QWidget* parent = nullptr);
    bool opened() const { return opened_; }

    bool QueryUnload() override;
    bool save();
    bool undo();

private:
    engine::Cursor* feinst() const;
    bool opened_ = false;
    QGroupBox* opgBuchhaltung_ = nullptr;
};

} // namespace dues
