// The program's folders, fixed once at start so that nothing depends on the process's current folder.
//
// - Program folder: the shipped files (the `share` copy); may be read-only. A folder `share` beside
//   the executable wins, then `../share/vareno` of an installation; otherwise the source tree's
//   share folder the build was made from.
// - Working folder: the writable installation folder with `tblglb`, `tblsys`, `reports`, `graphics`,
//   `Help`, `RES`, `TEMP`, `driver` and the default data folders. VARENO_HOME names it; otherwise a
//   folder `vareno` in the user's data location.
// - User temp folder: a folder of the current user below the system's temporary folder.
//
// The sub-folder accessors answer the folder in its real spelling when it exists in another case
// ("TBLGLB" of a copied installation), else in the spelling the program creates.
#pragma once

#include <QString>

namespace platform {

// Names of the working folder's sub-folders as the program creates them.
namespace folder {
inline constexpr QLatin1String tblglb{"tblglb"};
inline constexpr QLatin1String tblsys{"tblsys"};
inline constexpr QLatin1String reports{"reports"};
inline constexpr QLatin1String graphics{"graphics"};
inline constexpr QLatin1String help{"Help"};
inline constexpr QLatin1String res{"RES"};
inline constexpr QLatin1String temp{"TEMP"};
inline constexpr QLatin1String driver{"driver"};
} // namespace folder

class AppPaths {
public:
    // All three folders given (tests, and the program through fromEnvironment); relative ones are
    // made absolute at once. An empty user temp folder takes defaultUserTempFolder().
    AppPaths(const QString& programFolder, const QString& workingFolder,
             const QString& userTempFolder = QString());

    // The folders of this run: defaultProgramFolder(), defaultWorkingFolder(), defaultUserTempFolder().
    static AppPaths fromEnvironment();
    static QString defaultProgramFolder();
    static QString defaultWorkingFolder();
    static QString defaultUserTempFolder();

    // Absolute paths with '/' separators and no trailing separator.
    const QString& programFolder() const { return program_; }
    const QString& workingFolder() const { return working_; }
    const QString& userTempFolder() const { return userTemp_; }

    QString tblglb() const;
    QString tblsys() const;
    QString reports() const;
    QString graphics() const;
    QString help() const;
    QString res() const;
    QString temp() const;
    QString driver() const;

    // A path below the working folder / the program folder, each existing component found ignoring
    // case (see PathLookup.h); `relative` may use '\\' as in stored Windows paths ("graphics\\x.ico").
    QString inWorkingFolder(const QString& relative) const;
    QString inProgramFolder(const QString& relative) const;

private:
    QString program_;
    QString working_;
    QString userTemp_;
};

} // namespace platform
