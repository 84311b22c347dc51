#include "ui/FormKeys.h"

#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace ui {

namespace {

constexpr const char* kAttached = "vareno_formKeys";

// The form that holds `w`: the widget a sub-window of the main window's area carries, or a window
// of its own that was given the form keys; nullptr elsewhere (the main window, its toolbars).
QWidget* formOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kAttached).toBool())
            return p;
        if (p->isWindow())
            return nullptr;
    }
    return nullptr;
}

bool usable(const QWidget* w) {
    return w->isVisible() && w->isEnabled();
}

// The shown control of `form` whose access key is `key` (for a page tab: its bar, `tab` set to the
// page); nullptr when the form has none.
QWidget* controlWithKey(QWidget* form, QChar key, int* tab = nullptr) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!belongsToWindow(w, form) || !usable(w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QToolButton*>(button)) {
            if (accessKey(button->text()) == key)
                return button;
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            if (accessKey(label->text()) == key && usable(label->buddy()))
                return label;
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (accessKey(group->title()) == key)
                return group;
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i) && accessKey(tabs->tabText(i)) == key) {
                    if (tab)
                        *tab = i;
                    return tabs;
                }
        }
    }
    return nullptr;
}

// Works the control of `form` whose access key is `key`; false when the form has none.
bool runAccessKey(QWidget* form, QChar key) {
    int tab = -1;
    QWidget* w = controlWithKey(form, key, &tab);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // The group's first box that takes the focus.
        for (QWidget* inner : group->findChildren<QWidget*>())
            if ((inner->focusPolicy() & Qt::TabFocus) && usable(inner)) {
                inner->setFocus(Qt::ShortcutFocusReason);
                break;
            }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        tabs->setCurrentIndex(tab);
    }
    return w != nullptr;
}

QChar keyChar(const QKeyEvent* e) {
    const int key = e->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QChar(key).toLower();
    const QString text = e->text();
    return text.size() == 1 && text[0].isLetterOrNumber() ? text[0].toLower() : QChar();
}

// Alt+letter: the focused form's control wins over the menu bar. The override is taken when the
// form has such a control; the key press that follows works it.
class AccessKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* form = w ? formOf(w) : nullptr;
        const QChar c = keyChar(key);
        if (!form || c.isNull())
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            if (!controlWithKey(form, c))
                return false;
            e->accept();
            return true;
        }
        return runAccessKey(form, c);
    }
};

// Escape that no box of the form used closes the form.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape ||
            static_cast<QKeyEvent*>(e)->modifiers() != Qt::NoModifier || !form_)
            return false;
        QPointer<QWidget> form = form_;
        if (QAbstractButton* close = closeButtonOf(form))
            close->click();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            sub->close();
        else
            form->close();
        return true;
    }

private:
    QPointer<QWidget> form_;
};

void stepPage(QTabWidget* tabs, int step) {
    const int n = tabs->count();
    for (int k = 1; k < n; ++k) {
        const int i = ((tabs->currentIndex() + step * k) % n + n) % n;
        if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
}

// The page frame the keys switch: the innermost one around the focus, else the form's first.
QTabWidget* pagesOf(QWidget* form) {
    for (QWidget* w = QApplication::focusWidget(); w && w != form; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        if (belongsToWindow(tabs, form) && tabs->isVisible())
            return tabs;
    return nullptr;
}

} // namespace

QAbstractButton* closeButtonOf(QWidget* form) {
    if (!form)
        return nullptr;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!belongsToWindow(b, form) || !usable(b))
            continue;
        QString tip = b->toolTip().trimmed();
        while (tip.endsWith(QLatin1Char('.')))
            tip.chop(1);
        const QString name = b->objectName();
        if (name == QLatin1String("cmdClose") || name == QLatin1String("Command3") ||
            tip == QStringLiteral("Formular schließen") || tip == QStringLiteral("Formulare schließen") ||
            shownText(b->text()) == QStringLiteral("Schließen"))
            return b;
    }
    return nullptr;
}

void attachFormKeys(QWidget* form) {
    if (!form || form->property(kAttached).toBool())
        return;
    form->setProperty(kAttached, true);
    static QPointer<AccessKeys> accessKeys;
    if (!accessKeys && QCoreApplication::instance()) {
        accessKeys = new AccessKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(accessKeys);
    }
    // A modal dialog keeps Escape as its cancel; every other form closes with it.
    auto* dialog = qobject_cast<QDialog*>(form);
    if (!dialog || !dialog->isModal())
        form->installEventFilter(new EscapeCloses(form));
    const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                 {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                 {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& [sequence, step] : keys) {
        auto* shortcut = new QShortcut(sequence, form);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QPointer<QWidget> guard(form);
        QObject::connect(shortcut, &QShortcut::activated, form, [guard, step = step] {
            if (QTabWidget* tabs = guard ? pagesOf(guard) : nullptr)
                stepPage(tabs, step);
        });
    }
}

} // namespace ui
