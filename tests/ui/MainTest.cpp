// The program itself in a headless run: it starts, shows its main window and ends with 0.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Main, HeadlessRunEndsWithZeroOnceIdle) {
    // The program is built beside the tests folder of the build tree.
#ifdef Q_OS_WIN
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../vareno.exe");
#else
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../vareno");
#endif
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built: " << program.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARENO_HEADLESS", "1");
    env.insert("VARENO_HOME", home.path());
    env.remove("QT_QPA_PLATFORM"); // headless must not need a display
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {});
    ASSERT_TRUE(run.waitForFinished(30000)) << "program did not end";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

} // namespace
