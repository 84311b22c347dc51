// `frm_edit_mitgl_ve`: one membership of a member, on the form's own tables, saved after the
// completeness check and the save question.
#pragma once

#include "forms/mv_edit_detail.h"

namespace members {

class frm_edit_mitgl_ve : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, club number, caption. nullptr when the table cannot be opened.
    static frm_edit_mitgl_ve* create(engine::Database& db, const QString& mkqnr, const QString& venr,
                                     const QString& caption);
    bool dataok() override;
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;

private:
    explicit frm_edit_mitgl_ve(engine::Database& db);
};

} // namespace members
