// Whether a folder exists or may be created.
#pragma once

#include <QString>

namespace datastore {

// 0 when the folder exists; 2 when it does not exist and its drive letter names no existing drive
// (on systems without drive letters every drive letter counts as missing); 1 when it does not
// exist otherwise (no drive letter, or the drive exists): the caller may try to create it.
int validdirectory(const QString& tcdir);

} // namespace datastore
