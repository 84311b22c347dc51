// Registers the dues forms that menus open by name: frm_beitrag_soll, frm_beitrag_prot (with the
// mode 'Protokoll' or 'StornoSoll') and frm_edit_beitrag. They work on the open area of oApp.
#pragma once

namespace dues {

void registerDuesForms();

} // namespace dues
