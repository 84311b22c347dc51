/*
 * Turns a Windows version into a short code and derives the driver installation text from that
 * code. The version numbers select a base name, and the machine's bitness adds "32" or "64". The
 * INF lookup accepts a code only if it equals a known base plus one of these endings, and the
 * command line is built only when that lookup succeeds. The printer search is separate: it works
 * on a list the caller supplies and keeps an unreadable list apart from an empty one.
 */
#include "platform/Printers.h"

#include <QDir>
#include <QOperatingSystemVersion>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <versionhelpers.h>
#include <windows.h>
#endif

namespace platform::printers {
namespace {

QString baseName(const OsVersion& os) {
    // Packs major and minor into one number: 6.3 becomes 603 and 10.0 becomes 1000.
    const int v = os.major * 100 + os.minor;
    const bool ws = os.workstation;
    if (v == 1000) {
        if (ws)
            return os.build >= 22000 ? QStringLiteral("WIN11") : QStringLiteral("WIN10");
        // These server editions all report 10.0, so the build decides. The thresholds must
        // descend: build 20348 fails the first test and gives WIN2022 at the second, while testing
        // 17763 first would make it WIN2019.
        if (os.build >= 26100)
            return QStringLiteral("WIN2025");
        if (os.build >= 20348)
            return QStringLiteral("WIN2022");
        if (os.build >= 17763)
            return QStringLiteral("WIN2019");
        return QStringLiteral("WIN2016");
    }
    if (v == 603)
        return ws ? QStringLiteral("WIN81") : QStringLiteral("WIN2012R2");
    if (v == 602)
        return ws ? QStringLiteral("WIN8") : QStringLiteral("WIN2012");
    if (v == 601)
        return ws ? QStringLiteral("WIN7") : QStringLiteral("WIN2008R2");
    if (v == 600)
        return ws ? QStringLiteral("VISTA") : QStringLiteral("WIN2008");
    if (v == 502)
        return QStringLiteral("WIN2003");
    if (v == 501)
        return QStringLiteral("WINXP");
    // 5.2 and 5.1 have returned above, so 5.0 and any other 5.x end here.
    if (os.major == 5)
        return QStringLiteral("WIN2000");
    return QStringLiteral("Unbekannt");
}

// Must hold each name baseName can return except "Unbekannt"; a name added only there would get no
// installation.
const QStringList& knownBases() {
    static const QStringList bases = {"WIN11", "WIN10",     "WIN2025", "WIN2022", "WIN2019", "WIN2016",
                                      "WIN81", "WIN2012R2", "WIN8",    "WIN2012", "WIN7",    "WIN2008R2",
                                      "VISTA", "WIN2008",   "WIN2003", "WINXP",   "WIN2000"};
    return bases;
}

} // namespace

OsVersion currentOsVersion() {
    OsVersion os;
#ifdef Q_OS_WIN
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    os.major = v.majorVersion();
    os.minor = v.minorVersion();
    os.build = v.microVersion();
    // Client and server editions can share a version number, so this is asked separately.
    os.workstation = !IsWindowsServer();
#endif
    // The native architecture, not the one this process was built for (a 32-bit build on 64-bit
    // Windows still reports a 64-bit machine here).
    os.native64 = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
    return os;
}

QString get_os(const OsVersion& os) {
    return baseName(os) + (os.native64 ? QStringLiteral("64") : QStringLiteral("32"));
}

QString get_os() {
    return get_os(currentOsVersion());
}

std::optional<QString> installInf(const QString& osCode) {
    for (const QString& base : knownBases()) {
        // The whole code is compared, so the order of the bases does not matter: "WIN8164" equals
        // "WIN81" plus "64" and cannot be taken for "WIN8".
        if (osCode == base + QLatin1String("32"))
            return QStringLiteral("/prn_x86/hpcu155d.inf");
        if (osCode == base + QLatin1String("64"))
            return QStringLiteral("/prn_x64/hpcu155v.inf");
    }
    return std::nullopt;
}

std::optional<QString> installCommandLine(const QString& osCode, const QString& programFolder,
                                          const QString& printerName) {
    const std::optional<QString> inf = installInf(osCode);
    if (!inf)
        return std::nullopt;
    QString folder = QDir::toNativeSeparators(programFolder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const QString quote = QStringLiteral("\"");
    return QStringLiteral("%windir%\\\\system32\\\\rundll32.exe") + QStringLiteral("  ") +
           QStringLiteral("printui.dll,PrintUIEntry") + QStringLiteral(" /if") + QStringLiteral(" /b ") +
           quote + printerName + quote + QStringLiteral(" /f ") + folder + QStringLiteral("driver\\") + *inf +
           QStringLiteral(" /r  ") + quote + kPort + quote + QStringLiteral(" /m ") + quote + kDriverModel +
           quote + QStringLiteral(" /Z");
}

int is_printer(const QString& name, const std::optional<QStringList>& printerNames) {
    if (!printerNames)
        return kListUnreadable;
    for (qsizetype i = 0; i < printerNames->size(); ++i) {
        if (printerNames->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    }
    return 0;
}

bool isInstalled(const QString& name, const std::optional<QStringList>& printerNames) {
    // The list is tested first because a printer in ninth place also gives 9, the value of
    // kListUnreadable.
    return printerNames && is_printer(name, printerNames) > 0;
}

} // namespace platform::printers
