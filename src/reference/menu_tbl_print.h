// `menu_tbl_print`: seven reference tables printed as a long list. For every row of the table a
// block of lines (a heading line, gruppe 1, then labelled values, gruppe 0) goes into the scratch
// table `printtbl`, which the report tab_lang then shows in the preview.
//
//   1 ak   2 as   3 dz   4 plz   5 eh   6 lvve   7 vb
//
// `printtbl` is a temporary table of the program's connection (kennung, bezeichng, wert: text
// without a width, so no value is cut; gruppe: a number), emptied at the start of every list.
#pragma once

#include "engine/EngineError.h"

namespace engine {
class DataSession;
}

namespace reference {

// The list: false when it is refused ("Aktuelle Liste muss geschlossen werden." while this run
// shows a list) or the lines cannot be written.
bool menu_tbl_print(int list);

// Writes the blocks of `list` into printtbl (emptied first) from the source table: read in its
// current order and filter when `session` holds it open (and put back on its row afterwards),
// else in stored order. A number outside 1 to 7 writes no lines.
engine::Status fillPrinttbl(engine::DataSession& session, int list);

} // namespace reference
