/*
 * Reads the update address and the contact texts through one helper that makes a new IniFile from
 * the working folder for each call, so no settings object is kept in between.
 */
#include "frame/installation_settings.h"

#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"

namespace frame {

namespace {

platform::IniFile settings(const QString& workingFolder) {
    return platform::IniFile(platform::paths::locate(workingFolder, kInstallationIni));
}

} // namespace

QString updateServerSetting(const QString& workingFolder) {
    if (qEnvironmentVariableIsSet("VARENO_UPDATE_URL"))
        return qEnvironmentVariable("VARENO_UPDATE_URL").trimmed();
    if (ui::isHeadless())
        return QString();
    return settings(workingFolder).read(u"Update", u"Url").trimmed();
}

QVariantList contactTexts(const QString& workingFolder) {
    const platform::IniFile ini = settings(workingFolder);
    QVariantList texts;
    // The key order fixes the positions in the result: with only WWW set, the list still has three
    // entries and WWW is the third.
    for (const char* key : {"Telefon", "EMail", "WWW"}) {
        const QString value = ini.read(u"Kontakt", QString::fromLatin1(key)).trimmed();
        texts.append(value.isEmpty() ? QVariant() : QVariant(value));
    }
    return texts;
}

} // namespace frame
