// Finding files and folders by name without regard to case. Names come from code, data and the
// original Windows installation in any spelling ("MV9999.DBC", "BackUp1"); on a case-sensitive file
// system the entry on disk may be spelled otherwise ("mv9999.dbc", "Backup1").
//
// Rules: an entry that exists in the spelling asked for wins; otherwise the entry whose name equals
// it ignoring case (the first in name order when several do). New files and folders are created in
// the one spelling the program uses, so `locate` keeps the missing part of a path as given. The base
// folder of every call (a folder the user picked, the working folder) is used exactly as passed.
#pragma once

#include <QString>

#include <optional>

namespace platform::paths {

enum class EntryKind { Any, File, Folder };

// The full path of the entry `name` inside `folder`, in the entry's real spelling; nullopt when no
// entry of that kind matches. `name` is a single component (no separator).
std::optional<QString> findEntry(const QString& folder, const QString& name, EntryKind kind = EntryKind::Any);

// The full path of the existing entry reached from `base` through `relative` (components separated
// by '/' or '\\'; "." and ".." allowed), each component found as `findEntry` does; every component but
// the last must be a folder. An absolute `relative` starts from its own root instead of `base`.
// nullopt when some component is missing.
std::optional<QString> resolve(const QString& base, const QString& relative, EntryKind kind = EntryKind::Any);

// The path to use for `relative` below `base`: the components that exist in their real spelling, the
// first missing one and all after it as given. This is the path to create a file or folder under.
QString locate(const QString& base, const QString& relative);

// True when a file or folder exists at `path`, the last component found ignoring case.
bool existsIgnoringCase(const QString& path, EntryKind kind = EntryKind::Any);

// An absolute, clean path for comparing folders: the real path (links resolved) when it exists.
QString comparablePath(const QString& path);
// `inner` is `outer` or lies below it (both as comparablePath gives them); case-insensitive on
// Windows, exact elsewhere.
bool sameOrInside(const QString& inner, const QString& outer);

} // namespace platform::paths
