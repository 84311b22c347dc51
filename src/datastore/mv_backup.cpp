// mv_backup: the next rotating backup of the open area; the wait-window helpers; tools.
#include "datastore/mv_backup.h"

#include "app/app.h"
#include "app/presence.h"
#include "datastore/a1_form.h"
#include "datastore/container_check.h"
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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTime>
#include <QWidget>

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
    // What the log had to change in a value (a character 1252 lacks); empty when nothing.
    const QString& notice() const { return notice_; }

    // The log entries are staged beside MV.INI and written into the slot's own record before the
    // slot is swapped; the staged log is put in place right after the swap, and a swap whose log
    // cannot be put in place is undone. A run killed between the two leaves a slot whose record
    // is newer than the log; the next backup (and the restore) write the log from the record.
    Outcome run(const QList<platform::IniFile::Entry>& log) {
        if (!makeStage())
            return Outcome::FolderFailed;
        if (!copyAll() || !verifyAll() || !record(log) || !swap(log)) {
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

    // Every database copy must pass the program's check for its kind: an emptied or cut file never
    // becomes a backup.
    bool verifyAll() {
        for (const QString& copy : copies_)
            if (engine::Status s = verify_database_file(app_.db(), copy, kind_of_file(copy)); !s)
                return fail(s.error());
        return true;
    }

    bool record(const QList<platform::IniFile::Entry>& log) {
        platform::IniFile file(QDir(stage_).filePath(kSlotRecord));
        QList<platform::IniFile::Entry> entries = log;
        entries.push_back({kSlotRecordSection, QStringLiteral("Geschrieben"),
                           QDateTime::currentDateTime().toString(Qt::ISODateWithMs)});
        if (!file.write(entries))
            return fail(fileError(file.path(), file.errorString()));
        return true;
    }

    // Puts the checked copy in place of the slot's earlier backup, and the log with it.
    bool swap(const QList<platform::IniFile::Entry>& log) {
        platform::IniFile ini(mvIniOf(data_));
        BackUpStatus(QStringLiteral("Schreibe Protokollsatz..."));
        platform::IniFile::Staged staged = ini.stage(log);
        if (!staged.isValid())
            return fail(fileError(ini.path(), staged.errorString()));
        notice_ = ini.noticeString();
        const bool hadOld = QFileInfo(final_).isDir();
        if (hadOld && !QDir().rename(final_, old_))
            return fail(fileError(final_));
        if (!QDir().rename(stage_, final_)) {
            if (hadOld)
                QDir().rename(old_, final_);
            return fail(fileError(final_));
        }
        if (!staged.commit()) {
            QDir().rename(final_, stage_);
            if (hadOld)
                QDir().rename(old_, final_);
            return fail(fileError(ini.path(), staged.errorString()));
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
    QString notice_;
};

// The entries of the log of one backup, in the order the log is kept. An empty reason is written
// as an empty value, so the list never shows an older reason.
QList<platform::IniFile::Entry> logEntries(const QString& folder, int number, const QString& date,
                                           const QString& reason) {
    const QString section = QStringLiteral("BackUp%1").arg(number);
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return {{QStringLiteral("BackUp"), QStringLiteral("LastBackUp"), QString::number(number)},
            {QStringLiteral("BackUp"), QStringLiteral("BackUpDatum"), date},
            {section, QStringLiteral("BackUpPfad"), native(folder)},
            {section, QStringLiteral("BackUpDatum"), date},
            {section, QStringLiteral("BackUpZeit"), time},
            {section, QStringLiteral("BackUpGrund"), reason.trimmed().isEmpty() ? QString() : reason}};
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

namespace {

bool backup(const QString& lcbackupgrund, QObject* locallform, QObject* runForm) {
    if (!app::hasOApp()) {
        info(QStringLiteral("Objekt 'oApp' nicht verfügbar."), kSichern);
        return false;
    }
    app::App& app = app::oApp();
    if (!app.formsopen(runForm)) {
        info(QStringLiteral("Bitte alle Fenster schließen."), kSichern);
        return false;
    }
    app._backupok = false;

    bool written = false;
    QString notice;
    // Backups run only while the switch is on and an area is open; otherwise nothing is written.
    if (app._dobackup == 1 && !app.aktdb.isEmpty() && app.db().areaAttached()) {
        // A log that fell behind its slots (a run killed between the swap and the log) first.
        if (const int last = reconcile_backup_log(QFileInfo(app.aktdb).absolutePath()); last > 0)
            app._lastbackup = last;
        const int number = next_backup_number(app._lastbackup, app._anzahlbackup);
        BackupRun run(app, number);
        const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const Outcome outcome = run.run(logEntries(run.folder(), number, date, lcbackupgrund));
        if (outcome == Outcome::FolderFailed) {
            ui::Status::clearWait();
            return false;
        }
        written = outcome == Outcome::Written;
        notice = run.notice();
        if (written) {
            app._backupdatum = date;
            app._lastbackup = number;
        } else {
            ui::Status::clearWait();
            ui::showErrorBox(run.error(), QStringLiteral("mv_backup"));
            if (locallform)
                locallform->setProperty("_error", true);
        }
    }
    ui::Status::clearWait();
    if (written && app.db().areaAttached()) {
        if (!runForm)
            info(notice.isEmpty() ? QStringLiteral("Sichern erfolgreich.")
                                  : QStringLiteral("Sichern erfolgreich.\n\n") + notice,
                 kSichern);
        app._backupok = true;
        return true;
    }
    info(QStringLiteral("Fehler beim Sichern aufgetreten."), kSichern);
    return false;
}

} // namespace

bool mv_backup(const QString& lcbackupgrund, QObject* locallform) {
    return backup(lcbackupgrund, locallform, nullptr);
}

bool mv_backup_for_run(const QString& reason, QWidget* callingForm) {
    return backup(reason, callingForm, callingForm);
}

BackupOutcome mv_backup_before_rebuild(const QString& reason, QWidget* callingForm) {
    const bool refused = app::hasOApp() && !app::oApp().formsopen();
    if (mv_backup(reason, callingForm))
        return BackupOutcome::Done;
    return refused ? BackupOutcome::Refused : BackupOutcome::Failed;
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
        // The restore needs the area and the installation to itself (mv_restore holds them then).
        if (!app::AreaToItself(app::oApp(), true).ok()) {
            info(QStringLiteral("Bitte alle Fenster schließen.\n") + app::kBereichAndererArbeitsplatz,
                 kSichern);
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
