// Finding an entry in a recycle bin the way it holds on every machine: the home trash of the
// environment, or the user's trash at the top of the file system the entry lay on.
#pragma once

#include <QString>

namespace vtest {

// Where the entry that lay at `original` went, found through the information files of the trash
// folders (they hold the original path); empty when it is in none of them.
QString trashedPath(const QString& original);

// The trash folders that count for an entry of the folder: the home trash and the two top trashes.
QStringList trashFoldersFor(const QString& folder);

} // namespace vtest
