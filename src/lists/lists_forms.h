// Registers the forms of the list family that menus and toolbars open by name: the list wizard
// `frm_listen_print`, `frm_statistik`, `frm_etikett_sel` and `frm_etikett_print` on the open area
// of oApp.
#pragma once

namespace lists {

void registerListsForms();

} // namespace lists
