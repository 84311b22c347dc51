// File and folder services (the member editor's VerzDienst).
#pragma once

#include <QString>

#include <optional>

namespace forms {

class Filefolder {
public:
    // True when the folder exists afterwards. nullopt arguments stand for a call without them.
    // - no sub folder, or an empty one: false;
    // - main ".T.": sub is the full path of the folder, created when missing;
    // - otherwise main is created when missing (false when that fails), then main/sub (sub trimmed).
    // Relative paths are taken below the working folder.
    bool createfolder(const std::optional<QString>& main, const std::optional<QString>& sub) const;
};

} // namespace forms
