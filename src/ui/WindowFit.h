// Sizes that let a window show all of its texts, and access keys for its buttons.
//
// - fitToContents: a window with a layout takes the size its contents ask for; every window is
//   at least as wide as its title needs in a title bar (the title's text, the window icon and the
//   title bar's buttons) and, where its contents allow, no larger than the screen's free area.
//   List columns are widened to their headers and the texts of their rows in sight.
// - Access keys: the letter after a single '&' of a caption. giveAccessKeys gives every page tab and
//   button of a window that has none a letter of its caption that no other control shown with it uses.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QWidget;

namespace ui {

// Whether `w` is `window` or inside it, not inside another window that `window` holds.
bool belongsToWindow(const QWidget* w, const QWidget* window);

// The width a title bar needs for `title`.
int titleBarWidth(const QString& title);

// Widens every column of the lists inside `root` that is narrower than its header text or than
// the texts of its rows in sight (at most to a third of the screen).
void fitColumnsToHeaders(QWidget* root);

// Adjusts the top-level `window` as described above (before it is shown, or again afterwards).
void fitToContents(QWidget* window);

// The access key of a caption, in lower case; a null QChar when it has none ("&&" is a plain '&').
QChar accessKey(const QString& caption);
// The caption without its '&' marks, as it is shown.
QString shownText(const QString& caption);
// The caption with '&' before a letter or digit not in `used` (word starts first, then any other),
// that character added to `used`; the caption unchanged when it has a key already (added to
// `used`) or every character is taken.
QString withFreeAccessKey(const QString& caption, QSet<QChar>& used);

// Gives every page tab and every button (push button, check box, option button) inside `window`
// that shows a caption but has no access key a free one; keys already set stay. A control on a page
// of a page frame needs a key only its page and the controls outside the pages do not use.
void giveAccessKeys(QWidget* window);

// Marks `w` as a page of its own for giveAccessKeys: a part of a window shown one at a time with
// others (a group of a box that opens one group at a time, a page of a wizard), whose controls
// need keys only that part and the controls outside such parts do not use.
void markAsKeyPage(QWidget* w);

} // namespace ui
