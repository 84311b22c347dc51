// The toolkit's own German texts (file and folder dialogs, standard buttons, context menus of text
// boxes): the catalogue qtbase_de from the toolkit's translations folder.
#pragma once

namespace program {

// Installs the German catalogue of the toolkit once per run; the program speaks German whatever the
// desktop's language. Answers whether it is installed (false when the catalogue is missing).
bool load_qt_translations();

} // namespace program
