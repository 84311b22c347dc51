#include "reference/registration.h"

#include "reference/frm_tblbox.h"
#include "reference/ref_edit_form.h"
#include "reference/ref_list_form.h"
#include "ui/FormRegistry.h"

namespace reference {

void registerReferenceForms() {
    auto& registry = ui::FormRegistry::instance();
    registry.registerForm(QStringLiteral("frm_tblbox"),
                          [](const QVariantList&) -> QWidget* { return new FrmTblbox; });
    for (const RefTableDef* def : allTables()) {
        // The list form's argument is the calling form (the box); without one it works alone.
        registry.registerForm(def->listForm, [def](const QVariantList& args) -> QWidget* {
            QWidget* caller = args.isEmpty() ? nullptr : qobject_cast<QWidget*>(args[0].value<QObject*>());
            return RefListForm::create(*def, caller);
        });
        // The edit form's arguments: the key value of the list form's current row and the list form.
        registry.registerForm(def->editForm, [def](const QVariantList& args) -> QWidget* {
            return RefEditForm::create(*def, args);
        });
    }
}

} // namespace reference
