// Registers the frame's menu bars, toolbar classes, procedures (the menu dispatchers and AppQuit)
// and forms (about, frm_intro, frm_start). Call once before the application object is created.
#pragma once

namespace program {

void registerMenusToolbarsAndForms();

} // namespace program
