// The built program in a headless run on a fresh working folder: it reaches the idle main window
// and ends with 0; a start whose area cannot be opened ends with the answer of the opening.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int code = -1;
    QString err;
};

ProgramRun runProgram(const QString& home) {
#ifdef Q_OS_WIN
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../vareno.exe");
#else
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../vareno");
#endif
    ProgramRun r;
    if (!QFileInfo(program).isExecutable())
        return r;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARENO_HEADLESS", "1");
    env.insert("VARENO_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString sqlite(const QString& file, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {file, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(Program, StartsOnAnEmptyWorkingFolderReachesTheEventLoopAndEnds) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ProgramRun first = runProgram(home.path());
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("Daten9999/mv9999.dbc")).isFile());
    EXPECT_EQ(sqlite(home.filePath("tblglb/tblglb.db"), "SELECT o_bid, o_used FROM user"), "9999|1");
    // The structure update ran before the start screen: its additions are in the container.
    EXPECT_EQ(sqlite(home.filePath("Daten9999/mv9999.dbc"),
                     "SELECT count(*) FROM _fields WHERE tbl = 'mitglbu' AND name = 'fuer_mid'"),
              "1");

    // The second start opens the area the full way, with its system copy.
    ProgramRun second = runProgram(home.path());
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("Daten9999/SysBackup/mv9999.dbc")).isFile());
    EXPECT_TRUE(QFileInfo(home.filePath("Daten9999/Archiv")).isDir());
}

// The application object reaches the creation of the area database and the reorganisation by
// name; the program's start-up wiring must register both, else the start shows "not available".
TEST(Program, StartRunsNoProcedureThatIsNotRegistered) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* run : {"first", "second"}) {
        ProgramRun r = runProgram(home.path());
        ASSERT_EQ(r.code, 0) << run << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("ist noch nicht verfügbar")) << run << ": " << r.err.toStdString();
    }
}

TEST(Program, FailedOpeningEndsWithItsAnswerAndNoEventLoop) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(runProgram(home.path()).code, 0);
    ASSERT_EQ(sqlite(home.filePath("tblglb/tblglb.db"), "UPDATE user SET o_archverz = ''; SELECT changes();"),
              "1");
    ProgramRun failed = runProgram(home.path());
    EXPECT_EQ(failed.code, 10) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains("Fehler | Verzeichnis/e:")) << failed.err.toStdString();
    EXPECT_FALSE(failed.err.contains("frm_start"));
}

} // namespace
