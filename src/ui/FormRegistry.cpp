#include "ui/FormRegistry.h"

#include "ui/Dialogs.h"
#include "ui/FormKeys.h"
#include "ui/WindowFit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace ui {

FormRegistry::FormRegistry() : openWindows_{QString()} {}

FormRegistry& FormRegistry::instance() {
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerForm(const QString& name, Factory factory) {
    factories_[name.trimmed().toLower()] = std::move(factory);
}

void FormRegistry::unregisterForm(const QString& name) {
    factories_.erase(name.trimmed().toLower());
}

bool FormRegistry::isRegistered(const QString& name) const {
    return factories_.count(name.trimmed().toLower()) > 0;
}

void FormRegistry::setHost(QMdiArea* host) {
    host_ = host;
}

QString FormRegistry::unavailableText(const QString& name) {
    return QStringLiteral("Das Formular %1 ist noch nicht verfügbar.").arg(name.trimmed());
}

QWidget* FormRegistry::create(const QString& name, const Args& args) {
    const auto it = factories_.find(name.trimmed().toLower());
    if (it == factories_.end() || !it->second) {
        messageBox(unavailableText(name), QStringLiteral("Hinweis"), Icon::Information);
        return nullptr;
    }
    QWidget* form = it->second(args);
    if (!form)
        return nullptr;
    if (form->objectName().isEmpty())
        form->setObjectName(name.trimmed());
    // Every form reads fully and can be worked with the keyboard.
    giveAccessKeys(form);
    fitToContents(form);
    attachFormKeys(form);
    track(form);
    return form;
}

QWidget* FormRegistry::doform(const QString& name, const Args& args) {
    QWidget* form = create(name, args);
    if (!form)
        return nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(form); dialog && dialog->isModal()) {
        // A modal form opened without waiting for its answer still runs modally.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (form->windowModality() != Qt::NonModal) {
        // A modal edit form is a window of its own above the others, never a sub-window.
        form->setWindowFlag(Qt::Dialog);
        form->show();
        return form;
    }
    if (QMdiSubWindow* sub = addToHost(form))
        sub->setAttribute(Qt::WA_DeleteOnClose);
    else
        form->show();
    return form;
}

QMdiSubWindow* FormRegistry::addToHost(QWidget* form, Qt::WindowFlags flags, bool show) {
    if (!host_ || !form)
        return nullptr;
    // A form placed or sized before it is shown keeps its place and size: they stand for the
    // window's place and for the room inside its frame.
    const bool placed = form->testAttribute(Qt::WA_Moved);
    const QPoint at = form->pos();
    const bool sized = form->testAttribute(Qt::WA_Resized);
    const QSize wanted = form->size();
    QMdiSubWindow* sub = host_->addSubWindow(form, flags);
    // A form that closes itself (its own close button, a release) takes its window with it.
    QObject::connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    sub->ensurePolished();
    if (sized) {
        const QMargins frame = sub->contentsMargins();
        sub->resize(wanted.grownBy(frame).expandedTo(sub->minimumSizeHint()));
    } else if (!sub->testAttribute(Qt::WA_Resized)) {
        sub->resize(sub->sizeHint());
    }
    if (placed)
        sub->move(at);
    else if (show)
        sub->move((host_->viewport()->width() - sub->width()) / 2,
                  (host_->viewport()->height() - sub->height()) / 2);
    if (!show)
        return sub;
    sub->show();
    keepInside(sub);
    return sub;
}

void FormRegistry::keepInside(QMdiSubWindow* sub) {
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || !area->isVisible())
        return;
    const QSize room = area->viewport()->size();
    const QSize size = sub->size().boundedTo(room);
    if (size != sub->size())
        sub->resize(size);
    const int x = std::clamp(sub->x(), 0, std::max(0, room.width() - sub->width()));
    const int y = std::clamp(sub->y(), 0, std::max(0, room.height() - sub->height()));
    if (QPoint(x, y) != sub->pos())
        sub->move(x, y);
}

std::optional<QVariant> FormRegistry::doformreturnvalue(const QString& name, const Args& args) {
    QWidget* form = create(name, args);
    if (!form)
        return std::nullopt;
    QPointer<QWidget> guard(form);
    auto* dialog = qobject_cast<QDialog*>(form);
    if (!dialog) {
        // Only a dialog can run modally; a plain form is shown as usual and answers nothing.
        delete form;
        messageBox(unavailableText(name), QStringLiteral("Hinweis"), Icon::Information);
        return std::nullopt;
    }
    dialog->setModal(true);
    // A headless run shows no modal form: it says which one it would show and closes it at once,
    // as the user's Escape would (scripted runs and measurements must never wait for input).
    int result = QDialog::Rejected;
    if (isHeadless()) {
        std::fprintf(stderr, "%s | (Formular %s)\n", qPrintable(dialog->windowTitle()), qPrintable(name));
        std::fflush(stderr);
    } else {
        result = dialog->exec();
    }
    QVariant answer;
    if (guard) {
        answer = dialog->property(kReturnValue);
        delete dialog;
    }
    if (!answer.isValid())
        answer = QVariant(result == QDialog::Accepted);
    return answer;
}

void FormRegistry::track(QWidget* form) {
    if (!form)
        return;
    for (const auto& open : open_)
        if (open == form)
            return;
    open_.append(QPointer<QWidget>(form));
    QObject::connect(form, &QObject::destroyed, QCoreApplication::instance(), [this] {
        if (closedObserver_)
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                if (closedObserver_)
                    closedObserver_();
            });
    });
}

void FormRegistry::untrack(QWidget* form) {
    open_.removeIf([form](const QPointer<QWidget>& open) { return !open || open == form; });
}

QList<QWidget*> FormRegistry::openForms() const {
    QList<QWidget*> forms;
    for (const auto& form : open_)
        if (form)
            forms.append(form.data());
    return forms;
}

QWidget* FormRegistry::find(const QString& name) const {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (QWidget* form : openForms())
        if (form->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

void FormRegistry::reset() {
    open_.clear();
    closedObserver_ = nullptr;
    openWindows_ = QStringList{QString()};
}

} // namespace ui
