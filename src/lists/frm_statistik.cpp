/*
 * Counts members by group for a chosen circle and club, shows the counts in a grid, and prints
 * them or turns them into HTML. The data passes through cursors of the form's own session:
 * m_erstellesql() runs the member query, m_berechnestatistik() groups it into curAusgabe, and
 * m_createhtmlcursor() copies that into curHTML. The query must therefore run before the grouping,
 * and the grouping before any output. The grid's model is built on curAusgabe, so unbindGrid()
 * removes it before that cursor is opened anew and before the session ends.
 */
#include "lists/frm_statistik.h"

#include "engine/Sql.h"
#include "forms/controls.h"
#include "forms/cursotohtml.h"
#include "forms/list_output.h"
#include "frame/form_window.h"
#include "lists/work_cursor.h"
#include "report/CursorSource.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace lists {

using engine::Value;

namespace {

// The data values behind the "< Alle >" entries. They are compared and passed on as text;
// fillClubs() drops its circle condition for "99".
const QString kAllCircles = QStringLiteral("99");
const QString kAllClubs = QStringLiteral("9999");
const QString kAll = QStringLiteral("< Alle >");
const QString kHtmlCaption = QStringLiteral("HTML-Tabelle erzeugen");

QPushButton* button(const QString& name, const QString& caption, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// The club's name: kurzbez2 alone when kurzbez1 is null, else kurzbez1, a blank and kurzbez2.
QString clubName(const Value& kurzbez1, const Value& kurzbez2, bool trimFirst) {
    if (kurzbez1.isNull())
        return kurzbez2.toText();
    // Without trimming, blanks at the end of the first part stay: "TSV " and "Nord" give "TSV
    // Nord" with two blanks, and "TSV Nord" when trimmed.
    return (trimFirst ? kurzbez1.toText().trimmed() : kurzbez1.toText()) + u' ' + kurzbez2.toText();
}

// The last three fields are not filled with the counts. cmdDrucken_Click() writes the selection
// texts for the printout into them.
std::vector<engine::FieldDef> ausgabeFields() {
    using namespace engine;
    return {C("bez", 50), I("mann"),       I("frau"),        I("gesamt"),      I("mittel"),     I("ug"),
            I("og"),      I("groupfield"), C("ListBE", 100), C("ListKR", 100), C("ListVE", 100)};
}

// The result grid: the counts and the average age with the thousands separator ("12.345").
class AusgabeModel : public ui::CursorModel {
public:
    using ui::CursorModel::CursorModel;
    // Changes only the displayed text, so other roles still get the plain value. Column 0 is the
    // group name and passes unchanged, and an empty cell stays empty where the conversion would
    // show 0. It relies on the column order given to setColumns().
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant v = ui::CursorModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() == 0 || v.toString().isEmpty())
            return v;
        return QLocale(QLocale::German).toString(v.toString().toLongLong());
    }
};

} // namespace

FrmStatistik::FrmStatistik(app::App& app)
    : app_(app), session_(std::make_unique<engine::DataSession>(app.db())) {
    setObjectName(QStringLiteral("frm_statistik"));
    setWindowTitle(QStringLiteral("Statistik..."));
    // Left through its "Schließen" buttons only.
    frame::form_window::hideCloseButton(this);
    // Both pages must exist before fillScopeLists() runs, because that fills the combo boxes made
    // in buildChoice().
    pages = new QStackedWidget(this);
    pages->addWidget(buildChoice());
    pages->addWidget(buildResult());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    fillScopeLists();
}

// The model has to go here, while session_ still exists. Left to the QWidget destructor as a
// child, it would outlive the session and the cursor it is built on.
FrmStatistik::~FrmStatistik() {
    unbindGrid();
}

void FrmStatistik::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once it stands in its sub-window of the main window, that window loses its close box too.
    if (!closeBoxHidden_ && parentWidget()) {
        // Done once. Without a parent the flag stays false, so a later show can still do it.
        frame::form_window::hideCloseButton(this);
        closeBoxHidden_ = true;
    }
}

// Builds page 1. The button ids are the kind numbers 1 to 4, so checkedId() can go straight to
// m_berechnestatistik().
QWidget* FrmStatistik::buildChoice() {
    auto* page = new QWidget(this);
    auto* kinds = new QGroupBox(QStringLiteral("Mitglieder nach..."), page);
    auto* kindRows = new QVBoxLayout(kinds);
    optStatistik = new QButtonGroup(page);
    for (int kind = 1; kind <= 4; ++kind) {
        auto* r = new QRadioButton(statKindName(kind), kinds);
        r->setObjectName(QStringLiteral("optStatistik%1").arg(kind));
        optStatistik->addButton(r, kind);
        kindRows->addWidget(r);
    }
    // One kind is checked from the start, so checkedId() does not return -1 for "none".
    optStatistik->button(1)->setChecked(true);
    optAustritte = new forms::chk(QStringLiteral("Austritte des lfd. Jahres einbeziehen"), page);
    optAustritte->setObjectName(QStringLiteral("optAustritte"));
    kindRows->addWidget(optAustritte);

    auto* pool = new QGroupBox(QStringLiteral("Aus Datenpool..."), page);
    auto* poolGrid = new QGridLayout(pool);
    lstBezirk = new forms::cbo(pool);
    lstBezirk->setObjectName(QStringLiteral("lstBezirk"));
    lstBezirk->hide();
    lblKreis = new forms::lbl(QStringLiteral("Kreis"), pool);
    lstKreis = new forms::cbo(pool);
    lstKreis->setObjectName(QStringLiteral("lstKreis"));
    lstVerein = new forms::cbo(pool);
    lstVerein->setObjectName(QStringLiteral("lstVerein"));
    poolGrid->addWidget(lblKreis, 0, 0);
    poolGrid->addWidget(lstKreis, 0, 1);
    poolGrid->addWidget(new forms::lbl(QStringLiteral("Verein"), pool), 1, 0);
    poolGrid->addWidget(lstVerein, 1, 1);

    cmdAusfuehren = button(QStringLiteral("cmdAusfuehren"), QStringLiteral("Ausführen"),
                           QStringLiteral("Statistik berechnen..."), page);
    auto* close = new forms::cmd_exit(page);
    close->setObjectName(QStringLiteral("cmdClose1"));
    close->setToolTip(QStringLiteral("Formular schließen..."));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAusfuehren);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(page);
    v->addWidget(kinds);
    v->addWidget(pool);
    v->addLayout(buttons);
    connect(cmdAusfuehren, &QPushButton::clicked, this, &FrmStatistik::cmdAusfuehren_Click);
    // activated reports only the user's choice. Setting the index from code does not refill the
    // clubs, which is why fillScopeLists() calls fillClubs() itself for "KR".
    connect(lstKreis, &QComboBox::activated, this, &FrmStatistik::chooseKreis);
    return page;
}

QWidget* FrmStatistik::buildResult() {
    auto* page = new QWidget(this);
    grdAusgabe = new QTableView(page);
    grdAusgabe->setObjectName(QStringLiteral("grdAusgabe"));
    grdAusgabe->verticalHeader()->hide();
    // Makes one total field; right alignment lets the figures end at the same edge.
    auto total = [page](const char* name) {
        auto* t = new forms::txt_reo(page);
        t->setObjectName(QString::fromUtf8(name));
        t->setAlignment(Qt::AlignRight);
        return t;
    };
    txtSumMann = total("txtSumMann");
    txtSumFrau = total("txtSumFrau");
    txtSumGesamt = total("txtSumGesamt");
    txtSumMittel = total("txtSumMittel");
    optPrintKrit = new forms::chk(QStringLiteral("Auswahldaten drucken"), page);
    optPrintKrit->setObjectName(QStringLiteral("optPrintKrit"));
    cmdZurueck = button(QStringLiteral("cmdZurueck"), QStringLiteral("Zurück"),
                        QStringLiteral("Zurück zur Auswahl..."), page);
    cmdDrucken = button(QStringLiteral("cmdDrucken"), QStringLiteral("Drucken"),
                        QStringLiteral("Statistikdaten drucken..."), page);
    cmdHtmlTab = button(QStringLiteral("cmdHtmlTab"), QStringLiteral("HTML-Tab"),
                        QStringLiteral("HTML-Tabelle erstellen..."), page);
    cmdHtmlDok = button(QStringLiteral("cmdHtmlDok"), QStringLiteral("HTML-Dok"),
                        QStringLiteral("HTML-Dokument erstellen..."), page);
    auto* close = new forms::cmd_exit(page);
    close->setObjectName(QStringLiteral("cmdClose2"));
    close->setToolTip(QStringLiteral("Formular schließen..."));

    auto* totals = new QHBoxLayout;
    totals->addWidget(new forms::lbl(QStringLiteral("Summen"), page));
    for (QLineEdit* t : {txtSumMann, txtSumFrau, txtSumGesamt, txtSumMittel})
        totals->addWidget(t);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(optPrintKrit);
    buttons->addStretch(1);
    // The cast gives the entries of the braced list one common type, without which the loop would
    // not compile. Their order is the order of the buttons on the page.
    for (QPushButton* b : {cmdZurueck, cmdDrucken, cmdHtmlTab, cmdHtmlDok, static_cast<QPushButton*>(close)})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(page);
    v->addWidget(grdAusgabe);
    v->addLayout(totals);
    v->addLayout(buttons);
    connect(cmdZurueck, &QPushButton::clicked, this, &FrmStatistik::cmdZurueck_Click);
    connect(cmdDrucken, &QPushButton::clicked, this, &FrmStatistik::cmdDrucken_Click);
    connect(cmdHtmlTab, &QPushButton::clicked, this, &FrmStatistik::cmdHtmlTab_Click);
    connect(cmdHtmlDok, &QPushButton::clicked, this, &FrmStatistik::cmdHtmlDok_Click);
    return page;
}

// Sets the possible scope by the kind of the open area: "LV" offers circles and an entry for all
// of them, "KR" its own circle with that circle's clubs, and any other area its single club
// without a circle list.
void FrmStatistik::fillScopeLists() {
    const engine::Database& db = app_.db();
    lstKreis->clear();
    lstVerein->clear();
    const QString kz = app_.aktbereichkz.trimmed();
    if (kz == QLatin1String("LV")) {
        auto rows =
            db.query(QStringLiteral("SELECT sk, skbez FROM %1 WHERE sk > 0 AND sk <= 11 ORDER BY rowid")
                         .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("sk"))));
        if (!rows)
            ui::showErrorBox(rows.error(), QStringLiteral("frm_statistik.Init"));
        else
            for (const engine::Row& r : rows.value())
                lstKreis->addItem(r[1].toText(), r[0].toText());
        // Added and preselected even if the query failed. The club list stays empty here until the
        // user picks a circle.
        lstKreis->addItem(kAll, kAllCircles);
        lstKreis->setCurrentIndex(lstKreis->count() - 1);
        return;
    }
    // Only the first row of the table is read; it describes the open area itself.
    auto ve = db.query(QStringLiteral("SELECT venr, kurzbez1, kurzbez2, sk FROM %1 ORDER BY rowid LIMIT 1")
                           .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("ve"))));
    if (!ve) {
        ui::showErrorBox(ve.error(), QStringLiteral("frm_statistik.Init"));
        return;
    }
    const bool hasRow = !ve->empty();
    // An empty row stands in when the table has none. Its fields must not be read, so each access
    // below depends on hasRow.
    const engine::Row row = hasRow ? ve->front() : engine::Row{};
    if (kz == QLatin1String("KR")) {
        if (hasRow)
            lstKreis->addItem(row[0].toText().trimmed() + QStringLiteral(" - ") +
                                  clubName(row[1], row[2], true),
                              row[3].toText());
        // With no entry this is index -1, which means no selection.
        lstKreis->setCurrentIndex(lstKreis->count() - 1);
        fillClubs(hasRow ? row[3].toText() : QString());
        return;
    }
    // In a club's area there is nothing to choose. The hidden circle list also tells chooseKreis()
    // to leave the single club alone.
    lblKreis->hide();
    lstKreis->hide();
    if (hasRow) {
        lstVerein->addItem(row[0].toText().trimmed() + QStringLiteral(" - ") +
                               clubName(row[1], row[2], false),
                           row[0].toText());
        lstVerein->setCurrentIndex(0);
    }
}

// Lists the clubs of one circle, or of all circles for "99". Both limits on venr are exclusive, so
// 1100 and 7000 themselves are left out. Circle "3" adds "AND sk = ?" with the value 3.
void FrmStatistik::fillClubs(const QString& kreis) {
    lstVerein->clear();
    QString sql =
        QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM %1 WHERE venr > '1100' AND venr < '7000'")
            .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("lvve")));
    if (kreis != kAllCircles)
        sql += QStringLiteral(" AND sk = ?");
    // Must test the same condition as the SQL above, or the number of values would not fit the
    // number of placeholders.
    const std::vector<Value> params =
        kreis != kAllCircles ? std::vector<Value>{Value(kreis.trimmed().toLongLong())} : std::vector<Value>{};
    // The sort clause is added last, because the optional circle condition has to stand before it.
    auto rows = app_.db().query(sql + QStringLiteral(" ORDER BY venr"), params);
    if (!rows)
        ui::showErrorBox(rows.error(), QStringLiteral("frm_statistik.lstKreis"));
    else
        for (const engine::Row& r : rows.value())
            lstVerein->addItem(r[0].toText().trimmed() + QStringLiteral(" - ") + clubName(r[1], r[2], true),
                               r[0].toText());
    // Comes after the query and even after its error, so the list has at least this entry, and it
    // is preselected.
    lstVerein->addItem(kAll, kAllClubs);
    lstVerein->setCurrentIndex(lstVerein->count() - 1);
}

// Ignores a negative index, and also a hidden circle list, since a refill would replace the one
// club of a club's area.
void FrmStatistik::chooseKreis(int index) {
    if (index < 0 || lstKreis->isHidden())
        return;
    // Changes nothing when the combo box sent the signal, but keeps box and clubs in step when the
    // method is called directly.
    lstKreis->setCurrentIndex(index);
    fillClubs(lstKreis->itemData(index).toString());
}

// Reads the data values behind the entries and not the visible text, so "< Alle >" arrives as 99
// or 9999. A list without a selection gives an empty text.
StatScope FrmStatistik::scope() const {
    StatScope s;
    s.bereichkz = app_.aktbereichkz.trimmed();
    s.kreis = lstKreis->currentData().toString().trimmed();
    s.verein = lstVerein->currentData().toString().trimmed();
    s.austritte = optAustritte->isChecked();
    return s;
}

int FrmStatistik::page() const {
    // QStackedWidget counts from 0, the form's pages from 1.
    return pages->currentIndex() + 1;
}

bool FrmStatistik::m_erstellesql() {
    // The lists:: prefix selects the free function; without it the name would mean this method.
    // The current year goes along with the scope, which also carries the leavers option.
    if (engine::Status s = lists::m_erstellesql(*session_, scope(), QDate::currentDate().year()); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_statistik.m_erstellesql"));
        return false;
    }
    return true;
}

// The view lets go of the model before it is deleted. Calling this again does no harm, because
// model_ is then null and deleting null has no effect.
void FrmStatistik::unbindGrid() {
    grdAusgabe->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

// Needs the member query of m_erstellesql() to have run in the same session. On failure it shows
// the error and returns false with an empty grid, without changing the page.
bool FrmStatistik::m_berechnestatistik(int kind) {
    // The old model must be gone before curAusgabe is opened again below.
    unbindGrid();
    auto result = lists::m_berechnestatistik(*session_, kind);
    // out holds either the cursor or the first error, so a failed grouping, opening or appending
    // ends in the same error box. If out is good, result is good too and may be read.
    engine::Result<engine::Cursor*> out =
        result ? openWorkCursor(*session_, QStringLiteral("curAusgabe"), ausgabeFields())
               : engine::Result<engine::Cursor*>(result.error());
    if (out) {
        for (const StatRow& r : result->rows) {
            if (engine::Status s = (*out)->appendRow({{"bez", Value(r.bez)},
                                                      {"mann", Value(r.mann)},
                                                      {"frau", Value(r.frau)},
                                                      {"gesamt", Value(r.gesamt)},
                                                      {"mittel", Value(r.mittel)},
                                                      {"ug", Value(r.ug)},
                                                      {"og", Value(r.og)},
                                                      {"groupfield", Value(r.groupfield)}});
                !s) {
                // Turns out into a failure, which the check after the loop reports. The remaining
                // rows are skipped.
                out = s.error();
                break;
            }
        }
    }
    if (!out) {
        ui::showErrorBox(out.error(), QStringLiteral("frm_statistik.m_berechnestatistik"));
        return false;
    }
    (void)(*out)->goTop();
    // Built only when the rows are in and the cursor stands at the top. The form is its parent,
    // but unbindGrid() normally deletes it earlier.
    model_ = new AusgabeModel(**out, this);
    // Only these five fields are shown; ug, og, groupfield and the print texts stay in the cursor.
    // "bez" must remain first, because AusgabeModel treats column 0 as text.
    model_->setColumns({"bez", "mann", "frau", "gesamt", "mittel"},
                       {QStringLiteral("Gruppe"), QStringLiteral("Männlich"), QStringLiteral("Weiblich"),
                        QStringLiteral("Gesamt"), QStringLiteral("D.-Alter")});
    model_->setReadOnly(true);
    grdAusgabe->setModel(model_);
    const QLocale german(QLocale::German);
    // The totals come from the grouping result and are not added up from the grid.
    txtSumMann->setText(german.toString(result->mann));
    txtSumFrau->setText(german.toString(result->frau));
    txtSumGesamt->setText(german.toString(result->gesamt));
    txtSumMittel->setText(german.toString(result->mittel));
    // The caption shows codes, not names: with everything selected it ends in "Kreis - 99 / Verein
    // - 9999". No value follows "Bezirk".
    const StatScope s = scope();
    setWindowTitle(QStringLiteral("Statistik - ") + statKindName(kind) + QStringLiteral("  / Bezirk - ") +
                   QStringLiteral(" / Kreis - ") + s.kreis + QStringLiteral(" / Verein - ") + s.verein);
    pages->setCurrentIndex(1);
    return true;
}

// Runs the query anew each time, so a changed scope or leavers option takes effect. If it fails,
// the grouping is not tried.
void FrmStatistik::cmdAusfuehren_Click() {
    if (m_erstellesql())
        m_berechnestatistik(optStatistik->checkedId());
}

// The widgets of page 1 are not touched, so the user finds the earlier choices again.
void FrmStatistik::cmdZurueck_Click() {
    unbindGrid();
    pages->setCurrentIndex(0);
}

// Prints the rows of the last calculation. Before the first one there is no curAusgabe, and the
// click does nothing.
void FrmStatistik::cmdDrucken_Click() {
    engine::Cursor* out = session_->cursor(QStringLiteral("curAusgabe"));
    if (!out)
        return;
    // The selection texts are written into the first row, so the cursor must stand there. An empty
    // result has no row to take them, and this step is skipped.
    if (out->goTop().ok() && !out->eof()) {
        const bool krit = optPrintKrit->isChecked();
        const QString kr = krit ? QStringLiteral("Kreis - ") + lstKreis->currentText().trimmed() : QString();
        const QString ve =
            krit ? QStringLiteral("Verein - ") + lstVerein->currentText().trimmed() : QString();
        // With the option off, empty texts are written, which clears those of an earlier printout.
        // The first entry names std::pair so that the other braced entries get their type.
        for (const auto& [field, text] : {std::pair{"ListBE", QString()}, {"ListKR", kr}, {"ListVE", ve}})
            if (engine::Status s = out->set(QString::fromUtf8(field), Value(text)); !s) {
                ui::showErrorBox(s.error(), QStringLiteral("frm_statistik.cmdDrucken"));
                return;
            }
    }
    const report::CursorSource data(*out);
    forms::printList(QStringLiteral("statistik"), QStringLiteral("statistik.pdf"), data,
                     forms::clubContext(app_.db()));
}

// Copies the group and the three counts into a new curHTML; the average age is left out. Returns
// false without a message if nothing has been calculated yet, and an empty curAusgabe gives an
// empty curHTML and true.
bool FrmStatistik::m_createhtmlcursor() {
    engine::Cursor* out = session_->cursor(QStringLiteral("curAusgabe"));
    if (!out)
        return false;
    using namespace engine;
    auto html = openWorkCursor(*session_, QStringLiteral("curHTML"),
                               {C("Gruppe", 50), I("Männlich"), I("Weiblich"), I("Gesamt")});
    // One status runs through the whole copy: a failed opening, goTop() or skip() ends the loop
    // and reaches the check below it.
    Status s = html ? out->goTop() : Status(html.error());
    for (; s && !out->eof(); s = out->skip()) {
        s = (*html)->appendRow({{"Gruppe", out->value("bez")},
                                {"Männlich", out->value("mann")},
                                {"Weiblich", out->value("frau")},
                                {"Gesamt", out->value("gesamt")}});
        // The break is needed because the loop's own step would assign the result of skip() to s
        // and lose the error.
        if (!s)
            break;
    }
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_statistik.m_createhtmlcursor"));
        return false;
    }
    return true;
}

// Explains the use first, then puts the table on the clipboard, replacing what was there. If the
// cursor cannot be built, the clipboard stays as it was.
void FrmStatistik::cmdHtmlTab_Click() {
    ui::messageBox(QStringLiteral("Diese Funktion erzeugt eine HTML-Tabelle.\nDiese kann in ein beliebiges "
                                  "HTML-Dokument\neingefügt werden.\n\nZum Einfügen verwenden Sie die "
                                  "Funktion\nBearbeiten->Einfügen\noder die Tastenfunktion [STRG] [V]"),
                   kHtmlCaption, ui::Icon::Information);
    if (!m_createhtmlcursor())
        return;
    QGuiApplication::clipboard()->setText(
        forms::Cursotohtml().createhtml(*session_, QStringLiteral("curHTML")));
    ui::messageBox(QStringLiteral("HTML-Tabelle in die Zwischenablage kopiert."), kHtmlCaption,
                   ui::Icon::Information);
}

// Builds curHTML again, so it does not depend on the table button having been used. The table is
// made first, then wrapped as a page, then written to a file.
void FrmStatistik::cmdHtmlDok_Click() {
    if (!m_createhtmlcursor())
        return;
    const forms::Cursotohtml html;
    const QString page = html.createhtmlbody(html.createhtml(*session_, QStringLiteral("curHTML")));
    // The success message depends on the file call returning true; otherwise the method ends
    // without a message of its own.
    if (html.createhtmlfile(page))
        ui::messageBox(QStringLiteral("HTML-Dokument gespeichert."), QStringLiteral("HTML-Dokument"),
                       ui::Icon::Information);
}

} // namespace lists
