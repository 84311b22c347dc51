// Headless runs: every dialog is one line "caption | text" on standard error and takes its
// default answer. Checked in a child process (this test program, running one disabled test) so
// that the real standard error is read.
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Runs in the child only: shows dialogs and prints their answers on standard output.
TEST(DISABLED_HeadlessChild, ShowsDialogs) {
    ASSERT_EQ(qEnvironmentVariable("VARENO_HEADLESS"), "1");
    const QString dir = qEnvironmentVariable("HEADLESS_TEST_DIR");
    ui::Dialogs& d = ui::Dialogs::instance();
    const auto a1 = d.message("Zeile eins\nZeile zwei\r\nZeile drei", "Speichern", ui::Icon::Question,
                              ui::Buttons::YesNoCancel, ui::Answer::No);
    const auto a2 = d.message("Anwendung wird beendet.", "Hinweis", ui::Icon::Information, ui::Buttons::Ok,
                              ui::Answer::None);
    const auto a3 = d.message("Weiter?", "Frage", ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::None);
    const auto input = d.input("Name:", "Neu", "Müller");
    const auto save = d.saveFile("Speichern unter", dir + "/liste.pdf", "PDF (*.pdf)");
    const auto open = d.openFile("Öffnen", dir + "/fehlt.txt", {});
    const auto folder = d.pickFolder("Ordner", dir);
    std::printf("answers %d %d %d %s|%s|%s|%s\n", int(a1), int(a2), int(a3),
                qPrintable(input.value_or("<none>")), qPrintable(save.value_or("<none>")),
                qPrintable(open.value_or("<none>")), qPrintable(folder.value_or("<none>")));
    std::fflush(stdout);
}

TEST(Headless, WritesOneLinePerDialogAndTakesTheDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARENO_HEADLESS", "1");
    env.insert("HEADLESS_TEST_DIR", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_HeadlessChild.*"});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();

    QStringList lines = QString::fromUtf8(child.readAllStandardError()).split('\n');
    lines = lines.filter(" | ");
    const QStringList expected = {
        "Speichern | Zeile eins\\nZeile zwei\\nZeile drei",
        "Hinweis | Anwendung wird beendet.",
        "Frage | Weiter?",
        "Neu | Name:",
        "Speichern unter | " + dir.path() + "/liste.pdf",
        "Öffnen | " + dir.path() + "/fehlt.txt",
        "Ordner | " + dir.path(),
    };
    EXPECT_EQ(lines, expected);
    // No 7 for No, OK, Yes; the prefilled text; the suggested file; no file to open; the folder.
    EXPECT_TRUE(out.contains("answers 7 1 6 Müller|" + dir.path() + "/liste.pdf|<none>|" + dir.path() + "\n"))
        << out.toStdString();
}

} // namespace
