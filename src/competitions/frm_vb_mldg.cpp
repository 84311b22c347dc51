/*
 * Shows the open association reports with their members, writes them into a report file, marks
 * them as reported and prints a protocol by report date. Two linked, buffered cursors hold reports
 * and members; the table, the bound fields and the navigation work on them, while the export reads
 * the stored reports and lays the form's unsaved values over the current ones. The order of a run
 * is fixed: check the contents, write and replace the file, ask the user, then save edits and
 * marks in one transaction. Afterwards the date list, the table and the protocol follow.
 */
#include "competitions/frm_vb_mldg.h"

#include "app/app.h"
#include "competitions/meldelauf.h"
#include "competitions/meldungen_model.h"
#include "competitions/texts.h"
#include "engine/Database.h"
#include "engine/Filter.h"
#include "forms/clock.h"
#include "forms/list_output.h"
#include "forms/nav.h"
#include "report/DataSource.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace competitions {

using engine::Value;

namespace {

const QString kMldg = QStringLiteral("mldg");
const QString kMitgl = QStringLiteral("mitgl");

// The file the form proposes: the working folder and "VM_" + club number + `extension`.
QString defaultFile(const app::App& app, const QString& extension) {
    // cprogdir is joined without a separator, so it has to end in one.
    return app.cprogdir + QStringLiteral("VM_") + app.venr.trimmed() + extension;
}

} // namespace

frm_vb_mldg::frm_vb_mldg(app::App& app) : form_edit(app.db()), app_(app) {
    setObjectName(QStringLiteral("frm_vb_mldg"));
    setWindowTitle(text::kVbMldgCaption);
}

frm_vb_mldg* frm_vb_mldg::create(app::App& app) {
    if (app.aktbereichkz.trimmed() != QLatin1String("VE")) {
        ui::messageBox(text::kNurVerein, text::kHinweis, ui::Icon::Information);
        return nullptr;
    }
    auto* f = new frm_vb_mldg(app);
    // A form whose tables could not be opened is deleted here and never handed out; open() has
    // already shown the error.
    if (!f->open()) {
        delete f;
        return nullptr;
    }
    return f;
}

bool frm_vb_mldg::open() {
    auto mldg = session().openTable(engine::kAreaSchema, kMldg, kMldg, engine::Buffering::Row);
    // If the first table fails, its result is passed on as the second one, so the single status
    // below carries the first error. Each later step runs only while that status is good.
    auto mitgl =
        mldg.ok() ? session().openTable(engine::kAreaSchema, kMitgl, kMitgl, engine::Buffering::Row) : mldg;
    engine::Status s = mitgl.status();
    // Restricts the table to status 0, the reports still to be made. The filter and the link are
    // set before goTop(), so that the first record is an open report with its member beside it.
    if (s)
        s = (*mldg)->setFilter(engine::Filter::equals(QStringLiteral("status"), Value(0)));
    if (s)
        s = (*mldg)->linkChild(**mitgl, QStringLiteral("mid"), QStringLiteral("mid"));
    if (s)
        s = (*mldg)->goTop();
    if (s)
        s = session().select(kMldg);
    if (!s) {
        Error(s.error(), QStringLiteral("Init"));
        return false;
    }
    _acheckAlias = {kMldg, kMitgl};
    _amainalias = kMldg;
    _main_alias = kMldg;
    Init();
    // Creates the widgets that the following lines fill, so the file name and the dates cannot be
    // set any earlier.
    build();
    txt_meldedatei->setText(defaultFile(app_, QStringLiteral(".txt")));
    fillDates();
    checkrecord();
    return true;
}

void frm_vb_mldg::build() {
    engine::Cursor& mldg = *cursor(kMldg);
    engine::Cursor& mitgl = *cursor(kMitgl);

    grdMeldungen = new QTableView(body());
    grdMeldungen->setObjectName(QStringLiteral("grdMeldungen"));
    // Table rows and cursor positions are the same numbers here: a row picked in the table is used
    // directly as a position, and the other way round.
    model_ = new MeldungenModel(mldg, mitgl, grdMeldungen);
    grdMeldungen->setModel(model_);
    grdMeldungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMeldungen->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMeldungen->horizontalHeader()->setStretchLastSection(true);
    grdMeldungen->verticalHeader()->hide();
    connect(grdMeldungen->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                engine::Cursor* c = cursor(kMldg);
                // Equal positions mean that the table is following the cursor, as after Refresh();
                // returning here keeps the two from driving each other in a circle.
                if (!now.isValid() || !c || c->position() == now.row())
                    return;
                // Leaving a report runs the save check; a refusal keeps the report.
                if (checkdata())
                    (void)c->goToPosition(now.row());
                checkrecord();
            });
    (void)mldg.addListener([this](const engine::CursorEvent& e) {
        // A reset can change which rows exist, so the whole model is loaded again; for other
        // events updating the current row is enough.
        if (e.kind == engine::CursorEvent::Kind::Reset)
            model_->reload();
        else
            model_->currentChanged();
    });
    (void)mitgl.addListener([this](const engine::CursorEvent&) { model_->currentChanged(); });

    txt_vermerk = new QLineEdit(body());
    txt_vermerk->setObjectName(QStringLiteral("txt_vermerk"));
    bind(kMldg, QStringLiteral("vermerk"), txt_vermerk);
    chk_mitgl_buch = new QCheckBox(QStringLiteral("Mitgliedsbuch"), body());
    chk_mitgl_buch->setObjectName(QStringLiteral("chk_mitgl_buch"));
    // The two check boxes belong to the member, not to the report, so editing on this form can
    // leave changes in both cursors. That is why saving later commits both.
    bind(kMitgl, QStringLiteral("mitgl_buch"), chk_mitgl_buch);
    chk_wk_pass = new QCheckBox(QStringLiteral("Wettkampfpass"), body());
    chk_wk_pass->setObjectName(QStringLiteral("chk_wk_pass"));
    bind(kMitgl, QStringLiteral("wk_pass"), chk_wk_pass);
    lst_status = new QComboBox(body());
    lst_status->setObjectName(QStringLiteral("lst_status"));
    // The item data is the stored status. Picking "Gemeldet" by hand takes the report out of the
    // next file even before it is saved.
    lst_status->addItem(QStringLiteral("Noch Melden"), 0);
    lst_status->addItem(QStringLiteral("Gemeldet"), 1);
    bind(kMldg, QStringLiteral("status"), lst_status);

    txt_meldedatei = new QLineEdit(body());
    txt_meldedatei->setObjectName(QStringLiteral("txt_meldedatei"));
    cmdFileDlg = new QPushButton(QStringLiteral("..."), body());
    cmdFileDlg->setObjectName(QStringLiteral("cmdFileDlg"));
    cmdFileDlg->setToolTip(QStringLiteral("Schriftliche Meldung..."));
    connect(cmdFileDlg, &QPushButton::clicked, this, [this] { chooseFile(); });
    cmdCreateDatei = new QPushButton(QStringLiteral("Meldedatei erstellen..."), body());
    cmdCreateDatei->setObjectName(QStringLiteral("cmdCreateDatei"));
    cmdCreateDatei->setToolTip(cmdCreateDatei->text());
    connect(cmdCreateDatei, &QPushButton::clicked, this, [this] { createClicked(); });
    lstgemeldet = new QComboBox(body());
    lstgemeldet->setObjectName(QStringLiteral("lstgemeldet"));

    auto* current = new QGridLayout;
    current->addWidget(new QLabel(QStringLiteral("Vermerk"), body()), 0, 0);
    current->addWidget(txt_vermerk, 0, 1, 1, 3);
    current->addWidget(chk_mitgl_buch, 1, 1);
    current->addWidget(chk_wk_pass, 1, 2);
    current->addWidget(new QLabel(QStringLiteral("Meldestatus"), body()), 2, 0);
    current->addWidget(lst_status, 2, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Meldedatei"), body()));
    file->addWidget(txt_meldedatei, 1);
    file->addWidget(cmdFileDlg);
    auto* run = new QHBoxLayout;
    run->addWidget(cmdCreateDatei);
    run->addStretch();
    run->addWidget(new QLabel(QStringLiteral("Meldedatum"), body()));
    run->addWidget(lstgemeldet);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdMeldungen, 1);
    layout->addLayout(current);
    layout->addLayout(file);
    layout->addLayout(run);

    // Looked up by name and skipped if the navigation bar does not have the button.
    for (const char* off : {"cmdAddNew", "cmdDelete", "cmdSort", "cmdFilter"})
        if (QPushButton* b = Nav1->button(QLatin1String(off))) {
            b->setVisible(false);
            b->setEnabled(false);
        }
    // The protocol starts only after dataok() has agreed; a refusal is passed back to the
    // navigation as false.
    Nav1->setClick(QStringLiteral("cmdPrint"), [this] {
        if (!dataok())
            return false;
        _do_protokoll();
        return true;
    });
    // Without an open report the position is negative and no row is selected.
    if (mldg.position() >= 0)
        grdMeldungen->setCurrentIndex(model_->index(mldg.position(), 0));
}

void frm_vb_mldg::Refresh() {
    form_edit::Refresh();
    engine::Cursor* c = cursor(kMldg);
    // Refresh() can run before build() has made the model, and the cursor can stand outside the
    // rows the model knows; in both cases the selection stays as it is.
    if (c && model_ && c->position() >= 0 && c->position() < model_->rowCount()) {
        const QModelIndex at = model_->index(c->position(), 0);
        if (grdMeldungen->currentIndex().row() != at.row())
            grdMeldungen->setCurrentIndex(at);
    }
}

int frm_vb_mldg::m_meldungen_offen() const {
    // Counts in the database, so changes not yet saved on the form are not included.
    return competitions::m_meldungen_offen(app_.db());
}

void frm_vb_mldg::fillDates() {
    lstgemeldet->clear();
    auto dates = app_.db().query(
        QStringLiteral("SELECT DISTINCT coalesce(gemeldet, '') AS d FROM area.mldg ORDER BY d"));
    // A failed query is treated like an empty table: the placeholder appears and no error is
    // shown.
    if (!dates.ok() || dates->empty()) {
        lstgemeldet->addItem(text::kKeineMeldungen);
        lstgemeldet->setCurrentIndex(0);
        return;
    }
    for (const engine::Row& r : *dates) {
        const engine::Date d = r[0].toDate();
        if (d.hasValue())
            lstgemeldet->addItem(d.toGerman(), d.qdate());
        else
            lstgemeldet->addItem(QStringLiteral(" "));
    }
    // The query sorts ascending, so the last entry in that order is preselected.
    lstgemeldet->setCurrentIndex(lstgemeldet->count() - 1);
}

void frm_vb_mldg::addDate(const QDate& date) {
    // The placeholder is dropped before the first real date comes in; addDate() then selects the
    // new date, which _do_protokoll() reads right after a run.
    if (lstgemeldet->count() == 1 && lstgemeldet->itemText(0) == text::kKeineMeldungen)
        lstgemeldet->clear();
    lstgemeldet->addItem(date.toString(QStringLiteral("dd.MM.yyyy")), date);
    lstgemeldet->setCurrentIndex(lstgemeldet->count() - 1);
}

void frm_vb_mldg::chooseFile() {
    const QString proposed = defaultFile(app_, QStringLiteral(".TXT"));
    const auto chosen =
        ui::Dialogs::instance().saveFile(text::kDateiname, proposed, QStringLiteral("TXT (*.TXT *.txt)"));
    // Cancelling writes the proposed name into the field, in place of whatever stood there.
    txt_meldedatei->setText(chosen ? chosen->trimmed() : proposed);
}

void frm_vb_mldg::createClicked() {
    // The stored state decides whether a run starts. If the only open report has just been set to
    // "Gemeldet" on the form, the run still begins and the check for an empty list further down
    // catches it.
    if (m_meldungen_offen() > 0)
        _createmeldedatei();
    else
        ui::messageBox(text::kKeineMeldesaetze, text::kVerbandsmeldungen, ui::Icon::Information);
}

void frm_vb_mldg::_createmeldedatei() {
    const QString target = txt_meldedatei->text().trimmed();
    if (target.isEmpty()) {
        ui::messageBox(text::kDateiNichtAngegeben, text::kFehler, ui::Icon::Information);
        return;
    }
    engine::Cursor* mldg = cursor(kMldg);
    engine::Cursor* mitgl = cursor(kMitgl);
    // Moves the field contents into the cursors first; without it the values taken over below
    // would miss the user's latest typing.
    writeBindings();
    auto stored = offeneMeldungen(app_.db());
    // A failed first query passes its status on, so one check covers both and the second query is
    // not run.
    auto club = stored.ok() ? vereinszeile(app_.db()) : engine::Result<Verein>(stored.status());
    if (!club.ok()) {
        Error(club.status().error(), QStringLiteral("_createmeldedatei"));
        return;
    }
    // The current report and its member as the form holds them: what the user typed and has not
    // saved yet goes into the line and the marked row.
    std::vector<Meldung> meldungen;
    meldungen.reserve(stored->size());
    const bool onReport = mldg && !mldg->eof() && !mldg->bof();
    const bool onMember = mitgl && !mitgl->eof() && !mitgl->bof();
    // -1 stands for no current member; onMember is tested as well, so the value is never matched
    // on its own.
    const int64_t currentMid = onMember ? mitgl->value(QStringLiteral("mid")).toInt() : -1;
    for (Meldung& m : *stored) {
        // The report number is compared with the cursor's record number to find the line the form
        // is standing on.
        if (onReport && m.mldg == mldg->recNo()) {
            if (mldg->value(QStringLiteral("status")).toInt() != 0)
                continue; // set to "Gemeldet" by hand: no longer open
            m.vermerk = mldg->value(QStringLiteral("vermerk"));
            m.grund = mldg->value(QStringLiteral("grund"));
            m.grund_kz = mldg->value(QStringLiteral("grund_kz"));
        }
        // Compared by member, not by report: if the current member has several open reports, each
        // of them receives the form's values.
        if (onMember && m.mid.toInt() == currentMid) {
            // Field names are converted from UTF-8 because "straße" contains a letter outside
            // ASCII.
            const auto v = [&](const char* field) { return Value(mitgl->value(QString::fromUtf8(field))); };
            m.mnr = v("mnr");
            m.mkqnr = v("mkqnr");
            m.titel = v("titel");
            m.fname = v("fname");
            m.vname = v("vname");
            m.strasse = v("straße");
            m.land = v("land");
            m.plz = v("plz");
            m.ort = v("ort");
            m.zusatz1 = v("zusatz1");
            m.geboren = v("geboren");
            m.gebort = v("gebort");
            m.geschlecht = v("geschlecht");
            m.nation = v("nation");
            m.eintritt = v("eintritt");
            m.austritt = v("austritt");
            m.mitgl_buch = v("mitgl_buch");
            m.wk_pass = v("wk_pass");
        }
        meldungen.push_back(std::move(m));
    }

    // Taken once, so the file, the marks and the new list entry carry the same day even if the run
    // passes midnight; the protocol selects by exactly this date.
    const QDate lauf = forms::todayQDate();
    const MeldedateiInhalt inhalt = meldedateiInhalt(meldungen, *club, lauf);
    // Checked before the file is opened, so refused contents leave an existing file at the target
    // untouched.
    if (!inhalt.unzulaessig.isEmpty()) {
        ui::messageBox(text::kUnzulaessig + u'\n' + inhalt.unzulaessig.join(u'\n'), text::kFehler,
                       ui::Icon::Information);
        return;
    }
    {
        // The lines go to a temporary file that commit() puts in the target's place. The block
        // ends the object's life before the user is asked about the marks.
        MeldedateiFile file(target);
        switch (file.write(inhalt.zeilen)) {
        case MeldedateiFile::Outcome::NotCreated:
            ui::messageBox(text::kDateiNichtAngelegt, text::kFehler, ui::Icon::Information);
            return;
        case MeldedateiFile::Outcome::HeaderFailed:
            ui::messageBox(text::kFehlerKopf, text::kFehler, ui::Icon::Information);
            return;
        case MeldedateiFile::Outcome::LineFailed:
            ui::messageBox(text::kFehlerMeldungen, text::kFehler, ui::Icon::Information);
            return;
        case MeldedateiFile::Outcome::Written:
            break;
        }
        if (!file.commit()) {
            ui::messageBox(text::dateiNichtErsetzt(file.target(), file.temporary()), text::kFehler,
                           ui::Icon::Information);
            return;
        }
    }
    // The file has been written by now, but there is nothing to mark, so neither the question nor
    // the protocol follows.
    if (meldungen.empty()) {
        ui::messageBox(text::kKeineOffenen, text::kVerbandsmeldungen, ui::Icon::Information);
        return;
    }
    // Cancelling keeps the finished file but marks nothing: the reports stay open and go into the
    // next file again.
    if (ui::messageBox(text::kDateiErstellt, text::kVerbandsmeldung, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // The user's pending edits and the marks in one transaction; a failure hands the edits back
    // to the buffers.
    const engine::Status stored_ = meldungenMarkieren(app_.db(), meldungen, lauf, [&] {
        // Reports are saved before members, and the members only if that succeeded; the status
        // returned tells meldungenMarkieren() whether the edits went in.
        engine::Status s = mldg->commit(engine::CommitScope::AllRows, true);
        if (s)
            s = mitgl->commit(engine::CommitScope::AllRows, true);
        return s;
    });
    if (!stored_) {
        ui::messageBox(text::kNichtAktualisiert, text::kFehler, ui::Icon::Information);
        checkrecord();
        return;
    }
    ui::messageBox(text::kAktualisiert, text::kVerbandsmeldungen, ui::Icon::Information);
    addDate(lauf);
    // The date is already selected and the marks are stored, so the table is brought up to date
    // before the protocol asks its question.
    showOpenReports();
    _do_protokoll();
}

void frm_vb_mldg::showOpenReports() {
    engine::Cursor* mldg = cursor(kMldg);
    // A cursor with unsaved changes is not refreshed, so that the user's typing is not thrown
    // away; it goes on showing the older records.
    if (mldg && !mldg->hasChanges()) {
        (void)mldg->refresh();
        (void)mldg->goTop();
    }
    if (engine::Cursor* mitgl = cursor(kMitgl); mitgl && !mitgl->hasChanges())
        (void)mitgl->refresh();
    // The model is reloaded even if neither cursor was refreshed, and only afterwards, so that it
    // takes over the rows as they are now.
    model_->reload();
    checkrecord();
}

void frm_vb_mldg::_do_protokoll() {
    const QVariant chosen = lstgemeldet->currentData();
    // The placeholder and the blank entry have no date behind them and end here with a notice,
    // before the user is asked anything.
    if (lstgemeldet->currentIndex() < 0 || !chosen.isValid() || !chosen.toDate().isValid()) {
        ui::messageBox(text::kKeinMeldedatum, text::kFehler, ui::Icon::Information);
        return;
    }
    if (ui::messageBox(text::kProtokollFrage, text::kVerbandsmeldungen, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // The reports of that date whatever their status, each with its member.
    auto rows = app_.db().query(
        QStringLiteral(
            "SELECT r.mldg, r.mid, r.status, CASE r.status WHEN 0 THEN 'noch melden' WHEN 1 THEN 'gemeldet' "
            "WHEN 9 THEN 'übersteuert' ELSE CAST(r.status AS TEXT) END, r.grund, r.grund_kz, r.erstellt, "
            "r.gemeldet, r.vermerk, r.mnr, r.titel, r.fname, r.vname, r.\"straße\", r.land, r.plz, r.ort, "
            "r.geboren, r.geschlecht, r.nation, r.mkqnr, r.aktiv, r.mitglbuch, r.wkpass, m.fname, m.vname "
            "FROM area.mldg r LEFT JOIN area.mitgl m ON m.mid = r.mid WHERE r.gemeldet = ? ORDER BY r.mldg"),
        {Value(engine::Date::fromQDate(chosen.toDate()))});
    if (!rows.ok()) {
        Error(rows.status().error(), QStringLiteral("_do_protokoll"));
        return;
    }
    // Columns are matched by position, so these 26 names have to follow the SELECT list exactly.
    // Names used by both tables differ by prefix: fname comes from the report, mitgl_fname from
    // the joined member, and the latter is empty when no member row matches.
    report::TableSource data({"mldg",        "mid",        "status",  "statustext", "grund",     "grund_kz",
                              "erstellt",    "gemeldet",   "vermerk", "mnr",        "titel",     "fname",
                              "vname",       "straße",     "land",    "plz",        "ort",       "geboren",
                              "geschlecht",  "nation",     "mkqnr",   "aktiv",      "mitglbuch", "wkpass",
                              "mitgl_fname", "mitgl_vname"});
    data.reserve(int(rows->size()));
    for (const engine::Row& r : *rows) {
        QVariantList values;
        values.reserve(int(r.size()));
        for (size_t i = 0; i < r.size(); ++i) {
            // Columns 6 and 7 are erstellt and gemeldet, handed over as real dates. A column
            // inserted before them in the query shifts these numbers too.
            const bool isDate = i == 6 || i == 7;
            values << (isDate ? QVariant(r[i].toDate().qdate()) : r[i].toVariant());
        }
        data.appendRow(std::move(values));
    }
    report::ReportContext context = forms::clubContext(app_.db());
    context.setValue(QStringLiteral("_meldedatum"), chosen.toDate());
    (void)forms::printList(QStringLiteral("vbmldg"), QStringLiteral("vbmldg.pdf"), data, context);
    // Brings the table up to date whether or not the printing succeeded, as its result is not
    // evaluated.
    showOpenReports();
}

} // namespace competitions
