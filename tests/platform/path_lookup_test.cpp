// Finding files and folders by name without regard to case, and the paths to create new ones under.
#include "platform/PathLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using paths::EntryKind;

namespace {

class PathLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // Daten12/mv12.dbc, Daten12/Backup1/MV.INI, Daten12/Listen/, mv9999.dbc
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Daten12/Backup1")));
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Daten12/Listen")));
        touch(QStringLiteral("Daten12/mv12.dbc"));
        touch(QStringLiteral("Daten12/Backup1/MV.INI"));
        touch(QStringLiteral("mv9999.dbc"));
    }

    void touch(const QString& relative) {
        QFile file(root_ + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString at(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }

    QTemporaryDir dir_;
    QString root_;
};

} // namespace

TEST_F(PathLookup, FindEntry) {
    struct Case {
        QString folder;
        QString name;
        EntryKind kind;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"", "MV9999.DBC", EntryKind::Any, "mv9999.dbc"},
        {"", "mv9999.dbc", EntryKind::File, "mv9999.dbc"},
        {"", "mv9999.DBC", EntryKind::Folder, std::nullopt}, // a file is no folder
        {"Daten12", "BackUp1", EntryKind::Folder, "Daten12/Backup1"},
        {"Daten12", "backup1", EntryKind::File, std::nullopt}, // a folder is no file
        {"Daten12", "Backup2", EntryKind::Any, std::nullopt},
        {"Daten12/Backup1", "mv.ini", EntryKind::File, "Daten12/Backup1/MV.INI"},
        {"Daten12", "Backup1/MV.INI", EntryKind::Any, std::nullopt}, // one component only
        {"Daten12", "", EntryKind::Any, std::nullopt},
        {"Fehlt", "x", EntryKind::Any, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.folder + QLatin1Char('|') + c.name).toStdString());
        const QString folder = c.folder.isEmpty() ? root_ : at(c.folder);
        const auto found = paths::findEntry(folder, c.name, c.kind);
        EXPECT_EQ(found, c.expected ? std::optional<QString>(at(*c.expected)) : std::nullopt);
    }
}

TEST_F(PathLookup, ExactSpellingWinsOverOthers) {
    ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("Daten12/BACKUP1")));
    if (QDir(at(QStringLiteral("Daten12"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != 3)
        GTEST_SKIP() << "file system ignores case";
    EXPECT_EQ(paths::findEntry(at(QStringLiteral("Daten12")), QStringLiteral("BACKUP1")),
              at(QStringLiteral("Daten12/BACKUP1")));
    EXPECT_EQ(paths::findEntry(at(QStringLiteral("Daten12")), QStringLiteral("Backup1")),
              at(QStringLiteral("Daten12/Backup1")));
    // Neither spelling asked for: the first in name order, every time.
    EXPECT_EQ(paths::findEntry(at(QStringLiteral("Daten12")), QStringLiteral("backup1")),
              at(QStringLiteral("Daten12/BACKUP1")));
}

TEST_F(PathLookup, ResolveAndLocate) {
    struct Case {
        QString relative;
        std::optional<QString> resolved; // resolve(), nullopt when missing
        QString located;                 // locate()
    };
    const Case cases[] = {
        {"DATEN12/MV12.DBC", "Daten12/mv12.dbc", "Daten12/mv12.dbc"},
        {"daten12\\backup1\\mv.ini", "Daten12/Backup1/MV.INI", "Daten12/Backup1/MV.INI"},
        {"Daten12/./LISTEN/", "Daten12/Listen", "Daten12/Listen"},
        {"daten12/listen/../BACKUP1", "Daten12/Backup1", "Daten12/Backup1"},
        // Missing parts keep the spelling the program creates them in; found parts their real one.
        {"daten12/Backup2/MV.INI", std::nullopt, "Daten12/Backup2/MV.INI"},
        {"DATEN12/Listen/liste.csv", std::nullopt, "Daten12/Listen/liste.csv"},
        {"Daten13/TMP", std::nullopt, "Daten13/TMP"},
        {"mv9999.dbc/x", std::nullopt, "mv9999.dbc/x"}, // a file cannot hold entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        const auto resolved = paths::resolve(root_, c.relative);
        EXPECT_EQ(resolved, c.resolved ? std::optional<QString>(at(*c.resolved)) : std::nullopt);
        EXPECT_EQ(paths::locate(root_, c.relative), at(c.located));
    }
    EXPECT_EQ(paths::resolve(root_, QStringLiteral("daten12"), EntryKind::File), std::nullopt);
    EXPECT_EQ(paths::resolve(root_, QStringLiteral("daten12/mv12.dbc"), EntryKind::File),
              at(QStringLiteral("Daten12/mv12.dbc")));
}

TEST_F(PathLookup, BaseFolderIsUsedAsGiven) {
    // The folder the user picked is not re-spelled, only what lies below it is looked up.
    const QString picked = at(QStringLiteral("Daten12"));
    EXPECT_EQ(paths::locate(picked, QStringLiteral("BACKUP1/mv.ini")),
              picked + QStringLiteral("/Backup1/MV.INI"));
    EXPECT_EQ(paths::locate(picked, QString()), picked);
    // An absolute path is looked up from its root, each component found ignoring case.
    EXPECT_EQ(paths::resolve(QStringLiteral("/nirgends"), root_ + QStringLiteral("/DATEN12/MV12.dbc")),
              at(QStringLiteral("Daten12/mv12.dbc")));
    EXPECT_TRUE(
        paths::existsIgnoringCase(root_ + QStringLiteral("/daten12/BACKUP1/mv.INI"), EntryKind::File));
    EXPECT_FALSE(paths::existsIgnoringCase(root_ + QStringLiteral("/daten12/BACKUP1"), EntryKind::File));
    EXPECT_FALSE(paths::existsIgnoringCase(QStringLiteral("Daten12"))); // relative: no known folder
}
