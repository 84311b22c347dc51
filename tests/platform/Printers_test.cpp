// Operating-system codes, printer-list search and the driver installation command line.
#include "common/QtPrinters.h"
#include "platform/Printers.h"

#include <gtest/gtest.h>

namespace {

using platform::printers::OsVersion;

// The first three values are major, minor and build; the fourth picks client names when true and
// server names when false; the last picks the ending 64 or 32. For version 10.0 the build decides:
// 19045 gives WIN10, 22000 gives WIN11. Codes are name plus ending, so WIN832 is WIN8 with 32. An
// unknown version still gets its ending.
TEST(Printers, GetOsTable) {
    const struct {
        OsVersion os;
        const char* code;
    } cases[] = {
        {{10, 0, 22631, true, true}, "WIN1164"},     {{10, 0, 22000, true, false}, "WIN1132"},
        {{10, 0, 19045, true, true}, "WIN1064"},     {{10, 0, 26100, false, true}, "WIN202564"},
        {{10, 0, 20348, false, true}, "WIN202264"},  {{10, 0, 17763, false, true}, "WIN201964"},
        {{10, 0, 14393, false, true}, "WIN201664"},  {{6, 3, 9600, true, true}, "WIN8164"},
        {{6, 3, 9600, false, true}, "WIN2012R264"},  {{6, 2, 9200, true, false}, "WIN832"},
        {{6, 2, 9200, false, true}, "WIN201264"},    {{6, 1, 7601, true, true}, "WIN764"},
        {{6, 1, 7601, false, false}, "WIN2008R232"}, {{6, 0, 6002, true, false}, "VISTA32"},
        {{6, 0, 6002, false, true}, "WIN200864"},    {{5, 2, 3790, false, false}, "WIN200332"},
        {{5, 1, 2600, true, false}, "WINXP32"},      {{5, 0, 2195, true, false}, "WIN200032"},
        {{4, 0, 1381, true, false}, "Unbekannt32"},  {{0, 0, 0, true, true}, "Unbekannt64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::printers::get_os(c.os), c.code)
            << c.os.major << "." << c.os.minor << " build " << c.os.build;
}

// The version depends on the machine running the test, so just the ending is checked, against the
// same flag that currentOsVersion() reports.
TEST(Printers, RunningSystemGivesACodeWithItsArchitecture) {
    const QString code = platform::printers::get_os();
    EXPECT_TRUE(code.endsWith("32") || code.endsWith("64")) << code.toStdString();
    EXPECT_EQ(code.endsWith("64"), platform::printers::currentOsVersion().native64);
}

TEST(Printers, EveryKnownCodeHasTheInfOfItsArchitecture) {
    const char* bases[] = {"WIN8",      "WIN7",    "WIN2008R2", "WIN2008", "WIN2003", "WIN2000",
                           "VISTA",     "WINXP",   "WIN11",     "WIN10",   "WIN81",   "WIN2012",
                           "WIN2012R2", "WIN2016", "WIN2019",   "WIN2022"};
    for (const char* base : bases) {
        EXPECT_EQ(platform::printers::installInf(QString(base) + "32"), QString("/prn_x86/hpcu155d.inf"))
            << base;
        EXPECT_EQ(platform::printers::installInf(QString(base) + "64"), QString("/prn_x64/hpcu155v.inf"))
            << base;
    }
    // A code needs a known name and a full ending in exact letter case: "WIN8" has no ending,
    // "WIN86" a wrong one and "win764" the wrong case.
    for (const char* code : {"Unbekannt32", "Unbekannt64", "WIN8", "WIN86", "win764", ""})
        EXPECT_EQ(platform::printers::installInf(code), std::nullopt) << code;
}

TEST(Printers, InstallCommandLineHasItsPiecesAndBlanks) {
#ifdef Q_OS_WIN
    // The folder is given without a closing separator; the command line must add it.
    const QString folder = "C:/ZORV";
    const QString expectedFolder = "C:\\ZORV\\";
#else
    const QString folder = "/opt/zorv";
    const QString expectedFolder = "/opt/zorv/";
#endif
    // The doubled backslashes, the mixed "\/" after driver and the double blanks are part of the
    // expected text, so the comparison fails if any of them is tidied up.
    EXPECT_EQ(platform::printers::installCommandLine("WIN764", folder),
              "%windir%\\\\system32\\\\rundll32.exe  printui.dll,PrintUIEntry /if /b \"ZORV-PDF\" /f " +
                  expectedFolder +
                  "driver\\/prn_x64/hpcu155v.inf /r  \"lpt1:\" /m \"HP Universal Printing PS\" /Z");
    EXPECT_EQ(platform::printers::installCommandLine("Unbekannt64", folder), std::nullopt);
}

// In both rows that find a printer the answer equals its place counted from 1: "zorv-pdf" is
// second, giving 2.
TEST(Printers, IsPrinterTable) {
    const QStringList list = {"Microsoft Print to PDF", "zorv-pdf", "ZORV-PDF Kopie"};
    const struct {
        const char* name;
        std::optional<QStringList> printers;
        int answer;
        bool installed;
    } cases[] = {
        {"ZORV-PDF", list, 2, true}, // letter case does not matter
        {"Microsoft Print to PDF", list, 1, true},
        {"ZORV", list, 0, false}, // a prefix is no match
        {"ZORV-PDF Kopie2", list, 0, false},
        {"ZORV-PDF", QStringList{}, 0, false},
        {"ZORV-PDF", std::nullopt, 9, false}, // unreadable list: not installed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::printers::is_printer(c.name, c.printers), c.answer) << c.name;
        // The answer 9 for an unreadable list is not zero, so isInstalled must not treat every
        // nonzero answer as found.
        EXPECT_EQ(platform::printers::isInstalled(c.name, c.printers), c.installed) << c.name;
    }
}

} // namespace
