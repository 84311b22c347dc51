/*
 * Leads the user through four pages (address pool, filter, sort fields, label sheet) and turns the
 * choices into a preview of filled address labels. choosePool feeds both the filter builder and
 * the sort list, so the pool has to come first. chooseSheet sets the limits for the start row and
 * column, and the miniature shows the resulting start label. cmdFertig_Click builds the query,
 * opens `cTmpEtikett`, fills `cNowEtikett` from it, writes the fitted layout and opens the
 * preview. Both cursors live in the window's own data session under fixed names, so they are
 * closed before and after a run.
 */
#include "lists/frm_etikett_print.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "forms/controls.h"
#include "forms/report_direct.h"
#include "lists/etikett_query.h"
#include "report/CursorSource.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lists {

namespace {

const QString kError = QStringLiteral("Fehler");
const QString kCaption = QStringLiteral("Gewählter Adresspool ==> ");
// Item data role under which a sort field keeps its key; the list shows only the caption, and the
// query needs the key.
constexpr int kKeyRole = Qt::UserRole;

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QListWidget* list(const QString& name, QWidget* parent) {
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

void error(const QString& text) {
    ui::messageBox(text, kError, ui::Icon::Information);
}

// A measure in whole pixels of the miniature (5 per cm), cut.
int pixels(qint64 measure) {
    // Multiplies before dividing, so the fraction of a centimetre still counts: 2.5 cm gives 12
    // pixels, not 10.
    return int(measure * 5 / kMeasureUnit);
}

} // namespace

EtikettMiniatur::EtikettMiniatur(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Vorschau"));
    // An A4 sheet at 5 pixels per cm: 21 cm give 105, 29.7 cm give 148.5, rounded up to 149.
    // sizeHint() in the header repeats these numbers, so change both together.
    setFixedSize(105, 149);
}

// Rebuilds the boxes row by row from the left, so that the box at index i is label number i + 1,
// the same count as startLabel() uses. A null sheet leaves the miniature without boxes.
void EtikettMiniatur::setSheet(const Etikett* sheet) {
    boxes_.clear();
    if (sheet) {
        const int rows = rowsPerSheet(*sheet);
        const int w = pixels(sheet->e_breit), h = pixels(sheet->e_hoch);
        // The step is the sum of two measures that are cut separately, which keeps all gaps
        // equally wide. A width of 7 cm and a gap of 0.25 cm give 35 + 1 = 36 pixels.
        const int stepX = w + pixels(sheet->e_leer_s), stepY = h + pixels(sheet->e_leer_z);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < sheet->e_spalten; ++c)
                boxes_.emplace_back(pixels(sheet->e_links) + c * stepX, pixels(sheet->e_oben) + r * stepY, w,
                                    h);
    }
    update();
}

// The number is not checked against the boxes; one beyond the last box simply leaves no box white.
void EtikettMiniatur::setStart(int number) {
    start_ = number;
    update();
}

void EtikettMiniatur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // Qt draws the right and bottom edge of a rectangle outline one pixel outside it, so it is
    // made one pixel smaller to stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont small = font();
    small.setPixelSize(6);
    p.setFont(small);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const QRect& b = boxes_[i];
        // The index counts from 0 and label numbers from 1. The start label is filled white, the
        // others grey.
        p.fillRect(b, int(i) + 1 == start_ ? QColor(Qt::white) : QColor(236, 233, 216));
        p.drawRect(b);
        p.drawText(b, Qt::AlignCenter, QString::number(i + 1));
    }
}

// Makes the sheet table ready before reading it, and builds the window only when both steps
// succeed. The window gets no parent here, so no Qt parent deletes it.
FrmEtikettPrint* FrmEtikettPrint::create(app::App& app) {
    engine::Status s = ensure_etikett(app.db());
    // Carries an error of the first step over into the result type of the second, so that one
    // check and one error box serve both.
    auto sheets = s ? etikett_rows(app.db()) : engine::Result<std::vector<Etikett>>(s.error());
    if (!sheets) {
        ui::showErrorBox(sheets.error(), QStringLiteral("frm_etikett_print.Init"));
        return nullptr;
    }
    return new FrmEtikettPrint(app, std::move(sheets.value()));
}

// `sheets_` is filled in the initializer list because buildSheet() already reads it. The wizard
// buttons must exist before showPage(1), which switches them.
FrmEtikettPrint::FrmEtikettPrint(app::App& app, std::vector<Etikett> sheets)
    : app_(app), session_(std::make_unique<engine::DataSession>(app.db())), sheets_(std::move(sheets)) {
    setObjectName(QStringLiteral("frm_etikett_print"));
    setWindowTitle(kCaption + QStringLiteral("Unbekannt"));
    pages = new QStackedWidget(this);
    // The order of these addWidget calls is the page order: page n lies at index n - 1, and page()
    // and showPage() rely on it.
    pages->addWidget(buildPool());
    builder = new forms::FilterBuilder(app_.db(), datastore::area_table, this,
                                       forms::FilterBuilder::Variant::Label);
    pages->addWidget(builder);
    pages->addWidget(buildSort());
    pages->addWidget(buildSheet());

    cmdZurueck = button(QStringLiteral("cmdZurueck"), QStringLiteral("Zurück"), this);
    cmdWeiter = button(QStringLiteral("cmdWeiter"), QStringLiteral("Weiter"), this);
    cmdFertig = button(QStringLiteral("cmdFertig"), QStringLiteral("Fertig"), this);
    cmdSchrift = button(QStringLiteral("cmdSchrift"), QStringLiteral("Schrift..."), this);
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* row = new QHBoxLayout;
    row->addWidget(cmdSchrift);
    row->addStretch(1);
    for (QPushButton* b : {cmdZurueck, cmdWeiter, cmdFertig, static_cast<QPushButton*>(close)})
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(row);
    connect(cmdZurueck, &QPushButton::clicked, this, &FrmEtikettPrint::cmdZurueck_Click);
    connect(cmdWeiter, &QPushButton::clicked, this, &FrmEtikettPrint::cmdWeiter_Click);
    connect(cmdFertig, &QPushButton::clicked, this, &FrmEtikettPrint::cmdFertig_Click);
    connect(cmdSchrift, &QPushButton::clicked, this, &FrmEtikettPrint::cmdSchrift_Click);
    // Nothing can be done until a pool is chosen: choosePool enables "Weiter", and page 4 enables
    // "Fertig".
    cmdZurueck->setEnabled(false);
    cmdWeiter->setEnabled(false);
    cmdFertig->setEnabled(false);

    // The same pool name stands in many field rows, hence DISTINCT. If the query fails, the window
    // still opens after the error box, with an empty pool list.
    auto pools =
        app_.db().query(QStringLiteral("SELECT DISTINCT langbez FROM %1 WHERE for_adr = 1 ORDER BY langbez")
                            .arg(engine::qualified(engine::kSysSchema, QStringLiteral("tblfields"))));
    if (!pools)
        ui::showErrorBox(pools.error(), QStringLiteral("frm_etikett_print.Init"));
    else
        for (const engine::Row& r : pools.value())
            _aadresspools << r[0].toText();
    lstAdressPools->addItems(_aadresspools);
    showPage(1);
}

FrmEtikettPrint::~FrmEtikettPrint() = default;

QWidget* FrmEtikettPrint::buildPool() {
    auto* page = new QWidget(this);
    lstAdressPools = list(QStringLiteral("lstAdressPools"), page);
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(
        QStringLiteral("1. Wählen Sie den Adresspool, aus dem Etiketten erstellt werden sollen."), page));
    v->addWidget(new QLabel(QStringLiteral("Adresspools..."), page));
    v->addWidget(lstAdressPools);
    // itemClicked comes from a mouse click and not from setCurrentItem, so choosePool can select
    // the entry itself without being called again.
    connect(lstAdressPools, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { choosePool(i->text()); });
    return page;
}

QWidget* FrmEtikettPrint::buildSort() {
    auto* page = new QWidget(this);
    lstAllFields = list(QStringLiteral("lstAllFields"), page);
    lstOrderFields = list(QStringLiteral("lstOrderFields"), page);
    // The user can drag the chosen fields into another order. cmdFertig_Click reads the list from
    // top to bottom, so the topmost field is the first sort key.
    lstOrderFields->setDragDropMode(QAbstractItemView::InternalMove);
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("Hinzufügen"), page);
    cmdRemove = button(QStringLiteral("cmdRemove"), QStringLiteral("Entfernen"), page);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    optAufsteigend = new QRadioButton(QStringLiteral("Aufsteigend"), page);
    optAufsteigend->setObjectName(QStringLiteral("optAufsteigend"));
    optAbsteigend = new QRadioButton(QStringLiteral("Absteigend"), page);
    optAbsteigend->setObjectName(QStringLiteral("optAbsteigend"));
    optAufsteigend->setChecked(true);
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new QLabel(QStringLiteral("3. Wählen Sie die Felder, nach denen die Ausgabe sortiert werden soll."),
                   page),
        0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Verfügbare Felder"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Gewählte Felder"), page), 1, 2);
    grid->addWidget(lstAllFields, 2, 0, 2, 1);
    grid->addWidget(cmdAdd, 2, 1);
    grid->addWidget(cmdRemove, 3, 1);
    grid->addWidget(lstOrderFields, 2, 2, 2, 1);
    grid->addWidget(optAufsteigend, 4, 0);
    grid->addWidget(optAbsteigend, 4, 2);
    // Only a click in the list enables "Hinzufügen"; choosePool disables it again when the fields
    // change.
    connect(lstAllFields, &QListWidget::itemClicked, this, [this] { cmdAdd->setEnabled(true); });
    connect(cmdAdd, &QPushButton::clicked, this, &FrmEtikettPrint::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &FrmEtikettPrint::cmdRemove_Click);
    return page;
}

QWidget* FrmEtikettPrint::buildSheet() {
    auto* page = new QWidget(this);
    lstEtiketten = new QTreeWidget(page);
    lstEtiketten->setObjectName(QStringLiteral("lstEtiketten"));
    lstEtiketten->setRootIsDecorated(false);
    lstEtiketten->setHeaderLabels(
        {QStringLiteral("Bezeichnung"), QStringLiteral("Abmessung"), QStringLiteral("Spalten")});
    // The tree lists the sheets in the order of `sheets_` and is not sorted, because
    // currentSheet() and chooseSheet() use the tree index as index into the vector.
    for (const Etikett& e : sheets_)
        lstEtiketten->addTopLevelItem(
            new QTreeWidgetItem({e.e_name, e.e_abmess, QString::number(e.e_spalten)}));
    miniatur = new EtikettMiniatur(page);
    spnZeile = new QSpinBox(page);
    spnZeile->setObjectName(QStringLiteral("spnZeile"));
    spnSpalte = new QSpinBox(page);
    spnSpalte->setObjectName(QStringLiteral("spnSpalte"));
    // Until a sheet is chosen only row 1 and column 1 can be set; chooseSheet widens the ranges.
    for (QSpinBox* s : {spnZeile, spnSpalte})
        s->setRange(1, 1);
    auto* order = new QGroupBox(QStringLiteral("Ausrichtung"), page);
    auto* orderRows = new QVBoxLayout(order);
    optAusrichtung = new QButtonGroup(page);
    auto* across = new QRadioButton(QStringLiteral("Horizontal"), order);
    across->setObjectName(QStringLiteral("optHorizontal"));
    auto* down = new QRadioButton(QStringLiteral("Vertikal"), order);
    down->setObjectName(QStringLiteral("optVertikal"));
    // The ids are what horizontal() asks for: 1 fills the sheet across, 2 fills it down.
    optAusrichtung->addButton(across, 1);
    optAusrichtung->addButton(down, 2);
    down->setChecked(true);
    imgAusrichtung = new QLabel(order);
    imgAusrichtung->setObjectName(QStringLiteral("imgAusrichtung"));
    orderRows->addWidget(across);
    orderRows->addWidget(down);
    orderRows->addWidget(imgAusrichtung);
    txtAbsender = new forms::txt(page);
    txtAbsender->setObjectName(QStringLiteral("txtAbsender"));
    cmdAbsender = button(QStringLiteral("cmdAbsender"), QStringLiteral("..."), page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new QLabel(
            QStringLiteral("4. Wählen Sie das Etikett, auf das die Adressdaten ausgegeben werden sollen."),
            page),
        0, 0, 1, 4);
    grid->addWidget(lstEtiketten, 1, 0, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vorschau..."), page), 1, 2);
    grid->addWidget(miniatur, 2, 2, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ab Zeile"), page), 2, 3);
    grid->addWidget(spnZeile, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Ab Spalte"), page), 3, 3);
    grid->addWidget(spnSpalte, 3, 4);
    grid->addWidget(order, 4, 3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Absender..."), page), 5, 0);
    grid->addWidget(txtAbsender, 5, 1, 1, 3);
    grid->addWidget(cmdAbsender, 5, 4);

    connect(lstEtiketten, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { chooseSheet(lstEtiketten->indexOfTopLevelItem(i)); });
    connect(spnZeile, &QSpinBox::valueChanged, this, [this] { markStart(); });
    connect(spnSpalte, &QSpinBox::valueChanged, this, [this] { markStart(); });
    connect(optAusrichtung, &QButtonGroup::idClicked, this, [this] { showOrderPicture(); });
    connect(cmdAbsender, &QPushButton::clicked, this, &FrmEtikettPrint::cmdAbsender_Click);
    // idClicked reports only clicks by the user, so the picture for the preset "Vertikal" has to
    // be set once by hand.
    showOrderPicture();
    return page;
}

int FrmEtikettPrint::page() const {
    return pages->currentIndex() + 1;
}

bool FrmEtikettPrint::horizontal() const {
    return optAusrichtung->checkedId() == 1;
}

void FrmEtikettPrint::showOrderPicture() {
    imgAusrichtung->setText(horizontal() ? QStringLiteral("1 → 2 → 3\n4 → 5 → 6")
                                         : QStringLiteral("1   3   5\n↓   ↓   ↓\n2   4   6"));
}

// Without a selected row the tree index is -1 and the result is nullptr. The pointer leads into
// `sheets_`, which stays unchanged after construction, so it holds as long as the window does.
const Etikett* FrmEtikettPrint::currentSheet() const {
    const int i = lstEtiketten->indexOfTopLevelItem(lstEtiketten->currentItem());
    return i >= 0 && i < int(sheets_.size()) ? &sheets_[size_t(i)] : nullptr;
}

// Counts across the rows whatever the fill order is, as the miniature does. With 3 columns, row 2
// and column 3 give (2 - 1) * 3 + 3 = 6. Without a sheet one column is assumed.
int FrmEtikettPrint::startLabel() const {
    const Etikett* e = currentSheet();
    return (spnZeile->value() - 1) * (e ? e->e_spalten : 1) + spnSpalte->value();
}

// Both the writing of the layout and the preview ask here for the path, so they work on the same
// file.
QString FrmEtikettPrint::tmpEtikettFile() const {
    return QDir(tmpEtikettFolder()).filePath(QStringLiteral("TmpEtikett.json"));
}

// Takes the page number from 1 to 4 and sets only the buttons that change on that page. "Zurück"
// is switched on by cmdWeiter_Click, since a page above 1 is first reached from there.
void FrmEtikettPrint::showPage(int n) {
    pages->setCurrentIndex(n - 1);
    switch (n) {
    case 1:
        cmdZurueck->setEnabled(false);
        break;
    case 2:
        builder->activate();
        break;
    case 3:
        // Needed on the way back from page 4, which switches "Weiter" off.
        cmdWeiter->setEnabled(true);
        break;
    case 4:
        cmdWeiter->setEnabled(false);
        // No later page change disables "Fertig" again, so after the first visit to page 4 it also
        // works from the earlier pages.
        cmdFertig->setEnabled(true);
        break;
    default:
        break;
    }
}

// Sets up everything that depends on the pool: the title, the fields of the filter builder and the
// sort list. A filter or sort order from an earlier pool is dropped, because its fields need not
// exist in the new one.
void FrmEtikettPrint::choosePool(const QString& poolName) {
    const auto found = lstAdressPools->findItems(poolName, Qt::MatchExactly);
    if (!found.isEmpty())
        lstAdressPools->setCurrentItem(found.front());
    pool_ = poolName;
    setWindowTitle(kCaption + poolName);
    std::vector<forms::FilterField> fields;
    // Trailing blanks are cut on both sides of the comparison, so a padded name in the table still
    // matches the list entry.
    auto rows =
        app_.db().query(QStringLiteral("SELECT feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ FROM %1"
                                       " WHERE rtrim(langbez, ' ') = ? AND for_adr = 1 ORDER BY feld_lang")
                            .arg(engine::qualified(engine::kSysSchema, QStringLiteral("tblfields"))),
                        {engine::Value(engine::rtrimBlanks(poolName))});
    if (!rows)
        ui::showErrorBox(rows.error(), QStringLiteral("frm_etikett_print.lstAdressPools"));
    else
        for (const engine::Row& r : rows.value())
            fields.push_back({r[0].toText(), r[1].toText(), r[2].toText(), r[3].toText(), r[4].toText()});
    // After a failed query this hands over an empty list, so no fields of the earlier pool remain
    // in the builder.
    builder->setFields(std::move(fields));
    cmdWeiter->setEnabled(true);
    lstAllFields->clear();
    lstOrderFields->clear();
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    for (const LabelSortField& f : labelSortFields(poolName)) {
        auto* item = new QListWidgetItem(f.caption);
        // The key travels with the item when it moves between the two lists, and cmdFertig_Click
        // reads it from there.
        item->setData(kKeyRole, f.key);
        lstAllFields->addItem(item);
    }
    builder->reset();
}

// An unfinished filter condition holds the user on page 2, because its text later goes into the
// address query as it stands.
void FrmEtikettPrint::cmdWeiter_Click() {
    if (page() == 2 && forms::filterTextIsOpen(builder->filterText())) {
        error(QStringLiteral("Filterbedingung nicht abgeschlossen."));
        return;
    }
    if (page() >= 4)
        return;
    showPage(page() + 1);
    cmdZurueck->setEnabled(true);
}

void FrmEtikettPrint::cmdZurueck_Click() {
    if (page() > 1)
        showPage(page() - 1);
}

void FrmEtikettPrint::cmdAdd_Click() {
    // A current item need not be selected, for instance after a deselection, so both are checked
    // before it is moved.
    QListWidgetItem* item = lstAllFields->currentItem();
    if (!item || !item->isSelected())
        return;
    // takeItem releases the item from its list and addItem hands it to the other one, so it is
    // neither copied nor left without an owner.
    lstOrderFields->addItem(lstAllFields->takeItem(lstAllFields->row(item)));
    cmdRemove->setEnabled(true);
}

void FrmEtikettPrint::cmdRemove_Click() {
    QListWidgetItem* item = lstOrderFields->currentItem();
    if (!item || !item->isSelected())
        return;
    // The field goes to the end of the available fields, not back to its old place.
    lstAllFields->addItem(lstOrderFields->takeItem(lstOrderFields->row(item)));
    if (lstOrderFields->count() == 0)
        cmdRemove->setEnabled(false);
}

// An index outside the list changes nothing. Otherwise the start label goes back to row 1, column
// 1, since the old position may not exist on the new sheet.
void FrmEtikettPrint::chooseSheet(int index) {
    if (index < 0 || index >= int(sheets_.size()))
        return;
    lstEtiketten->setCurrentItem(lstEtiketten->topLevelItem(index));
    const Etikett& e = sheets_[size_t(index)];
    const int rows = rowsPerSheet(e);
    _anzahletiketten = rows * e.e_spalten;
    miniatur->setSheet(&e);
    // Changing ranges and values would call markStart several times with half-updated boxes. The
    // signals are held back and markStart runs once at the end.
    const QSignalBlocker zeile(spnZeile), spalte(spnSpalte);
    // Keeps at least row 1 selectable when the sheet gives no full row; cmdFertig_Click is where
    // such a sheet is turned down.
    spnZeile->setRange(1, std::max(1, rows));
    spnSpalte->setRange(1, std::max(1, e.e_spalten));
    spnZeile->setValue(1);
    spnSpalte->setValue(1);
    markStart();
}

void FrmEtikettPrint::markStart() {
    miniatur->setStart(startLabel());
}

// The proposed line replaces whatever stands in the sender box. If no line can be formed, the box
// keeps its text.
void FrmEtikettPrint::cmdAbsender_Click() {
    const auto line = senderLine(clubSender(app_.db()));
    if (!line) {
        error(
            QStringLiteral("Absenderdaten nicht verfügbar.\n\nBitte prüfen Sie die Daten Ihres Vereines..."));
        return;
    }
    txtAbsender->setText(*line);
}

void FrmEtikettPrint::cmdSchrift_Click() {
    const auto chosen = ui::Dialogs::instance().chooseFont(QFont(QStringLiteral("Times New Roman"), 9),
                                                           QStringLiteral("Schrift"));
    if (!chosen) {
        // Cancelling also drops a font chosen earlier, so the next layout is written without a
        // font of its own.
        _new_font = false;
        return;
    }
    _font_face = chosen->family();
    // Fractions of a point are cut: 10.5 becomes 10.
    _font_size = int(chosen->pointSizeF());
    // Bold counts 1 and italic 2, so bold italic gives 3.
    _font_style = (chosen->bold() ? 1 : 0) + (chosen->italic() ? 2 : 0);
    _new_font = true;
}

// Expects `cNowEtikett` to be filled already, because its rows are handed to the layout writer.
// cmdFertig_Click therefore calls it only after fillNowEtikett.
bool FrmEtikettPrint::_create_tmp_etikett() {
    const Etikett* sheet = currentSheet();
    if (!sheet)
        return false;
    std::optional<LabelFont> font;
    if (_new_font)
        font = LabelFont{_font_face, _font_size, _font_style};
    // The source must live until writeTmpEtikett returns, as only its address is passed. Without
    // an open cursor a null pointer goes in.
    std::optional<report::CursorSource> rows;
    if (const engine::Cursor* now = session_->cursor(QStringLiteral("cNowEtikett")))
        rows.emplace(*now);
    switch (writeTmpEtikett(app_.akt_report_dir, tmpEtikettFile(), *sheet, horizontal(), font,
                            rows ? &*rows : nullptr)) {
    case LabelLayoutResult::Done:
        return true;
    case LabelLayoutResult::BaseMissing:
        error(QStringLiteral("Original-Etikett nicht verfügbar."));
        return false;
    case LabelLayoutResult::BadRecord:
        error(QStringLiteral("Fehlerhafte Etiketten-Datei."));
        return false;
    case LabelLayoutResult::TooSmall:
        error(QStringLiteral("Die Adresszeilen passen nicht in die Höhe des Etiketts."));
        return false;
    case LabelLayoutResult::WriteFailed:
        // No message of its own here; cmdFertig_Click reports every false with a general one.
        return false;
    }
    return false;
}

// Runs at the start of each run too, when the cursors may not have been opened yet.
void FrmEtikettPrint::closeRunCursors() {
    session_->close(QStringLiteral("cTmpEtikett"));
    session_->close(QStringLiteral("cNowEtikett"));
}

// Checks the sheet first, then chains query, address cursor and label cursor. Each exit after the
// cursors were touched closes them again.
void FrmEtikettPrint::cmdFertig_Click() {
    const Etikett* sheet = currentSheet();
    if (!sheet) {
        error(QStringLiteral("Kein Etikett gewählt."));
        return;
    }
    if (!fitsOneRow(*sheet)) {
        error(QStringLiteral("Das Etikett passt nicht auf ein A4-Blatt."));
        return;
    }
    // Without a field picked in the filter builder the first field of the pool stands in, because
    // the query takes its `kurzbez` from a field. With no fields at all an empty string is passed.
    const forms::FilterField* field = builder->currentField();
    if (!field && !builder->_atabellenfelder().empty())
        field = &builder->_atabellenfelder().front();
    QStringList sortKeys;
    for (int i = 0; i < lstOrderFields->count(); ++i)
        sortKeys << lstOrderFields->item(i)->data(kKeyRole).toString();
    auto query = labelAddressQuery(field ? field->kurzbez : QString(), builder->filterText(), sortKeys,
                                   optAbsteigend->isChecked(), QDate::currentDate().year());
    closeRunCursors();
    // Each step runs only if the one before succeeded and otherwise passes its error on, so the
    // single check of `labels` covers all three.
    engine::Result<engine::Cursor*> addresses =
        query ? session_->openQuery(*query, QStringLiteral("cTmpEtikett"))
              : engine::Result<engine::Cursor*>(query.error());
    engine::Result<engine::Cursor*> labels =
        addresses ? fillNowEtikett(*session_, **addresses,
                                   blankLabels(horizontal(), rowsPerSheet(*sheet), sheet->e_spalten,
                                               spnZeile->value(), spnSpalte->value()),
                                   txtAbsender->text())
                  : addresses;
    if (!labels) {
        ui::showErrorBox(labels.error(), QStringLiteral("frm_etikett_print.cmdFertig"));
        closeRunCursors();
        return;
    }
    if (!_create_tmp_etikett()) {
        error(QStringLiteral("Etikett konnte nicht erstellt werden."));
        closeRunCursors();
        return;
    }
    // Reads from the open `cNowEtikett`, so the cursors may be closed only after the preview call
    // has returned.
    const report::CursorSource data(**labels);
    forms::previewLayoutFile(tmpEtikettFile(), data, {}, this);
    closeRunCursors();
}

} // namespace lists
