// make_db: a new area database from nothing, with every table of the catalogue and the views.
#include "datastore/gen_mv_dbc.h"

#include "platform/AppPaths.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace datastore {

namespace {

const QString kCaption = QStringLiteral("Datenbank anlegen");

// Whether a database file named `name` (mv<bid>, any folder, any case) is attached to the connection.
bool databaseNamedOpen(const engine::Database& db, const QString& name) {
    if (!db.isOpen())
        return false;
    const auto rows = db.query(QStringLiteral("PRAGMA database_list"));
    if (!rows)
        return false;
    for (const auto& row : *rows) {
        if (row.size() < 3)
            continue;
        const QString file = row[2].toText();
        if (!file.isEmpty() && QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The plain files directly in the folder (no sub folders, no hidden or system files).
QFileInfoList plainFiles(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
}

// Makes sure the folder exists and is empty, asking before files are deleted. False: refused.
bool prepareFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        QDir().mkpath(folder);
        return QFileInfo(folder).isDir();
    }
    if (plainFiles(folder).isEmpty())
        return true;
    const QString question = QStringLiteral("Sollen die Dateien im Verzeichnis") + "\n" +
                             QDir::toNativeSeparators(folder) + "\n" +
                             QStringLiteral("überschrieben werden?");
    if (ui::Dialogs::instance().message(question, kCaption, ui::Icon::Question, ui::Buttons::OkCancel,
                                        ui::Answer::Cancel) != ui::Answer::Ok)
        return false;
    // Every file directly in the folder goes, hidden ones too; sub folders (backups, lists) stay.
    for (const QFileInfo& file :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(file.absoluteFilePath());
    return true;
}

// Why a folder must not become an area's data folder: a drive root, the working folder or one of
// its parents, or the data folder of another area. Empty when it may be used.
QString forbiddenFolder(const engine::Database& db, const QString& folder, int bid) {
    using platform::paths::comparablePath;
    using platform::paths::sameOrInside;
    const QString mine = comparablePath(folder);
    const QString refused =
        QStringLiteral("Das Verzeichnis") + "\n" + QDir::toNativeSeparators(folder) + "\n";
    if (QDir(mine).isRoot() || sameOrInside(comparablePath(platform::AppPaths::defaultWorkingFolder()), mine))
        return refused + QStringLiteral("kann nicht als Datenverzeichnis verwendet werden.");
    if (!db.hasTable(engine::kMainSchema, QStringLiteral("user")))
        return {};
    const auto rows =
        db.query(QStringLiteral("SELECT o_bid, o_datendir FROM main.\"user\" WHERE o_bid <> ?"), {bid});
    if (!rows)
        return {};
    for (const auto& row : *rows) {
        const QString other = row[1].toText().trimmed();
        if (!other.isEmpty() && sameOrInside(mine, comparablePath(other)))
            return refused + QStringLiteral("gehört zum Bereich %1.").arg(row[0].toInt());
    }
    return {};
}

} // namespace

void DisplayStatus(const QString& lcmessage) {
    ui::Status::wait(lcmessage);
}

engine::Status create_area_views(engine::Database& db, const QString& schema) {
    for (const auto& view : area_views()) {
        DisplayStatus(QStringLiteral("Creating view %1...").arg(view.name.toUpper()));
        engine::Status st = db.createView(schema, view);
        if (!st.ok())
            return st;
    }
    return engine::Status::success();
}

bool make_db(engine::Database& db, int pnbid, const QString& pcdbdir) {
    if (pcdbdir.isEmpty() || pnbid <= 0)
        return false;

    // The folder without a trailing separator (a drive root keeps its own).
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(pcdbdir));
    const QString name = QStringLiteral("mv") + QString::number(pnbid);
    const QString path =
        folder + (folder.endsWith('/') ? QString() : QStringLiteral("/")) + engine::containerFileName(pnbid);

    if (db.areaAttached() &&
        platform::paths::comparablePath(db.areaPath()) == platform::paths::comparablePath(path)) {
        ui::messageBox(QStringLiteral("Geöffnete Datenbank kann nicht überschrieben werden."), kCaption);
        return false;
    }
    if (databaseNamedOpen(db, name)) {
        ui::messageBox(name, QStringLiteral("Datenbank ist offen"));
        return false;
    }

    // Files of a non-empty folder are deleted on OK: a typed path must not wipe foreign files.
    if (const QString why = forbiddenFolder(db, folder, pnbid); !why.isEmpty()) {
        ui::messageBox(why, kCaption);
        return false;
    }
    if (!prepareFolder(folder))
        return false;

    DisplayStatus(QStringLiteral("Creating database..."));

    // The process's current folder is left alone; what matters is that the folder can be used.
    if (!QDir(folder).isReadable()) {
        ui::messageBox(QStringLiteral("Es konnte nicht zum Verzeichnis") + "\n" +
                           QDir::toNativeSeparators(folder) + "\n" + QStringLiteral("gewechselt werden."),
                       kCaption);
        return false;
    }

    // The new container is attached under a schema of its own while it is filled and detached
    // afterwards, so the open area stays attached and current throughout. It is built under a
    // temporary name and gets its own name only when complete: a failed run leaves no container.
    const QString building = path + QStringLiteral(".tmp");
    QFile::remove(building);
    QString failedIn = QStringLiteral("make_db");
    int failedLine = __LINE__; // the creation of the container itself
    engine::Status st = db.createContainer(building, [&](const QString& schema) -> engine::Status {
        for (const auto& entry : make_table_registry()) {
            DisplayStatus(QStringLiteral("Erstelle Tabelle %1...").arg(QLatin1String(entry.table)));
            engine::Status made = entry.make(db, schema);
            if (!made.ok()) {
                failedIn = QStringLiteral("MakeTable_%1").arg(QLatin1String(entry.table));
                failedLine = __LINE__;
                return made;
            }
        }
        engine::Status views = create_area_views(db, schema);
        if (!views.ok())
            failedLine = __LINE__;
        return views;
    });
    if (st.ok() && !QFile::rename(building, path)) {
        failedLine = __LINE__;
        st = engine::EngineError{engine::ErrWrite, QStringLiteral("Datei kann nicht umbenannt werden."),
                                 QDir::toNativeSeparators(path)};
    }
    if (!st.ok()) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        ui::showErrorBox(st.number(), failedLine, failedIn, st.error().detail, st.error().message);
        return false;
    }

    DisplayStatus(QStringLiteral("Datenbank-Container und Tabellen erstellt."));
    ui::messageBox(QStringLiteral("Datenbank erfolgreich angelegt."), QStringLiteral("Mitgliderverwaltung"));
    return true;
}

} // namespace datastore
