// The recycle bin: a folder tree goes into the trash the environment gives it, with the information file
// that names where it was; where there is no trash to be had, nothing moves and nothing is written
// anywhere else, the current folder least of all.
#include "common/TrashLookup.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

// Creates the parent folders as needed, which also lets a test rebuild an area folder that was
// moved away. Existing content is replaced. A failed assertion leaves only this helper, not the
// calling test.
void makeFile(const QString& path, const QByteArray& bytes = "x") {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The information file lies in a folder beside the one holding the entry: for Trash/files/Daten12
// it is Trash/info/Daten12.trashinfo. An unreadable file gives empty bytes, which then fail the
// caller's check of the first line.
QByteArray infoFileOf(const QString& pathInTrash) {
    const QFileInfo entry(pathInTrash);
    QFile file(
        entry.dir().filePath(QStringLiteral("../info/") + entry.fileName() + QStringLiteral(".trashinfo")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before the body changes the variable. had_ is
    // kept apart because qgetenv() gives empty bytes both for an unset variable and for an empty
    // one.
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after something else had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A test folder that is also the current folder, with an area folder tree in it.
class Trash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Remembered before the change, since the current folder belongs to the whole process and
        // would otherwise carry over into later tests.
        previousCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(path("aktuell")));
        ASSERT_TRUE(QDir::setCurrent(path("aktuell")));
        makeFile(area + QStringLiteral("/Backup1/MV.INI"), "[BackUp]\r\n");
        makeFile(area + QStringLiteral("/mv12.dbc"));
    }
    // Runs before root is destroyed, so the process has left the temporary folder by the time it
    // is deleted.
    void TearDown() override { QDir::setCurrent(previousCurrent); }
    QString path(const QString& relative) const { return root.filePath(relative); }
    // Hidden and system entries are listed too, so that a stray dot file or a broken link would
    // also be noticed.
    QStringList currentFolderEntries() const {
        return QDir(path("aktuell"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    QString previousCurrent;
    // Initialised through path(), which uses root, so root has to be declared before it.
    const QString area = path(QStringLiteral("Vereine/Daten12"));
};

} // namespace

#ifdef Q_OS_LINUX
TEST_F(Trash, MoveToTrashTakesAWholeFolderTree) {
    const Shell::TrashResult first = Shell::moveToTrash(area);
    ASSERT_TRUE(first) << first.error.toStdString();
    EXPECT_EQ(first.error, QString());
    EXPECT_FALSE(QFileInfo::exists(area));
    EXPECT_EQ(vtest::trashedPath(area), first.pathInTrash);
    EXPECT_TRUE(QFileInfo(first.pathInTrash + QStringLiteral("/Backup1/MV.INI")).isFile());
    const QByteArray info = infoFileOf(first.pathInTrash);
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();

    // A second folder of the same name goes beside the first; a missing one is reported.
    makeFile(area + QStringLiteral("/mv12.dbc"), "zwei");
    // The same path was built anew, so its name is already taken in the trash. The second entry
    // must get another name in the same folder and leave the first one's content alone.
    const Shell::TrashResult second = Shell::moveToTrash(area);
    ASSERT_TRUE(second) << second.error.toStdString();
    EXPECT_NE(second.pathInTrash, first.pathInTrash);
    EXPECT_EQ(QFileInfo(second.pathInTrash).path(), QFileInfo(first.pathInTrash).path());
    EXPECT_TRUE(QFileInfo(first.pathInTrash + QStringLiteral("/Backup1/MV.INI")).isFile());
    const Shell::TrashResult none = Shell::moveToTrash(area);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error, "\"" + area + "\" ist nicht vorhanden.");
    EXPECT_EQ(currentFolderEntries(), QStringList());
}

TEST_F(Trash, AMissingDataFolderIsMadeOrTheMoveIsRefused) {
    // An ordinary file that one case below uses as HOME, so no folder can be made under it.
    makeFile(path("datei"));
    ASSERT_TRUE(QDir().mkpath(path("home")));
    const struct {
        const char* name;
        // For both variables nullopt means unset, which is not the same as empty.
        std::optional<QString> home;
        std::optional<QString> dataHome;
        // In each case either this or error is filled, never both; the loop derives from it
        // whether the move should succeed.
        QString trash; // where the trash is made; empty: none can be had
        QString error;
    } cases[] = {
        {"no data folder below HOME", path("home"), std::nullopt, path("home/.local/share/Trash"), {}},
        {"XDG_DATA_HOME names a missing folder",
         path("home"),
         path("daten/neu"),
         path("daten/neu/Trash"),
         {}},
        {"a relative XDG_DATA_HOME does not count",
         path("home"),
         QStringLiteral("daten"),
         path("home/.local/share/Trash"),
         {}},
        {"no HOME at all",
         std::nullopt,
         std::nullopt,
         {},
         "Für \"" + area + "\" gibt es keinen Papierkorb: das Benutzerverzeichnis ist nicht bekannt."},
        {"HOME is no folder",
         path("datei"),
         std::nullopt,
         {},
         "Der Papierkorb \"" + path("datei/.local/share/Trash") + "\" kann nicht angelegt werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before has made. Without this an earlier Daten12 could still be in
        // the trash and the new one would not get the plain name expected below.
        QDir(path("home")).removeRecursively();
        QDir(path("daten")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("home")));
        // A successful move took the area folder away, so it is made again for each case.
        makeFile(area + QStringLiteral("/mv12.dbc"));
        // Both variables hold until the end of this pass and then return to their former values,
        // so cases cannot affect each other.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);

        QString why;
        // The lookup on its own and the move must agree: the reason given here is the same text
        // the refused move reports.
        EXPECT_EQ(Shell::trashFolderFor(area, &why), c.trash);
        EXPECT_EQ(why, c.error);
        const Shell::TrashResult r = Shell::moveToTrash(area);
        EXPECT_EQ(r.moved, !c.trash.isEmpty());
        EXPECT_EQ(r.error, c.error);
        if (r) {
            EXPECT_EQ(r.pathInTrash, c.trash + QStringLiteral("/files/Daten12"));
            EXPECT_TRUE(QFileInfo(r.pathInTrash + QStringLiteral("/mv12.dbc")).isFile());
            EXPECT_FALSE(QFileInfo::exists(area));
        } else {
            // A refused move leaves the area folder where it was, with its content.
            EXPECT_TRUE(QFileInfo(area + QStringLiteral("/mv12.dbc")).isFile());
        }
        // Nothing is ever made in the current folder.
        EXPECT_EQ(currentFolderEntries(), QStringList());
    }
}
#endif
