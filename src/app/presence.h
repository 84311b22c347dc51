// The program's presence across programs: in the open area (the presence file beside its
// container) and in the installation (the presence file of the system tables' folder), and the
// leases of the engine's registry across programs on the same files.
#pragma once

#include "engine/Lease.h"
#include "platform/Presence.h"

#include <QString>

#include <memory>
#include <vector>

namespace app {

class App;

// The extra line of a run refused because other programs use the area.
inline const QString kBereichAndererArbeitsplatz =
    QStringLiteral("Der Bereich wird an einem anderen Arbeitsplatz verwendet.");

// The presence file of an area: "mv<bid>.lck" beside its container "mv<bid>.dbc".
QString presenceFileOf(const QString& containerPath);
// The installation's presence file in the system tables' folder.
QString installationPresenceFile(const QString& tblsysFolder);

// A lease's lock across programs: a table of the area ("area.<table>") locks its byte on the
// area's presence file, every other resource (global and system tables) on the installation's.
// Another program's lock refuses with the text its holder wrote.
class PresenceLocks : public engine::ProgramLocks {
public:
    PresenceLocks(platform::Presence& area, platform::Presence& installation)
        : area_(area), installation_(installation) {}

    engine::Status lock(const QString& resource, engine::LeaseMode mode, const QString& owner,
                        const QString& refusalText) override;
    void unlock(const QString& resource) override;

private:
    platform::Presence& fileOf(const QString& resource);

    platform::Presence& area_;
    platform::Presence& installation_;
};

// The open area to this program alone for the length of a run (a reorganisation, a restore):
// taken when no other program is in the area (and, with `installation`, in the installation,
// whose global and system tables a restore replaces), given back to shared presence at the end.
// An area without a presence file (attached without opening it) counts as this program's alone.
class AreaToItself {
public:
    explicit AreaToItself(App& app, bool installation = false);
    ~AreaToItself();
    AreaToItself(const AreaToItself&) = delete;
    AreaToItself& operator=(const AreaToItself&) = delete;

    bool ok() const { return ok_; }

private:
    platform::Presence* area_ = nullptr;
    platform::Presence* installation_ = nullptr;
    bool ok_ = false;
};

// The presence files in `folder` and in its sub-folders one level down (areas' data folders, the
// system tables' folder), each taken exclusively for a run that writes files there (an archive
// extracted over them): refused while any other program is present in one of them.
class FolderToItself {
public:
    FolderToItself(App& app, const QString& folder);
    ~FolderToItself();
    FolderToItself(const FolderToItself&) = delete;
    FolderToItself& operator=(const FolderToItself&) = delete;

    bool ok() const { return ok_; }

private:
    std::vector<platform::Presence*> own_; // the program's own presences, taken exclusively
    std::vector<std::unique_ptr<platform::Presence>> others_;
    bool ok_ = false;
};

} // namespace app
