#include "frame/form_window.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace frame::form_window {

void hideCloseButton(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        return;
    }
    // A shown top-level window would be hidden by new flags; forms call this before they show.
    if (form->isWindow() && !form->isVisible())
        form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void closeFrame(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

} // namespace frame::form_window
