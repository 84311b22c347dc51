#include "lists/lists_forms.h"

#include "app/app.h"
#include "lists/frm_listen_print.h"
#include "lists/fs_editor.h"
#include "ui/FormRegistry.h"

namespace lists {

void registerListsForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_listen_print"),
        [](const QVariantList&) -> QWidget* { return FrmListenPrint::create(app::oApp()); });
    registerEditorForms();
}

} // namespace lists
