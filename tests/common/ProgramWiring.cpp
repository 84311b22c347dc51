/*
 * Resets the form registry, registers the program's parts and then a self-closing "about" dialog.
 */
#include "common/ProgramWiring.h"

#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QDialog>
#include <QTimer>

namespace vtest {

void wireProgram() {
    ui::FormRegistry::instance().reset();
    program::register_program_parts();
    ui::FormRegistry::instance().registerForm(QStringLiteral("about"), [](const QVariantList&) {
        auto* dialog = new QDialog;
        dialog->setObjectName(QStringLiteral("about"));
        // Fires once an event loop runs, so the dialog closes after opening.
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return dialog;
    });
}

} // namespace vtest
