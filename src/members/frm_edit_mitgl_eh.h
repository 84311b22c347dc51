// `frm_edit_mitgl_eh`: one honour of a member, on the form's own tables; its list of honours can
// be limited to one federation.
#pragma once

#include "forms/mv_edit_detail.h"

class QComboBox;
class QLineEdit;

namespace members {

class frm_edit_mitgl_eh : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // Member number, honour number (0: none), caption.
    static frm_edit_mitgl_eh* create(engine::Database& db, const QString& mkqnr, int eh,
                                     const QString& caption);
    bool dataok() override;
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;
    void Refresh() override;

private:
    explicit frm_edit_mitgl_eh(engine::Database& db);
    void fillHonours(const QString& federation);
    QComboBox* cboVb_ = nullptr;
    QComboBox* cboEh_ = nullptr;
    QLineEdit* txtVb_ = nullptr;
};

} // namespace members
