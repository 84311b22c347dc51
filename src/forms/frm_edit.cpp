/*
 * Builds the edit page and points formSet at the caller's form set, without copying it.
 */
#include "forms/frm_edit.h"

namespace forms {

FrmEdit::FrmEdit(engine::DataSession& session, FormSetContext& set, QWidget* parent)
    : mv_edit_form(session, parent) {
    setObjectName(QStringLiteral("frm_edit"));
    formSet = &set;
}

} // namespace forms
