// `frm_edit_mitgl_mldg`: one association report of a member, on the member editor's own open
// tables, so that page 12 shows at once what it writes or deletes.
#pragma once

#include "forms/mv_edit_detail.h"

class QPlainTextEdit;

namespace members {

class frm_edit_mitgl_mldg : public forms::mv_edit_detail {
    Q_OBJECT
public:
    // On `editor`'s open tables: the member's mid, the report's identity (0: none), caption.
    static frm_edit_mitgl_mldg* create(engine::DataSession& editor, int64_t mid, int64_t mldg,
                                       const QString& caption);
    bool dataok() override;
    void newRowDefaults() override;
    engine::Filter rowRestriction() const override;
    void Refresh() override;
    void writeVermerk();

private:
    explicit frm_edit_mitgl_mldg(engine::DataSession& editor);
    bool deleteReport();
    int64_t mid_ = 0;
    QPlainTextEdit* edtVermerk_ = nullptr;
    bool loading_ = false;
};

} // namespace members
