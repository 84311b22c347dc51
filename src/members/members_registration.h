// Registers the member records' forms that are opened by name.
#pragma once

namespace members {

// frm_search_mitgl (table name, calling form), frm_sel_mitgl (club number, close `mitgl`, show
// "Selbstzahler"), frm_sel_plz (close `plz`).
void registerMemberForms();
// The member detail forms and the notes form, each in its modal window: frm_edit_mitgl_ve,
// frm_edit_mitgl_dz, frm_edit_mitgl_li, frm_edit_mitgl_eh, frm_edit_mitgl_mldg, frm_edit_mitgl_ll.
void registerDetailForms();

} // namespace members
