// Several programs on one area at the same time: six copies of the built program started together,
// round after round, and two programs saving members side by side.
#include "common/OtherProgram.h"
#include "engine/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The folder is that of the test executable, so the program is expected one level above it.
QString programPath() {
#ifdef Q_OS_WIN
    return QDir(QCoreApplication::applicationDirPath()).filePath("../vareno.exe");
#else
    return QDir(QCoreApplication::applicationDirPath()).filePath("../vareno");
#endif
}

// Returns without waiting for the process, so that callers can have several running at once. The
// caller owns the process, and deleting the object kills a program still running.
std::unique_ptr<QProcess> startProgram(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARENO_HEADLESS", "1");
    env.insert("VARENO_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(programPath(), {});
    return p;
}

// When the tool cannot start or the statement fails, the result is normally empty, so a comparison
// with a count such as "40" fails.
QString sqlite(const QString& file, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {file, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One run on its own creates the area before the test, so the programs started later meet an
// existing database and do not compete to create it.
class SeveralPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QFileInfo(programPath()).isExecutable());
        auto first = startProgram(home.path());
        ASSERT_TRUE(first->waitForFinished(60000));
        ASSERT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    }
    QString container() const { return home.filePath("Daten9999/mv9999.dbc"); }
    // A member, so the folder outlives the processes held in the test bodies and is removed after
    // them.
    QTemporaryDir home;
};

TEST_F(SeveralPrograms, SixStartedTogetherKeepEveryMemberAndMoveNothingAside) {
    {
        // The block ends this object's life before the six programs start.
        vtest::OtherProgram saver;
        // The first three words of the answer are the state, the saved and the failed count: 40
        // saved, 0 failed.
        ASSERT_EQ(
            saver.send(QStringLiteral("members %1 9999 40 KQ nosync").arg(home.path())).section(' ', 0, 2),
            "ok 40 0");
    }
    ASSERT_EQ(sqlite(container(), "SELECT count(*) FROM mitgl"), "40");
    // The rounds share one folder, so each starts on what the last one left behind.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> programs;
        // All six are started before the first is waited for; waiting inside this loop would run
        // them one after another.
        for (int i = 0; i < 6; ++i)
            programs.push_back(startProgram(home.path()));
        for (auto& p : programs) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString err = QString::fromUtf8(p->readAllStandardError());
            EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
            // Headless, every dialog is a line "caption | text": none but the start screen's about
            // form may have come up.
            for (const QString& line : err.split(u'\n'))
                EXPECT_TRUE(!line.contains(" | ") || line == " | (Formular about)") << err.toStdString();
        }
        EXPECT_EQ(sqlite(container(), "SELECT count(*) FROM mitgl"), "40");
        EXPECT_TRUE(engine::verifyDatabaseFile(container()).ok()) << "the file is sound";
        // A file named like mv9999.dbc.defekt-1 would match the pattern.
        EXPECT_TRUE(QDir(home.filePath("Daten9999")).entryList({"*.defekt-*"}, QDir::Files).isEmpty());
        EXPECT_EQ(sqlite(home.filePath("Daten9999/SysBackup/mv9999.dbc"), "SELECT count(*) FROM mitgl"), "40")
            << "the system copy is whole";
    }
}

// Every save is stored or reported failed; none is lost without a word.
TEST_F(SeveralPrograms, TwoSavingAtOnceStoreEveryReportedSave) {
    vtest::OtherProgram a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    // Ends in a space, so that the prefix for the member numbers and "nosync" can be appended.
    const QString command = QStringLiteral("members %1 9999 1000 ").arg(home.path());
    // Both are under way before either answers.
    a.post(command + "A nosync");
    b.post(command + "B nosync");
    // Index 0 belongs to prefix A and index 1 to B; the loop below relies on this order.
    const QString answers[] = {a.answer(120000), b.answer(120000)};
    int savedTotal = 0;
    for (int i = 0; i < 2; ++i) {
        const QStringList f = answers[i].split(' ');
        ASSERT_EQ(f.size(), 5) << answers[i].toStdString();
        ASSERT_EQ(f[0], "ok");
        const int saved = f[1].toInt(), failed = f[2].toInt();
        // With 990 saved and 10 reported failed, exactly 990 rows with this prefix must be found
        // in both tables below.
        EXPECT_EQ(saved + failed, 1000);
        const QString prefix = i == 0 ? "A" : "B";
        EXPECT_EQ(sqlite(container(), "SELECT count(*) FROM mitgl WHERE mkqnr LIKE '" + prefix + "%'"),
                  QString::number(saved));
        // The same count in the second table shows that no save was stored by half.
        EXPECT_EQ(sqlite(container(), "SELECT count(*) FROM mitglve WHERE mkqnr LIKE '" + prefix + "%'"),
                  QString::number(saved));
        savedTotal += saved;
    }
    EXPECT_TRUE(engine::verifyDatabaseFile(container()).ok()) << "the file is sound";
    // If all 2000 saves were reported failed, the comparisons above would still hold with zero
    // rows.
    EXPECT_GT(savedTotal, 0);
}

} // namespace
