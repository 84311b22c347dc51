#include "ui/FormRegistry.h"

#include "ui/Dialogs.h"
#include "ui/WindowFit.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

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
    if (host_) {
        QMdiSubWindow* sub = host_->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        form->show();
    }
    return form;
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
    openWindows_ = QStringList{QString()};
}

} // namespace ui
