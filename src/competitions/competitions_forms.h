// Registers the forms of the competitions and association reports that menus and other forms
// open by name: the association reports `frm_vb_mldg`, the signature settings `frm_us`, the entries
// form set `frm_wk_ergmldg` and its team and print forms `frm_mann` and `frm_print`.
#pragma once

namespace competitions {

void registerCompetitionForms();

} // namespace competitions
