// The program's folders: where they come from and how the sub-folders are spelled.
#include "platform/AppPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Initialisers run before the body, so the old state is saved before qputenv overwrites it.
    // The name is kept as a pointer and not copied, so it has to outlive the object; string
    // literals do.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // An unset variable and one set to nothing both give an empty qgetenv result, so had_
        // decides whether to write the value back or remove the variable.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(AppPaths, WorkingFolderFromEnvironment) {
    QTemporaryDir dir;
    {
        // The trailing slash in the variable is dropped: "<dir>/arbeit/" gives "<dir>/arbeit". The
        // inner braces end the override before the next block sets its own.
        ScopedEnv home("VARENO_HOME", dir.path().toUtf8() + "/arbeit/");
        EXPECT_EQ(AppPaths::defaultWorkingFolder(), dir.path() + QStringLiteral("/arbeit"));
        EXPECT_EQ(AppPaths::fromEnvironment().workingFolder(), dir.path() + QStringLiteral("/arbeit"));
    }
    {
        // An empty variable counts as no setting. Just the shape of the fallback is checked, an
        // absolute path ending in /vareno, since its parent depends on the machine.
        ScopedEnv home("VARENO_HOME", "");
        const QString fallback = AppPaths::defaultWorkingFolder();
        EXPECT_TRUE(QDir::isAbsolutePath(fallback));
        EXPECT_TRUE(fallback.endsWith(QStringLiteral("/vareno")));
    }
}

TEST(AppPaths, ProgramFolderIsTheShippedShare) {
    // No share folder beside the test executable: the source tree's share folder.
    EXPECT_EQ(AppPaths::defaultProgramFolder(), QDir::cleanPath(QStringLiteral(VARENO_SHARE_DIR)));
    // Equal path strings prove little if the folder is absent, so one known sub-folder has to be
    // there as well.
    EXPECT_TRUE(QDir(AppPaths::defaultProgramFolder()).exists(QStringLiteral("tblsys")));
}

TEST(AppPaths, SubFoldersInTheirRealSpelling) {
    QTemporaryDir dir;
    // Two folders exist in a spelling that differs from the others' defaults in case; the getters
    // must return the name found on disk.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("TBLGLB")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Graphics")));
    const AppPaths paths(QStringLiteral("/opt/vareno/share"), dir.path() + QStringLiteral("/./"),
                         dir.filePath(QStringLiteral("tmp")));
    EXPECT_EQ(paths.workingFolder(), dir.path());
    EXPECT_EQ(paths.programFolder(), QStringLiteral("/opt/vareno/share"));
    EXPECT_EQ(paths.userTempFolder(), dir.filePath(QStringLiteral("tmp")));
    EXPECT_EQ(paths.tblglb(), dir.filePath(QStringLiteral("TBLGLB")));
    EXPECT_EQ(paths.graphics(), dir.filePath(QStringLiteral("Graphics")));
    // Missing ones in the spelling the program creates.
    EXPECT_EQ(paths.tblsys(), dir.filePath(QStringLiteral("tblsys")));
    EXPECT_EQ(paths.reports(), dir.filePath(QStringLiteral("reports")));
    EXPECT_EQ(paths.help(), dir.filePath(QStringLiteral("Help")));
    EXPECT_EQ(paths.res(), dir.filePath(QStringLiteral("RES")));
    EXPECT_EQ(paths.temp(), dir.filePath(QStringLiteral("TEMP")));
    EXPECT_EQ(paths.driver(), dir.filePath(QStringLiteral("driver")));
    // The backslash becomes a slash and "graphics" takes the spelling of the existing "Graphics".
    // The icon does not exist, so its name stays as given.
    EXPECT_EQ(paths.inWorkingFolder(QStringLiteral("graphics\\misc28.ico")),
              dir.filePath(QStringLiteral("Graphics/misc28.ico")));
}

TEST(AppPaths, UserTempFolderBelongsToTheUser) {
    // Both slashes are removed from the user name and the dots stay, so "max/../muster" becomes
    // "max..muster". The result is a single folder name directly below the temp folder and cannot
    // climb out of it.
    ScopedEnv user("USER", "max/../muster");
    const QString temp = AppPaths::defaultUserTempFolder();
    EXPECT_EQ(temp, QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/vareno-max..muster"));
}
