// The program's version block, compiled in: what the about box, the main window caption and the
// update check show about the program.
#pragma once

#include <QString>
#include <QStringView>

namespace platform {

struct VersionInfo {
    QString productName;
    QString fileDescription;
    QString legalCopyright;
    QString originalFilename;
    QString productVersion; // the project version of the build, e.g. "0.1.0"
    QString comments;
    QString companyName;

    // The block of this program.
    static const VersionInfo& current();

    // An entry by its name in the version block ("ProductName", "ProductVersion", ...), trimmed;
    // empty for a name the block does not hold.
    QString value(QStringView entry) const;
};

} // namespace platform
