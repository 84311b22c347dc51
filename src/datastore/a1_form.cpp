/*
 * Drives the index rebuild from one button click, running the whole job in m_run on the GUI
 * thread. Checks that can stop the run come first: an open area, sole use of it, the table list,
 * the backup and a search for repeated keys. Only then does rebuild_indexes touch the tags,
 * reporting back through a callback that moves the label and the bar. Conditions the user can
 * clear up end in a message and leave the form open, while errors returned by the engine go
 * through fail, which closes the form and asks the program to quit. The backup comes from the
 * context or, when that is empty, from the hook shared by the whole process.
 */
#include "datastore/a1_form.h"

#include "app/presence.h"
#include "datastore/index_rebuild.h"
#include "datastore/system_tables.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace datastore {

namespace {
// Null until set_mv_backup_hook runs; run_mv_backup then answers Failed, which m_run takes as a
// reason to stop.
MvBackupHook g_backup = nullptr;
const QString kHinweis = QStringLiteral("Hinweis");
} // namespace

// The last call wins, and nullptr puts back the state in which every backup counts as failed.
void set_mv_backup_hook(MvBackupHook hook) {
    g_backup = hook;
}

BackupOutcome run_mv_backup(const QString& reason, QWidget* callingForm) {
    return g_backup ? g_backup(reason, callingForm) : BackupOutcome::Failed;
}

// The context is moved into ctx_, so the body must read ctx_ and not the parameter. The widgets
// get the form as parent and are deleted with it.
A1Form::A1Form(A1Context context, QWidget* parent) : QWidget(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("a1_form"));
    setWindowTitle(QStringLiteral("Wiederherstellen der Indexdatein"));

    txtInfo_ = new QPlainTextEdit(this);
    txtInfo_->setObjectName(QStringLiteral("txtInfo"));
    txtInfo_->setReadOnly(true);
    txtInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtInfo_->setPlainText(
        QStringLiteral("Diese Funktion führt eine Datensicherung durch.\n"
                       "Anschließend werden fehlende bzw. beschädigte Indexdateien neu aufgebaut."));
    command1_ = new QPushButton(QStringLiteral("Ausführen"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    cmdExit1_ = new QPushButton(QStringLiteral("Schließen"), this);
    cmdExit1_->setObjectName(QStringLiteral("cmd_exit1"));
    oPB_ = new QProgressBar(this);
    oPB_->setObjectName(QStringLiteral("oPB"));
    lbPB_ = new QLabel(this);
    lbPB_->setObjectName(QStringLiteral("lbPB"));

    // Created without a parent; addLayout below hands it to the form's main layout, which then
    // owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(cmdExit1_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtInfo_);
    layout->addWidget(lbPB_);
    layout->addWidget(oPB_);
    layout->addLayout(buttons);

    connect(command1_, &QPushButton::clicked, this, [this] { m_run(); });
    connect(cmdExit1_, &QPushButton::clicked, this, [this] { close(); });
}

// m_run keeps the event loop waiting until it returns, so pending events are processed here to let
// the new text appear during the run.
void A1Form::label(const QString& text) {
    lbPB_->setText(text);
    QCoreApplication::processEvents();
}

// QProgressBar ignores a value outside its range, so m_run has to set the range for the table
// count before the first step is shown.
void A1Form::progress(int value) {
    oPB_->setValue(value);
}

// Ends a run after an engine error: shows the details, then the closing notice, closes the form
// and calls quit if one was given. It returns normally, so m_run must leave at once, which it does
// with "return fail(...)".
void A1Form::fail(const engine::EngineError& e, const QString& method) {
    // The first arg fills both places marked %1. Message and detail go in together in one call, so
    // a percent sign inside the message is not taken for a place marker.
    ui::messageBox(QStringLiteral("Fehler Nr.: %1\nProgramm: %2\nZeile Nr:%3\nFehler Nr.: %1\n%4\n%5")
                       .arg(e.number)
                       .arg(method)
                       .arg(0)
                       .arg(e.message, e.detail),
                   QStringLiteral("Fehlermeldung"));
    // Set before the second box, so the _error property already tells of the failure while that
    // box is open.
    error_ = true;
    ui::messageBox(QStringLiteral("Reorganisation fehlgeschlagen.\nProgramm wird beendet."), kHinweis);
    close();
    if (ctx_.quit)
        ctx_.quit();
}

void A1Form::m_run() {
    engine::Database* db = ctx_.db;
    if (!db || !db->isOpen() || !db->hasSchema(ctx_.schema)) {
        ui::messageBox(QStringLiteral("Es ist keine Datenbank geöffnet."), kHinweis);
        return;
    }
    // The rebuild replaces every index: no other program may be in the area meanwhile.
    std::shared_ptr<void> alone;
    // An empty function skips the test and leaves the holder null. Otherwise the holder lives as
    // long as m_run, so each return below gives the area back, and in fail it is still held while
    // quit is called.
    if (ctx_.areaToItself && !(alone = ctx_.areaToItself())) {
        ui::messageBox(QStringLiteral("Reorganisation wegen Fehler abgebrochen.\n") +
                           app::kBereichAndererArbeitsplatz,
                       kHinweis);
        return;
    }
    // 1. The tables of the list.
    if (!ctx_.tblsysFolder.isEmpty())
        (void)ensure_system_tables(*db, ctx_.tblsysFolder, ctx_.sysSchema);
    // The result of ensure_system_tables is not looked at; whether mvtbls exists now decides if
    // the run goes on.
    if (!db->hasTable(ctx_.sysSchema, QStringLiteral("mvtbls"))) {
        ui::messageBox(QStringLiteral("Die Datei > MVTBLS.DBF < konnte nicht gefunden werden"), kHinweis);
        return;
    }
    QStringList unknown;
    auto tables = rebuild_table_list(*db, ctx_.schema, &unknown, ctx_.sysSchema);
    if (!tables)
        return fail(tables.error(), QStringLiteral("a1_form.command1.click"));
    // Unknown names only cost a message each; the tables that were recognised are still rebuilt.
    for (const QString& name : unknown)
        ui::messageBox(QStringLiteral("Die Tabelle > %1 < ist unbekannt und wird übersprungen.").arg(name),
                       kHinweis);
    const int n = int(tables->size());

    // 2., 3. Progress range, then the backup.
    oPB_->setRange(1, 2 * n + 3);
    oPB_->setValue(1);
    label(QStringLiteral("Datensicherung wird ausgeführt."));
    const QString reason = QStringLiteral("Datensicherung vor Reorganisation");
    // Only Failed stops the run. Done and Refused both go on to the rebuild.
    const BackupOutcome backup = ctx_.backup ? ctx_.backup(reason, this) : run_mv_backup(reason, this);
    if (backup == BackupOutcome::Failed) {
        label(QString());
        ui::messageBox(QStringLiteral("Sicherung ist fehlgeschlagen."), kHinweis);
        return;
    }
    // The backup runs code from outside the form, so the schema is tested again before its tables
    // are read.
    if (!db->hasSchema(ctx_.schema)) {
        ui::messageBox(QStringLiteral("Es ist keine Datenbank geöffnet."), kHinweis);
        return;
    }

    // Every new unique key must be free of repeats before anything is dropped.
    auto dups = find_rebuild_duplicates(*db, ctx_.schema, *tables);
    if (!dups)
        return fail(dups.error(), QStringLiteral("a1_form.command1.click"));
    // Repeats in the data are no engine error: the run stops with the indexes as they were, error_
    // stays false and the user can start again.
    if (!dups->empty()) {
        label(QString());
        ui::messageBox(duplicate_message(*dups), kHinweis);
        return;
    }

    // 4. Remove and create the tags of every table, all in one transaction.
    progress(1);
    progress(2);
    RebuildOptions options;
    // The callback captures n and the form by reference, so it may only be called while m_run is
    // still running. Removal fills the first half of the bar and creation the second: with n = 3
    // the range is 1 to 9, position 2 gives 4 when removing and 2 + 3 + 2 = 7 when creating. Other
    // phases leave the display unchanged.
    options.progress = [&](int phase, int position, const QString&) {
        if (phase == 0) {
            label(QStringLiteral("Indexdateien entfernen....: %1").arg(position));
            progress(2 + position);
        } else if (phase == 1) {
            label(QStringLiteral("Indexdatei erstellen....: %1").arg(position));
            progress(2 + n + position);
        }
    };
    if (engine::Status s = rebuild_indexes(*db, ctx_.schema, *tables, options); !s)
        return fail(s.error(), QStringLiteral("m_create_new_indexes"));

    // 5. Done.
    label(QStringLiteral("Reorganisation wird abgeschlossen."));
    // The upper end of the range set above, for example 9 with three tables.
    progress(2 * n + 3);
    label(QStringLiteral("Reorganisation ist abgeschlossen."));
    ui::messageBox(QStringLiteral("Reorganistaion durchgeführt."), kHinweis);
}

} // namespace datastore
