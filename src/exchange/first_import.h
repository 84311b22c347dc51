// The first import of the association's data package into an area whose member table is empty:
// `ImportFromInet` with its steps `ImportErlaubt` and `ImpDataFromTable`, one step per row of
// `imptbl` flagged imp_inet, in stored order.
//
// The whole package is read and checked before anything is written: every file the import reads
// is loaded into its staging table first, and a faulty or missing file refuses the run with a
// message. The writes then go into one transaction (the area tables and `user.o_wkjahr`), with one
// batch step per table; any failure rolls everything back, so the area and `user` stay exactly as
// they were. The rows go in as plain batch inserts: no association reports, no age classes.
#pragma once

#include "engine/Database.h"
#include "exchange/package.h"
#include "ui/Dialogs.h"

#include <QString>
#include <functional>
#include <optional>

namespace exchange {

// The open area's row of `user` as the import reads and writes it.
struct ImportArea {
    qint64 rowid = 0;
    QString o_venr;
    int o_kqnr = 0;
    int o_kqdat = 0;
};

// The row whose o_venr is `venr` and whose o_used is 1; nullopt when there is none.
engine::Result<std::optional<ImportArea>> import_area(const engine::Database& db, const QString& venr);

using StatusFn = std::function<void(const QString& text)>;

struct ImportOutcome {
    enum class Kind {
        NotStarted, // refused before the run (members present, area in use): nothing to report
        Refused,    // refused by a check of the run: `text`, `caption`, `icon`
        Failed,     // an engine error: `error`
        Done,
    };
    Kind kind = Kind::Failed;
    QString text;
    QString caption;
    ui::Icon icon = ui::Icon::Information;
    engine::EngineError error;
    int wkjahr = 0; // Done: the package's competition year, now in user.o_wkjahr
};

// The run over the database: `venr` is the area's club number (oApp.venr), which names the
// package folder; `status` receives the status texts. Shows no dialog.
ImportOutcome run_first_import(engine::Database& db, const Package& package, const QString& venr,
                               const StatusFn& status);

// ImportFromInet of the import form: runs the import for the open area (oApp), shows its
// messages and status texts, and on success sets oApp.nwkjahr. False when it refused because the
// area holds members, or when the run did not succeed.
bool ImportFromInet(const Package& package, const StatusFn& status);

} // namespace exchange
