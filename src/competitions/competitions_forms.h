// Registers the forms of the competitions and association reports that menus and other forms
// open by name: the association reports `frm_vb_mldg` and the signature settings `frm_us`.
#pragma once

namespace competitions {

void registerCompetitionForms();

} // namespace competitions
