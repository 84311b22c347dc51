// Checks that a shown form reads wholly and can be worked with the keyboard, on the screen of the
// tests (1366 x 768).
#pragma once

class QWidget;

namespace ptest {

// The window the user sees around `form`: its sub-window in the main window's area, or itself.
QWidget* frameOf(QWidget* form);
// Title, labels, buttons, group titles and column headers are not cut off; the window fits on
// the screen.
void expectReadable(QWidget* form);
// Every button showing a word has an access key, and no key opens two controls shown together.
void expectAccessKeys(QWidget* form);

} // namespace ptest
