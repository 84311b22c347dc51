// Ending the run (AppQuit) and the about box of the start.
#include "app/app.h"
#include "app/constants.h"
#include "ui/Dialogs.h"

namespace app {

bool AppQuit(int code) {
    if (!hasOApp())
        return true;
    App& app = oApp();
    if (code == QUIT_ASK) {
        if (!app.formsopen()) {
            ui::messageBox(QStringLiteral("Bitte Schließen Sie zuerst alle offenen Formular."), APPTITLE,
                           ui::Icon::Information);
            return false;
        }
        if (ui::messageBox(QStringLiteral("Anwendung wirklich beenden?"), APPTITLE, ui::Icon::Question,
                           ui::Buttons::OkCancel) != ui::Answer::Ok)
            return false;
    } else if (code == QUIT_ANNOUNCE) {
        ui::messageBox(QStringLiteral("Anwendung wird beendet."), APPTITLE, ui::Icon::Information);
    }
    // Every open form may still save or refuse; a start that failed has nothing to save.
    if (app.running() && !app.closeallformsChecked())
        return false;
    app.endRun();
    return true;
}

void ShowAbout() {
    if (!hasOApp())
        return;
    // The contact texts (telephone, e-mail, web page) are not set in this installation.
    oApp().doformreturnvalue(QStringLiteral("about"), {QVariant(), QVariant(), QVariant()});
}

} // namespace app
