#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// Positions of the marking '&'s of a caption ("&&" is a plain '&').
qsizetype markAt(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

bool belongsToWindow(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p == window)
            return true;
        if (p->isWindow())
            return false;
    }
    return false;
}

int titleBarWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = std::max(24, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The window icon and the three window buttons, each about as wide as the bar is high.
    return QFontMetrics(font).horizontalAdvance(title) + 5 * bar;
}

void fitColumnsToHeaders(QWidget* root) {
    if (!root)
        return;
    // A column shows its header and the texts of the rows in sight (never wider than a third of the
    // screen, so that a long text cannot push the others out); columns are only widened.
    const QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() / 3 : 400;
    for (QHeaderView* header : root->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal)
            continue;
        auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget());
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionResizeMode(i) != QHeaderView::Interactive)
                continue;
            int wanted = header->sectionSizeHint(i);
            if (view && view->model() && view->model()->rowCount() > 0)
                wanted = std::max(wanted, std::min(view->sizeHintForColumn(i), widest));
            if (header->sectionSize(i) < wanted)
                header->resizeSection(i, wanted);
        }
    }
}

void fitToContents(QWidget* window) {
    if (!window)
        return;
    window->ensurePolished();
    fitColumnsToHeaders(window);
    if (window->minimumSize() == window->maximumSize())
        return; // a window of a fixed size keeps it
    QLayout* layout = window->layout();
    int minWidth = titleBarWidth(window->windowTitle());
    if (layout) {
        layout->activate();
        // A minimum width set by the window itself would let it shrink below its contents.
        minWidth = std::max(minWidth, layout->totalMinimumSize().width());
    }
    if (window->minimumWidth() < minWidth)
        window->setMinimumWidth(std::min(minWidth, window->maximumWidth()));
    if (layout && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    else if (layout)
        window->resize(window->size().expandedTo(window->sizeHint()));
    window->resize(window->size().expandedTo(window->minimumSize()));
    // No larger than the screen's free area, as far as the contents allow.
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QSize free = screen->availableGeometry().size();
        const QSize bounded = window->size().boundedTo(free).expandedTo(window->minimumSize());
        if (bounded != window->size())
            window->resize(bounded);
    }
}

QChar accessKey(const QString& caption) {
    const qsizetype at = markAt(caption);
    return at < 0 ? QChar() : caption[at + 1].toLower();
}

QString shownText(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

QString withFreeAccessKey(const QString& caption, QSet<QChar>& used) {
    if (const QChar key = accessKey(caption); !key.isNull()) {
        used.insert(key);
        return caption;
    }
    // Word starts first, then any letter or digit of the caption.
    for (const bool wordStart : {true, false}) {
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption[i];
            if (!c.isLetterOrNumber() || used.contains(c.toLower()))
                continue;
            if (i > 0 && caption[i - 1] == '&')
                continue;
            if (wordStart && i > 0 && caption[i - 1].isLetterOrNumber())
                continue;
            used.insert(c.toLower());
            QString marked = caption;
            marked.insert(i, '&');
            return marked;
        }
    }
    return caption;
}

namespace {

constexpr const char* kKeyPage = "ui_keyPage";

// The page of a page frame (or a part marked as a key page) that holds `w` inside `window`;
// nullptr when it stands outside pages.
QWidget* pageOf(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QWidget* stack = p->parentWidget();
        if ((stack && qobject_cast<const QTabWidget*>(stack->parentWidget())) ||
            p->property(kKeyPage).toBool())
            return const_cast<QWidget*>(p);
    }
    return nullptr;
}

bool wantsKey(const QAbstractButton* button) {
    const QString text = button->text();
    return !qobject_cast<const QToolButton*>(button) && accessKey(text).isNull() &&
           std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

void markAsKeyPage(QWidget* w) {
    if (w)
        w->setProperty(kKeyPage, true);
}

void giveAccessKeys(QWidget* window) {
    if (!window)
        return;
    // Keys shown all the time (outside pages, and the page tabs) are used once in the window; the
    // controls of one page need only differ from those and from each other, since one page shows
    // at a time.
    QSet<QChar> always;
    QHash<QWidget*, QSet<QChar>> perPage;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!belongsToWindow(w, window))
            continue;
        QList<QString> captions;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions << button->text();
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions << label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            captions << group->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        QWidget* page = qobject_cast<QTabBar*>(w) ? nullptr : pageOf(w, window);
        for (const QString& caption : captions)
            if (const QChar key = accessKey(caption); !key.isNull())
                (page ? perPage[page] : always).insert(key);
    }
    // The pages first: each can be chosen with Alt and its letter.
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!belongsToWindow(tabs, window))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (accessKey(tabs->tabText(i)).isNull()) {
                QSet<QChar> used = always;
                for (const QSet<QChar>& keys : perPage)
                    used.unite(keys);
                const QString keyed = withFreeAccessKey(tabs->tabText(i), used);
                if (const QChar key = accessKey(keyed); !key.isNull()) {
                    always.insert(key);
                    tabs->setTabText(i, keyed);
                }
            }
    }
    // Then the buttons outside pages, then those of each page.
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (const bool onPages : {false, true})
        for (QAbstractButton* button : buttons) {
            if (!belongsToWindow(button, window) || !wantsKey(button))
                continue;
            QWidget* page = pageOf(button, window);
            if ((page != nullptr) != onPages)
                continue;
            if (!page) {
                QSet<QChar> used = always;
                for (const QSet<QChar>& keys : perPage)
                    used.unite(keys);
                const QString keyed = withFreeAccessKey(button->text(), used);
                if (const QChar key = accessKey(keyed); !key.isNull())
                    always.insert(key);
                button->setText(keyed);
            } else {
                QSet<QChar> used = always;
                used.unite(perPage[page]);
                const QString keyed = withFreeAccessKey(button->text(), used);
                if (const QChar key = accessKey(keyed); !key.isNull())
                    perPage[page].insert(key);
                button->setText(keyed);
            }
        }
}

} // namespace ui
