/*
 * Holds the program's version texts in one constant object and finds one of them by its entry
 * name.
 */
#include "platform/VersionInfo.h"

#ifndef VARENO_VERSION
#error "VARENO_VERSION must be defined by the build (the CMake project version)"
#endif

namespace platform {

const VersionInfo& VersionInfo::current() {
    // The texts are matched to the struct's members by position; as they are all QString, swapping
    // two still compiles and mixes up the entries.
    static const VersionInfo info{
        QStringLiteral("ZORV Mitgliederverwaltung"),
        QStringLiteral("Mitgliederverwaltung für Vereine, Kreise und Landesverbände"),
        QStringLiteral("2026 vareno-Projekt"),
        QStringLiteral("vareno"),
        QStringLiteral(VARENO_VERSION),
        QStringLiteral("Mitglieder, Beiträge, Listen, Wettkämpfe und Verbandsmeldungen"),
        QStringLiteral("vareno-Projekt"),
    };
    return info;
}

// Names are compared exactly, case included: "productversion" leaves field null and gives an empty
// string.
QString VersionInfo::value(QStringView entry) const {
    const QString* field = nullptr;
    if (entry == u"ProductName")
        field = &productName;
    else if (entry == u"FileDescription")
        field = &fileDescription;
    else if (entry == u"LegalCopyright")
        field = &legalCopyright;
    else if (entry == u"OriginalFilename")
        field = &originalFilename;
    else if (entry == u"ProductVersion")
        field = &productVersion;
    else if (entry == u"Comments")
        field = &comments;
    else if (entry == u"CompanyName")
        field = &companyName;
    return field ? field->trimmed() : QString();
}

} // namespace platform
