// Copies of database files: a consistent copy of a file while the program (or another process)
// has it open, never a byte copy of a file that a writer may change meanwhile.
//
// A file in rollback-journal mode is copied as it stands while a read transaction of a connection
// of the copy's own holds it still: no writer commits meanwhile (writers wait, as they do for the
// online backup copying in one step), and a journal a crashed writer left is rolled back first.
// A file in write-ahead mode (whose newest pages may be in its log), or one too large for this
// way, is copied through SQLite's online backup, page by page.
//
// - backupSchema copies one schema of the program's connection (main, sys, area, ...) into a new
//   file.
// - copyDatabaseFile copies a database file that the connection has not attached (another
//   container of the data folder, a backup file being put back into place) over a private
//   connection that opens the source read-only.
// - verifyDatabaseFile opens a file read-only and runs PRAGMA quick_check on it.
//
// The target is written to "<target>.part" first, brought to the disk, and renamed into place
// only once complete, so a failed copy never leaves a half-written target; an existing target is
// replaced.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"

#include <QString>

namespace engine {

// Copies the schema `schema` of `db` into the file `targetPath`.
Status backupSchema(const Database& db, const QString& schema, const QString& targetPath);

// How long a copy waits for a source that another connection holds locked, by default.
inline constexpr int kCopyBusyWaitMs = 5000;

// Copies the database file `sourcePath` into the file `targetPath`; ErrFileInUse when another
// connection holds the source locked for longer than `busyWaitMs`.
Status copyDatabaseFile(const QString& sourcePath, const QString& targetPath,
                        int busyWaitMs = kCopyBusyWaitMs);

// Opens the file read-only and checks it with PRAGMA quick_check; an error names the file and the
// first problem found. A file that is no database fails with ErrNotATable.
Status verifyDatabaseFile(const QString& path);

} // namespace engine
