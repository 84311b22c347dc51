// The system copy of an area's data folder in its sub-folder SysBackup: refreshed at every opening
// from a container that passed its check, and the source of the repair of a damaged container.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"

#include <QString>

namespace app::sysbackup {

// Name of the copy folder as the program creates it.
inline const QString kFolder = QStringLiteral("SysBackup");

// Attaches the container under `schema` and runs PRAGMA quick_check on it. Success leaves it
// attached; a failure leaves nothing attached and says what was wrong.
engine::Status check(engine::Database& db, const QString& containerPath, const QString& schema);

// Copies every file of the container's folder (not its sub-folders) into SysBackup beside it,
// overwriting the old copies: the container, attached and checked under `schema`, through the
// backup API; the other files as they are. False when the folder cannot be created or a copy fails
// (the copies written before stay).
bool refresh(engine::Database& db, const QString& schema, const QString& containerPath);

// Replaces the container by its copy in SysBackup. False when there is no copy or it cannot be put
// in place (the container is then left as it was).
bool restore(const QString& containerPath);

} // namespace app::sysbackup
