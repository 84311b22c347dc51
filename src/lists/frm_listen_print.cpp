/*
 * Builds the wizard's pages in one stack and moves the user through them with a shared button row.
 * The widgets themselves hold the state: the getters read the current list rows, radio buttons and
 * text fields afresh on each call, so a choice made on one page is seen at once by the others.
 * Data flows forward: choosing a pool fills the list types and filter fields, and choosing a type
 * fills the sort fields and resets what was picked after it. cmdFertig_Click checks the choices
 * and then calls a procedure by name, passing the form itself so that the procedure can ask it for
 * the rest.
 */
#include "lists/frm_listen_print.h"

#include "app/procedures.h"
#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "forms/filter_values.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/WindowFit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lists {

namespace {

// Placeholder row that m_fill_typ shows for a pool without an entry in printProcedures().
const QString kNoChoice = QStringLiteral("Keine Wahl möglich...");
// The visible text of a sort row is its caption; the field key travels in this item role and is
// what grouping and removal work with.
constexpr int kKeyRole = Qt::UserRole;

// The parent owns the button. An empty tip leaves the tooltip unset.
QPushButton* button(const QString& name, const QString& caption, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QListWidget* list(const QString& name, QWidget* parent) {
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

// The item starts without a list; the caller's addItem hands it over to one, which then owns it. A
// row shown in two lists therefore needs two calls.
QListWidgetItem* sortItem(const SortField& f) {
    auto* item = new QListWidgetItem(f.caption);
    item->setData(kKeyRole, f.key);
    return item;
}

// Reads the rows from top to bottom, so the result follows the order on screen, including rows the
// user has dragged.
std::vector<SortField> itemsOf(const QListWidget* l) {
    std::vector<SortField> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back({l->item(i)->text(), l->item(i)->data(kKeyRole).toString()});
    return out;
}

// The print procedure of each pool that has one.
const std::vector<std::pair<QString, QString>>& printProcedures() {
    // Built on the first call and then shared. Callers take begin() and end() from separate calls,
    // which works because each call returns the same vector. The names must match the trimmed pool
    // name exactly, umlauts included.
    static const std::vector<std::pair<QString, QString>> all = {
        {"Mitglieder", "m_print_mitglieder"},
        {"Funktionsträger", "m_print_funktionen"},
        {"Ligaschützen", "m_print_ligen"},
        {"Mitgliederehrungen", "m_print_ehrungen"},
        {"Mitgliedschaften", "m_print_mitgliedschaften"},
        {"Wettkampfdaten", "m_print_wettkampf"},
        {"Startberechtigungen", "m_print_startberechtigung"},
        {"Mitgliedsjahre", "m_print_mitgliedseit"},
    };
    return all;
}

// Output kinds 2 to 5: file in the lists folder, proposed name in the save dialog, file type.
struct FileKind {
    // Name that chooseOutputKind puts into the path field; proposed is the one cmdPfad_Click
    // offers in the save dialog.
    const char* listFile;
    const char* proposed;
    const char* type;
};
// Indexed by output kind minus 2, so kind 2 reads entry 0 (CSV) and kind 5 reads entry 3 (PDF).
// Kind 1 has no entry, hence the range checks before each access. The order must match the radio
// buttons made in buildOutput.
const FileKind kFileKinds[] = {{"MITGL.CSV", "Mitgl.csv", "CSV"},
                               {"MITGL.XLS", "Mitgl.xls", "XLS"},
                               {"MITGL.HTML", "Mitgl.HTML", "HTML"},
                               {"MITGL.PDF", "Mitgl.PDF", "PDF"}};

} // namespace

// The definitions table is made ready before any widget exists, so a failure leaves nothing to
// clean up. The form is made without a parent, so no parent widget will delete it.
FrmListenPrint* FrmListenPrint::create(app::App& app) {
    if (engine::Status s = ensure_tbllisten(app.db()); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_listen_print.Init"));
        return nullptr;
    }
    auto* form = new FrmListenPrint(app);
    form->Init();
    return form;
}

// The order of the addWidget calls sets the page numbers used by showPage and page(): 1 pool, 2
// filter, 3 sorting, 4 output, 5 stored lists. Moving a page here means changing the cases in
// showPage and the page checks in cmdWeiter_Click too.
FrmListenPrint::FrmListenPrint(app::App& app) : app_(app) {
    setObjectName(QStringLiteral("frm_listen_print"));
    pages = new QStackedWidget(this);
    pages->addWidget(buildPool());
    builder = new forms::FilterBuilder(app_.db(), datastore::area_table, this);
    pages->addWidget(builder);
    pages->addWidget(buildSort());
    pages->addWidget(buildOutput());
    pages->addWidget(buildStore());
    // One page shows at a time: its controls' keys need only differ from the buttons below.
    for (int i = 0; i < pages->count(); ++i)
        ui::markAsKeyPage(pages->widget(i));

    // These buttons sit below the stack and stay visible on every page, so their enabled state
    // carries over from page to page until some step changes it.
    cmdZurueck = button("cmdZurueck", "Zurück", "Vorherige Seite...", this);
    cmdWeiter = button("cmdWeiter", "Weiter", "Nächste Seite...", this);
    cmdFertig = button("cmdFertig", "Fertig", "Liste erstellen...", this);
    cmdListen = button("cmdListen", "Listenauswahl", "Listenauswahl anzeigen...", this);
    cmdSave = button("cmdSave", "Speichern", "Listendefinition speichern...", this);
    cmdClose = button("cmdClose", "Schließen", "Schließen ohne Speichern...", this);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {cmdListen, cmdSave, cmdZurueck, cmdWeiter, cmdFertig, cmdClose})
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(row);

    connect(cmdZurueck, &QPushButton::clicked, this, &FrmListenPrint::cmdZurueck_Click);
    connect(cmdWeiter, &QPushButton::clicked, this, &FrmListenPrint::cmdWeiter_Click);
    connect(cmdFertig, &QPushButton::clicked, this, &FrmListenPrint::cmdFertig_Click);
    connect(cmdListen, &QPushButton::clicked, this, &FrmListenPrint::cmdListen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FrmListenPrint::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // At the start there is no way on: chooseType unlocks "Weiter", and reaching page 4 unlocks
    // "Fertig".
    cmdZurueck->setEnabled(false);
    cmdWeiter->setEnabled(false);
    cmdFertig->setEnabled(false);
}

QWidget* FrmListenPrint::buildPool() {
    auto* page = new QWidget(this);
    lstAdressPools = list("lstAdressPools", page);
    lstTyp = list("lstTyp", page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("1. Wählen Sie den Datenpool, aus dem Daten aufgelistet werden sollen.", page),
                    0, 0, 1, 2);
    grid->addWidget(new QLabel("Datenpool...", page), 1, 0);
    grid->addWidget(new QLabel("Listentyp...", page), 1, 1);
    grid->addWidget(lstAdressPools, 2, 0);
    grid->addWidget(lstTyp, 2, 1);
    // itemClicked comes from a mouse click and not from setCurrentItem, so choosePool and
    // chooseType can set the current row without calling themselves again.
    connect(lstAdressPools, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { choosePool(i->text()); });
    connect(lstTyp, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseType(i->text()); });
    return page;
}

QWidget* FrmListenPrint::buildSort() {
    auto* page = new QWidget(this);
    lstAllFields = list("lstAllFields", page);
    lstOrderFields = list("lstOrderFields", page);
    // Lets the user reorder the chosen fields by dragging; chosenSortFields then returns them in
    // the new order.
    lstOrderFields->setDragDropMode(QAbstractItemView::InternalMove);
    cmdAdd = button("cmdAdd", "Hinzufügen >", {}, page);
    cmdRemove = button("cmdRemove", "< Entfernen", {}, page);
    optAufsteigend = new QRadioButton("Aufsteigend", page);
    optAbsteigend = new QRadioButton("Absteigend", page);
    optAufsteigend->setChecked(true);
    auto* order = new QGroupBox(page);
    order->setObjectName("optOrder");
    auto* orderRow = new QVBoxLayout(order);
    // Adding the two buttons to this layout makes the group box their parent. They exclude each
    // other there, while optGroup stays a child of the page and can be checked alongside either
    // direction.
    orderRow->addWidget(optAufsteigend);
    orderRow->addWidget(optAbsteigend);
    optGroup = new QRadioButton("Gruppieren", page);
    optGroup->setObjectName("optGroup");
    lstGroupField = list("lstGroupField", page);
    // The group list opens in chooseGrouping, cmdAdd with the first click on an available field,
    // and cmdRemove once a field has been added.
    lstGroupField->setEnabled(false);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);

    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new QLabel("3. Wählen Sie die Felder, nach denen die Ausgabe sortiert werden soll.", page), 0, 0, 1,
        3);
    grid->addWidget(new QLabel("Verfügbare Felder", page), 1, 0);
    grid->addWidget(new QLabel("Gewählte Felder", page), 1, 2);
    grid->addWidget(lstAllFields, 2, 0, 2, 1);
    grid->addWidget(cmdAdd, 2, 1);
    grid->addWidget(cmdRemove, 3, 1);
    grid->addWidget(lstOrderFields, 2, 2, 2, 1);
    grid->addWidget(order, 4, 0);
    grid->addWidget(optGroup, 4, 1);
    grid->addWidget(new QLabel("Gruppieren nach...", page), 5, 0);
    grid->addWidget(lstGroupField, 5, 1, 1, 2);

    connect(lstAllFields, &QListWidget::itemClicked, this, [this] { cmdAdd->setEnabled(true); });
    connect(cmdAdd, &QPushButton::clicked, this, &FrmListenPrint::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &FrmListenPrint::cmdRemove_Click);
    connect(optGroup, &QRadioButton::clicked, this, &FrmListenPrint::chooseGrouping);
    return page;
}

QWidget* FrmListenPrint::buildOutput() {
    auto* page = new QWidget(this);
    auto* kinds = new QGroupBox("Ausgabeformat...", page);
    auto* kindRows = new QVBoxLayout(kinds);
    optAusrichten = new QButtonGroup(page);
    // Button ids run from 1 to 5 in caption order and are the output kinds used by outputKind,
    // chooseOutputKind and cmdFertig_Click.
    int id = 1;
    for (const char* caption : {"Liste", "CSV-Datei", "XLS-Datei (Excel)", "HTML-Datei", "PDF-Dokument"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), kinds);
        optAusrichten->addButton(r, id++);
        kindRows->addWidget(r);
    }
    // The button group is exclusive, so with one button checked from the start checkedId() has a
    // real kind to return instead of -1.
    optAusrichten->button(1)->setChecked(true);
    txt_listtitel = new QLineEdit(page);
    txt_listtitel->setObjectName("txt_listtitel");
    txt_Ausgabepfad = new QLineEdit(page);
    txt_Ausgabepfad->setObjectName("txt_Ausgabepfad");
    // Blocks typing only; setText from the code still works, so the path comes from the output
    // kind or the save dialog.
    txt_Ausgabepfad->setReadOnly(true);
    cmdPfad = button("cmdPfad", "...", {}, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("4. Wählen Sie das Ausgabeformat...", page), 0, 0, 1, 3);
    grid->addWidget(kinds, 1, 0, 4, 1);
    grid->addWidget(new QLabel("Listenüberschrift...", page), 1, 1);
    grid->addWidget(txt_listtitel, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Ausgabepfad...", page), 3, 1);
    grid->addWidget(txt_Ausgabepfad, 4, 1);
    grid->addWidget(cmdPfad, 4, 2);
    // idClicked is sent for user clicks and not for setChecked, so the call inside
    // chooseOutputKind does not loop back.
    connect(optAusrichten, &QButtonGroup::idClicked, this, &FrmListenPrint::chooseOutputKind);
    connect(cmdPfad, &QPushButton::clicked, this, &FrmListenPrint::cmdPfad_Click);
    return page;
}

// Runs after the constructor because it fills widgets that must already exist. A failed pool query
// shows the error box and leaves the pool list empty, but the wizard still opens on page 1.
void FrmListenPrint::Init() {
    setWindowTitle(QStringLiteral("Gewählter Adresspool ==> Unbekannt"));
    builder->reset();
    _ve.clear();
    pools_.clear();
    // Many field rows share one pool name; DISTINCT reduces them to one row per pool, and for_list
    // = 1 limits them to pools having at least one field marked that way.
    auto rows =
        app_.db().query(QStringLiteral("SELECT DISTINCT langbez FROM %1 WHERE for_list = 1 ORDER BY langbez")
                            .arg(engine::qualified(engine::kSysSchema, QStringLiteral("tblfields"))));
    if (!rows)
        ui::showErrorBox(rows.error(), QStringLiteral("frm_listen_print.Init"));
    else
        for (const auto& r : rows.value())
            pools_ << r[0].toText();
    lstAdressPools->clear();
    lstAdressPools->addItems(pools_);
    auto stored = listen_pools(app_.db());
    cboListenPool->clear();
    if (stored)
        cboListenPool->addItems(stored.value());
    // Filling an empty combo box makes Qt select its first entry; -1 takes that back so no pool
    // appears chosen.
    cboListenPool->setCurrentIndex(-1);
    showPage(1);
}

// "Mitglieder" and "Funktionsträger" get four types, other pools with a print procedure get
// "Kurzliste", and the rest get the placeholder. "Ligaschützen", for example, ends up with
// "Kurzliste" alone. The comparison is exact, so the caller passes the name trimmed.
void FrmListenPrint::m_fill_typ(const QString& lcDataPool) {
    lstTyp->clear();
    static const QStringList four = {"Kurzliste", "Adressliste", "Geburtstagsliste", "Telefonliste"};
    if (lcDataPool == QLatin1String("Mitglieder") || lcDataPool == QStringLiteral("Funktionsträger"))
        lstTyp->addItems(four);
    else if (std::any_of(printProcedures().begin(), printProcedures().end(),
                         [&](const auto& p) { return p.first == lcDataPool; }))
        lstTyp->addItem(QStringLiteral("Kurzliste"));
    else
        lstTyp->addItem(kNoChoice);
}

// Drops the chosen sort fields, the grouping and the filter condition together. The available
// fields stay: choosePool clears them itself, and chooseType refills them straight afterwards.
void FrmListenPrint::m_reset_fields() {
    lstOrderFields->clear();
    lstGroupField->clear();
    cmdRemove->setEnabled(false);
    setGroupingOff();
    builder->reset();
}

// Reads the current rows of the pool and type lists, so both must be set before the call.
void FrmListenPrint::m_fill_orderlist() {
    lstAllFields->clear();
    for (const SortField& f : sort_fields(pool(), listType()))
        lstAllFields->addItem(sortItem(f));
}

// Within an auto-exclusive group Qt ignores setChecked(false) on the checked button, so
// exclusivity is lifted for the change and then restored.
void FrmListenPrint::setGroupingOff() {
    optGroup->setAutoExclusive(false);
    optGroup->setChecked(false);
    optGroup->setAutoExclusive(true);
}

void FrmListenPrint::loadFields(const QString& poolName) {
    auto fields = forms::poolFields(app_.db(), poolName);
    if (!fields)
        ui::showErrorBox(fields.error(), QStringLiteral("frm_listen_print.lstAdressPools"));
    // After a failed load the builder receives an empty list, so the fields of the previous pool
    // cannot remain on offer.
    builder->setFields(fields ? std::move(fields.value()) : std::vector<forms::FilterField>{});
}

// Sets the current row itself, so a call from code has the same effect as a click. Afterwards the
// type list has been refilled and the user must choose a type again.
void FrmListenPrint::choosePool(const QString& poolName) {
    const auto found = lstAdressPools->findItems(poolName, Qt::MatchExactly);
    if (!found.isEmpty())
        lstAdressPools->setCurrentItem(found.front());
    m_reset_fields();
    // The sort fields of another pool are no choice here.
    lstAllFields->clear();
    // "Weiter" being enabled means a type was chosen for the earlier pool. That choice no longer
    // applies, so both forward buttons are locked until chooseType runs.
    if (cmdWeiter->isEnabled()) {
        cmdWeiter->setEnabled(false);
        cmdFertig->setEnabled(false);
    }
    // Trimmed for the exact comparison in m_fill_typ, while the window title and loadFields take
    // the name as listed.
    m_fill_typ(poolName.trimmed());
    setWindowTitle(QStringLiteral("Gewählter Datenpool ==> ") + poolName);
    loadFields(poolName);
}

// The order matters: the current row is set first because m_fill_orderlist asks listType() for it.
// Every call discards filter, sorting and grouping, even when the same type is clicked again.
void FrmListenPrint::chooseType(const QString& type) {
    const auto found = lstTyp->findItems(type, Qt::MatchExactly);
    if (!found.isEmpty())
        lstTyp->setCurrentItem(found.front());
    cmdWeiter->setEnabled(true);
    m_reset_fields();
    m_fill_orderlist();
    // Proposes a heading such as "Mitglieder - Kurzliste", replacing any text the user had typed.
    txt_listtitel->setText(pool() + QStringLiteral(" - ") + type);
}

QString FrmListenPrint::pool() const {
    const QListWidgetItem* i = lstAdressPools->currentItem();
    return i ? i->text() : QString();
}

QString FrmListenPrint::listType() const {
    const QListWidgetItem* i = lstTyp->currentItem();
    return i ? i->text() : QString();
}

QString FrmListenPrint::filterTable() const {
    const forms::FilterField* f = builder->currentField();
    return f ? f->kurzbez.trimmed() : QString();
}

// Parses the text anew on each call, using the year of today's system date. A pool without known
// expressions gives ErrNotFound with the pool name, before any parsing.
engine::Result<engine::Filter> FrmListenPrint::filter() const {
    const auto expressions = forms::PoolExpressions::of(pool(), datastore::area_table);
    if (!expressions)
        return engine::EngineError{engine::ErrNotFound, QStringLiteral("Unbekannte Listenart."), pool()};
    return forms::parseFilterText(filterText(), *expressions, QDate::currentDate().year());
}

std::vector<SortField> FrmListenPrint::chosenSortFields() const {
    return itemsOf(lstOrderFields);
}

std::vector<SortField> FrmListenPrint::availableSortFields() const {
    return itemsOf(lstAllFields);
}

std::vector<SortField> FrmListenPrint::groupFieldList() const {
    return itemsOf(lstGroupField);
}

int FrmListenPrint::direction() const {
    return optAbsteigend->isChecked() ? 2 : 1;
}

int FrmListenPrint::grouping() const {
    return optGroup->isChecked() ? 1 : 0;
}

// A list can have a current row that is not selected, so both are checked. The empty result is
// what cmdFertig_Click takes as an unfinished grouping.
QString FrmListenPrint::groupKey() const {
    const QListWidgetItem* i = lstGroupField->currentItem();
    return i && i->isSelected() ? i->data(kKeyRole).toString() : QString();
}

int FrmListenPrint::outputKind() const {
    return optAusrichten->checkedId();
}

QString FrmListenPrint::listTitle() const {
    return txt_listtitel->text();
}

QString FrmListenPrint::outputPath() const {
    return txt_Ausgabepfad->text();
}

// Pages count from 1 here and from 0 in the stack; showPage subtracts the same 1.
int FrmListenPrint::page() const {
    return pages->currentIndex() + 1;
}

// Each case changes just the buttons that matter for that page and leaves the others as they were.
// "Fertig", for instance, stays enabled when the user goes back from page 4 to page 3.
void FrmListenPrint::showPage(int n) {
    pages->setCurrentIndex(n - 1);
    switch (n) {
    case 1:
        cmdZurueck->setEnabled(false);
        break;
    case 2:
        builder->activate();
        break;
    // Needed on the way back: page 4 switched "Weiter" off, and without this line the user could
    // not go forward again from page 3.
    case 3:
        cmdWeiter->setEnabled(true);
        break;
    case 4:
        cmdWeiter->setEnabled(false);
        cmdFertig->setEnabled(true);
        break;
    default:
        break;
    }
}

void FrmListenPrint::cmdWeiter_Click() {
    // A condition that is still open may not leave the filter page; the user stays there and can
    // complete it.
    if (page() == 2 && forms::filterTextIsOpen(filterText())) {
        ui::messageBox(QStringLiteral("Filterbedingung nicht abgeschlossen."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return;
    }
    // Page 5 is the last in the stack and is reached through "Listenauswahl" with "Weiter"
    // possibly still enabled, so the step forward is refused here.
    if (page() == 5) {
        ui::messageBox(QStringLiteral("Keine weiter Seite in dieser Richtung."), QStringLiteral("Listen"),
                       ui::Icon::Information);
        return;
    }
    showPage(page() + 1);
    // Set after the page change; any page reached by going forward has one before it.
    cmdZurueck->setEnabled(true);
}

void FrmListenPrint::cmdZurueck_Click() {
    if (page() > 1)
        showPage(page() - 1);
}

void FrmListenPrint::cmdListen_Click() {
    showPage(5);
}

void FrmListenPrint::cmdCancel_Click() {
    showPage(1);
}

// Moves the field out of the available list and puts a separate item into both the sort list and
// the group list, so only chosen sort fields are offered for grouping.
void FrmListenPrint::cmdAdd_Click() {
    QListWidgetItem* item = lstAllFields->currentItem();
    if (!item || !item->isSelected())
        return;
    // Copied first, because the item is deleted on the next line and its text and key are still
    // needed.
    const SortField f{item->text(), item->data(kKeyRole).toString()};
    // takeItem removes the row but gives up ownership, so the item has to be deleted here.
    delete lstAllFields->takeItem(lstAllFields->row(item));
    lstOrderFields->addItem(sortItem(f));
    lstGroupField->addItem(sortItem(f));
    cmdRemove->setEnabled(true);
}

void FrmListenPrint::cmdRemove_Click() {
    QListWidgetItem* item = lstOrderFields->currentItem();
    if (!item || !item->isSelected())
        return;
    const SortField f{item->text(), item->data(kKeyRole).toString()};
    delete lstOrderFields->takeItem(lstOrderFields->row(item));
    // Counts down because taking a row shifts the ones after it; going up, the row following a
    // removed one would be skipped. Matching is by key, not by caption.
    for (int i = lstGroupField->count() - 1; i >= 0; --i)
        if (lstGroupField->item(i)->data(kKeyRole).toString() == f.key)
            delete lstGroupField->takeItem(i);
    // The returned field is appended and the whole list sorted by caption under the rules of the
    // user's locale, then rebuilt. Removing "B" with "A" and "C" available gives A, C, B and after
    // sorting A, B, C.
    std::vector<SortField> available = availableSortFields();
    available.push_back(f);
    std::stable_sort(available.begin(), available.end(), [](const SortField& a, const SortField& b) {
        return a.caption.localeAwareCompare(b.caption) < 0;
    });
    lstAllFields->clear();
    for (const SortField& s : available)
        lstAllFields->addItem(sortItem(s));
    // With no sort field left there is nothing to remove and nothing to group by.
    if (lstOrderFields->count() == 0) {
        cmdRemove->setEnabled(false);
        setGroupingOff();
    }
}

// The button is checked explicitly so that a call from code works like a click. Choosing the group
// field is a separate step, which cmdFertig_Click checks.
void FrmListenPrint::chooseGrouping() {
    optGroup->setChecked(true);
    lstGroupField->setEnabled(true);
}

// The kind must be 1 to 5, as the button is used without a null check. Kind 3 reads entry 1 and
// sets MITGL.XLS in the lists folder; kind 1 leaves the path as it was.
void FrmListenPrint::chooseOutputKind(int kind) {
    optAusrichten->button(kind)->setChecked(true);
    if (kind >= 2 && kind <= 5)
        txt_Ausgabepfad->setText(
            QDir(app_.c_listen_pfad).filePath(QString::fromUtf8(kFileKinds[kind - 2].listFile)));
}

void FrmListenPrint::cmdPfad_Click() {
    const int kind = outputKind();
    if (kind < 2 || kind > 5) {
        ui::messageBox(QStringLiteral("Ausgabeformat: Liste\nPfad nicht erforderlich."),
                       QStringLiteral("Hinweis"), ui::Icon::None);
        return;
    }
    const FileKind& k = kFileKinds[kind - 2];
    const QString proposed = QDir(app_.c_listen_pfad).filePath(QString::fromUtf8(k.proposed));
    const QString type = QString::fromUtf8(k.type);
    // Builds the dialog's file filter from the type; for "CSV" it reads "CSV (*.csv)".
    const auto chosen = ui::Dialogs::instance().saveFile(
        QStringLiteral("Speichern unter"), proposed, type + QStringLiteral(" (*.") + type.toLower() + u')');
    // If the dialog returns no file, the proposed path is entered, replacing whatever stood in the
    // field.
    txt_Ausgabepfad->setText(chosen ? *chosen : proposed);
}

// Each check ends the run with its own message and leaves the wizard unchanged: grouping without a
// field, PDF without the printer driver, a pool without a procedure, and a condition that cannot
// be read.
void FrmListenPrint::cmdFertig_Click() {
    if (grouping() == 1 && groupKey().isEmpty()) {
        ui::messageBox(QStringLiteral("Gruppierung unvollständig."), QStringLiteral("Hinweis"),
                       ui::Icon::Information);
        return;
    }
    if (outputKind() == 5 && !app_.pdf_printer_treiber_ok) {
        ui::messageBox(
            QStringLiteral("PDF Dokument kann nicht erstellt werden.\rDer Drucker ZORV-PDF ist nicht "
                           "oder nicht korrekt installiert."),
            QStringLiteral("Hinweis"), ui::Icon::Information);
        return;
    }
    const QString p = pool().trimmed();
    const auto proc = std::find_if(printProcedures().begin(), printProcedures().end(),
                                   [&](const auto& e) { return e.first == p; });
    if (proc == printProcedures().end()) {
        ui::messageBox(QStringLiteral("Unbekannte Listenart."), QStringLiteral("Listen-Assistent"),
                       ui::Icon::Information);
        return;
    }
    // The condition is read before anything runs: a text outside the filter grammar stops here.
    if (auto f = filter(); !f) {
        ui::showErrorBox(f.error(), QStringLiteral("frm_listen_print.cmdFertig"));
        return;
    }
    // The form travels as a plain QObject pointer inside a QVariant, so the called procedure has
    // to cast it back before it can read the choices.
    const QVariant self = QVariant::fromValue(static_cast<QObject*>(this));
    // CSV and XLS go to one export procedure shared by the pools, which receives the file type and
    // the pool name. Kinds 1, 4 and 5 go to the pool's own print procedure, which gets just the
    // form and can learn the kind from outputKind().
    if (outputKind() == 2 || outputKind() == 3)
        (void)app::Procedures::call(
            QStringLiteral("m_export_mitglieder"),
            {outputKind() == 2 ? QStringLiteral("CSV") : QStringLiteral("XLS"), p, self});
    else
        (void)app::Procedures::call(proc->second, {self});
    // The wizard stays open after the run, with the focus on "Schließen".
    cmdClose->setFocus();
}

} // namespace lists
