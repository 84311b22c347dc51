// Data areas: opening the area marked used, the first area, the area database, login and caption.
#include "app/app.h"
#include "app/constants.h"
#include "app/presence.h"
#include "app/procedures.h"
#include "app/sysbackup.h"
#include "app/user_table.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QToolBar>

namespace app {

namespace {

using platform::paths::EntryKind;

const QString kOpenBereich = QStringLiteral("OpenBereich");
const QString kFehler = QStringLiteral("Fehler");
const QString kHinweis = QStringLiteral("Hinweis");

void box(const QString& text, const QString& caption) {
    ui::Status::clearWait();
    ui::messageBox(text, caption, ui::Icon::Information);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A folder as stored in the area table: trimmed, separators as '/', no trailing separator.
QString storedFolder(const QString& text) {
    QString path = text.trimmed();
    path.replace('\\', '/');
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// The folder in its real spelling when it exists ignoring case, else as given.
QString realFolder(const QString& path) {
    if (path.isEmpty())
        return path;
    return platform::paths::resolve(QString(), path, EntryKind::Folder).value_or(path);
}

bool makeFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    if (platform::paths::resolve(QString(), path, EntryKind::Folder))
        return true;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

// The container's name as users know it.
QString containerName(int bid) {
    return QStringLiteral("MV%1.DBC").arg(bid);
}

// The container of the area in the folder: the file on disk in its real spelling, else the path a
// new container gets.
QString containerIn(const QString& folder, int bid) {
    return platform::paths::findEntry(folder, containerName(bid), EntryKind::File)
        .value_or(QDir(folder).filePath(engine::containerFileName(bid)));
}

bool samePath(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The leading digits of a text as a number (0 without any).
int leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit())
        ++n;
    return t.left(n).toInt();
}

// How long one check of the container waits for another program's lock before the opening
// shows that it waits.
constexpr int kCheckBusyWaitMs = 500;
const QString kWaitText =
    QStringLiteral("Die Datenbank wird an einem anderen Arbeitsplatz verwendet – bitte warten …");

// The connection's own wait for another program's lock, shortened while the opening waits itself.
class ShortBusyWait {
public:
    ShortBusyWait(engine::Database& db, int ms) : db_(db), before_(db.busyTimeout()) {
        db_.setBusyTimeout(ms);
    }
    ~ShortBusyWait() { db_.setBusyTimeout(before_); }
    ShortBusyWait(const ShortBusyWait&) = delete;
    ShortBusyWait& operator=(const ShortBusyWait&) = delete;

private:
    engine::Database& db_;
    int before_;
};

} // namespace

bool App::waitWhileInUse(const QString& container, const std::function<bool()>& attempt) {
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        bool waiting = false;
        for (;;) {
            if (attempt()) {
                if (waiting)
                    ui::Status::clearWait();
                return true;
            }
            // The attempt may have shown its own text meanwhile.
            ui::Status::wait(kWaitText);
            waiting = true;
            if (waited.elapsed() >= _areaWaitMs)
                break;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
            QThread::msleep(100);
        }
        ui::Status::clearWait();
        const ui::Answer again = ui::Dialogs::instance().message(
            QStringLiteral(
                "Die Datenbank\n%1\nwird an einem anderen Arbeitsplatz verwendet.\n\nErneut versuchen?")
                .arg(native(container)),
            kOpenBereich, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No);
        if (again != ui::Answer::Yes)
            return false;
    }
}

bool App::createtableuser() {
    if (engine::Status s = user_rows::create(db_); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("createtableuser"));
        return false;
    }
    return user_rows::tableExists(db_);
}

bool App::createstandardbereich() {
    Bereich b;
    b.o_bid = 9999;
    b.o_bereich = QStringLiteral("<Name ändern>");
    b.o_nutzer = QStringLiteral("VE");
    b.o_venr = QStringLiteral("9999");
    b.o_vename = QStringLiteral("<Name ändern>");
    b.o_datendir = cprogdir + DATADIR + QStringLiteral("9999");
    b.o_login = 0;
    b.o_fibu = 0;
    b.o_etkabs = 0;
    b.o_bkopf = 0;
    b.o_kqdat = 1;
    b.o_arch = 1;
    b.o_kqnr = 1;
    b.o_used = 1;
    b.o_intro = 1;
    b.o_archverz = b.o_datendir + QStringLiteral("/Archiv");
    b.o_wkjahr = QDate::currentDate().year();
    b.o_anzbak = 5;
    b.o_abgldat = engine::Date::empty();
    b.o_impvers = QStringLiteral("01.0002.01");

    // The row is added once its database exists and is open, so a failed creation leaves the area
    // table empty and the next start tries again.
    const auto made = Procedures::call(kMakeDb, {b.o_bid, b.o_datendir});
    if (!made || !made->toBool())
        return false;
    if (!opendb(b.o_datendir, b.o_bid))
        return false;
    auto appended = user_rows::append(db_, b);
    if (!appended) {
        ui::showErrorBox(appended.error(), QStringLiteral("createstandardbereich"));
        closedb();
        return false;
    }
    takeAreaValues(*appended);
    return true;
}

void App::takeAreaValues(const Bereich& row) {
    aktbereich = row.o_bid;
    aktbereichkz = row.o_nutzer;
    abgldatum = row.o_abgldat;
    venr = row.o_venr;
    _o_kqnr = row.o_kqnr;
    _o_kqdat = row.o_kqdat;
    _anzahlbackup = row.o_anzbak;
    larchivflag = row.o_arch;
    carchivfolder = realFolder(storedFolder(row.o_archverz));
    nwkjahr = row.o_wkjahr;
}

int App::openbereich() {
    // 1. The area table.
    if (!user_rows::tableExists(db_) && !createtableuser()) {
        box(QStringLiteral("Tabelle USER.DBF konnte nicht erstellt werden."), kOpenBereich);
        return openFailed(CANCEL_PROG);
    }
    auto rows = user_rows::count(db_);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("openbereich"));
        return openFailed(CANCEL_PROG);
    }
    // 3. First start: the first area, opened at once.
    if (*rows == 0) {
        if (createstandardbereich()) {
            // The new area is open: the main toolbar works at once, as after every opening.
            add_toolbar(QStringLiteral("tlb_mv"));
            startup(1);
            return DB_OK;
        }
        box(QStringLiteral("Dummy-Bereich konnte nicht angelegt werden."), kOpenBereich);
        return openFailed(CANCEL_PROG);
    }
    // 4. The area marked used, else the first.
    auto found = user_rows::usedOrFirst(db_);
    if (!found || !found->has_value()) {
        if (!found)
            ui::showErrorBox(found.error(), QStringLiteral("openbereich"));
        return openFailed(CANCEL_PROG);
    }
    Bereich row = **found;

    // 5. Data and archive folder.
    QString datendir = storedFolder(row.o_datendir);
    const QString archverz = storedFolder(row.o_archverz);
    const bool dataMade = makeFolder(datendir);
    const bool archiveMade = makeFolder(archverz);
    if (!dataMade || !archiveMade) {
        // Only the folders that are missing are named; one without a name says so.
        QStringList missing;
        if (!dataMade)
            missing << (datendir.isEmpty() ? QStringLiteral("(kein Datenverzeichnis angegeben)")
                                           : native(datendir));
        if (!archiveMade)
            missing << (archverz.isEmpty() ? QStringLiteral("(kein Archivverzeichnis angegeben)")
                                           : native(archverz));
        box(QStringLiteral("Verzeichnis/e:\n%1\nkonnte/n nich angelegt werden.").arg(missing.join('\n')),
            kFehler);
        return openFailed(CANCEL_PROG);
    }

    // 6. The container, searched for by the user when it is not in the data folder.
    QString folder = realFolder(datendir);
    if (!platform::paths::findEntry(folder, containerName(row.o_bid), EntryKind::File)) {
        box(QStringLiteral("Datenbank:\n%1\nkonnte nicht gefunden werden.\n\nIm folgenden Dialog kann die "
                           "Datei gesucht werden.")
                .arg(native(QDir(folder).filePath(containerName(row.o_bid)))),
            kHinweis);
        const auto picked =
            ui::Dialogs::instance().openFile(QStringLiteral("%1 suchen").arg(containerName(row.o_bid)),
                                             folder, QStringLiteral("Datenbank (*.dbc *.DBC)"));
        if (!picked)
            return openFailed(CANCEL_PROG);
        const QFileInfo file(*picked);
        if (file.suffix().compare(QLatin1String("DBC"), Qt::CaseInsensitive) != 0) {
            box(QStringLiteral("%1 ist keine gültige Datei.").arg(native(*picked)), kFehler);
            return openFailed(CANCEL_PROG);
        }
        if (!file.isFile()) {
            box(QStringLiteral("%1 ist nicht vorhanden.").arg(native(*picked)), kFehler);
            return openFailed(CANCEL_PROG);
        }
        // The picked folder is kept in its real spelling; the container's own name is not taken over.
        const QString pickedFolder = file.absolutePath();
        if (pickedFolder.toUpper() != folder.toUpper()) {
            if (engine::Status s = user_rows::setDatendir(db_, row.rowid, pickedFolder); !s) {
                ui::showErrorBox(s.error(), QStringLiteral("openbereich"));
                return openFailed(CANCEL_PROG);
            }
            row.o_datendir = pickedFolder;
            datendir = pickedFolder;
            folder = pickedFolder;
        }
    }
    const QString container = containerIn(folder, row.o_bid);

    // 7., 8. Trial opening and system copy: the container must pass the program's check, which
    // runs on its new copy in SysBackup; only a copy that passed replaces the one before it, so a
    // container that lacks tables (the reorganisation re-creates them empty) or is damaged leaves
    // the last complete copy in place. A damaged container is replaced by a copy from SysBackup that
    // passes the same check, the damaged file kept aside; without such a copy the container stays
    // as it is and the opening fails.
    //
    // Other programs may work in the area at the same time (a second workstation). A container
    // they hold locked is in use, not damaged: the opening waits for it, and it is repaired only
    // while no other program is in the area.
    if (!waitWhileInUse(container, [&] { return enterPresence(container) != platform::LockResult::Busy; })) {
        areaPresence_.close();
        return openFailed(CANCEL_PROG);
    }
    auto checkAndCopy = [this, &container] {
        ui::Status::wait(QStringLiteral("Systemsicherung läuft..."));
        const ShortBusyWait shortWait(db_, kCheckBusyWaitMs);
        const sysbackup::Verdict v = sysbackup::inspectAndRefresh(container, nullptr, kCheckBusyWaitMs);
        ui::Status::clearWait();
        return v;
    };
    sysbackup::Verdict verdict;
    if (!waitWhileInUse(container, [&] {
            verdict = checkAndCopy();
            return !verdict.busy();
        })) {
        areaPresence_.close();
        return openFailed(CANCEL_PROG);
    }
    if (verdict.damaged()) {
        const bool missing = verdict.error.number == engine::ErrFileNotFound;
        if (!missing)
            ui::showErrorBox(verdict.error, QStringLiteral("opendb"));
        if (db_.areaAttached() && samePath(db_.areaPath(), container))
            closedb(true);
        // The file is replaced only while this program has the area to itself.
        if (areaPresence_.takeExclusive() != platform::LockResult::Locked) {
            box(QStringLiteral("Die Datenbank\n%1\nkonnte nicht geöffnet werden und wurde nicht ersetzt.\n%2")
                    .arg(native(container), kBereichAndererArbeitsplatz),
                kFehler);
            areaPresence_.close();
            return openFailed(CANCEL_PROG);
        }
        const sysbackup::Repair repaired = sysbackup::repair(container);
        areaPresence_.endExclusive();
        if (repaired.result != sysbackup::Repair::Result::Repaired) {
            box(missing
                    ? QStringLiteral("%1 ist nicht vorhanden.").arg(native(container))
                    : QStringLiteral("Die Datenbank\n%1\nist beschädigt und wurde nicht ersetzt, weil die "
                                     "Systemsicherung keine fehlerfreie Kopie enthält.\nDie Datei bleibt "
                                     "unverändert.")
                          .arg(native(container)),
                kFehler);
            areaPresence_.close();
            return openFailed(CANCEL_PROG);
        }
        QString text = QStringLiteral("Die Datenbank\n%1\nkonnte nicht geöffnet werden und wurde aus der "
                                      "Systemsicherung wiederhergestellt.")
                           .arg(native(container));
        if (!repaired.aside.isEmpty())
            text += QStringLiteral("\nDie beschädigte Datei ist als\n%1\naufbewahrt.")
                        .arg(native(repaired.aside));
        box(text, kOpenBereich);
        verdict = checkAndCopy();
    }

    // 10. Login.
    const bool iloginBefore = ilogin;
    if (!dologin(row.o_login, row.o_bid)) {
        ilogin = iloginBefore;
        box(QStringLiteral("Sie haben keine Berechtigung für diesen Bereich."), kOpenBereich);
        return openFailed(CANCEL_LOGIN);
    }
    // 11. The area database.
    if (!opendb(folder, row.o_bid)) {
        ilogin = iloginBefore;
        box(QStringLiteral("Für diesen Bereich ist noch keine Datenbank angelegt."), kOpenBereich);
        return openFailed(CANCEL_NO);
    }
    // 9., 12. The area values, once the area is open.
    takeAreaValues(row);
    startup(row.o_intro);

    // 13. Full menu bar, caption, enabled main toolbar, reorganisation.
    loadMenu(QStringLiteral("mv_menu"));
    setscreencaption(row.o_bereich, true);
    add_toolbar(QStringLiteral("tlb_mv"));
    ui::Status::wait(QStringLiteral("System wartet......."));
    Procedures::call(kMvReindex, {false});
    ui::Status::clearWait();
    return DB_OK;
}

int App::openFailed(int code) {
    loadMenu(QStringLiteral("mv_main"));
    setscreencaption(QStringLiteral("unbenannt..."), false);
    QToolBar* main = m_is_toolbar_loaded(QStringLiteral("oTlb"));
    if (!main)
        main = m_is_toolbar_loaded(QStringLiteral("tlb_mv"));
    if (main)
        main->setEnabled(false);
    return code;
}

bool App::opendb(const QString& datendir, int bid) {
    const QString stored = storedFolder(datendir);
    if (stored.isEmpty())
        return false;
    const QString folder = realFolder(stored);
    const QString path = containerIn(folder, bid);
    // The presence taken for this container by the opening stays: nobody may slip in between.
    if (db_.areaAttached())
        closedb(areaPresence_.isOpen() && samePath(areaPresence_.path(), presenceFileOf(path)));
    if (!QFileInfo(path).isFile())
        return false;
    if (enterPresence(path) != platform::LockResult::Locked) {
        // Another program runs a job that needs the area to itself (a reorganisation, a restore).
        box(QStringLiteral("Die Datenbank\n%1\nkann nicht geöffnet werden.\n%2")
                .arg(native(path), kBereichAndererArbeitsplatz),
            kFehler);
        areaPresence_.close();
        return false;
    }
    if (engine::Status s = db_.attachArea(path); !s) {
        areaPresence_.close();
        ui::showErrorBox(s.error(), QStringLiteral("opendb"));
        return false;
    }
    aktdb = QFileInfo(path).absoluteFilePath();
    QString listen = platform::paths::findEntry(folder, QStringLiteral("Listen"), EntryKind::Folder)
                         .value_or(QDir(folder).filePath(QStringLiteral("Listen")));
    if (!QFileInfo(listen).isDir())
        QDir().mkpath(listen);
    c_listen_pfad = listen;
    return true;
}

void App::closedb(bool keepPresence) {
    // No cursor of the shared set outlives the area it reads.
    session_->closeAll();
    if (db_.areaAttached()) {
        if (engine::Status s = db_.detachArea(); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("closedb"));
            return;
        }
    }
    if (!keepPresence)
        areaPresence_.close();
    aktdb.clear();
    c_listen_pfad.clear();
}

platform::LockResult App::enterPresence(const QString& containerPath) {
    const QString file = presenceFileOf(containerPath);
    if (!areaPresence_.isOpen() || !samePath(areaPresence_.path(), file)) {
        areaPresence_.close();
        if (!areaPresence_.open(file))
            return platform::LockResult::Failed;
    }
    return areaPresence_.enter();
}

bool App::dologin(int loginFlag, int bid) {
    if (loginFlag == 1) {
        ilogin = true;
        const auto answer = doformreturnvalue(QStringLiteral("frmLogin"), {bid});
        return answer && answer->toBool();
    }
    ilogin = false;
    return true;
}

bool App::m_get_optionen() {
    if (aktdb.isEmpty())
        return false;
    _backupdatum.clear();
    _lastbackup = 0;
    const auto ini = platform::paths::findEntry(QFileInfo(aktdb).absolutePath(), QStringLiteral("MV.INI"),
                                                EntryKind::File);
    if (ini)
        if (const auto value = readini(QStringLiteral("BackUp"), QStringLiteral("LastBackUp"), *ini))
            _lastbackup = leadingNumber(*value);
    return true;
}

void App::m_close_user(bool) {}

} // namespace app
