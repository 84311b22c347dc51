// What the cash-book forms share: the save question over all pending rows of a table, the grid
// that asks a guard before it moves, the club's long name for the reports, and the print hook
// that hands `_ve` to the report.
#pragma once

#include "engine/Cursor.h"
#include "forms/printhook.h"
#include "ui/CursorModel.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QTableView;

namespace forms {
class EditBase;
}

namespace dues {

// Saves every pending row of `c`. `check` (may be empty) refuses the save with its own message
// first. A failed commit is reported with "Änderungen konnten nicht gespeichert werden." and the
// changes stay pending. True when everything is stored.
bool saveTable(engine::Cursor& c, const std::function<bool()>& check = {});

// The save question over the whole table: without pending rows true; otherwise
// "Änderung speichern?" (Yes / No / Cancel, "Speichern"): Yes saves as saveTable (a refusal or
// failure answers false, changes kept), No discards and answers true, Cancel answers false.
bool askSaveTable(engine::Cursor& c, const std::function<bool()>& check = {});

// Puts `model` into `grid` so that a click on another row moves the cursor only when `guard`
// lets it (the grid goes back to the cursor's row otherwise), and moves of the cursor take the
// grid along.
void connectGrid(QTableView* grid, ui::CursorModel* model, ui::CursorModel::RowChangeGuard guard = {});
// Selects the cursor's current row in the grid.
void showCursorRow(QTableView* grid, ui::CursorModel* model);

// The trimmed long name of the area's club row (first row of `ve` in club number order).
QString clubLongName(engine::Database& db);

// The form's print hook with the report variable `_ve` set to `*ve` (the default hook, when one
// is installed, wins).
forms::PrintHook printHookWithVe(forms::EditBase& form, const QString* ve);
// The same with several report variables, each read from its text when the report runs.
forms::PrintHook printHookWithValues(forms::EditBase& form,
                                     std::vector<std::pair<QString, const QString*>> values);

// What closing a bookkeeping form does to the current mode toolbar: it is enabled again and
// docked at the top of the main window.
void restoreModeToolbar();

} // namespace dues
