#include "forms/field_guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputEvent>
#include <QTimer>

namespace forms {

FieldGuard::FieldGuard(QWidget* form) : QObject(form), form_(form) {
    // Presses reach the control under the mouse, not the box: only the application sees them all.
    qApp->installEventFilter(this);
}

FieldGuard::~FieldGuard() {
    qApp->removeEventFilter(this);
}

void FieldGuard::guard(QWidget* box, Check check) {
    if (!box)
        return;
    if (Guarded* g = guardedOf(box); g && g->box == box) {
        g->check = std::move(check);
        return;
    }
    guarded_.push_back({box, std::move(check)});
}

FieldGuard::Guarded* FieldGuard::guardedOf(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w)
        return nullptr;
    for (Guarded& g : guarded_)
        if (g.box && (g.box == w || g.box->isAncestorOf(w)))
            return &g;
    return nullptr;
}

bool FieldGuard::inForm(const QObject* o) const {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && form_ && (form_ == w || form_->isAncestorOf(w));
}

bool FieldGuard::run(Guarded& g) {
    if (checking_ || !g.check)
        return true;
    checking_ = true;
    const QPointer<QWidget> box = g.box;
    const bool passed = g.check(); // may show a message and so run an event loop
    checking_ = false;
    if (passed) {
        if (refusing_ == box)
            refusing_ = nullptr;
        return true;
    }
    refusing_ = box;
    holdFocus();
    return false;
}

void FieldGuard::holdFocus() {
    // After the focus change under way has ended: taking the focus back inside it is undone by it.
    QTimer::singleShot(0, this, [this] {
        if (!refusing_)
            return;
        if (!refusing_->isVisible()) {
            refusing_ = nullptr;
            return;
        }
        if (QApplication::focusWidget() != refusing_ && !refusing_->isAncestorOf(QApplication::focusWidget()))
            refusing_->setFocus(Qt::OtherFocusReason);
    });
}

bool FieldGuard::checkFocused() {
    Guarded* g = guardedOf(QApplication::focusWidget());
    return !g || run(*g);
}

bool FieldGuard::eventFilter(QObject* watched, QEvent* event) {
    if (refusing_ && !refusing_->isVisible())
        refusing_ = nullptr; // its page went away; it cannot hold the focus any more
    switch (event->type()) {
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (checking_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        Guarded* g = guardedOf(watched);
        if (!g || watched != g->box || !g->box->isVisible())
            break;
        if (refusing_ && refusing_ != g->box)
            break; // the focus is only passing through on its way back to the refusing box
        run(*g);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::Wheel: {
        if (!inForm(watched) || checking_)
            break;
        // A press the target ignored goes on to its parents: one decision per press.
        if (event == lastEvent_ &&
            (!event->isInputEvent() || static_cast<QInputEvent*>(event)->timestamp() == lastStamp_))
            return lastDropped_;
        lastEvent_ = event;
        lastStamp_ = event->isInputEvent() ? static_cast<QInputEvent*>(event)->timestamp() : 0;
        lastDropped_ = false;
        QWidget* focus = QApplication::focusWidget();
        Guarded* g = refusing_ ? guardedOf(refusing_) : guardedOf(focus);
        if (!g || g->box->isAncestorOf(static_cast<QWidget*>(watched)) || g->box == watched)
            break;
        // The refusing box has already refused this press when the press moved the focus away.
        const bool focusMovedAway = refusing_ && focus != refusing_ && !refusing_->isAncestorOf(focus);
        if (!focusMovedAway && run(*g))
            break;
        lastDropped_ = true;
        if (event->type() != QEvent::Shortcut && event->type() != QEvent::Wheel)
            dropRelease_ = watched;
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dropRelease_ && watched == dropRelease_) {
            dropRelease_ = nullptr;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace forms
