// mv_restore: puts one backup of the open area back over the area's data and the global and
// system tables, keeping the current files until the restored ones are open and sound.
#include "datastore/mv_backup.h"

#include "app/app.h"
#include "app/presence.h"
#include "datastore/container_check.h"
#include "datastore/mv_backup_files.h"
#include "engine/Backup.h"
#include "engine/Date.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <vector>

namespace datastore {

using namespace backupfiles;
using platform::paths::EntryKind;

namespace {

const QString kCaption = QStringLiteral("Wiederherstellen");

void info(const QString& text) {
    ui::messageBox(text, kCaption, ui::Icon::Information);
}

struct Copy {
    QString source;
    QString target;
};

// The files a restore puts in place, gathered and checked before anything changes.
struct RestoreSet {
    std::vector<Copy> system, global, data;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The files of one folder of the backup, each to the folder `target`; the file named `required`
// must be there and goes to `requiredTarget`.
engine::Status gather(const QString& backupFolder, const QString& target, const QString& required,
                      const QString& requiredTarget, std::vector<Copy>& out) {
    bool found = false;
    for (const QFileInfo& file : filesIn(backupFolder)) {
        const bool isRequired = sameName(file.fileName(), required);
        found = found || isRequired;
        out.push_back(
            {file.absoluteFilePath(), isRequired ? requiredTarget : QDir(target).filePath(file.fileName())});
    }
    if (!found)
        return engine::EngineError{engine::ErrFileNotFound,
                                   QStringLiteral("Die Datei fehlt in der Sicherung."),
                                   native(QDir(backupFolder).filePath(required))};
    return {};
}

// Every database file of the set must pass the program's check for its kind before anything is
// replaced: the required file, any file that carries the database header, and any file named like
// one (an emptied tblglb.db has no header left).
engine::Status verify(engine::Database& db, const std::vector<Copy>& copies, const QString& required) {
    for (const Copy& c : copies) {
        const QString name = QFileInfo(c.source).fileName();
        const bool database = sameName(name, required) || isDatabaseFile(c.source) ||
                              name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ||
                              name.endsWith(QLatin1String(".dbc"), Qt::CaseInsensitive);
        if (database)
            if (engine::Status s = verify_database_file(db, c.source, kind_of_file(c.source)); !s)
                return s;
    }
    return {};
}

// One restore run: holds the current files, copies the backup in, and undoes both on failure.
class RestoreRun {
public:
    RestoreRun(app::App& app, const QString& data) : app_(app), data_(data) {
        mainPath_ = app_.db().mainPath();
        sysPath_ = app_.db().sysPath();
        bid_ = app_.aktbereich;
        hold_ =
            QDir(data_).filePath(QStringLiteral("VorWiederherstellung_") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    }

    const engine::EngineError& error() const { return error_; }

    bool run(const RestoreSet& set) {
        closeAll();
        if (!holdAll(set) || !copyAll(set) || !reopen()) {
            rollBack();
            return false;
        }
        QDir(hold_).removeRecursively();
        return true;
    }

private:
    bool fail(engine::EngineError e) {
        error_ = std::move(e);
        return false;
    }

    // The presence stays: the restore has the area to itself until it has opened it again.
    void closeAll() {
        app_.closedb(true);
        app_.db().close();
    }

    // Moves a current file (and its journals) into the holding folder.
    bool hold(const QString& path, const QString& sub) {
        QStringList files{path};
        files << journalsOf(path);
        const QString folder = QDir(hold_).filePath(sub);
        if (!QDir().mkpath(folder))
            return fail(fileError(folder));
        for (const QString& file : files) {
            const QString to = QDir(folder).filePath(QFileInfo(file).fileName());
            if (!QFile::rename(file, to))
                return fail(fileError(file, QStringLiteral("Die Datei kann nicht verschoben werden.")));
            held_.push_back({file, to});
        }
        return true;
    }

    // Every database file of the folder and every file the backup would overwrite.
    bool holdFolder(const QString& folder, const QString& extension, const std::vector<Copy>& incoming,
                    const QString& sub) {
        for (const QFileInfo& file : filesIn(folder)) {
            bool replaced = file.fileName().endsWith(extension, Qt::CaseInsensitive);
            for (const Copy& c : incoming)
                replaced = replaced || sameName(QFileInfo(c.target).fileName(), file.fileName());
            if (replaced && !hold(file.absoluteFilePath(), sub))
                return false;
        }
        return true;
    }

    bool holdAll(const RestoreSet& set) {
        return holdFolder(app_.akt_tblsys, QStringLiteral(".db"), set.system, QStringLiteral("TBLSYS")) &&
               holdFolder(app_.akt_tblglb, QStringLiteral(".db"), set.global, QStringLiteral("TBLGLB")) &&
               holdFolder(data_, QStringLiteral(".dbc"), set.data, QStringLiteral("DATEN"));
    }

    bool copyList(const std::vector<Copy>& copies) {
        for (const Copy& c : copies) {
            if (engine::Status s = copyOne(nullptr, c.source, c.target); !s)
                return fail(s.error());
            copied_.push_back(c.target);
        }
        return true;
    }

    bool copyAll(const RestoreSet& set) {
        if (!copyList(set.system) || !copyList(set.global))
            return false;
        RestoreStatus(QStringLiteral("Kopiere Dateien %1%2*.DBC").arg(native(data_), QDir::separator()));
        return copyList(set.data);
    }

    bool reopen() {
        if (engine::Status s = app_.db().open(mainPath_, sysPath_); !s)
            return fail(s.error());
        if (!app_.opendb(data_, bid_))
            return fail({engine::ErrFileNotFound, QStringLiteral("Die Datenbank kann nicht geöffnet werden."),
                         native(QDir(data_).filePath(engine::containerFileName(bid_)))});
        return true;
    }

    // Puts the held files back and opens what was open before.
    void rollBack() {
        closeAll();
        for (const QString& file : copied_)
            QFile::remove(file);
        bool allBack = true;
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            QFile::remove(it->source);
            allBack = QFile::rename(it->target, it->source) && allBack;
        }
        // A file that could not go back stays in the holding folder rather than being lost.
        if (allBack)
            QDir(hold_).removeRecursively();
        if (app_.db().open(mainPath_, sysPath_))
            app_.opendb(data_, bid_);
    }

    app::App& app_;
    QString data_, mainPath_, sysPath_, hold_;
    int bid_ = 0;
    std::vector<Copy> held_; // source: the file's place, target: where it is held
    std::vector<QString> copied_;
    engine::EngineError error_;
};

// The area values of the restored area table.
void reloadAreaValues(app::App& app) {
    auto rows = app.db().query(
        QStringLiteral("SELECT o_nutzer, o_abgldat, o_venr, o_arch, o_archverz, o_wkjahr, o_anzbak "
                       "FROM main.\"user\" WHERE o_bid = ? LIMIT 1"),
        {engine::Value(app.aktbereich)});
    if (!rows || rows->empty())
        return;
    const engine::Row& r = rows->front();
    app.aktbereichkz = r[0].toText();
    app.abgldatum = engine::Date::fromStorage(r[1].toText()).value_or(engine::Date::empty());
    app.venr = r[2].toText();
    app.larchivflag = int(r[3].toInt());
    app.carchivfolder = r[4].toText().trimmed();
    app.nwkjahr = int(r[5].toInt());
    app._anzahlbackup = int(r[6].toInt());
}

} // namespace

bool mv_restore(std::optional<int> pnbackupnr) {
    if (!pnbackupnr) {
        info(QStringLiteral("Keine Backup-Nummer übergeben."));
        return false;
    }
    if (!app::hasOApp()) {
        info(QStringLiteral("Objekt 'oApp' nicht verfügbar."));
        return false;
    }
    app::App& app = app::oApp();
    const int number = *pnbackupnr;
    const QString data = app.aktdb.isEmpty() ? QString() : QFileInfo(app.aktdb).absolutePath();
    const auto backup =
        data.isEmpty()
            ? std::nullopt
            : platform::paths::findEntry(data, QStringLiteral("BackUp%1").arg(number), EntryKind::Folder);
    if (data.isEmpty() || !QFileInfo(data).isDir() || !backup) {
        info(QStringLiteral("Daten- oder Sicherungsverzeichnis nicht gefunden."));
        return false;
    }

    // The restore replaces the area's files and the installation's global and system tables: no
    // other program may have them open meanwhile.
    const app::AreaToItself alone(app, true);
    if (!alone.ok()) {
        info(QStringLiteral("Bitte alle Fenster schließen.\n") + app::kBereichAndererArbeitsplatz);
        return false;
    }

    // Ask first: the restore replaces the global tables of every area as well.
    const auto ini = platform::paths::findEntry(data, QStringLiteral("MV.INI"), EntryKind::File);
    const QString date =
        ini ? app.readini(QStringLiteral("BackUp%1").arg(number), QStringLiteral("BackUpDatum"), *ini)
                  .value_or(QString())
            : QString();
    const QString question =
        (date.isEmpty() ? QStringLiteral("Sicherung %1 wiederherstellen?").arg(number)
                        : QStringLiteral("Sicherung %1 vom %2 wiederherstellen?").arg(number).arg(date)) +
        QStringLiteral("\n\nDabei werden auch die globalen Tabellen (Bereiche, Benutzer, Etiketten, Briefe, "
                       "Listen) aller Bereiche durch den Stand der Sicherung ersetzt.");
    if (ui::messageBox(question, kCaption, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) !=
        ui::Answer::Yes)
        return false;

    // The backup must hold a complete set that opens before anything is touched.
    RestoreSet set;
    const QString mainName = QFileInfo(app.db().mainPath()).fileName();
    const QString sysName = QFileInfo(app.db().sysPath()).fileName();
    const QString container = QFileInfo(app.aktdb).fileName();
    const QString bSys = platform::paths::findEntry(*backup, QStringLiteral("tblsys"), EntryKind::Folder)
                             .value_or(QDir(*backup).filePath(QStringLiteral("TBLSYS")));
    const QString bGlb = platform::paths::findEntry(*backup, QStringLiteral("tblglb"), EntryKind::Folder)
                             .value_or(QDir(*backup).filePath(QStringLiteral("TBLGLB")));
    engine::Status checked = gather(bSys, app.akt_tblsys, sysName, app.db().sysPath(), set.system);
    if (checked)
        checked = gather(bGlb, app.akt_tblglb, mainName, app.db().mainPath(), set.global);
    if (checked) {
        std::vector<Copy> all;
        checked = gather(*backup, data, container, app.aktdb, all);
        for (const Copy& c : all)
            if (c.source.endsWith(QStringLiteral(".dbc"), Qt::CaseInsensitive))
                set.data.push_back(c);
    }
    if (checked)
        checked = verify(app.db(), set.system, sysName);
    if (checked)
        checked = verify(app.db(), set.global, mainName);
    if (checked)
        checked = verify(app.db(), set.data, container);
    if (!checked && checked.number() == engine::ErrFileInUse) {
        info(QStringLiteral("Die Sicherung %1 wird von einem anderen Programm verwendet. Es wurde nichts "
                            "verändert.\n%2")
                 .arg(number)
                 .arg(checked.error().detail.section(QStringLiteral(" | "), 0, 0)));
        return false;
    }
    if (!checked) {
        info(QStringLiteral(
                 "Die Sicherung %1 ist unvollständig oder beschädigt. Es wurde nichts verändert.\n%2")
                 .arg(number)
                 .arg(checked.error().detail.section(QStringLiteral(" | "), 0, 0)));
        return false;
    }

    RestoreRun run(app, data);
    const bool restored = run.run(set);
    ui::Status::clearWait();
    if (!restored) {
        ui::showErrorBox(run.error(), QStringLiteral("mv_restore"));
        if (app.db().areaAttached()) {
            info(QStringLiteral(
                "Die Sicherung konnte nicht wiederhergestellt werden. Die bisherigen Daten sind "
                "unverändert."));
            return false;
        }
        info(QStringLiteral("Es konnte keine Datenbank geöffnet werden."));
        return false;
    }
    reloadAreaValues(app);
    if (app.db().areaAttached()) {
        info(QStringLiteral("Daten sind wieder hergestellt."));
        return true;
    }
    info(QStringLiteral("Es konnte keine Datenbank geöffnet werden."));
    return false;
}

} // namespace datastore
