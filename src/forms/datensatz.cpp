/*
 * Undoes the edits on a form's row according to the last action noted in `_letzte_funktion`, and
 * redisplays the calling form.
 */
#include "forms/datensatz.h"

#include "forms/edit_base.h"
#include "ui/Dialogs.h"

namespace forms {

void datensatz::verwerfen() {
    if (_letzte_funktion == QLatin1String("NEW")) {
        // A new row: the controls start again empty.
        Init();
        // With UNDO noted, a second verwerfen matches no case and does nothing.
        _letzte_funktion = QStringLiteral("UNDO");
    } else if (_letzte_funktion == QLatin1String("SAVE")) {
        ui::messageBox(QStringLiteral("Änderung bereits gespeichert.verwerfen nicht mehr möglich."),
                       QStringLiteral("Verwerfen"), ui::Icon::Information);
    } else if (_letzte_funktion == QLatin1String("READ")) {
        // An unset `_changed` hook counts as unchanged, so nothing is asked or reread.
        if (_changed && _changed() &&
            ui::messageBox(QStringLiteral("Änderung verwerfen?"), QStringLiteral("Verwerfen"),
                           ui::Icon::Question, ui::Buttons::OkCancel) == ui::Answer::Ok) {
            lesen();
            _letzte_funktion = QStringLiteral("UNDO");
        }
    }
}

void datensatz::aktualisiere_fremdform() {
    if (!_oformmain)
        return;
    if (auto* form = qobject_cast<EditBase*>(_oformmain.data()))
        form->Refresh();
    else
        _oformmain->update();
}

} // namespace forms
