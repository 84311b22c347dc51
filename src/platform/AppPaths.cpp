/*
 * Works out three absolute root folders and answers paths below two of them. fromEnvironment
 * gathers the defaults, the constructor passes each root through `absolute`, and the sub-folder
 * methods hand a root and a relative name to paths::locate on each call, with no result kept.
 * Nothing here creates a folder.
 */
#include "platform/AppPaths.h"

#include "platform/PathLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef VARENO_SHARE_DIR
#define VARENO_SHARE_DIR ""
#endif

namespace platform {
namespace {

QString absolute(const QString& path) {
    // An empty path stays empty, so a folder that is not set can still be told apart.
    if (path.isEmpty())
        return path;
    // cleanPath comes last and removes ".." by text alone: "/opt/bin/../share/vareno" becomes
    // "/opt/share/vareno".
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The user name reduced to characters that are safe in a file name.
QString safeUserName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    QString safe;
    for (QChar c : name) {
        // Other characters are dropped, not replaced, separators and blanks among them: "DOM\anna
        // b" becomes "DOMannab". Letters of any script stay.
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe += c;
    }
    return safe.isEmpty() ? QStringLiteral("user") : safe;
}

} // namespace

AppPaths::AppPaths(const QString& programFolder, const QString& workingFolder, const QString& userTempFolder)
    : program_(absolute(programFolder)), working_(absolute(workingFolder)),
      userTemp_(absolute(userTempFolder.isEmpty() ? defaultUserTempFolder() : userTempFolder)) {}

AppPaths AppPaths::fromEnvironment() {
    return AppPaths(defaultProgramFolder(), defaultWorkingFolder(), defaultUserTempFolder());
}

QString AppPaths::defaultProgramFolder() {
    // applicationDirPath needs the application object, so that has to exist before fromEnvironment
    // is called; otherwise the search goes straight to the build tree's folder.
    if (QCoreApplication::instance()) {
        // Beside the executable, then where an installation puts it (<prefix>/bin/vareno with
        // <prefix>/share/vareno).
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& candidate :
             {dir + QStringLiteral("/share"), dir + QStringLiteral("/../share/vareno")})
            if (QFileInfo(candidate).isDir())
                return absolute(candidate);
    }
    // The build tree: the source tree's share folder.
    return absolute(QString::fromUtf8(VARENO_SHARE_DIR));
}

QString AppPaths::defaultWorkingFolder() {
    const QString home = qEnvironmentVariable("VARENO_HOME");
    if (!home.isEmpty())
        return absolute(home);
    // The generic location does not contain the application's name, so the result is the same
    // before and after that name is set.
    return absolute(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/vareno"));
}

QString AppPaths::defaultUserTempFolder() {
    // The user name in the folder keeps users of one shared temporary folder apart.
    return absolute(QDir::tempPath() + QStringLiteral("/vareno-") + safeUserName());
}

QString AppPaths::tblglb() const {
    return inWorkingFolder(folder::tblglb);
}
QString AppPaths::tblsys() const {
    return inWorkingFolder(folder::tblsys);
}
QString AppPaths::reports() const {
    return inWorkingFolder(folder::reports);
}
QString AppPaths::graphics() const {
    return inWorkingFolder(folder::graphics);
}
QString AppPaths::help() const {
    return inWorkingFolder(folder::help);
}
QString AppPaths::res() const {
    return inWorkingFolder(folder::res);
}
QString AppPaths::temp() const {
    return inWorkingFolder(folder::temp);
}
QString AppPaths::driver() const {
    return inWorkingFolder(folder::driver);
}

QString AppPaths::inWorkingFolder(const QString& relative) const {
    return paths::locate(working_, relative);
}

QString AppPaths::inProgramFolder(const QString& relative) const {
    return paths::locate(program_, relative);
}

} // namespace platform
