// Makes the working folder good at every start from the shipped files of the program folder.
//
// - Creates the working folder, its sub-folders (tblglb, tblsys, reports, graphics, Help, RES, TEMP,
//   driver) and the user temp folder when missing.
// - Copies every shipped file that the working folder lacks (the README.md of each shipped folder
//   excepted: it only describes the folder).
// - tblsys holds the seed files of the system tables. Its marker file VERSION carries the seed version
//   (an integer on the first line that is neither blank nor a '#' comment). When the shipped version is
//   newer than the working folder's (a missing or unreadable marker counts as 0), every shipped seed
//   file is copied over its old copy, the marker last. Files the program wrote there itself (the system
//   table database with its protocol rows) are left alone.
// - Never overwrites anything else: global tables in tblglb, layouts in reports, pictures, help,
//   templates and driver files stay as the installation has them.
// - Every file is written whole or not at all (written beside the target, then renamed into place).
#pragma once

#include "platform/AppPaths.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct EnsureOptions {
    // Called with the full path of every layout (a .json file in reports) that has just been copied,
    // so that the installation's print margins are applied to it as to the layouts already there.
    std::function<void(const QString& layoutFile)> reapplyPrintMargins;
};

struct EnsureResult {
    bool ok = true;
    QString error; // German, when !ok
    QStringList createdFolders;
    QStringList copiedFiles;      // missing shipped files copied into the working folder
    QStringList refreshedFiles;   // seed files replaced by a newer shipped version
    QStringList refreshedFolders; // seed folders brought to the shipped version ("tblsys")
    bool changed() const {
        return !createdFolders.isEmpty() || !copiedFiles.isEmpty() || !refreshedFiles.isEmpty();
    }
};

class WorkingFolder {
public:
    // Name of the seed version marker in a seed folder.
    static constexpr QLatin1String kVersionFile{"VERSION"};

    static EnsureResult ensure(const AppPaths& paths, const EnsureOptions& options = {});

    // The seed version recorded in `folder`'s marker file; 0 when it is missing or unreadable.
    static int seedVersion(const QString& folder);
};

} // namespace platform
