// Guarded deletion of the member base form.
#include "app/app.h"
#include "members/daten_archivieren.h"
#include "members/mitgl_loeschen.h"
#include "members/mv_edit_mitgl.h"
#include "members/texts.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

namespace members {

using engine::Cursor;
using engine::Value;

bool mv_edit_mitgl::m_delete_mitglied() {
    Cursor* main = cursor(_main_alias);
    if (!main || main->eof() || main->bof())
        return false;
    engine::Database& db = session().database();
    const int64_t mid = main->value(QStringLiteral("mid")).toInt();
    const QString mkqnr = main->value(QStringLiteral("mkqnr")).toText().trimmed();
    const QString area = app::hasOApp() ? app::oApp().aktbereichkz : QString();
    switch (loeschschutz(db, area, mid, mkqnr)) {
    case Loeschschutz::OhneNummer:
        ui::messageBox(text::kOhneNummer, text::kLoeschenMitgliedCaption, ui::Icon::Information);
        return false;
    case Loeschschutz::NichtGemeldet:
        ui::messageBox(text::kNichtGemeldet, text::kLoeschenMitgliedCaption, ui::Icon::Information);
        return false;
    case Loeschschutz::Erlaubt:
        break;
    }
    daten_archivieren archive(db);
    archive.fromApp();
    if (archive.larchivflag == 1 && !archive._main_archiviren(mid, mkqnr))
        return false;

    bool deleted = false;
    if (ui::messageBox(text::kDeleteQuestion, text::kLoeschenCaption, ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes) {
        const engine::Status s = delete_member(db, mid, mkqnr, [](const QString& t) { ui::Status::wait(t); });
        ui::Status::clearWait();
        if (!s) {
            const engine::EngineError& e = s.error();
            ui::messageBox(
                ui::errorBoxText(e.number, 0, QStringLiteral("m_delete_mitglied"), e.detail, e.message),
                text::kDeleteErrorCaption, ui::Icon::Information);
        } else {
            deleted = true;
            // What was pending belonged to the member that is gone; the lists are read again.
            for (const QString& alias : session().aliases())
                if (Cursor* c = cursor(alias); c && c->sourceKind() == engine::SourceKind::Table) {
                    c->revert(engine::CommitScope::AllRows);
                    (void)c->refresh();
                }
            ui::messageBox(text::kDeleted, text::kHinweisCaption, ui::Icon::Information);
        }
    }
    (void)session().select(_main_alias);
    // The first member becomes current; a member kept (No, or a failed deletion) is left only
    // through the save check, so its changes are never written unasked.
    if (!deleted && !checkdata())
        return false;
    (void)main->goTop();
    checkrecord();
    _retarget_konto();
    return deleted;
}

} // namespace members
