/*
 * Keeps one program-wide map from procedure name to function, filled by registration and searched
 * by call, which shows a message box when nothing is found.
 */
#include "app/procedures.h"

#include "ui/Dialogs.h"

#include <map>

namespace app {

namespace {

// Built on first use, so registering works even during static initialisation.
std::map<QString, Procedures::Procedure>& table() {
    static std::map<QString, Procedures::Procedure> procedures;
    return procedures;
}

// Registration and lookup share this form: " MV_Backup " and "mv_backup" are one entry.
QString key(const QString& name) {
    return name.trimmed().toLower();
}

} // namespace

void Procedures::registerProcedure(const QString& name, Procedure procedure) {
    table()[key(name)] = std::move(procedure);
}

bool Procedures::isRegistered(const QString& name) {
    return table().count(key(name)) > 0;
}

QString Procedures::unavailableText(const QString& name) {
    return QStringLiteral("Die Funktion %1 ist noch nicht verfügbar.").arg(name.trimmed());
}

std::optional<QVariant> Procedures::call(const QString& name, const QVariantList& args) {
    const auto it = table().find(key(name));
    // An entry holding an empty function counts as missing too; calling it would throw.
    if (it == table().end() || !it->second) {
        ui::messageBox(unavailableText(name), QStringLiteral("Hinweis"), ui::Icon::Information);
        return std::nullopt;
    }
    // A copy: the procedure may register or replace procedures while it runs.
    const Procedure procedure = it->second;
    return procedure(args);
}

} // namespace app
