// The own-bar edit form: five picture buttons (1 undo, 2 save, 3 close, 4 new, 5 delete). Every
// click, and the close box, first runs the table's key check; a new row is entered in new-row mode
// (`statusaddnew`), which ends when the row is committed or discarded.
#pragma once

#include "reference/ref_edit_form.h"

class QPushButton;

namespace reference {

class RefEditOwnBar : public RefEditForm {
    Q_OBJECT
public:
    RefEditOwnBar(const RefTableDef& def, RefListForm* list);

    QPushButton* button(int number) const; // 1..5
    void buttonClicked(int number);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool keyCheckPasses();
    // New-row mode ends once nothing of the new row is left pending.
    void endAddWhenSettled();
};

} // namespace reference
