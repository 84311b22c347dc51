// `frm_edit_mitgl_dz`: one start permission of a member, on the form's own tables, saved at once.
#pragma once

#include "forms/mv_edit_detail.h"

class QComboBox;

namespace members {

class frm_edit_mitgl_dz : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, discipline (empty: any of the member's), caption.
    static frm_edit_mitgl_dz* create(engine::Database& db, const QString& mkqnr, const QString& dz,
                                     const QString& caption);
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;
    // Besides the base's discarding: the member's stored row of the refused club and discipline
    // is shown.
    bool _doppelter_key() override;

private:
    explicit frm_edit_mitgl_dz(engine::Database& db);
    void disciplinePicked();
    QComboBox* cboDz_ = nullptr;
};

} // namespace members
