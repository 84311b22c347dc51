/*
 * Keeps the list of label sheets and lets the user add, change and delete them, in one dialog with
 * two stacked pages. The tree on the list page shows `rows_` in the same order, so a tree index
 * finds its row. "Neu" and "Bearbeiten" note which id is edited and whether there is anything to
 * save, then fill the edit page. Saving reads the boxes back through typed(), checks the fit on
 * A4, writes the row and reads the list again.
 */
#include "lists/frm_etikett_sel.h"

#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lists {

namespace {

const QString kListCaption = QStringLiteral("Etiketten...");
const QString kEditCaption = QStringLiteral("Etikettendefinition bearbeiten...");

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Makes the sheet table ready first, as the constructor reads it at once. On failure the error box
// is shown and the caller gets nullptr.
FrmEtikettSel* FrmEtikettSel::create(engine::Database& db) {
    if (engine::Status s = ensure_etikett(db); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_etikett_sel.Init"));
        return nullptr;
    }
    return new FrmEtikettSel(db);
}

FrmEtikettSel::FrmEtikettSel(engine::Database& db) : db_(db) {
    setObjectName(QStringLiteral("frm_etikett_sel"));
    windows = new QStackedWidget(this);
    // The list page must be added first: showList, showEdit and editing() use index 0 for the list
    // and 1 for the edit page.
    windows->addWidget(buildList());
    windows->addWidget(buildEdit());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(windows);
    // Needs the tree that buildList has created, so it cannot move above the pages.
    fillList();
    showList();
}

QWidget* FrmEtikettSel::buildList() {
    auto* page = new QWidget(this);
    lstEtiketten = new QTreeWidget(page);
    lstEtiketten->setObjectName(QStringLiteral("lstEtiketten"));
    lstEtiketten->setRootIsDecorated(false);
    lstEtiketten->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Abmessung"), QStringLiteral("Spalten")});
    cmdNeu = button(QStringLiteral("cmdNeu"), QStringLiteral("Neu"), page);
    cmdBearbeiten = button(QStringLiteral("cmdBearbeiten"), QStringLiteral("Bearbeiten"), page);
    cmdLoeschen = button(QStringLiteral("cmdLoeschen"), QStringLiteral("Löschen"), page);
    cmdClose = new forms::cmd_exit(page);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Leaves the whole dialog at once, without the close box's question.
    cmdClose->setClick([this] {
        // The flag is set only while closeForm runs, so a later close by other means asks its
        // question again.
        closeQuietly_ = true;
        cmdClose->closeForm();
        closeQuietly_ = false;
    });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdNeu, cmdBearbeiten, cmdLoeschen})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(page);
    v->addWidget(lstEtiketten);
    v->addLayout(buttons);
    connect(cmdNeu, &QPushButton::clicked, this, &FrmEtikettSel::cmdNeu_Click);
    connect(cmdBearbeiten, &QPushButton::clicked, this, &FrmEtikettSel::cmdBearbeiten_Click);
    connect(cmdLoeschen, &QPushButton::clicked, this, &FrmEtikettSel::cmdLoeschen_Click);
    return page;
}

QWidget* FrmEtikettSel::buildEdit() {
    auto* page = new QWidget(this);
    // Makes one of the six centimetre boxes, all with the same input rule. The rule also accepts
    // an empty text or a lone separator, so typed() has to cope with both.
    auto measure = [page](const char* name) {
        auto* t = new forms::txt(page);
        t->setObjectName(QString::fromUtf8(name));
        // At most two digits before and four after the decimal separator.
        t->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^\\d{0,2}([.,]\\d{0,4})?$")), t));
        return t;
    };
    txt_e_name = new forms::txt(page);
    txt_e_name->setObjectName(QStringLiteral("txt_e_name"));
    txt_e_abmess = new forms::txt_reo(page);
    txt_e_abmess->setObjectName(QStringLiteral("txt_e_abmess"));
    spn_e_spalten = new QSpinBox(page);
    spn_e_spalten->setObjectName(QStringLiteral("spn_e_spalten"));
    // A spin box pulls values into its range: a stored count above 20 is shown as 20, and saving
    // would then write 20.
    spn_e_spalten->setRange(1, 20);
    txt_e_breit = measure("txt_e_breit");
    txt_e_hoch = measure("txt_e_hoch");
    txt_e_links = measure("txt_e_links");
    txt_e_oben = measure("txt_e_oben");
    txt_e_leer_s = measure("txt_e_leer_s");
    txt_e_leer_z = measure("txt_e_leer_z");
    cmdSpeichern = button(QStringLiteral("cmdSpeichern"), QStringLiteral("Speichern"), page);
    cmdAbbrechen = button(QStringLiteral("cmdAbbrechen"), QStringLiteral("Abbrechen"), page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Bezeichnung"), page), 0, 0);
    grid->addWidget(txt_e_name, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Abmessung"), page), 1, 0);
    grid->addWidget(txt_e_abmess, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Anzahl Spalten"), page), 1, 2);
    grid->addWidget(spn_e_spalten, 1, 3);
    // The sheet drawing: each box stands where its distance lies on the sheet.
    auto* sheet = new forms::rahmen_3d(page);
    auto* s = new QGridLayout(sheet);
    s->addWidget(new QLabel(QStringLiteral("Rand oben ↓"), sheet), 0, 1);
    s->addWidget(txt_e_oben, 0, 2);
    s->addWidget(new QLabel(QStringLiteral("Rand links →"), sheet), 1, 0);
    s->addWidget(txt_e_links, 2, 0);
    s->addWidget(new QLabel(QStringLiteral("Etikett: Breite ↔"), sheet), 1, 1);
    s->addWidget(txt_e_breit, 1, 2);
    s->addWidget(new QLabel(QStringLiteral("Höhe ↕"), sheet), 2, 1);
    s->addWidget(txt_e_hoch, 2, 2);
    s->addWidget(new QLabel(QStringLiteral("Abstand Spalten ↔"), sheet), 1, 3);
    s->addWidget(txt_e_leer_s, 1, 4);
    s->addWidget(new QLabel(QStringLiteral("Abstand Zeilen ↕"), sheet), 3, 1);
    s->addWidget(txt_e_leer_z, 3, 2);
    grid->addWidget(sheet, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Eingabe der Abmessungen in cm."), page), 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdAbbrechen);
    grid->addLayout(buttons, 4, 0, 1, 4);

    // textEdited reports typing only, not setText. The stored dimension text therefore stays as
    // loaded until the user changes width or height.
    connect(txt_e_breit, &QLineEdit::textEdited, this, [this] { regenerateDimension(); });
    connect(txt_e_hoch, &QLineEdit::textEdited, this, [this] { regenerateDimension(); });
    connect(cmdSpeichern, &QPushButton::clicked, this, &FrmEtikettSel::cmdSpeichern_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &FrmEtikettSel::cmdAbbrechen_Click);
    return page;
}

// Reads the table anew and selects the row with the given id, or the first row if that id is not
// there. It replaces `rows_`, so pointers obtained from current() must not be used after it.
void FrmEtikettSel::fillList(qint64 select) {
    auto rows = etikett_rows(db_);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("frm_etikett_sel.Refresh"));
        // Empties the rows after a failed read so that the tree and `rows_` still agree; both are
        // then empty.
        rows_.clear();
    } else {
        rows_ = std::move(rows.value());
    }
    lstEtiketten->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const Etikett& e : rows_) {
        auto* item = new QTreeWidgetItem({e.e_name, e.e_abmess, QString::number(e.e_spalten)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        lstEtiketten->addTopLevelItem(item);
        if (e.e_id == select)
            chosen = item;
    }
    if (!chosen && lstEtiketten->topLevelItemCount() > 0)
        chosen = lstEtiketten->topLevelItem(0);
    // For an empty list `chosen` is null, which leaves no current item, and current() then returns
    // nullptr.
    lstEtiketten->setCurrentItem(chosen);
}

// The tree index is -1 when nothing is selected, which gives nullptr. The tree must stay unsorted
// for the index to fit `rows_`.
const Etikett* FrmEtikettSel::current() const {
    const int i = lstEtiketten->indexOfTopLevelItem(lstEtiketten->currentItem());
    return i >= 0 && i < int(rows_.size()) ? &rows_[size_t(i)] : nullptr;
}

bool FrmEtikettSel::editing() const {
    return windows->currentIndex() == 1;
}

void FrmEtikettSel::showList() {
    windows->setCurrentIndex(0);
    setWindowTitle(kListCaption);
}

// Fills all boxes before the page is switched, so values of the sheet edited before are never
// seen.
void FrmEtikettSel::showEdit(const Etikett& e) {
    txt_e_name->setText(e.e_name);
    txt_e_abmess->setText(e.e_abmess);
    spn_e_spalten->setValue(e.e_spalten);
    const std::pair<QLineEdit*, qint64> boxes[] = {{txt_e_breit, e.e_breit},   {txt_e_hoch, e.e_hoch},
                                                   {txt_e_links, e.e_links},   {txt_e_oben, e.e_oben},
                                                   {txt_e_leer_s, e.e_leer_s}, {txt_e_leer_z, e.e_leer_z}};
    for (const auto& [box, value] : boxes)
        box->setText(measureText(value));
    windows->setCurrentIndex(1);
    setWindowTitle(kEditCaption);
    txt_e_name->setFocus();
}

// Starts with a sheet that is not in the table: id 0, a name to be typed over and a dimension text
// for zero sizes.
void FrmEtikettSel::cmdNeu_Click() {
    Etikett e;
    e.e_name = QStringLiteral("<Bezeichner eingeben>");
    e.e_abmess = QStringLiteral("0,00 cm * 0,00 cm");
    _edit_etikett = false;
    editedId_ = 0;
    // Here it means that saving may write, although no row is stored yet. Only "Bearbeiten"
    // without a selected sheet sets it to false.
    editedExists_ = true;
    showEdit(e);
}

void FrmEtikettSel::cmdBearbeiten_Click() {
    const Etikett* e = current();
    _edit_etikett = true;
    editedExists_ = e != nullptr;
    // The id is copied now, because typed() needs it later and the tree is not asked again.
    editedId_ = e ? e->e_id : 0;
    if (e) {
        showEdit(*e);
        return;
    }
    // Without any sheet the window shows empty values, and saving there writes nothing.
    showEdit(Etikett{});
    // showEdit has just written the measures as text; clearing leaves the boxes empty instead.
    for (QLineEdit* box : {txt_e_breit, txt_e_hoch, txt_e_links, txt_e_oben, txt_e_leer_s, txt_e_leer_z})
        box->clear();
}

// Does nothing without a selected sheet, and deletes only after "OK". The list is read again even
// if deleting failed, so it shows what the table really holds.
void FrmEtikettSel::cmdLoeschen_Click() {
    const Etikett* e = current();
    if (!e)
        return;
    if (ui::messageBox(QStringLiteral("Etikett wirklich löschen?"), QStringLiteral("Löschen"),
                       ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // `e` points into `rows_`, so the id has to be used before fillList replaces the rows.
    if (engine::Status s = delete_etikett(db_, e->e_id); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frm_etikett_sel.cmdLoeschen"));
    fillList();
}

// Collects the edit page into one sheet with the id noted when editing began. A measure that
// cannot be read counts as 0, so this works at any moment, even with half-typed boxes.
Etikett FrmEtikettSel::typed() const {
    Etikett e;
    e.e_id = editedId_;
    e.e_name = txt_e_name->text();
    e.e_abmess = txt_e_abmess->text();
    e.e_spalten = spn_e_spalten->value();
    e.e_breit = parseMeasure(txt_e_breit->text()).value_or(0);
    e.e_hoch = parseMeasure(txt_e_hoch->text()).value_or(0);
    e.e_links = parseMeasure(txt_e_links->text()).value_or(0);
    e.e_oben = parseMeasure(txt_e_oben->text()).value_or(0);
    e.e_leer_s = parseMeasure(txt_e_leer_s->text()).value_or(0);
    e.e_leer_z = parseMeasure(txt_e_leer_z->text()).value_or(0);
    return e;
}

void FrmEtikettSel::_get_abmessung(qint64 breit, qint64 hoch) {
    // The `lists::` is needed: inside the class the plain name would find this member, which
    // returns nothing, and not the function that builds the text.
    txt_e_abmess->setText(lists::_get_abmessung(breit, hoch));
}

// Runs at each keystroke in width or height. While one of them is still empty it enters the text
// as 0.
void FrmEtikettSel::regenerateDimension() {
    const Etikett e = typed();
    _get_abmessung(e.e_breit, e.e_hoch);
}

// Covers only the width of the sheet; whether the label fits as a whole is checked by fitsOneRow
// in cmdSpeichern_Click.
bool FrmEtikettSel::_check_dimension() {
    if (fitsSheetWidth(typed()))
        return true;
    ui::messageBox(QStringLiteral("Die Breite eines A4-Blattes (21.00 cm) ist überschritten."),
                   QStringLiteral("Fehler"), ui::Icon::Information);
    return false;
}

// Every check that fails leaves the edit page open with the typed values. Only a successful save,
// or a page opened without a sheet, leads back to the list.
void FrmEtikettSel::cmdSpeichern_Click() {
    if (!_check_dimension())
        return;
    // "Bearbeiten" was pressed with no sheet selected, so there is no row to write to.
    if (!editedExists_) {
        showList();
        return;
    }
    const Etikett e = typed();
    // Comes after the width check, so that a sheet that is too wide gets the more exact message.
    if (!fitsOneRow(e)) {
        ui::messageBox(QStringLiteral("Das Etikett passt nicht auf ein A4-Blatt."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return;
    }
    auto id = save_etikett(db_, e);
    if (!id) {
        // The typed values stay in the edit window.
        ui::showErrorBox(id.error(), QStringLiteral("frm_etikett_sel.cmdSpeichern"));
        return;
    }
    // Selects the saved sheet by the id that save_etikett returned, which for a new sheet is not
    // known before.
    fillList(id.value());
    showList();
}

// The boxes keep their text, but it has no effect: showEdit overwrites them the next time the page
// is opened.
void FrmEtikettSel::cmdAbbrechen_Click() {
    showList();
}

// The order matters: the quiet flag is looked at before anything else, then the edit page refuses
// to close, and only then is the user asked.
void FrmEtikettSel::closeEvent(QCloseEvent* event) {
    if (closeQuietly_) {
        event->accept();
        return;
    }
    // The edit window has no close box: the dialog is left from the list window only.
    if (editing()) {
        event->ignore();
        return;
    }
    // Any answer other than "OK" keeps the dialog open, since an ignored close event leaves the
    // widget as it is.
    if (ui::messageBox(QStringLiteral("Formular wirklich schließen?"), QStringLiteral("Schließen"),
                       ui::Icon::Question, ui::Buttons::OkCancel) == ui::Answer::Ok)
        event->accept();
    else
        event->ignore();
}

} // namespace lists
