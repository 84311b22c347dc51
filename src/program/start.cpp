/*
 * Takes the program from registration through the opening of an area to the event loop. run()
 * registers all names and hooks first, because opening the area and showing the start screen look
 * them up; then a Session creates the application object, installs it as oApp and calls
 * start_program. The answer of openbereich decides the rest: DB_OK or 0 leads on to the structure
 * update and the start screen, anything else ends the run. The Session's destructor undoes the
 * installation whichever way run() is left.
 */
#include "program/start.h"

#include "app/app.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "app/presence.h"
#include "app/procedures.h"
#include "competitions/competitions_forms.h"
#include "datastore/a1_form.h"
#include "datastore/container_check.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_backup.h"
#include "datastore/mv_reindex.h"
#include "datastore/mv_update.h"
#include "datastore/system_tables.h"
#include "dues/dues_forms.h"
#include "dues/fibu_registration.h"
#include "dues/konto_forms.h"
#include "dues/lastschrift_registration.h"
#include "exchange/exchange_registration.h"
#include "forms/frm_print_env.h"
#include "forms/install_printer.h"
#include "frame/frmopt.h"
#include "frame/next_step.h"
#include "lists/list_outputs.h"
#include "lists/lists_forms.h"
#include "members/members_registration.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "program/frame_registration.h"
#include "program/list_forms_registration.h"
#include "program/translations.h"
#include "reference/registration.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <memory>

namespace program {

void run_structure_update(int answer) {
    datastore::MvUpdate update;
    // The structure of the area changes only while no other program is in it; else the start goes
    // on with the structure as it is and only the PDF printer is checked.
    const app::AreaToItself alone(app::oApp());
    // The guard lives until the function returns and so spans the whole sequence below. A new step
    // that changes the structure belongs after this test.
    if (!alone.ok()) {
        app::oApp().screen_statusbar_send_message(
            QStringLiteral("Strukturaktualisierung übersprungen: Der Bereich wird an einem anderen "
                           "Arbeitsplatz verwendet."));
        update.m_install_pdf_printer();
        return;
    }
    update.m_update_view_wkmitgl();
    if (answer == app::DB_OK)
        update.m_update_view_vevorstand();
    update.m_add_listen();
    update.m_add_index(QStringLiteral("MITGLBU"));
    update.m_add_index(QStringLiteral("KONTEN"));
    for (const char* table :
         {"VE", "LVVE", "MITGLWK", "MITGLBU", "C_SATZ", "MELDG", "MITGLDZ", "WKMELDG", "WKAUSW"})
        update.m_add_field(QString::fromLatin1(table));
    update.m_add_table();
    update.m_add_table_mitglbh();
    update.m_bereinige_status();
    update.m_install_pdf_printer();
}

// args.value(i) gives an empty QVariant past the end of the list, so a missing argument arrives as
// 0, false or an empty string instead of failing.
void register_area_procedures() {
    app::Procedures::registerProcedure(app::kMakeDb, [](const QVariantList& args) {
        return QVariant(
            datastore::make_db(app::oApp().db(), args.value(0).toInt(), args.value(1).toString()));
    });
    app::Procedures::registerProcedure(app::kMvReindex, [](const QVariantList& args) {
        return QVariant(datastore::mv_reindex(args.value(0).toBool()));
    });
    app::Procedures::registerProcedure(app::kCheckDatabaseFile, [](const QVariantList& args) {
        return QVariant(datastore::check_result_map(datastore::check_database_file(
            app::oApp().db(), args.value(0).toString(), datastore::DbFileKind::Area)));
    });
}

void register_program_parts() {
    // Forms open by name through the form registry; each subsystem registers its own.
    registerMenusToolbarsAndForms();
    frame::registerAreaForms();
    datastore::register_a1_form();
    datastore::register_backup_forms();
    forms::registerFrmPrintEnv();
    registerListForms();
    lists::registerListsForms();
    lists::registerListOutputs();
    reference::registerReferenceForms();
    dues::registerDuesForms();
    dues::registerFibuForms();
    members::registerMemberForms();
    dues::registerKontoForms();
    dues::registerLastschriftForms();
    competitions::registerCompetitionForms();
    exchange::registerExchangeForms();
    // Procedures that the application object and menu entries run by name.
    register_area_procedures();
    app::Procedures::registerProcedure(QStringLiteral("mv_backup"), [](const QVariantList& args) {
        return QVariant(datastore::mv_backup(args.value(0).toString()));
    });
    app::Procedures::registerProcedure(QStringLiteral("tools"), [](const QVariantList& args) {
        datastore::tools(args.value(0).toInt());
        return QVariant();
    });
    // The index rebuild makes its backup through mv_backup.
    datastore::set_mv_backup_hook(&datastore::mv_backup_before_rebuild);
    // The structure update's last step checks the program's PDF printer.
    datastore::set_pdf_printer_installer([](const QString& printerName) {
        // The outcome is read from a flag on the application object after the call; when there is
        // no such object the answer is false.
        forms::install_printer(printerName);
        return app::hasOApp() && app::oApp().pdf_printer_treiber_ok;
    });
}

int start_program(app::App& app) {
    if (app.window())
        app.window()->setWindowTitle(app::APPTITLE);
    const int answer = app.openbereich();
    // Any other answer leaves before the menu, the options and the structure update are touched,
    // and start() passes it on to AppQuit.
    if (answer != app::DB_OK && answer != 0)
        return answer;
    app.skipmenu();
    app.m_get_optionen();
    run_structure_update(answer);
    app.doform(QStringLiteral("frm_start"));
    // The status bar says what a new area still needs, and follows it as forms close.
    frame::showNextStep();
    // The direct call above covers the state right after the start; the observer repeats it for
    // forms closed later.
    ui::FormRegistry::instance().setClosedObserver(&frame::showNextStep);
    return answer;
}

Session::Session() = default;

// The order matters. The shutdown handler goes first, so that a desktop logoff cannot call AppQuit
// while the application object is being destroyed. That object is then destroyed before the
// earlier one is put back. installed_ keeps a start that failed before setOApp from overwriting
// the current oApp with the null in before_.
Session::~Session() {
    QObject::disconnect(shutdown_);
    app_.reset();
    if (installed_)
        app::setOApp(before_);
}

// Both returns of 1 come before setOApp, so they leave the previous oApp in place. Failing to fill
// the system tables is only reported, and the start goes on.
int Session::start() {
    const platform::AppPaths paths = platform::AppPaths::fromEnvironment();
    platform::EnsureOptions options;
    options.reapplyPrintMargins = forms::reapplyPrintMargins;
    const platform::EnsureResult ensured = platform::WorkingFolder::ensure(paths, options);
    if (!ensured.ok) {
        ui::messageBox(ensured.error, app::APPTITLE, ui::Icon::Information);
        return 1;
    }
    app_ = std::make_unique<app::App>(paths);
    if (!app_->ok())
        return 1;
    // From here on oApp() names the new object, which start_program and the procedures it reaches
    // depend on.
    before_ = app::setOApp(app_.get());
    installed_ = true;
    // The shipped system tables (the reorganisation's table list and the like) into tblsys.
    if (const engine::Status seeded = datastore::ensure_system_tables(app_->db(), paths.tblsys());
        !seeded.ok())
        ui::showErrorBox(seeded.error(), QStringLiteral("main"));

    // Logging off or shutting down the desktop asks like closing the main window.
    shutdown_ = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        // A false result from AppQuit means the program stays open, so the desktop's request is
        // cancelled.
        if (!app::AppQuit(app::QUIT_ASK))
            manager.cancel();
    });

    const int answer = start_program(*app_);
    running_ = answer == app::DB_OK || answer == 0;
    // running_ stays false, so run() returns the answer without entering the event loop.
    if (!running_)
        app::AppQuit(answer);
    return answer;
}

// The translations are loaded before anything can show a dialog. session is a local, so the
// application object is released on each return, after the exit code has been worked out.
int run() {
    load_qt_translations();
    register_program_parts();
    Session session;
    const int answer = session.start();
    if (!session.running())
        return answer;
    // The timer is queued before do_() and fires once events are processed, so a headless run goes
    // through the same start as a normal one. The object is looked up again when it fires, since
    // it may be gone by then.
    if (ui::isHeadless())
        QTimer::singleShot(0, [] {
            if (app::hasOApp())
                app::oApp().endRun();
        });
    return session.app()->do_();
}

} // namespace program
