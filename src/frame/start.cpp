/*
 * Brings the program up, runs it and takes it down. run() registers forms and procedures, prepares
 * the working folder, creates the App and makes it the current one, then lets start_program() open
 * an area and update its structure before do_() takes over. A failed folder check or an App that
 * is not ok ends with code 1; a failure to seed the system tables is only shown, and the start
 * goes on.
 */
#include "frame/start.h"

#include "datastore/a1_form.h"
#include "datastore/mv_backup.h"
#include "datastore/mv_update.h"
#include "datastore/system_tables.h"
#include "forms/frm_print_env.h"
#include "forms/install_printer.h"
#include "forms/list_forms_registration.h"
#include "frame/app.h"
#include "frame/constants.h"
#include "frame/frame_registration.h"
#include "frame/frmopt.h"
#include "frame/mainwindow.h"
#include "frame/procedures.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <memory>

namespace frame {

void run_structure_update(int answer) {
    datastore::MvUpdate update;
    update.m_update_view_wkmitgl();
    // start_program() also comes here with an answer of 0, and then this view is left as it is;
    // the other steps run in both cases.
    if (answer == DB_OK)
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

void register_program_parts() {
    // Forms open by name through the form registry; each subsystem registers its own.
    registerMenusToolbarsAndForms();
    registerAreaForms();
    datastore::register_a1_form();
    datastore::register_backup_forms();
    forms::registerFrmPrintEnv();
    forms::registerListForms();
    // Procedures that menu entries run by name.
    Procedures::registerProcedure(QStringLiteral("mv_backup"), [](const QVariantList& args) {
        // value(0) of an empty list is an invalid QVariant, so a call without arguments passes an
        // empty string.
        return QVariant(datastore::mv_backup(args.value(0).toString()));
    });
    Procedures::registerProcedure(QStringLiteral("tools"), [](const QVariantList& args) {
        datastore::tools(args.value(0).toInt());
        return QVariant();
    });
    // The structure update's last step checks the program's PDF printer.
    datastore::set_pdf_printer_installer([](const QString& printerName) {
        // The step's result is the App's flag, read after the call, and false when no App is
        // current.
        forms::install_printer(printerName);
        return hasOApp() && oApp().pdf_printer_treiber_ok;
    });
}

int start_program(App& app) {
    if (app.window())
        app.window()->setWindowTitle(APPTITLE);
    const int answer = app.openbereich();
    // Another answer ends the start before menu, options and structure update; run() hands it to
    // AppQuit() and returns it as the exit code.
    if (answer != DB_OK && answer != 0)
        return answer;
    app.skipmenu();
    app.m_get_optionen();
    run_structure_update(answer);
    app.doform(QStringLiteral("frm_start"));
    return answer;
}

int run() {
    const platform::AppPaths paths = platform::AppPaths::fromEnvironment();
    register_program_parts();
    platform::EnsureOptions options;
    options.reapplyPrintMargins = forms::reapplyPrintMargins;
    const platform::EnsureResult ensured = platform::WorkingFolder::ensure(paths, options);
    if (!ensured.ok) {
        ui::messageBox(ensured.error, APPTITLE, ui::Icon::Information);
        return 1;
    }
    auto app = std::make_unique<App>(paths);
    // Nothing has to be restored here, since setOApp() has not run yet.
    if (!app->ok())
        return 1;
    App* before = setOApp(app.get());
    // The shipped system tables (the reorganisation's table list and the like) into tblsys.
    if (const engine::Status seeded = datastore::ensure_system_tables(app->db(), paths.tblsys());
        !seeded.ok())
        ui::showErrorBox(seeded.error(), QStringLiteral("main"));

    // Logging off or shutting down the desktop asks like closing the main window.
    const auto shutdown =
        QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
            if (!AppQuit(QUIT_ASK))
                manager.cancel();
        });

    int code = 0;
    const int answer = start_program(*app);
    if (answer == DB_OK || answer == 0) {
        // A zero timer fires only once an event loop runs, so a headless run goes through the
        // whole start and then ends by itself.
        if (ui::isHeadless())
            QTimer::singleShot(0, [] {
                if (hasOApp())
                    oApp().endRun();
            });
        code = app->do_();
    } else {
        AppQuit(answer);
        code = answer;
    }

    // The handler goes first, so no session request can call AppQuit() while the App is being
    // destroyed; the App that was current before run() comes back last.
    QObject::disconnect(shutdown);
    app.reset();
    setOApp(before);
    return code;
}

} // namespace frame
