// `frm_edit_mitgl_li`: one league entry of a member, on the form's own tables, saved at once; its
// discipline list follows the chosen league.
#pragma once

#include "forms/mv_edit_detail.h"

class QComboBox;

namespace members {

class frm_edit_mitgl_li : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, league discipline, league, caption.
    static frm_edit_mitgl_li* create(engine::Database& db, const QString& mkqnr, int lidz, int li,
                                     const QString& caption);
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;

private:
    explicit frm_edit_mitgl_li(engine::Database& db);
    void fillDisciplines(const engine::Value& li);
    void leaguePicked();
    QComboBox* cboLi_ = nullptr;
    QComboBox* cboLidz_ = nullptr;
};

} // namespace members
