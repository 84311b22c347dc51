// Procedures by name. Menu entries and toolbar buttons that run a procedure (AppQuit, mv_backup,
// tools, menu_tbl_print, the menu dispatchers) call it by its name, and so does the application
// object for the work of higher layers, so the caller needs no knowledge of the subsystem that
// owns it; the program registers every procedure here at start.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace app {

// Procedures the application object runs while it opens an area. kMakeDb (area number, folder)
// creates the area database on oApp's connection and answers whether it was created; kMvReindex
// (lzap) runs the start-up reorganisation of the open area. kCheckDatabaseFile (path of an area
// container) runs the program's check of a database file and answers a map: "state" (0 sound,
// 1 sound but tables missing, 2 damaged), "number", "message" and "detail" of what is wrong.
inline const QString kMakeDb = QStringLiteral("make_db");
inline const QString kMvReindex = QStringLiteral("mv_reindex");
inline const QString kCheckDatabaseFile = QStringLiteral("check_database_file");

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

} // namespace app
