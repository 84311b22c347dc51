// The keyboard inside a form, as users of desktop programs expect it:
//
// - Access keys: Alt+letter inside a form works the form's own control with that key (a button is
//   pressed, a check box ticked, a label's box or a page chosen), even where the main window's menu
//   bar has a pad with the same letter; outside forms the menu bar keeps its keys.
// - Pages: Ctrl+Tab / Ctrl+PgDn show the next page of the form's page frames, Ctrl+Shift+Tab /
//   Ctrl+PgUp the one before (disabled pages are passed over).
// - Escape: a form in the main window's area (or a window of its own) closes as through its own
//   close button ("Formular schließen", "Schließen", ...) with that button's checks; without one, as
//   through its window's close box. Escape that a box inside the form uses (a list's open popup,
//   a cell being edited) stays with that box.
#pragma once

class QAbstractButton;
class QWidget;

namespace ui {

// Gives `form` the keys above (once; the access keys work for every form from the first call on).
void attachFormKeys(QWidget* form);

// The form's own close button: the first shown, enabled button of the form named "cmdClose" or
// "Command3", or whose tool tip reads "Formular schließen" / "Formulare schließen" (with or without
// "..."), or whose caption is "Schließen"; nullptr when it has none.
QAbstractButton* closeButtonOf(QWidget* form);

} // namespace ui
