// Rotating backups of the open area inside its data folder, and their restore.
//
// A backup copies the open area's container (and any other container of the data folder), every
// file of the global tables folder and every file of the system tables folder into
// <data folder>/Backup<i> with the subfolders TBLGLB and TBLSYS; open database files are copied
// through the SQLite backup API. The copy is written into a staging folder, checked, and only then
// swapped into Backup<i>, after which MV.INI records it ([BackUp] and [BackUp<i>]).
//
// A restore checks that the chosen backup holds a complete set that opens, closes the program's
// connection, moves the current files into a holding folder, copies the backup in, reopens the
// connection and the area, and moves the held files back when anything fails.
#pragma once

#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace datastore {

inline const QString kBackupAutoReason = QStringLiteral("Automatische Datensicherung");

// Writes the next backup of the open area with the reason "Automatische Datensicherung".
bool mv_backup();
// Writes the next backup with the reason `lcbackupgrund`. When it fails with an error and a form is
// given, the form's property "_error" becomes true. True when the backup was written and the area
// is open.
bool mv_backup(const QString& lcbackupgrund, QObject* locallform = nullptr);

// mv_backup for a run that its own form starts and that must not begin without a backup (the
// synchronisation): besides the windows mv_backup allows, `callingForm` may be open; a success
// shows no box (the run goes on), failures are shown as mv_backup shows them.
bool mv_backup_for_run(const QString& reason, QWidget* callingForm);

// mv_backup as the index rebuild runs it before it starts (the backup hook of a1_form): Refused
// when other windows are open (the refusal is shown), Done when the backup was written, Failed
// otherwise.
enum class BackupOutcome : int;
BackupOutcome mv_backup_before_rebuild(const QString& reason, QWidget* callingForm);

// The folder number the next backup goes to: 1 when none is recorded or the last reached (or
// passed) the number of backups, else the next one.
int next_backup_number(int lastbackup, int anzahlbackup);

// Shows the text in the small wait window for two seconds without waiting.
void BackUpStatus(const QString& text);
// Shows the text in the small wait window without waiting; it stays until replaced.
void RestoreStatus(const QString& text);

// Small dispatcher of the database tools menu: 1 opens the restore dialog (when no other form is
// open); any other value is refused.
void tools(int lndo);

// Restores backup number `pnbackupnr` of the open area over the area's data and the global and
// system tables. True when the area is open after the restore.
bool mv_restore(std::optional<int> pnbackupnr = std::nullopt);

// Registers the forms of this family (frm_restore, frm_zip) in the form registry.
void register_backup_forms();

} // namespace datastore
