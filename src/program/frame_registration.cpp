/*
 * Fills the menu, toolbar and dispatcher registries and then gives the form registry a creation
 * function for each of three names. The functions are passed, not called, so no form is built
 * during registration.
 */
#include "program/frame_registration.h"

#include "frame/dispatchers.h"
#include "frame/frm_about.h"
#include "frame/frm_intro.h"
#include "frame/frm_start.h"
#include "frame/menu_builder.h"
#include "frame/toolbars.h"
#include "ui/FormRegistry.h"

#include <QMdiArea> // completes the form registry's host pointer

namespace program {

void registerMenusToolbarsAndForms() {
    frame::menus::registerAll();
    frame::toolbars::registerAll();
    frame::registerDispatchers();
    ui::FormRegistry& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("about"), frame::About::create);
    forms.registerForm(QStringLiteral("frm_intro"), frame::FrmIntro::create);
    forms.registerForm(QStringLiteral("frm_start"), frame::FrmStart::create);
}

} // namespace program
