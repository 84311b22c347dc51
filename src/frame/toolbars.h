// The nine mode toolbar classes: tlb_mv, tlb_ve, tlb_fibu, tlb_tbl, tlb_wkexp_mldg, tlb_txteditor,
// tlb_mitgl, tlb_wkexp, tlb_wkj. Each is a builder registered with Bars: it fills the new QToolBar
// with its buttons (captions, tool tips, pictures from the working folder's graphics\bitmaps folder
// when the file is there) and their actions. Creating tlb_mv or tlb_wkexp_mldg also docks the bar at
// the top of the main window, shows it and loads its menu bar (mv_menu, mv_wkexp_mldg).
//
// Buttons carry object names (cmdMitglied, cmdSchliessen, ...; the letter editor's cmdNew,
// cboFontName, ... which the editor binds itself). A button without a found picture shows its
// caption (the letter editor's buttons, which have none, their tool tip).
#pragma once

#include <QString>

class QToolBar;

namespace frame::toolbars {

// `_check_form` of tlb_tbl: for "keine" the focus goes to the tree oTree of the named form when it
// is open, otherwise the table explorer opens with "ALLE"; other mode words do nothing.
void check_form(const QString& formName, const QString& mode);

// The graphics folder of the working folder (empty when no application object is installed).
QString graphicsFolder();

void registerAll();

} // namespace frame::toolbars
