// The system copy of an area's data folder in its sub-folder SysBackup: refreshed at every opening
// from a container that passed the program's check, and the source of the repair of a damaged
// container. Whether a container is sound is the program's one check of database files, run by
// name (kCheckDatabaseFile), so the copy is judged exactly as the container.
#pragma once

#include "engine/EngineError.h"

#include <QString>

#include <optional>

namespace app::sysbackup {

// Name of the copy folder as the program creates it.
inline const QString kFolder = QStringLiteral("SysBackup");

// What the check says of an area container.
struct Verdict {
    enum class State { Sound, Incomplete, Damaged };
    State state = State::Damaged;
    engine::EngineError error; // what is wrong (not Sound)

    bool sound() const { return state == State::Sound; }
    bool damaged() const { return state == State::Damaged; }
};

// Runs the program's check of an area container. A check that is not available counts as damaged.
Verdict inspect(const QString& containerPath);

// The container's copy in SysBackup, when there is one.
std::optional<QString> copyOf(const QString& containerPath);

// Copies every file of the container's folder (not its sub-folders) into SysBackup beside it. The
// container goes first into a new file that must pass the check before it replaces the old copy;
// the other files replace theirs one by one. Run only for a sound container. False when the folder
// cannot be created or a copy fails or fails the check (the old copy of that file then stays).
bool refresh(const QString& containerPath);

// The repair of a damaged container from its copy: only a copy that passes the check is taken; the
// damaged file (with a journal beside it) is first moved aside as "<container>.defekt-<date>",
// never deleted. When anything fails the container is left as it was.
struct Repair {
    enum class Result { Repaired, NoSoundCopy, Failed };
    Result result = Result::Failed;
    QString aside;             // where the damaged file is kept (Repaired)
    engine::EngineError error; // why the repair did not happen
};
Repair repair(const QString& containerPath);

} // namespace app::sysbackup
