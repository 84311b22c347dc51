// Printers on the program's layer.
//
// The program's PDF printer "ZORV-PDF" is no system printer: it is the report engine's PostScript
// back end together with a working Ghostscript. The program installs no system printer. What is kept
// of the Windows installation are its pure parts, so that they stay checkable: the operating-system
// code (get_os), the search of a printer list (is_printer) and the installation command line of the
// printer driver, which the program never runs.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::printers {

// Name of the program's PDF printer.
inline const QString kPdfPrinterName = QStringLiteral("ZORV-PDF");
// Driver model and port of the Windows installation.
inline const QString kDriverModel = QStringLiteral("HP Universal Printing PS");
inline const QString kPort = QStringLiteral("lpt1:");

// is_printer's answer when the printer list cannot be read.
inline constexpr int kListUnreadable = 9;

// Windows version as the operating-system code needs it.
struct OsVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    bool workstation = true; // false: a server edition
    bool native64 = false;   // the machine's native architecture is 64-bit
};

// The running system (on other systems than Windows: version 0.0, which gives "Unbekannt").
OsVersion currentOsVersion();

// The operating-system code: base name and "32"/"64", e.g. "WIN1164", "WIN2008R232", "Unbekannt64".
QString get_os(const OsVersion& os);
QString get_os();

// The end of the INF path for an operating-system code ("/prn_x64/hpcu155v.inf"); nullopt for a
// code that has no installation ("Unbekannt..." or anything not made by get_os).
std::optional<QString> installInf(const QString& osCode);

// The command line that installs the printer driver on Windows through print UI's entry point;
// nullopt for a code without an installation. `programFolder` is the folder holding `driver`. The
// text is kept for reference and tests only: the program does not run it.
std::optional<QString> installCommandLine(const QString& osCode, const QString& programFolder,
                                          const QString& printerName = kPdfPrinterName);

// The position (from 1) of the printer `name` in `printerNames`, whole names compared without case;
// 0 when it is not there; kListUnreadable when the list could not be read (nullopt). A caller must
// not count kListUnreadable as "found": test the list itself, or use isInstalled().
int is_printer(const QString& name, const std::optional<QStringList>& printerNames);

// True only when the list was read and holds the printer.
bool isInstalled(const QString& name, const std::optional<QStringList>& printerNames);

} // namespace platform::printers
