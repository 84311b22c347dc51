// mv_reindex on the application object: its checks, the system tables and the area it has open.
#include "datastore/mv_reindex.h"

#include "app/app.h"
#include "app/presence.h"
#include "datastore/mv_update.h"
#include "datastore/system_tables.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

namespace datastore {

namespace {
const QString kReorgSkipped =
    QStringLiteral("Reorganisation übersprungen: Der Bereich wird an einem anderen Arbeitsplatz verwendet.");
} // namespace

bool mv_reindex(bool lzap) {
    const QString caption = QStringLiteral("Sichern");
    if (!app::hasOApp()) {
        ui::messageBox(QStringLiteral("Objekt 'oApp' nicht verfügbar."), caption);
        return false;
    }
    app::App& app = app::oApp();
    if (!app.formsopen()) {
        ui::messageBox(QStringLiteral("Bitte alle Fenster schließen."), caption);
        return false;
    }
    // The reorganisation packs and re-indexes every table: it runs only while no other program is
    // in the area, else the start goes on without it.
    const app::AreaToItself alone(app);
    if (!alone.ok()) {
        app.screen_statusbar_send_message(kReorgSkipped);
        return true;
    }
    engine::Database& db = app.db();
    // The shipped list of tables is loaded into the system tables when it is new or newer.
    if (engine::Status s = ensure_system_tables(db, app.akt_tblsys); !s)
        ui::showErrorBox(s.error(), QStringLiteral("mv_reindex"));
    ReindexOptions options;
    options.status = [&app](const QString& text) { app.screen_statusbar_send_message(text); };
    const ReindexResult result = mv_reindex_run(db, lzap, options);
    // After every opening the area also receives the tables, fields and tags that the program
    // needs beyond what it holds (they are cheap to check and only ever added).
    if (!result.refused)
        if (engine::Status s = reconcile_structure(db); !s)
            ui::showErrorBox(s.error(), QStringLiteral("mv_update"));
    return result.ok;
}

} // namespace datastore
