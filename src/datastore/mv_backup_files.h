// File helpers shared by the backup and the restore: which files of a folder count, how one file
// is copied (database files through the backup API, others as they are), and error records.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace datastore::backupfiles {

// "Backup<n>" as the program creates the folder.
QString slotName(int n);
// The area's MV.INI in the data folder (found ignoring case; the name a new file gets otherwise).
QString mvIniOf(const QString& dataFolder);
// Each slot keeps its own record of the log entries it was written with, in this file and with the
// time of writing in this section, so that a log that fell behind can be written again.
inline const QString kSlotRecord = QStringLiteral("SICHERUNG.INI");
inline const QString kSlotRecordSection = QStringLiteral("Sicherung");
// Makes MV.INI agree with the slots of the data folder: a slot swap interrupted half-way is undone
// (or finished when the new slot is in place), and the log sections of slots whose record differs
// from the log are written from the record, [BackUp] naming the newest of them. Answers that
// slot's number, 0 when the log agreed already.
int reconcile_backup_log(const QString& dataFolder);
// The path with the system's separators, as messages show it.
QString native(const QString& path);
// The files (no folders) of a folder in name order, without SQLite's journals and unfinished
// copies ("-journal", "-wal", "-shm", ".part"); empty when the folder does not exist.
QFileInfoList filesIn(const QString& folder);
// The files of a folder whose name ends in the extension (".dbc"), ignoring case.
QFileInfoList filesOfKind(const QString& folder, const QString& extension);
// The journal files SQLite may keep beside a database file that exist now.
QStringList journalsOf(const QString& databasePath);
// True when the file starts with the SQLite header.
bool isDatabaseFile(const QString& path);
// True when both paths name one existing file.
bool sameFile(const QString& a, const QString& b);
// Copies one file to `target`, replacing it: a file attached to `db` through the backup API from
// its schema, any other database file through the backup API over a connection of its own, other
// files as they are. `copiedDatabase` tells which of these happened (the copy is then worth a
// check).
engine::Status copyOne(const engine::Database* db, const QString& source, const QString& target,
                       bool* copiedDatabase = nullptr);
// An error record for a file operation that failed.
engine::EngineError fileError(const QString& path,
                              const QString& message = QStringLiteral("Fehler beim Schreiben der Datei."));

} // namespace datastore::backupfiles
