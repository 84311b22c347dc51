#include "forms/modal_host.h"

#include "forms/edit_base.h"

#include <QEvent>
#include <QVBoxLayout>

namespace forms {

ModalHost::ModalHost(EditBase* form, bool windowMenu) : form_(form) {
    setModal(true);
    if (!windowMenu)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(form->objectName());
    setWindowTitle(form->windowTitle());
    setWindowIcon(form->windowIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(this);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(form);
    form->installEventFilter(this);
    connect(form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    form->show();
}

void ModalHost::reject() {
    // The form's close request: it stays open when the save question says so.
    if (form_ && !form_->QueryUnload())
        return;
    if (!form_ || form_->isHidden())
        QDialog::done(QDialog::Rejected);
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event) {
    // The form let go of itself (its own close button): the dialog goes with it.
    if (watched == form_ && event->type() == QEvent::Close && isVisible())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && (!form_ || form_->isHidden()))
                    QDialog::done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

} // namespace forms
