#include "ReadableChecks.h"

#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

namespace ptest {

namespace {

bool showsLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// The window the user sees around `form`: its sub-window in the main window's area, or itself.
QWidget* frameOf(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

// Title, labels, buttons, group titles and column headers of a shown window are not cut off; the
// window fits on the screen.
void expectReadable(QWidget* form) {
    QWidget* frame = frameOf(form);
    // A title bar shows the title in bold beside the window icon and three buttons.
    QFont titleFont = frame->font();
    titleFont.setBold(true);
    constexpr int kTitleBarButton = 24;
    EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(form->windowTitle()) + 4 * kTitleBarButton,
              frame->width())
        << "title " << form->windowTitle().toStdString();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_LE(frame->frameGeometry().width(), screen.width());
    EXPECT_LE(frame->frameGeometry().height(), screen.height());
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!ui::belongsToWindow(w, form) || !w->isVisibleTo(form))
            continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = ui::shownText(label->text());
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
                continue;
            for (const QString& line : text.split('\n'))
                EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width())
                    << "label " << line.toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && !qobject_cast<QToolButton*>(button)) {
                EXPECT_LE(button->sizeHint().width(), button->width())
                    << "button " << button->text().toStdString();
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(ui::shownText(group->title())), group->width())
                << "group " << group->title().toStdString();
        } else if (auto* header = qobject_cast<QHeaderView*>(w);
                   header && header->orientation() == Qt::Horizontal && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                // The header draws its text inside margins of its own.
                EXPECT_LE(header->sectionSizeHint(i), header->sectionSize(i))
                    << "column " << text.toStdString();
                // The texts of the rows in sight, up to a third of the screen.
                if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget());
                    view && view->model()->rowCount() > 0) {
                    const int widest = QGuiApplication::primaryScreen()->availableGeometry().width() / 3;
                    EXPECT_LE(std::min(view->sizeHintForColumn(i), widest), header->sectionSize(i))
                        << "rows of column " << text.toStdString();
                }
            }
        }
    }
}

// Every button showing a word has an access key, and no key opens two controls of the window.
void expectAccessKeys(QWidget* form) {
    std::map<QChar, QString> keys;
    auto note = [&keys](const QString& caption) {
        const QChar key = ui::accessKey(caption);
        if (key.isNull())
            return;
        const auto [it, added] = keys.emplace(key, caption);
        EXPECT_TRUE(added) << "key " << QString(key).toStdString() << ": " << it->second.toStdString()
                           << " and " << caption.toStdString();
    };
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!ui::belongsToWindow(w, form) || !w->isVisibleTo(form))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QToolButton*>(button)) {
            if (showsLetters(button->text())) {
                EXPECT_FALSE(ui::accessKey(button->text()).isNull())
                    << "no key: " << button->text().toStdString();
            }
            note(button->text());
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            note(label->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            note(group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                note(tabs->tabText(i));
        }
    }
}

} // namespace ptest
