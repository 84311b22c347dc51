#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// Whether `w` is shown inside `window` itself, not inside another window held by it.
bool belongsTo(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p == window)
            return true;
        if (p->isWindow())
            return false;
    }
    return false;
}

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

// Captions of the controls of `window` that may carry an access key.
QList<QString> keyedCaptions(QWidget* window) {
    QList<QString> captions;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!belongsTo(w, window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions.append(button->text());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions.append(label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            captions.append(group->title());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                captions.append(tabs->tabText(i));
    }
    return captions;
}

} // namespace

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
    for (QHeaderView* header : root->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionResizeMode(i) != QHeaderView::Interactive)
                continue;
            const int wanted = header->sectionSizeHint(i);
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

void giveAccessKeys(QWidget* window) {
    if (!window)
        return;
    QSet<QChar> used;
    for (const QString& caption : keyedCaptions(window))
        if (const QChar key = accessKey(caption); !key.isNull())
            used.insert(key);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!belongsTo(button, window) || qobject_cast<QToolButton*>(button))
            continue;
        const QString text = button->text();
        if (!accessKey(text).isNull() ||
            std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        button->setText(withFreeAccessKey(text, used));
    }
}

} // namespace ui
