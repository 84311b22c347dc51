// Registers the member records' forms that are opened by name.
#pragma once

namespace members {

// frm_search_mitgl (table name, calling form), frm_sel_mitgl (club number, close `mitgl`, show
// "Selbstzahler"), frm_sel_plz (close `plz`).
void registerMemberForms();

} // namespace members
