// `frm_edit`: the edit page of the list and tree form sets, an mv_edit_form over the form set's
// data session whose bar acts on the form set. Its close button only hides it.
#pragma once

#include "forms/mv_edit_form.h"

namespace forms {

class FrmEdit : public mv_edit_form {
    Q_OBJECT
public:
    FrmEdit(engine::DataSession& session, FormSetContext& set, QWidget* parent = nullptr);
};

} // namespace forms
