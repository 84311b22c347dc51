// The application object `oApp` (class `app`): the one instance of the run that holds the shared
// state — the program's folders, the open area and its database, the competition year, backup
// counters, the current main form and mode toolbar, the field list of the current edit table — and
// offers the area methods, INI access, form and toolbar lookup, mode switching and the main window
// with its status bar.
//
// Every module reads it as app::oApp().<member>. The program creates it in main; tests create
// their own on a temporary working folder and install it with setOApp.
#pragma once

#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/TableDef.h"
#include "platform/AppPaths.h"
#include "platform/Presence.h"
#include "report/DataSource.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMainWindow;
class QToolBar;
class QWidget;

namespace app {

class MainWindow;
class PresenceLocks;
struct Bereich;

class App {
public:
    // Init: sets the folders from `paths`, opens the connection (tblglb.db main, tblsys.db as
    // `sys`), dresses the main window (createscreen), applies the environment settings (set) and
    // sets _dobackup to 1. When the connection cannot be opened, ok() is false (the error box has
    // been shown) and the program ends.
    explicit App(const platform::AppPaths& paths);
    // Destroy: closedb, closeallforms, restorescreen, reset, then the connection closes.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool ok() const { return ok_; }
    const platform::AppPaths& paths() const { return paths_; }
    // The one connection of the run.
    engine::Database& db() { return db_; }
    // The shared set of open tables of the area: the member editor and the forms that work beside
    // it on the same rows. Emptied when the area closes.
    engine::DataSession& datasession() { return *session_; }
    // The main window (its central area hosts the modeless forms).
    MainWindow* window() const;

    // ---- folders (absolute, '/' separators) ---------------------------------------------------
    QString cprogdir;       // the working folder, ending in '/'
    QString akt_tblglb;     // working folder + tblglb: global tables
    QString akt_tblsys;     // working folder + tblsys: system tables
    QString akt_report_dir; // working folder + reports: layouts and print_rnd.ini

    // ---- the open area ------------------------------------------------------------------------
    QString aktdb;          // full path of the open container; empty while none is open
    QString c_listen_pfad;  // folder Listen in the area's data folder
    int aktbereich = 0;     // o_bid
    QString aktbereichkz;   // "VE", "KR", "LV"
    QString venr;           // club number, 4 characters
    int nwkjahr = 0;        // competition year
    engine::Date abgldatum; // last synchronisation
    int _o_kqnr = 0;        // take the association number as club member number
    int _o_kqdat = 0;       // take the association entry date as club entry date
    int larchivflag = 0;    // archive deleted members
    QString carchivfolder;  // archive folder, trimmed

    // ---- backups ------------------------------------------------------------------------------
    int _anzahlbackup = 0; // rotating backup folders
    int _lastbackup = 0;   // number of the folder written last
    QString _backupdatum;  // date text of the backup made in this run; empty: none
    int _dobackup = 1;     // backups are made only while it is 1
    bool _backupok = false;

    // ---- other shared state -------------------------------------------------------------------
    bool ilogin = false; // the open area asks for login
    bool excl = true;    // enables the standard-sort button of the sort dialog
    bool pdf_printer_treiber_ok = false;
    // How long the opening waits with its status text for an area another workstation holds
    // before it asks whether to try again.
    int _areaWaitMs = 30000;
    QPointer<QWidget> _o_form;             // current main form or form set
    QPointer<QWidget> _omitglkonto;        // open member account form
    std::vector<engine::FieldDef> _felder; // field list of the current edit table
    QString c_akt_toolbar;                 // member name of the current mode toolbar
    QString _name_dtaus_file;              // file written last by the direct-debit run
    // The report values of the run (_ve, _ListTitel, _Meisterschaft …): set just before a print,
    // handed to every layout under the printing form's own values, and kept until the run ends.
    report::ReportContext reportvars;
    // Upper-case names of open registered windows behind an empty first element.
    QStringList& _aopenwindows();

    // ---- areas --------------------------------------------------------------------------------
    // Opens the area marked used (creating the area table and the first area when there is none).
    // DB_OK, CANCEL_PROG, CANCEL_LOGIN or CANCEL_NO.
    int openbereich();
    // Opens mv<bid>.dbc in the folder as the area; sets aktdb and c_listen_pfad.
    bool opendb(const QString& datendir, int bid);
    // Detaches the open area (when one is open), leaves its presence (unless `keepPresence`: a
    // run that has the area to itself opens it again) and clears aktdb.
    void closedb(bool keepPresence = false);
    // The program's presence in the area of the container (its presence file opened, shared
    // presence taken): Busy while another program has that area to itself, Failed when the file
    // cannot be opened or locked.
    platform::LockResult enterPresence(const QString& containerPath);
    // The presence in the open area (or the one being opened), for the runs that need the area to
    // themselves (takeExclusive, endExclusive).
    platform::Presence& presence() { return areaPresence_; }
    // The presence in the installation (its global and system tables), shared while the program runs.
    platform::Presence& installationPresence() { return installationPresence_; }
    // Creates the area table `user` (in the global tables file).
    bool createtableuser();
    // Adds the first area 9999 to the empty area table and creates its database.
    bool createstandardbereich();
    // Runs the login for an area whose login flag is 1; true when it may be opened.
    bool dologin(int loginFlag, int bid);
    void setscreencaption(const QString& bereich, bool open);
    void skipmenu();
    bool m_get_optionen();
    // Nothing to close: the area table is read through the connection.
    void m_close_user(bool wasOpen);

    // ---- start, forms and windows -------------------------------------------------------------
    void startup(int intro);
    QWidget* doform(const QString& name, const QVariantList& args = {});
    std::optional<QVariant> doformreturnvalue(const QString& name, const QVariantList& args = {});
    QWidget* isformopen(const QString& name) const; // nullptr: "false"
    bool closeform(const QString& name);
    // Releases every open form without asking.
    void closeallforms();
    // Asks every open form's close check; true when all of them closed.
    bool closeallformsChecked();
    // `besides`: a form that may be open too (the one whose run asks).
    bool formsopen(const QObject* besides = nullptr) const;

    // ---- toolbars and menu bars ---------------------------------------------------------------
    QToolBar* m_is_toolbar_loaded(const QString& name) const; // nullptr: "false"
    void add_toolbar(const QString& name);
    void m_add_toolbar(const QString& name);
    bool m_remove_toolbar(const QString& name = QString());
    void loadMenu(const QString& name);

    // ---- INI files, version -------------------------------------------------------------------
    // nullopt ("false") when an argument is empty or the file does not exist.
    std::optional<QString> readini(const QString& section, const QString& key, const QString& file) const;
    bool writeini(const QString& section, const QString& key, const QString& value,
                  const QString& file) const;
    QString m_get_version() const;

    // ---- status bar ---------------------------------------------------------------------------
    void screen_statusbar_send_message(const QString& text);
    void screen_sb_send_msg(const QString& text);
    void screen_pb_visible(bool visible);
    void screen_pb_min_max_value(int minimum, int maximum);
    void screen_pb_value(int value);
    void refreshscreencaption(const QString& text);

    // ---- event loop ---------------------------------------------------------------------------
    // Runs the event loop until AppQuit ends it; answers the loop's exit code.
    int do_();
    // Ends the run: stops the event loop (or keeps it from starting) and closes the database.
    void endRun();
    bool ended() const { return ended_; }
    // True while the event loop of do_() runs.
    bool running() const;

private:
    void createscreen();
    void restorescreen();
    void createtoolbar();
    void set();
    void reset();
    // The area values of oApp from an area row (only once that area is open).
    void takeAreaValues(const Bereich& row);
    // The dressing of a failed opening: reduced menu bar, caption "unbenannt...", main toolbar off.
    int openFailed(int code);
    // Runs `attempt` until it succeeds, with the status text that another workstation uses the
    // area, for up to _areaWaitMs; then asks whether to try again. False: the user gave up.
    bool waitWhileInUse(const QString& container, const std::function<bool()>& attempt);

    platform::AppPaths paths_;
    platform::Presence areaPresence_;
    platform::Presence installationPresence_;
    std::unique_ptr<PresenceLocks> presenceLocks_;
    engine::Database db_;
    std::unique_ptr<engine::DataSession> session_; // goes before the connection
    bool ok_ = false;
    bool ended_ = false;
    std::unique_ptr<MainWindow> window_;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// The application object of the run. oApp() must not be called while none is installed.
App& oApp();
bool hasOApp();
// Installs `app` as the application object (nullptr: none); answers the one installed before.
App* setOApp(App* app);

// Ends the application by code: 2 asks first, 3 announces the end, any other code ends at once.
// Answers whether the run ends.
bool AppQuit(int code);

// Shows the about box modally with the installation's contact texts.
void ShowAbout();

} // namespace app
