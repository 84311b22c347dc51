// Procedures by name. Menu entries and toolbar buttons that run a procedure (AppQuit, mv_backup,
// tools, menu_tbl_print, the menu dispatchers) call it by its name, so the frame needs no knowledge
// of the subsystem that owns it; each owner registers its procedures here.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace frame {

class Procedures {
public:
    using Procedure = std::function<QVariant(const QVariantList& args)>;

    // Registers (or replaces) a procedure; names compare ignoring case.
    static void registerProcedure(const QString& name, Procedure procedure);
    static bool isRegistered(const QString& name);

    // Runs the procedure with the arguments and answers its result. A name nothing registered shows
    // "Die Funktion <name> ist noch nicht verfügbar." (caption "Hinweis") and answers nullopt.
    static std::optional<QVariant> call(const QString& name, const QVariantList& args = {});

    static QString unavailableText(const QString& name);
};

} // namespace frame
