// The synchronisation of an area with a newer data package of the association, as a run over the
// database apart from its form: the fifty steps of the step table (`CompareFromInet` walks them,
// `DoFunktion` runs one), each a procedure over the open area, the staging tables of the package
// and the protocol `tbl_prot`.
//
// The run is made safe around the steps: the whole package is loaded and checked before anything
// is written (load_sync_package), and the steps run in one transaction over the area, `user` and
// the protocol; any failure rolls all of it back.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/Lease.h"
#include "engine/Sql.h"
#include "engine/Value.h"
#include "exchange/package.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace exchange {

// The bars and the status text of the form, as far as the run drives them.
struct SyncProgress {
    std::function<void(const QString& caption)> status;      // the step's caption
    std::function<void(int step)> overall;                   // overall bar, 1 to 50
    std::function<void(bool shown)> stepVisible;             // the step bar shown or hidden
    std::function<void(int minimum, int maximum)> stepRange; // the step bar's range
    std::function<void(int value)> stepValue;
};

// What the steps read of the form and the area.
struct SyncSettings {
    QString venr;              // the area's club number (oApp.venr): the package folder and the own club
    QString kind;              // area kind (oApp.aktbereichkz): "VE" club, others circle, district, state
    int optCheck = 0;          // always 0: every run is a real run (no check run is offered)
    int optnewfkt = 0;         // 1: offices emptied and reloaded (areas other than clubs)
    int kqnr_to_minr = 0;      // _kqnr_to_minr
    int kqdat_to_eintritt = 0; // _kqdat_to_eintritt
    engine::Date today;
    qint64 userRowid = 0; // the open area's row of `user`
    QString tmpidx;       // the folder tmpidx beside the area's database
};

// One run: the settings, the package read into its staging tables, and what the steps share.
class SyncRun {
public:
    SyncRun(engine::Database& db, SyncSettings settings, SyncProgress progress)
        : db(db), s(std::move(settings)), progress(std::move(progress)) {}

    engine::Database& db;
    SyncSettings s;
    SyncProgress progress;
    int wkjahr = 0;                    // the package's competition year
    QSet<QString> headerOnly;          // package tables whose file holds no data line
    std::vector<engine::Lease> leases; // the member tables held for this run alone
    QSet<QString> given;               // association numbers given to local members in this run

    // One protocol line; `text` nullopt is written as "--> unbekannt".
    engine::Status protokoll(const engine::Value& mkqnr, const engine::Value& fname,
                             const engine::Value& vname, const std::optional<QString>& text);
    // Statements the steps run per row, prepared once for the run.
    engine::Result<std::vector<engine::Row>> select(const QString& sql,
                                                    const std::vector<engine::Value>& params = {});
    engine::Status exec(const QString& sql, const std::vector<engine::Value>& params = {});
    // Walks the rows of a query in order with the step bar (1 to their number), until `each`
    // fails.
    engine::Status walk(const QString& sql, const std::function<engine::Status(const engine::Row&)>& each,
                        const std::vector<engine::Value>& params = {});
    // Step bar helpers (no effect without the form's hooks).
    void range(int maximum);
    void advance(int value);
    void showBar(bool shown);
};

// A package refused before the run: the text of its information box (caption "Hinweis").
struct SyncRefusal {
    QString text;
};

// Loads every table of the package that the driver rows flagged imp_inet name into its staging
// table and checks it as the first import does (info file present, its data line, the club
// number, every file the synchronisation reads present and readable). nullopt when the package
// is sound; otherwise the refusal or the engine's error. `run.wkjahr` and `run.headerOnly` are set.
struct LoadVerdict {
    std::optional<SyncRefusal> refusal;
    std::optional<engine::EngineError> error;
    bool ok() const { return !refusal && !error; }
};
LoadVerdict load_sync_package(SyncRun& run, const Package& package, const QString& o_venr);
// Drops the staging tables of every driver row (RemoveAllRemote).
void RemoveAllRemote(engine::Database& db);

// The step table: 50 rows of caption and procedure, in the run's order.
struct SyncStep {
    QString caption;
    std::function<engine::Status(SyncRun&)> procedure;
};
const std::vector<SyncStep>& sync_steps();

// DoFunktion: runs step `step` (1 to 50); any other number does nothing.
engine::Status DoFunktion(int step, SyncRun& run);

// The fifty steps in order inside one transaction; the first failing step rolls everything back
// and its error is answered. The protocol is emptied first.
engine::Status run_sync_steps(SyncRun& run);

// ---- the steps (abgleich_steps.cpp, abgleich_members.cpp, abgleich_subtables.cpp,
// abgleich_reference.cpp) ----------------------------------------------------------------------
engine::Status ZAP_Table(SyncRun& run, const QString& table);
engine::Status OpenProtokollTable(SyncRun& run);
engine::Status OpenMVTables(SyncRun& run, const QString& table);
engine::Status OpenRemoteTables(SyncRun& run);
engine::Status UpdateWettkampfjahr(SyncRun& run);
engine::Status SetMKQNR(SyncRun& run);
engine::Status SetMKQNRinSubTable(SyncRun& run, const QString& table, const QString& oldNr,
                                  const QString& newNr);
engine::Status CheckMitglieder(SyncRun& run);
engine::Status CompareTable_MITGLVE(SyncRun& run);
engine::Status CompareTable_MITGLWK(SyncRun& run);
engine::Status CompareTable_MITGLDZ(SyncRun& run);
engine::Status CompareTable_MitglBH(SyncRun& run);
engine::Status CompareTable_MITGLLI(SyncRun& run);
engine::Status CompareTable_MITGLEH(SyncRun& run);
engine::Status CompareTable_MitglFKT(SyncRun& run);
engine::Status CompareTable_MitglAK(SyncRun& run);
// The reference tables reloaded from the package (steps 30, 32 to 40, 44, 46, 48, 50).
engine::Status CompareReference(SyncRun& run, const QString& table);
engine::Status CompareTable_LVVE(SyncRun& run);
engine::Status CompareTable_VE(SyncRun& run);
engine::Status CompareTable_EH(SyncRun& run);

// ---- shared by the steps -------------------------------------------------------------------
// A text value as the field holds it in a protocol text: padded with blanks to `width`.
QString padded(const engine::Value& v, int width);
// A date value in German form (dd.mm.yyyy; the empty date as an empty text).
QString germanDate(const engine::Value& v);

} // namespace exchange
