/*
 * Ends a dialog with a value: both buttons set qxReturnValue_ and go through release() to done(),
 * which publishes it as a property for the form registry.
 */
#include "frame/frm_return_value.h"

#include "ui/FormRegistry.h"

#include <QPushButton>

namespace frame {

FormReturnValue::FormReturnValue(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral(" "));
    cmdDo_ = new QPushButton(QStringLiteral("Weiter"), this);
    cmdDo_->setObjectName(QStringLiteral("cmdDo"));
    cmdExit1_ = new QPushButton(QStringLiteral("Schließen"), this);
    cmdExit1_->setObjectName(QStringLiteral("Cmd_exit1"));
    connect(cmdDo_, &QPushButton::clicked, this, [this] {
        qxReturnValue_ = true;
        release();
    });
    connect(cmdExit1_, &QPushButton::clicked, this, [this] {
        qxReturnValue_ = false;
        release();
    });
}

void FormReturnValue::release() {
    done(QDialog::Accepted);
}

void FormReturnValue::done(int result) {
    // Set before QDialog::done(), which emits finished(), so a listener to that signal already
    // finds the value.
    setProperty(ui::FormRegistry::kReturnValue, qxReturnValue_);
    QDialog::done(result);
}

} // namespace frame
