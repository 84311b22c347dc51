// New rows of the reference tables as the secretary enters them: in the table box, through the
// list form of a table and its edit form.
#pragma once

#include "roads/road.h"

#include <vector>

namespace road {

struct Typed {
    const char* field;
    const char* text;
};
struct Chosen {
    const char* field;
    const char* data;
};

// One new row of a reference table, entered in the edit form of its list form.
struct NewRow {
    const char* entry; // button of the table box; nullptr: its list form is open already
    const char* list;  // its list form
    const char* edit;  // the edit form of the list
    bool ownBar;       // the edit form's own bar (else the detail bar)
    std::vector<Typed> typed;
    std::vector<Chosen> chosen;
};

// Enters `row` in the open table box `box`: the list form, its edit form, a new row typed and
// chosen, saved (its question answered) and the edit form closed again.
void enter(Road& road, QWidget* box, const NewRow& row);

} // namespace road
