// The member's career notes `frm_edit_mitgl_ll`: a grid of dated notes, edited in place, on the
// form's own table that holds every change back until the bar's save writes them all.
#pragma once

#include "forms/form_edit.h"

class QTableView;

namespace ui {
class CursorModel;
}

namespace members {

class frm_edit_mitgl_ll : public forms::form_edit {
    Q_OBJECT
public:
    // The member's mid and the caption; nullptr without a mid ("Übergabewert fehlt.") or when the
    // table cannot be opened.
    static frm_edit_mitgl_ll* create(engine::Database& db, const QVariant& mid, const QString& caption);

    int64_t _mitglied_id = 0;
    QTableView* grdLl = nullptr;

    // Selects the notes again; a restriction without rows stays (the grid is then empty).
    void Activate() override;

private:
    explicit frm_edit_mitgl_ll(engine::Database& db);
    bool save();
    bool addNote();
    ui::CursorModel* model_ = nullptr;
};

} // namespace members
