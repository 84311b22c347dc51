// The window of a modal edit form. The edit bases are plain widgets (they also live in the main
// window's area); a form that must be answered before the user goes on is put into this dialog.
// The dialog carries the form's caption, and its close box and Escape ask the form to close
// (the form's save question decides); once the form has let go the dialog closes too.
#pragma once

#include <QDialog>
#include <QPointer>

namespace forms {

class EditBase;

class ModalHost : public QDialog {
    Q_OBJECT
public:
    // Takes `form` into the dialog; the dialog is modal and named after the form. Without
    // `windowMenu` its title bar carries no window menu and close box (Escape still asks the form).
    explicit ModalHost(EditBase* form, bool windowMenu = true);

    EditBase* form() const { return form_; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<EditBase> form_;
};

} // namespace forms
