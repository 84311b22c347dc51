/*
 * Lets the user choose an association package, tests it and synchronises the open area with it.
 * `getFile_Click` unpacks the archive into `package_` and has the info file checked; the start
 * button is enabled when both succeed. `CompareFromInet` then takes the area and the protocol
 * table for itself, stages the package, requires a backup, runs the steps and prints the protocol.
 * `package_` and the rowid of the area's `user` row are the state these stages share. Guards and
 * staged tables are held by local objects, so an early return releases them too.
 */
#include "exchange/frm_abgleich.h"

#include "app/app.h"
#include "app/presence.h"
#include "datastore/mv_backup.h"
#include "engine/DataSession.h"
#include "engine/Sql.h"
#include "exchange/abgleich_run.h"
#include "exchange/first_import.h"
#include "exchange/package_texts.h"
#include "forms/clock.h"
#include "forms/controls.h"
#include "forms/env.h"
#include "forms/report_direct.h"
#include "forms/tbl_prot.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace exchange {

using engine::Value;

namespace {

const QString kDatenabgleich = QStringLiteral("Datenabgleich");

// The new button belongs to `parent`, which deletes it, so callers may drop the pointer once the
// signal is connected. The name goes through Latin-1 and should stay plain ASCII.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

QLineEdit* readOnly(QWidget* parent, const char* name) {
    auto* t = new forms::txt_reo(parent);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

void info(const QString& text, const QString& caption) {
    ui::messageBox(text, caption, ui::Icon::Information);
}

// The area's last synchronisation as `user` holds it.
engine::Date storedAbgldat(qint64 rowid) {
    auto v = app::oApp().db().queryValue(
        QStringLiteral("SELECT o_abgldat FROM main.\"user\" WHERE rowid = ?"), {Value(int64_t(rowid))});
    // A failed query, a missing row and a null all come back as the empty date, so callers cannot
    // tell an error from an area that was never synchronised.
    return v && !v->isNull() ? v->toDate() : engine::Date::empty();
}

} // namespace

// Two different failures end in nullptr: a database error shows the error box, while a successful
// lookup without a row shows the hint. The form therefore always starts with a valid rowid.
FrmAbgleich* FrmAbgleich::create(const QVariantList&) {
    app::App& app = app::oApp();
    auto area = import_area(app.db(), app.venr);
    if (!area) {
        ui::showErrorBox(area.error(), QStringLiteral("frm_abgleich"));
        return nullptr;
    }
    if (!*area) {
        info(QStringLiteral("Kein aktueller Bereich. Abgleich nicht möglich."), kHinweis);
        return nullptr;
    }
    return new FrmAbgleich((*area)->rowid, storedAbgldat((*area)->rowid).toGerman());
}

FrmAbgleich::FrmAbgleich(qint64 userRowid, const QString& abgldat) : userRowid_(userRowid) {
    app::App& app = app::oApp();
    setObjectName(QStringLiteral("frm_abgleich"));
    setWindowTitle(QStringLiteral("Datenabgleich..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Both values are copied when the form opens and handed to the run from here, so a later
    // change in the app object does not reach a form that is already open.
    _kqnr_to_minr = app._o_kqnr;
    _kqdat_to_eintritt = app._o_kqdat;

    txt_bereich_ = readOnly(this, "txt_bereich");
    txt_bereich_->setText(
        QStringList{QString::number(app.aktbereich), app.aktbereichkz.trimmed(), app.venr.trimmed()}.join(
            QStringLiteral(" / ")));
    txt_abgldat_ = readOnly(this, "txt_abgldat");
    txt_abgldat_->setText(abgldat);
    txt_datenbestand_ = readOnly(this, "txt_datenbestand");
    txt_file_ = readOnly(this, "txt_file");
    auto* getFile =
        button(this, "getFile", QStringLiteral("Durchsuchen..."), QStringLiteral("Abgleichdaten suchen..."));
    connect(getFile, &QPushButton::clicked, this, [this] { getFile_Click(); });
    cmdAbgleich_ = button(this, "cmdAbgleich", QStringLiteral("Abgleichen"),
                          QStringLiteral("Abgleich (Prüf- oder Echtlauf) ausführen..."));
    // Stays off until `getFile_Click` has unpacked a package and `m_erlaubte_daten` has accepted
    // it.
    cmdAbgleich_->setEnabled(false);
    connect(cmdAbgleich_, &QPushButton::clicked, this, [this] { cmdAbgleich_Click(); });
    auto* cmdProtokoll = button(this, "cmdProtokoll", QStringLiteral("Protokoll"),
                                QStringLiteral("Protokoll anzeigen/drucken..."));
    connect(cmdProtokoll, &QPushButton::clicked, this, [this] { cmdProtokoll_Click(); });
    auto* cmdReset = button(this, "cmdReset", QStringLiteral("zurücksetzen..."),
                            QStringLiteral("Abgleichdatum zurücksetzen..."));
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    txt_aktion_ = readOnly(this, "txt_aktion");

    // The check run is not offered: the switch stays 0 and hidden.
    optCheck_ = new QCheckBox(QStringLiteral("P r ü f l a u f . . ."), this);
    optCheck_->setObjectName(QStringLiteral("optCheck"));
    optCheck_->setVisible(false);
    // `clicked` arrives after the box has changed state, so `optCheck()` already gives the new
    // value: 0 is the real run (green), 1 the check run (red). Setting the box from code does not
    // emit `clicked` and leaves text and colour alone.
    connect(optCheck_, &QCheckBox::clicked, this, [this] {
        const bool real = optCheck() == 0;
        optCheck_->setText(real ? QStringLiteral("E c h t l a u f . . .")
                                : QStringLiteral("P r ü f l a u f . . ."));
        optCheck_->setStyleSheet(real ? QStringLiteral("color: rgb(0, 128, 0)")
                                      : QStringLiteral("color: rgb(255, 0, 0)"));
    });
    // The office switch: 0 in a club area, 1 and fixed in any other.
    auto* lblFkt = new forms::lbl(QStringLiteral("VE-Vorstand übernehmen"), this);
    lblFkt->setObjectName(QStringLiteral("lblnewfkt"));
    lblFkt->setVisible(false);
    optnewfkt_ = new QCheckBox(QStringLiteral("muss bei Kreis / Bezirk"), this);
    optnewfkt_->setObjectName(QStringLiteral("optnewfkt"));
    optnewfkt_->setVisible(false);
    // Trimming matters because the kind may be padded: "VE " still counts as a club, giving 0 and
    // a changeable box. Any other kind gives 1 and a locked box.
    const bool club = app.aktbereichkz.trimmed() == QStringLiteral("VE");
    optnewfkt_->setChecked(!club);
    optnewfkt_->setEnabled(club);

    oPBges_ = new QProgressBar(this);
    oPBges_->setObjectName(QStringLiteral("oPBges"));
    oPBges_->setRange(1, 50);
    oPBges_->setValue(1);
    oPBakt_ = new QProgressBar(this);
    oPBakt_->setObjectName(QStringLiteral("oPBakt"));
    oPBakt_->setVisible(false);
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout;
    // `row++` stands at the last widget of a grid row; a plain `row` keeps the next widget on the
    // same line. A widget inserted at the end of a row has to take over the increment.
    int row = 0;
    grid->addWidget(new forms::lbl(QStringLiteral("Aktueller Bereich"), this), row, 0);
    grid->addWidget(txt_bereich_, row++, 1, 1, 2);
    grid->addWidget(new forms::lbl(QStringLiteral("Letzter Abgleich am"), this), row, 0);
    grid->addWidget(txt_abgldat_, row, 1);
    grid->addWidget(cmdReset, row++, 2);
    grid->addWidget(new forms::lbl(QStringLiteral("Datenbestand vom"), this), row, 0);
    grid->addWidget(txt_datenbestand_, row++, 1, 1, 2);
    grid->addWidget(txt_file_, row, 0, 1, 2);
    grid->addWidget(getFile, row++, 2);
    grid->addWidget(new forms::lbl(QStringLiteral("Programmstatus..."), this), row++, 0, 1, 3);
    grid->addWidget(txt_aktion_, row++, 0, 1, 3);
    grid->addWidget(oPBges_, row++, 0, 1, 3);
    grid->addWidget(oPBakt_, row++, 0, 1, 3);
    grid->addWidget(optCheck_, row, 0);
    grid->addWidget(lblFkt, row, 1);
    grid->addWidget(optnewfkt_, row++, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAbgleich_);
    buttons->addWidget(cmdProtokoll);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Comes last because the height hint depends on the finished layout.
    resize(560, sizeHint().height());
}

int FrmAbgleich::optCheck() const {
    return optCheck_->isChecked() ? 1 : 0;
}

int FrmAbgleich::optnewfkt() const {
    return optnewfkt_->isChecked() ? 1 : 0;
}

QString FrmAbgleich::txtFile() const {
    return txt_file_->text();
}

void FrmAbgleich::setStatus(const QString& text) {
    txt_aktion_->setText(text);
    // Painted at once, since the run blocks the event loop and a normal update would not appear
    // until it returns.
    txt_aktion_->repaint();
}

void FrmAbgleich::getFile_Click() {
    const auto chosen = ui::Dialogs::instance().openFile(QStringLiteral("Mitglieder"), txt_file_->text(),
                                                         QStringLiteral("Mitglieder (*.zip *.ZIP)"));
    if (!chosen) {
        info(QStringLiteral("Keine Datei gewählt!"), kDatenabgleich);
        // After a cancelled choice this placeholder replaces the path. Its suffix is "MDB", so
        // `cmdAbgleich_Click` refuses to start even if the button is still enabled from an earlier
        // choice.
        txt_file_->setText(QStringLiteral("*.MDB"));
        setStatus(QString());
        return;
    }
    txt_file_->setText(QFileInfo(*chosen).absoluteFilePath());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool unpacked = m_entpacke_zip();
    // The wait cursor ends before the content check, because that check can open message boxes.
    // Override cursors stack, so each set needs its own restore.
    QApplication::restoreOverrideCursor();
    // The short circuit keeps the check from running without an unpacked package. A rejected file
    // also switches off a button that an earlier package had enabled.
    cmdAbgleich_->setEnabled(unpacked && m_erlaubte_daten());
    setStatus(QString());
}

bool FrmAbgleich::m_entpacke_zip() {
    // The `exchange::` prefix selects the free function; without it the name would resolve to this
    // method. The result replaces the previously chosen package, and on failure `package_` is left
    // empty.
    package_ = exchange::m_entpacke_zip(txt_file_->text().trimmed());
    return package_.has_value();
}

// Stages the info file, then compares its club number and export date with the open area. A false
// result keeps the run locked, and some of the early exits give it without a message.
bool FrmAbgleich::m_erlaubte_daten() {
    app::App& app = app::oApp();
    if (!package_)
        return false;
    auto rows = read_imptbl(app.db(), true);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("m_erlaubte_daten"));
        return false;
    }
    // The `imptbl` row describes how the info file is loaded, so without an `exp_info` entry there
    // is nothing to check against and the package is turned down silently.
    const auto info_row = std::find_if(rows->begin(), rows->end(), [](const ImptblRow& r) {
        return r.dtable == QStringLiteral("exp_info");
    });
    if (info_row == rows->end())
        return false;
    if (package_->file(app.venr, QStringLiteral("exp_info.txt")).isEmpty()) {
        info(texts::keineDatenFuerVerein(app.venr), kHinweis);
        return false;
    }
    const LoadResult r = LoadRemoteTable(app.db(), *info_row, *package_, app.venr);
    // Removes the staged info table on each return below, failed loads included. `CompareFromInet`
    // stages the package again for itself and does not rely on this copy.
    struct Drop {
        engine::Database& db;
        ~Drop() { RemoveRemoteTable(db, QStringLiteral("exp_info")); }
    } drop{app.db()};
    // The statuses differ in what they carry: `NoCursor` ends silently, `Failed` is reported from
    // `r.error`, and the remaining refusals from `r.text`. `Loaded` has to be the last case
    // standing before the table is queried.
    if (r.status == LoadStatus::NoCursor)
        return false;
    if (r.status == LoadStatus::Failed) {
        ui::showErrorBox(r.error, QStringLiteral("m_erlaubte_daten"));
        return false;
    }
    if (r.status != LoadStatus::Loaded) {
        info(r.text, kHinweis);
        return false;
    }
    auto first =
        app.db().query(QStringLiteral("SELECT venr, export_am FROM temp.r_exp_info ORDER BY rowid LIMIT 1"));
    if (!first) {
        ui::showErrorBox(first.error(), QStringLiteral("m_erlaubte_daten"));
        return false;
    }
    if (first->empty()) {
        txt_datenbestand_->clear();
        info(texts::keineImportinformationen(), kHinweis);
        return false;
    }
    const engine::Date exported = first->front()[1].toDate();
    // Shown before the two comparisons, so the user can see the package's date even when it is
    // then refused.
    txt_datenbestand_->setText(exported.toGerman());
    auto area = import_area(app.db(), app.venr);
    // The number stored in `user` takes precedence; if the lookup fails or finds no row, the app's
    // own number is used. Both sides are trimmed before comparing, so padding does not cause a
    // refusal.
    const QString o_venr = area && *area ? (*area)->o_venr : app.venr;
    const QString packageVenr = first->front()[0].toText().trimmed();
    if (packageVenr != o_venr.trimmed()) {
        info(texts::falscherVerein(o_venr, packageVenr), kHinweis);
        return false;
    }
    const engine::Date last = storedAbgldat(userRowid_);
    // The comparison needs both dates and is strict. With a last run on 10 March, a package of 9
    // March is refused and one of 10 March passes, so the same day's data can be applied again.
    if (exported.hasValue() && last.hasValue() && exported < last) {
        info(QStringLiteral("Importdaten sind älter als letztes Abglechdatum!"), kHinweis);
        return false;
    }
    return true;
}

void FrmAbgleich::cmdAbgleich_Click() {
    // The suffix is compared in upper case, so "daten.zip" and "DATEN.ZIP" both pass, while an
    // empty field or the "*.MDB" placeholder does not.
    if (QFileInfo(txt_file_->text().trimmed()).suffix().toUpper() != QStringLiteral("ZIP")) {
        info(texts::dateiformat(), kHinweis);
        return;
    }
    CompareFromInet(*this, QStringLiteral("ABGL"));
}

void FrmAbgleich::cmdProtokoll_Click() {
    print_abgl_prot(false, optCheck(), this);
}

// The date exists in three places: the text field, the app object and the `user` row.
// `m_erlaubte_daten` reads the stored one, so the reset takes effect at the next file choice; the
// start button is not re-evaluated here.
void FrmAbgleich::cmdReset_Click() {
    app::App& app = app::oApp();
    txt_abgldat_->clear();
    app.abgldatum = engine::Date::empty();
    if (engine::Status s =
            app.db().exec(QStringLiteral("UPDATE main.\"user\" SET o_abgldat = '' WHERE rowid = ?"),
                          {Value(int64_t(userRowid_))});
        !s)
        ui::showErrorBox(s.error(), QStringLiteral("zurücksetzen"));
}

// The order of the steps matters: exclusive access first, then staging and checking the package,
// then the backup, and only then the writing steps. A stop before the last stage means
// `run_sync_steps` was not called.
void CompareFromInet(FrmAbgleich& form, const QString& action) {
    if (action != QStringLiteral("ABGL"))
        return;
    app::App& app = app::oApp();
    // The run takes every member table: the other windows would lose their unsaved edits.
    if (!app.formsopen(&form)) {
        info(QStringLiteral("Bitte alle Fenster schließen."), kDatenabgleich);
        return;
    }
    // A local that lives until the function returns, so it spans the backup, the run and the
    // closing printout.
    app::AreaToItself alone(app);
    if (!alone.ok()) {
        info(QStringLiteral("Bitte alle Fenster schließen.\n") + app::kBereichAndererArbeitsplatz,
             kDatenabgleich);
        return;
    }
    // Held to the end as well, because the protocol is printed after the run and must still be
    // this run's.
    auto protocol = forms::hold_tbl_prot(QStringLiteral("frm_abgleich"));
    if (!protocol) {
        info(protocol.error().message, kDatenabgleich);
        return;
    }
    // Unpacks again only when no package is at hand; `m_entpacke_zip` then works from the path in
    // the text field.
    if (!form.package() && !form.m_entpacke_zip())
        return;
    if (engine::Status s = forms::ensure_tbl_prot(app.db()); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("CompareFromInet"));
        return;
    }

    SyncSettings settings;
    settings.venr = app.venr;
    settings.kind = app.aktbereichkz;
    settings.optCheck = form.optCheck();
    settings.optnewfkt = form.optnewfkt();
    settings.kqnr_to_minr = form._kqnr_to_minr;
    settings.kqdat_to_eintritt = form._kqdat_to_eintritt;
    settings.today = forms::today();
    settings.userRowid = form.userRowid();
    // A sibling of the database file: for `/daten/verein.db` this gives `/daten/tmpidx`, whatever
    // the current directory is.
    settings.tmpidx = QFileInfo(app.aktdb).absoluteDir().filePath(QStringLiteral("tmpidx"));
    QProgressBar* overall = form.overallBar();
    QProgressBar* step = form.stepBar();
    SyncProgress progress;
    // The callbacks refer to the form and its bars without owning them, so the form must outlive
    // `run`.
    progress.status = [&form](const QString& caption) { form.setStatus(caption); };
    progress.overall = [overall](int n) {
        overall->setValue(n);
        overall->repaint();
    };
    progress.stepVisible = [step](bool shown) { step->setVisible(shown); };
    progress.stepRange = [step](int minimum, int maximum) { step->setRange(minimum, maximum); };
    progress.stepValue = [step](int value) { step->setValue(value); };
    SyncRun run(app.db(), settings, progress);

    // Declared after `run`, `protocol` and `alone`, so it is destroyed before them: the staged
    // tables go while the area is still held. It covers refusals and errors as well as success.
    struct Staged {
        engine::Database& db;
        ~Staged() { RemoveAllRemote(db); }
    } staged{app.db()};
    auto area = import_area(app.db(), app.venr);
    const QString o_venr = area && *area ? (*area)->o_venr : app.venr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Loading comes before the backup, so a package that is refused costs the user no backup.
    LoadVerdict verdict = load_sync_package(run, *form.package(), o_venr);
    QApplication::restoreOverrideCursor();
    if (verdict.refusal) {
        info(verdict.refusal->text, kHinweis);
        return;
    }
    if (verdict.error) {
        ui::showErrorBox(*verdict.error, QStringLiteral("CompareFromInet"));
        return;
    }
    // No step runs without a backup to go back to.
    if (!datastore::mv_backup_for_run(QStringLiteral("Vor Datenabgleich"), &form))
        return;
    // The staged tables are temporary and may be gone after the backup. `r_exp_info` serves as the
    // marker for the whole set: if it is missing, the complete package is loaded again before any
    // step runs.
    if (!app.db().hasTable(QStringLiteral("temp"), QStringLiteral("r_exp_info"))) {
        verdict = load_sync_package(run, *form.package(), o_venr);
        if (!verdict.ok()) {
            if (verdict.refusal)
                info(verdict.refusal->text, kHinweis);
            else
                ui::showErrorBox(*verdict.error, QStringLiteral("CompareFromInet"));
            return;
        }
    }

    form.setEnabled(false); // no input while the run goes
    overall->setRange(1, 50);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const engine::Status result = run_sync_steps(run);
    QApplication::restoreOverrideCursor();
    // `run` itself lives until the function returns, so its leases are dropped here, on success
    // and failure alike, before a message box or the printout waits for the user.
    run.leases.clear();
    form.setEnabled(true);
    step->setVisible(false);
    if (!result) {
        ui::showErrorBox(result.error(), QStringLiteral("CompareFromInet"));
        // The run is one transaction: a file another workstation held kept it from starting or
        // committing, and rolled back nothing is damaged, so there is nothing to restore.
        if (result.number() == engine::ErrFileInUse)
            info(app::kBereichAndererArbeitsplatz, kHinweis);
        else
            info(QStringLiteral("Abgleich fehlerhaft, bitte Funktion Wiederherstellen ausführen."),
                 kDatenabgleich);
        form.setStatus(QString());
        return;
    }
    app.nwkjahr = run.wkjahr;
    // Takes the date given to the run instead of reading the clock again; a run that starts at
    // 23:59 and ends after midnight keeps its starting date.
    app.abgldatum = settings.today;
    info(QStringLiteral("Abgleich beendet"), kDatenabgleich);
    form.setStatus(QString());
    // Uses the switch value the run was started with, so the title matches the run that was made.
    print_abgl_prot(true, settings.optCheck, &form);
}

// Also reachable from the form's button without a run before it, hence its own `ensure_tbl_prot`
// call.
void print_abgl_prot(bool writtenOrder, int optCheck, QWidget* parent) {
    app::App& app = app::oApp();
    if (engine::Status s = forms::ensure_tbl_prot(app.db()); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("Protokoll"));
        return;
    }
    engine::DataSession print(app.db());
    const QString alias = forms::kTblProt;
    engine::Query q;
    // The second key keeps one member's lines in written order. Lines written for members 7, 3, 7
    // print as 3, 7, 7, with the two entries of 7 in their original sequence.
    q.sql = QStringLiteral("SELECT mkqnr, fname, vname, ptext, oldwkj FROM sys.tbl_prot ORDER BY ") +
            (writtenOrder ? QStringLiteral("rowid") : QStringLiteral("mkqnr, rowid"));
    auto rows = print.openQuery(q, alias);
    if (!rows) {
        ui::showErrorBox(rows.status().error(), QStringLiteral("Protokoll"));
        return;
    }
    // The comparison yields 1 for the matching club and 0 otherwise, so descending order puts the
    // match first. With clubs 10 and 20, number 20 finds 20, while an unknown 99 falls back to 10,
    // the lowest.
    auto club = app.db().queryValue(
        QStringLiteral("SELECT langbez FROM area.ve ORDER BY (venr = ?) DESC, venr LIMIT 1"),
        {Value(app.venr.trimmed())});
    report::ReportContext context;
    // An error, an empty table and a null name all give an empty heading; the protocol is still
    // printed.
    context.setValue(QStringLiteral("_ve"), club && !club->isNull() ? club->toText().trimmed() : QString());
    context.setValue(QStringLiteral("titel"), optCheck == 0 ? QStringLiteral("Abgleichprotokoll - Echtlauf")
                                                            : QStringLiteral("Abgleichprotokoll - Prüflauf"));
    (void)(*rows)->goTop();
    if (app.pdf_printer_treiber_ok) {
        forms::Env env(&print, parent);
        env.context = context;
        env.printpdf(QStringLiteral("abgl_prot"),
                     QDir(app.c_listen_pfad).filePath(QStringLiteral("abgl_prot.pdf")));
    } else {
        forms::previewReport(QStringLiteral("abgl_prot"), **rows, context, parent);
    }
    // The report reads from the open cursor, so the alias is closed after both output branches.
    print.close(alias);
}

} // namespace exchange
