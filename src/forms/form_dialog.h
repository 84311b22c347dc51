// `form_dialog`: the plain dialog base (the table box stands on it). Caption "Standard...", no
// close box; it adds no behaviour of its own.
#pragma once

#include <QDialog>

namespace forms {

class FormDialog : public QDialog {
    Q_OBJECT

public:
    explicit FormDialog(QWidget* parent = nullptr);
};

} // namespace forms
