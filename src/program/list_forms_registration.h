// Registers the forms of the list and dialog family that are opened by name: the sort dialog
// `_sort` and the filter dialog `_filterdialog`.
#pragma once

namespace program {

void registerListForms();

} // namespace program
