// mv_backup: the next rotating backup of the open area; the wait-window helpers; tools.
#include "datastore/mv_backup.h"

#include "app/app.h"
#include "datastore/frm_restore.h"
#include "datastore/frm_zip.h"
#include "datastore/mv_backup_files.h"
#include "engine/Backup.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTime>

#include <vector>

namespace datastore {

using namespace backupfiles;
using platform::paths::EntryKind;

namespace {

const QString kSichern = QStringLiteral("Sichern");
const QString kGlb = QStringLiteral("TBLGLB");
const QString kSys = QStringLiteral("TBLSYS");

void info(const QString& text, const QString& caption) {
    ui::messageBox(text, caption, ui::Icon::Information);
}

enum class Outcome { Written, FolderFailed, Failed };

// One backup run into slot `number` of the data folder.
class BackupRun {
public:
    BackupRun(app::App& app, int number) : app_(app), number_(number) {
        data_ = QFileInfo(app_.aktdb).absolutePath();
        final_ = platform::paths::findEntry(data_, slotName(number_), EntryKind::Folder)
                     .value_or(QDir(data_).filePath(slotName(number_)));
        stage_ = QDir(data_).filePath(slotName(number_) + QStringLiteral(".neu"));
        old_ = QDir(data_).filePath(slotName(number_) + QStringLiteral(".alt"));
    }

    const QString& folder() const { return final_; }
    const engine::EngineError& error() const { return error_; }

    Outcome run() {
        if (!makeStage())
            return Outcome::FolderFailed;
        if (!copyAll() || !verifyAll() || !swap()) {
            QDir(stage_).removeRecursively();
            return Outcome::Failed;
        }
        return Outcome::Written;
    }

private:
    bool fail(engine::EngineError e) {
        error_ = std::move(e);
        return false;
    }

    bool makeStage() {
        QDir(stage_).removeRecursively();
        QDir(old_).removeRecursively();
        QDir().mkpath(QDir(stage_).filePath(kGlb));
        QDir().mkpath(QDir(stage_).filePath(kSys));
        if (QFileInfo(QDir(stage_).filePath(kGlb)).isDir() && QFileInfo(QDir(stage_).filePath(kSys)).isDir())
            return true;
        QDir(stage_).removeRecursively();
        info(QStringLiteral("Verzeichnis/e\n%1\n%2\n%3\nkonnte/n nicht angelegt werden.")
                 .arg(native(final_), native(QDir(final_).filePath(kGlb)),
                      native(QDir(final_).filePath(kSys))),
             kSichern);
        return false;
    }

    bool copyInto(const QFileInfoList& files, const QString& target) {
        for (const QFileInfo& file : files) {
            bool isDb = false;
            const QString to = QDir(target).filePath(file.fileName());
            if (engine::Status s = copyOne(&app_.db(), file.absoluteFilePath(), to, &isDb); !s)
                return fail(s.error());
            if (isDb)
                copies_.push_back(to);
        }
        return true;
    }

    bool copyAll() {
        BackUpStatus(QStringLiteral("Sichere Dateien %1%2*.DBC").arg(native(data_), QDir::separator()));
        return copyInto(filesOfKind(data_, QStringLiteral(".dbc")), stage_) &&
               copyInto(filesIn(app_.akt_tblglb), QDir(stage_).filePath(kGlb)) &&
               copyInto(filesIn(app_.akt_tblsys), QDir(stage_).filePath(kSys));
    }

    bool verifyAll() {
        for (const QString& copy : copies_)
            if (engine::Status s = engine::verifyDatabaseFile(copy); !s)
                return fail(s.error());
        return true;
    }

    // Puts the checked copy in place of the slot's earlier backup.
    bool swap() {
        const bool hadOld = QFileInfo(final_).isDir();
        if (hadOld && !QDir().rename(final_, old_))
            return fail(fileError(final_));
        if (!QDir().rename(stage_, final_)) {
            if (hadOld)
                QDir().rename(old_, final_);
            return fail(fileError(final_));
        }
        if (hadOld)
            QDir(old_).removeRecursively();
        return true;
    }

    app::App& app_;
    int number_;
    QString data_, final_, stage_, old_;
    std::vector<QString> copies_;
    engine::EngineError error_;
};

// Records the backup in MV.INI in the order the log is kept.
bool writeLog(app::App& app, const QString& folder, int number, const QString& reason,
              engine::EngineError& error) {
    const QString data = QFileInfo(app.aktdb).absolutePath();
    const QString ini = platform::paths::findEntry(data, QStringLiteral("MV.INI"), EntryKind::File)
                            .value_or(QDir(data).filePath(QStringLiteral("MV.INI")));
    const QString section = QStringLiteral("BackUp%1").arg(number);
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    auto put = [&](const QString& sec, const QString& key, const QString& value) {
        if (app.writeini(sec, key, value, ini))
            return true;
        error = fileError(
            ini, QStringLiteral("Der Eintrag %1 in MV.INI konnte nicht geschrieben werden.").arg(key));
        return false;
    };
    if (!put(QStringLiteral("BackUp"), QStringLiteral("LastBackUp"), QString::number(number)) ||
        !put(QStringLiteral("BackUp"), QStringLiteral("BackUpDatum"), app._backupdatum))
        return false;
    BackUpStatus(QStringLiteral("Schreibe Protokollsatz..."));
    if (!put(section, QStringLiteral("BackUpPfad"), native(folder)) ||
        !put(section, QStringLiteral("BackUpDatum"), app._backupdatum) ||
        !put(section, QStringLiteral("BackUpZeit"), time))
        return false;
    // An empty reason is written as an empty value, so the list never shows an older reason.
    if (reason.trimmed().isEmpty()) {
        platform::IniFile file(ini);
        if (!file.writeEmpty(section, QStringLiteral("BackUpGrund"))) {
            error = fileError(ini, file.errorString());
            return false;
        }
        return true;
    }
    return put(section, QStringLiteral("BackUpGrund"), reason);
}

} // namespace

int next_backup_number(int lastbackup, int anzahlbackup) {
    return (lastbackup <= 0 || lastbackup >= anzahlbackup) ? 1 : lastbackup + 1;
}

void BackUpStatus(const QString& text) {
    ui::Status::wait(text, 2000);
}

void RestoreStatus(const QString& text) {
    ui::Status::wait(text);
}

bool mv_backup() {
    return mv_backup(kBackupAutoReason);
}

bool mv_backup(const QString& lcbackupgrund, QObject* locallform) {
    if (!app::hasOApp()) {
        info(QStringLiteral("Objekt 'oApp' nicht verfügbar."), kSichern);
        return false;
    }
    app::App& app = app::oApp();
    if (!app.formsopen()) {
        info(QStringLiteral("Bitte alle Fenster schließen."), kSichern);
        return false;
    }
    app._backupok = false;

    bool written = false;
    // Backups run only while the switch is on and an area is open; otherwise nothing is written.
    if (app._dobackup == 1 && !app.aktdb.isEmpty() && app.db().areaAttached()) {
        const int number = next_backup_number(app._lastbackup, app._anzahlbackup);
        BackupRun run(app, number);
        const Outcome outcome = run.run();
        if (outcome == Outcome::FolderFailed) {
            ui::Status::clearWait();
            return false;
        }
        engine::EngineError error = run.error();
        if (outcome == Outcome::Written) {
            app._backupdatum = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
            app._lastbackup = number;
            written = writeLog(app, run.folder(), number, lcbackupgrund, error);
        }
        if (!written) {
            ui::Status::clearWait();
            ui::showErrorBox(error, QStringLiteral("mv_backup"));
            if (locallform)
                locallform->setProperty("_error", true);
        }
    }
    ui::Status::clearWait();
    if (written && app.db().areaAttached()) {
        info(QStringLiteral("Sichern erfolgreich."), kSichern);
        app._backupok = true;
        return true;
    }
    info(QStringLiteral("Fehler beim Sichern aufgetreten."), kSichern);
    return false;
}

void tools(int lndo) {
    if (lndo == 1) {
        if (!app::hasOApp()) {
            info(QStringLiteral("Objekt 'oApp' nicht verfügbar."), kSichern);
            return;
        }
        if (!app::oApp().formsopen()) {
            info(QStringLiteral("Bitte alle Fenster schließen."), kSichern);
            return;
        }
        ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_restore"));
        return;
    }
    info(QStringLiteral("Unbekannter Funktionsaufruf."), QStringLiteral("TOOLS"));
}

void register_backup_forms() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("frm_restore"),
                       [](const ui::FormRegistry::Args&) -> QWidget* { return new FrmRestore; });
    forms.registerForm(QStringLiteral("frm_zip"),
                       [](const ui::FormRegistry::Args&) -> QWidget* { return new FrmZip; });
}

} // namespace datastore
