// The working folder made good from the shipped files: fresh start, repeated start, kept data, newer seeds.
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Replaces an existing file, as WriteOnly truncates it, so tests use this both to add a file and
// to change one. A failed ASSERT leaves just this helper; the calling test goes on.
void put(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns a marker for a file that cannot be opened, so a missing file does not compare equal to
// an empty one.
QByteArray get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

// Every file below `root` with its content and modification time.
QMap<QString, QPair<QByteArray, QDateTime>> snapshot(const QString& root) {
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    // Folders are listed too, so a new empty folder also shows as a difference. Their content
    // entry is the marker from get(), since a folder cannot be opened as a file.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), {get(path), QFileInfo(path).lastModified()});
    }
    return files;
}

// share_ stands for the program folder and home_ for the working folder, both below one temporary
// folder that is removed with the fixture. SetUp fills share_ but does not create home_, so a test
// decides what ensure() finds there.
class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        share_ = dir_.filePath(QStringLiteral("share"));
        home_ = dir_.filePath(QStringLiteral("home"));
        put(share_ + "/README.md", "shipped files\n");
        put(share_ + "/tblsys/README.md", "seed rows\n");
        put(share_ + "/tblsys/VERSION", "# seed version\n2\n");
        put(share_ + "/tblsys/imptbl.txt", "imptbl v2\n");
        put(share_ + "/tblsys/mvtbls.txt", "mvtbls v2\n");
        put(share_ + "/tblglb/etikett.txt", "etikett shipped\n");
        put(share_ + "/reports/mitgl_stamm.json", "{\"layout\": 1}\n");
        put(share_ + "/reports/labels/avery.json", "{\"label\": 1}\n");
        // The length is given because the data starts with a zero byte; read as a C string it
        // would be empty.
        put(share_ + "/graphics/misc28.ico", QByteArray("\x00\x01\x02\xFF", 4));
    }

    EnsureResult ensure() {
        EnsureOptions options;
        // Records the layouts passed to the callback instead of changing them. The list grows over
        // several ensure() calls, so a test that looks at a later call clears it first.
        options.reapplyPrintMargins = [this](const QString& layout) { marginsApplied_.append(layout); };
        return WorkingFolder::ensure(paths(), options);
    }

    // Built anew on each call, so a test can change share_ or the folders on disk and the next
    // ensure() sees it.
    AppPaths paths() const { return AppPaths(share_, home_, dir_.filePath(QStringLiteral("usertemp"))); }
    QString home(const QString& relative) const { return home_ + QLatin1Char('/') + relative; }

    QTemporaryDir dir_;
    QString share_;
    QString home_;
    QStringList marginsApplied_;
};

} // namespace

TEST_F(WorkingFolderTest, FreshFolderGetsEverything) {
    const EnsureResult result = ensure();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Help, RES, TEMP and driver have no shipped files here, so ensure() has to create them by
    // itself.
    for (const char* name : {"tblglb", "tblsys", "reports", "graphics", "Help", "RES", "TEMP", "driver"})
        EXPECT_TRUE(QFileInfo(home(name)).isDir()) << name;
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("usertemp"))).isDir());
    EXPECT_EQ(get(home("tblsys/imptbl.txt")), "imptbl v2\n");
    EXPECT_EQ(get(home("tblsys/VERSION")), "# seed version\n2\n");
    EXPECT_EQ(get(home("tblglb/etikett.txt")), "etikett shipped\n");
    EXPECT_EQ(get(home("reports/labels/avery.json")), "{\"label\": 1}\n");
    EXPECT_EQ(get(home("graphics/misc28.ico")), QByteArray("\x00\x01\x02\xFF", 4));
    // The folders' descriptions stay in the program folder.
    EXPECT_FALSE(QFileInfo::exists(home("tblsys/README.md")));
    EXPECT_FALSE(QFileInfo::exists(home("README.md")));
    // SetUp ships nine files; without the two README.md files seven remain.
    EXPECT_EQ(result.copiedFiles.size(), 7);
    // The margins are applied to the layouts just copied, and only to them.
    marginsApplied_.sort();
    EXPECT_EQ(marginsApplied_,
              QStringList({home("reports/labels/avery.json"), home("reports/mitgl_stamm.json")}));
}

TEST_F(WorkingFolderTest, SecondRunChangesNothing) {
    ASSERT_TRUE(ensure().ok);
    const auto before = snapshot(home_);
    marginsApplied_.clear();
    const EnsureResult again = ensure();
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_FALSE(again.changed());
    EXPECT_TRUE(again.refreshedFolders.isEmpty());
    EXPECT_TRUE(marginsApplied_.isEmpty());
    // Times are compared as well as bytes, so rewriting a file with the same content can fail this
    // check.
    EXPECT_EQ(snapshot(home_), before);
}

TEST_F(WorkingFolderTest, DataAndLayoutsAlreadyThereAreKept) {
    // Written before the first ensure(), so the working folder exists in part. Two of these files
    // have shipped counterparts, tblglb.db has none.
    put(home("tblglb/etikett.txt"), "etikett of the user\n");
    put(home("tblglb/tblglb.db"), "database");
    put(home("reports/mitgl_stamm.json"), "{\"layout\": \"patched\"}\n");
    // Even a newer seed version does not touch global tables or layouts.
    put(share_ + "/tblsys/VERSION", "3\n");
    const EnsureResult result = ensure();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(get(home("tblglb/etikett.txt")), "etikett of the user\n");
    EXPECT_EQ(get(home("tblglb/tblglb.db")), "database");
    EXPECT_EQ(get(home("reports/mitgl_stamm.json")), "{\"layout\": \"patched\"}\n");
    // mitgl_stamm.json was already there and is not copied, so its margins are left alone.
    EXPECT_EQ(marginsApplied_, QStringList({home("reports/labels/avery.json")}));
}

TEST_F(WorkingFolderTest, NewerSeedVersionRefreshesSeedFilesOnly) {
    ASSERT_TRUE(ensure().ok);
    put(home("tblsys/tblsys.db"), "protocol rows");    // written at run time
    put(home("tblsys/mvtbls.txt"), "mvtbls edited\n"); // an older copy
    put(share_ + "/tblsys/imptbl.txt", "imptbl v3\n");
    put(share_ + "/tblsys/mvtbls.txt", "mvtbls v3\n");
    put(share_ + "/tblsys/tblview.txt", "tblview v3\n"); // new in this version
    put(share_ + "/tblglb/etikett.txt", "etikett v3\n");

    // Same seed version: the changed files are not taken.
    EnsureResult same = ensure();
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(get(home("tblsys/imptbl.txt")), "imptbl v2\n");
    EXPECT_EQ(get(home("tblsys/tblview.txt")), "tblview v3\n"); // missing files are always copied
    EXPECT_TRUE(same.refreshedFolders.isEmpty());

    // 3 is above the 2 stored in the working folder, and that makes ensure() overwrite the seed
    // files, the edited mvtbls.txt included.
    put(share_ + "/tblsys/VERSION", "3\n");
    const EnsureResult newer = ensure();
    ASSERT_TRUE(newer.ok) << newer.error.toStdString();
    EXPECT_EQ(newer.refreshedFolders, QStringList({"tblsys"}));
    EXPECT_EQ(get(home("tblsys/imptbl.txt")), "imptbl v3\n");
    EXPECT_EQ(get(home("tblsys/mvtbls.txt")), "mvtbls v3\n");
    EXPECT_EQ(get(home("tblsys/VERSION")), "3\n");
    EXPECT_EQ(WorkingFolder::seedVersion(home("tblsys")), 3);
    // tblsys.db has no counterpart in the program folder, so the refresh leaves it as it is.
    EXPECT_EQ(get(home("tblsys/tblsys.db")), "protocol rows");
    EXPECT_EQ(get(home("tblglb/etikett.txt")), "etikett shipped\n");

    // An older shipped version (a program downgrade) refreshes nothing.
    put(share_ + "/tblsys/VERSION", "1\n");
    put(share_ + "/tblsys/imptbl.txt", "imptbl v1\n");
    ASSERT_TRUE(ensure().ok);
    EXPECT_EQ(get(home("tblsys/imptbl.txt")), "imptbl v3\n");
}

TEST_F(WorkingFolderTest, FoldersAndFilesInOtherSpellingAreUsed) {
    // A working folder copied from a Windows installation.
    put(home("TBLSYS/IMPTBL.TXT"), "imptbl v1\n");
    // The stored version 1 is below the shipped 2, so the refresh runs and has to find this file
    // and IMPTBL.TXT despite their spelling.
    put(home("TBLSYS/version"), "1\n");
    put(home("Reports/MITGL_STAMM.JSON"), "old layout\n");
    const EnsureResult result = ensure();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(get(home("TBLSYS/IMPTBL.TXT")), "imptbl v2\n");
    EXPECT_EQ(get(home("TBLSYS/version")), "# seed version\n2\n");
    EXPECT_EQ(get(home("Reports/MITGL_STAMM.JSON")), "old layout\n");
    // Reads the names as stored on disk. An exists() check would also succeed for the other
    // spelling on a file system that ignores case.
    const QStringList top = QDir(home_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(top.contains(QStringLiteral("tblsys")));
    EXPECT_FALSE(top.contains(QStringLiteral("reports")));
    EXPECT_EQ(paths().tblsys(), home("TBLSYS"));
}

TEST_F(WorkingFolderTest, MissingProgramFolderIsReported) {
    share_ = dir_.filePath(QStringLiteral("fehlt"));
    const EnsureResult result = ensure();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("Programmordner"))) << result.error.toStdString();
    // The missing source has to be noticed before anything is created, so a failed start leaves no
    // half-made working folder.
    EXPECT_FALSE(QFileInfo::exists(home_));
}

TEST_F(WorkingFolderTest, SeedVersionMarker) {
    struct Case {
        const char* content;
        int version;
    };
    // The blank line and the # line are skipped and the spaces trimmed, so the second case gives
    // 12. Text that is no number, a negative number and an empty file give 0, the same as a
    // missing file.
    const Case cases[] = {{"7\n", 7}, {"# comment\n\n  12  \n", 12}, {"abc\n", 0}, {"-3\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        put(home("seed/VERSION"), c.content);
        EXPECT_EQ(WorkingFolder::seedVersion(home("seed")), c.version);
    }
    EXPECT_EQ(WorkingFolder::seedVersion(home("none")), 0);
}

// Uses the real program folder and default options, so it checks the shipped VERSION itself: at
// least 1, because 0 is the result for an unusable marker, and the same number in the copy as in
// the source.
TEST(WorkingFolderShipped, ShippedShareFolderSetsUpAWorkingFolder) {
    QTemporaryDir dir;
    const AppPaths paths(QStringLiteral(VARENO_SHARE_DIR), dir.filePath(QStringLiteral("home")),
                         dir.filePath(QStringLiteral("tmp")));
    const EnsureResult result = WorkingFolder::ensure(paths);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_GE(WorkingFolder::seedVersion(paths.tblsys()), 1);
    EXPECT_EQ(WorkingFolder::seedVersion(paths.tblsys()),
              WorkingFolder::seedVersion(paths.inProgramFolder("tblsys")));
}
