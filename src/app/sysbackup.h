// The system copy of an area's data folder in its sub-folder SysBackup: refreshed at every opening
// from a container that passes the program's check, and the source of the repair of a damaged
// container. Whether a container is sound is the program's one check of database files, run by
// name (kCheckDatabaseFile), so the copy is judged exactly as the container.
#pragma once

#include "engine/Backup.h"
#include "engine/EngineError.h"

#include <QString>

#include <optional>

namespace app::sysbackup {

// Name of the copy folder as the program creates it.
inline const QString kFolder = QStringLiteral("SysBackup");

// What the check says of an area container.
struct Verdict {
    // Busy: another program holds the file locked; nothing is said of its soundness.
    enum class State { Sound, Incomplete, Damaged, Busy };
    State state = State::Damaged;
    engine::EngineError error; // what is wrong (not Sound)

    bool sound() const { return state == State::Sound; }
    bool damaged() const { return state == State::Damaged; }
    bool busy() const { return state == State::Busy; }
};

// Runs the program's check of an area container. A check that is not available counts as damaged.
Verdict inspect(const QString& containerPath);

// The container's copy in SysBackup, when there is one.
std::optional<QString> copyOf(const QString& containerPath);

// The check of a container at its opening, taken through its new system copy. The container is
// copied page by page (SQLite's online backup) into a new file beside the old copy in SysBackup and
// the check runs on that new file: an image of every page passes the check exactly when the
// container does, so one check judges both. A sound new copy replaces the old one, and every other
// file of the container's folder (not its sub-folders) replaces its copy one by one. When no new
// copy can be made or it does not pass, the new file goes, the old copy stays, and the container
// itself is checked, so what is reported is the container's own verdict. `refreshed` (may be null)
// tells whether the system copy was brought up to date in full. A container another program holds
// locked for longer than `busyWaitMs` is Busy, and the copy stays as it was.
Verdict inspectAndRefresh(const QString& containerPath, bool* refreshed = nullptr,
                          int busyWaitMs = engine::kCopyBusyWaitMs);

// The repair of a damaged container from its copy: only a copy that passes the check is taken; the
// damaged file (with a journal beside it) is first moved aside as "<container>.defekt-<date>",
// never deleted. When anything fails the container is left as it was. The caller makes sure that
// no other program has the area (its presence, app/presence.h): a file in use is never replaced.
struct Repair {
    enum class Result { Repaired, NoSoundCopy, Failed };
    Result result = Result::Failed;
    QString aside;             // where the damaged file is kept (Repaired)
    engine::EngineError error; // why the repair did not happen
};
Repair repair(const QString& containerPath);

} // namespace app::sysbackup
