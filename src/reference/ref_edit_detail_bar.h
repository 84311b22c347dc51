// The detail-bar edit form: the bar `cmdgrp_for_detail_form` (1 delete, 2 revert, 3 save, 4 new,
// 5 close) with the save-or-revert object's questions. The table's checks run before save, new and
// close.
#pragma once

#include "reference/ref_edit_form.h"

namespace forms {
class cmdgrp_for_detail_form;
}

namespace reference {

class RefEditDetailBar : public RefEditForm {
    Q_OBJECT
public:
    RefEditDetailBar(const RefTableDef& def, RefListForm* list);

    forms::cmdgrp_for_detail_form* bar() const { return bar_; }
    void buttonClicked(int number);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool checksPass();

    forms::cmdgrp_for_detail_form* bar_;
};

} // namespace reference
