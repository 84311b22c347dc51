// Registers the member account `frm_edit_mitgl_kto` (opened with mid, vname and fname of the
// member) and the dues lists `frm_beitrag_liste` and `frm_beitrag_opliste`, which menus and
// toolbars open by name. They work on the open area of oApp.
#pragma once

namespace dues {

void registerKontoForms();

} // namespace dues
