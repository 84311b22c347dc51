/*
 * Passing explicit window flags with CustomizeWindowHint gives the dialog a title bar without a
 * close button.
 */
#include "forms/form_dialog.h"

namespace forms {

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("form_dialog"));
    setWindowTitle(QStringLiteral("Standard..."));
}

} // namespace forms
