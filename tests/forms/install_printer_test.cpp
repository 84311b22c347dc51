// The start-up check of the program's PDF printer: the flag and the message.
#include "common/AppTest.h"
#include "forms/forms_fixture.h"
#include "forms/install_printer.h"

#include <QDir>

namespace {

// Exercises the start-up check of the PDF printer through its return code, the flag it writes and
// the message it shows. The tests see 1 for installed, 0 for not installed and 9 when the
// Ghostscript folder cannot be made. A successful answer is remembered for the rest of the
// process, so the fixture forgets it before and after each test; otherwise one test would decide
// the next.
const QString kFailure = QStringLiteral("Installation des ZORV-PDF Druckers konnte nicht abgeschlossen "
                                        "werden.\nPDF-Druck ist aktuell nicht möglich.");

class InstallPrinterTest : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        forms::forgetPdfPrinterCheck();
        ASSERT_TRUE(QDir().mkpath(homeFile("leer")));
    }
    void TearDown() override {
        forms::forgetPdfPrinterCheck();
        vtest::AppTest::TearDown();
    }
    QString gsFolder() const { return homeFile("GS"); }
};

TEST_F(InstallPrinterTest, WorkingGhostscriptMeansInstalledWithoutMessage) {
    // The flag starts with the opposite of the expected value, here and below, so the expectation
    // proves that the call wrote it.
    bool flag = false;
    EXPECT_EQ(forms::install_printer("ZORV-PDF", gsFolder(), flag), 1);
    EXPECT_TRUE(flag);
    // Another letter case names the same printer; the test files are gone again.
    flag = false;
    EXPECT_EQ(forms::install_printer("zorv-pdf", gsFolder(), flag), 1);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ftest::filesIn(gsFolder()).isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(InstallPrinterTest, MissingGhostscriptGivesTheMessageAndClearsTheFlag) {
    ftest::NoGhostscript none(homeFile("leer"));
    bool flag = true;
    dialogs.expectMessage(kFailure, "Hinweis").withIcon(ui::Icon::Information);
    EXPECT_EQ(forms::install_printer("ZORV-PDF", gsFolder(), flag), 0);
    EXPECT_FALSE(flag);
}

TEST_F(InstallPrinterTest, TheCheckRunsOncePerRun) {
    bool flag = false;
    forms::install_printer("ZORV-PDF", gsFolder(), flag);
    ASSERT_TRUE(flag);
    {
        // Ghostscript gone later in the run: the answer of the first check stands.
        ftest::NoGhostscript none(homeFile("leer"));
        flag = false;
        EXPECT_EQ(forms::install_printer("ZORV-PDF", gsFolder(), flag), 1);
        EXPECT_TRUE(flag);
        // Once the answer is forgotten, the next call checks afresh and fails, because none is
        // still in scope and hides Ghostscript.
        forms::forgetPdfPrinterCheck();
        dialogs.expectMessage(kFailure, "Hinweis");
        EXPECT_EQ(forms::install_printer("ZORV-PDF", gsFolder(), flag), 0);
        EXPECT_FALSE(flag);
    }
}

TEST_F(InstallPrinterTest, OtherNamesAreNotTheProgramsPrinter) {
    // One name is longer than the real one and one is only its beginning, so a partial match is
    // not enough. The message is due in every round, without forgetting in between.
    for (const QString name : {"ZORV-PDF2", "ZORV", "My Application PDF"}) {
        bool flag = true;
        dialogs.expectMessage(kFailure, "Hinweis");
        EXPECT_EQ(forms::install_printer(name, gsFolder(), flag), 0) << name.toStdString();
        EXPECT_FALSE(flag);
    }
}

TEST_F(InstallPrinterTest, UnreadablePrinterListCountsAsNotInstalled) {
    // No Ghostscript folder can be made below a file.
    QFile file(homeFile("datei"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    bool flag = true;
    dialogs.expectMessage(kFailure, "Hinweis");
    // The path leads through an ordinary file, so the folder cannot be created. The code differs
    // from 0, but message and flag are the same as for a missing printer.
    EXPECT_EQ(forms::install_printer("ZORV-PDF", homeFile("datei/GS"), flag), 9);
    EXPECT_FALSE(flag);
}

} // namespace
