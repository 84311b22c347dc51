// The menu dispatchers: menu entries that act on an open form, or that test before they open one,
// call one of these with a code. They find their target through oApp()._o_form or by form name.
// With no current form in _o_form the dispatchers that use it do nothing.
#pragma once

#include <QString>
#include <QVariantList>

class QWidget;

#include <optional>

namespace frame {

// Help (1, 2, 3, 29), the area form (4), the competition-entries form set (100 to 105).
void menu_allgem(int code);
// A page of the member editor (below 50), its offices (50) or career-notes (51) button.
bool menu_mitgl(std::optional<int> page = std::nullopt);
// The tables mode: the explorer (1), leaving the mode (5).
void menu_tbl(int code);
// The letter editor: a function code (a text beginning with a digit) or a placeholder word.
// `args` is (form name, code); false after an error message.
bool m_txted(const QVariantList& args);
// Forwards the code to the `_do_function` of the named form's form set; `args` is (form name, code).
bool m_wkexp(const QVariantList& args);

// The competition-entries form set when it is the current main form (`_o_form` named
// frm_wk_ergmldg); nullptr otherwise. The entries toolbar and the codes 100 to 105 act only on it.
QWidget* wkEntriesSet();
// The question of "Neu" in the competition entries; on OK it empties them (m_reset_wkmeldg).
// Nothing, and no question, while the entries set is not the current main form.
void askResetWkmeldg();
// Shows the entries set's form `show` and hides its form `hide` (when given). A form the set does
// not have answers the form registry's "not available" text and nothing changes.
void showWkForm(const QString& hide, const QString& show);
// The refusal of leaving the tables mode while its forms are open; true when the mode was left.
bool leaveTablesMode();

// Registers the dispatchers and AppQuit as procedures (menu_allgem, menu_mitgl, menu_tbl, m_txted,
// m_wkexp, AppQuit).
void registerDispatchers();

} // namespace frame
