// A file copied whole or not at all: the copy goes to a temporary name beside the target and
// takes the target's place only once it is complete, so a failed copy leaves an existing target
// as it was. An empty source file counts as missing.
#pragma once

#include <QString>

namespace competitions {

// True when `path` names a file that holds at least one byte.
bool fileWithContent(const QString& path);

// Copies `source` to `target`, replacing an existing target only with the complete copy. False
// (and the target untouched) when the source is missing or empty, or the copy cannot be written.
bool copyWhole(const QString& source, const QString& target);

} // namespace competitions
