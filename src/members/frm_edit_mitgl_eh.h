// The member detail forms of a member's honours and association reports: `frm_edit_mitgl_eh` (one honour,
// on its own tables, its list of honours limited by a federation) and `frm_edit_mitgl_mldg` (one
// association report, on the member editor's own open tables).
#pragma once

#include "forms/mv_edit_detail.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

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
