// Page 5 of the list wizard and "Speichern": the stored list definitions.
#include "lists/frm_listen_print.h"

#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace lists {

namespace {

// Each list item carries its field key in this role, next to the visible caption. apply() compares
// the stored group key with it, so a list filled any other way must set it too.
constexpr int kKeyRole = Qt::UserRole;

// Rebuilds a list from two stored texts that belong together by position. Captions lead: a caption
// without a key gets an empty one, and surplus keys are dropped. With captions A, B and the single
// key X, A gets X and B gets an empty key.
void fillPairs(QListWidget* l, const QString& captions, const QString& keys) {
    l->clear();
    const QStringList c = split_items(captions);
    const QStringList k = split_items(keys);
    for (qsizetype i = 0; i < c.size(); ++i) {
        auto* item = new QListWidgetItem(c[i]);
        item->setData(kKeyRole, i < k.size() ? k[i] : QString());
        l->addItem(item);
    }
}

// captionsOf() and keysOf() walk the same vector in the same order, so entry i of one belongs to
// entry i of the other. fillPairs() needs this when the definition is loaded again.
QStringList captionsOf(const std::vector<SortField>& f) {
    QStringList out;
    for (const SortField& s : f)
        out << s.caption;
    return out;
}

QStringList keysOf(const std::vector<SortField>& f) {
    QStringList out;
    for (const SortField& s : f)
        out << s.key;
    return out;
}

} // namespace

QWidget* FrmListenPrint::buildStore() {
    auto* page = new QWidget(this);
    cboListenPool = new QComboBox(page);
    cboListenPool->setObjectName("cboListenPool");
    lstListen = new QListWidget(page);
    lstListen->setObjectName("lstListen");
    cmdOpen = new QPushButton("Öffnen...", page);
    cmdOpen->setObjectName("cmdOpen");
    cmdOpen->setToolTip("Listen öffnen...");
    cmdCancel = new QPushButton("Abbrechen", page);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setToolTip("Auswahl abbrechen...");
    cmdDelete = new QPushButton("Löschen...", page);
    cmdDelete->setObjectName("cmdDelete");
    cmdDelete->setToolTip("Gewählte Liste löschen...");
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Wählen Sie die Listendefinition...", page), 0, 0, 1, 3);
    grid->addWidget(new QLabel("Datenpool", page), 1, 0);
    grid->addWidget(cboListenPool, 1, 1, 1, 2);
    grid->addWidget(lstListen, 2, 0, 1, 3);
    grid->addWidget(cmdOpen, 3, 0);
    grid->addWidget(cmdCancel, 3, 1);
    grid->addWidget(cmdDelete, 3, 2);
    // textActivated is sent when the user picks an entry and not on setCurrentIndex(), so
    // choosePagePool() can set the index without calling itself again.
    connect(cboListenPool, &QComboBox::textActivated, this, &FrmListenPrint::choosePagePool);
    connect(cmdOpen, &QPushButton::clicked, this, &FrmListenPrint::cmdOpen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmListenPrint::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &FrmListenPrint::cmdDelete_Click);
    return page;
}

// Also usable with a pool name from code. findText() gives -1 for an unknown name, which deselects
// the pool, and fillTitles() then leaves the list empty.
void FrmListenPrint::choosePagePool(const QString& poolName) {
    cboListenPool->setCurrentIndex(cboListenPool->findText(poolName));
    fillTitles();
}

// Clears before it looks anything up, so a missing pool or a failed query leaves an empty list and
// not the titles of the pool before.
void FrmListenPrint::fillTitles() {
    lstListen->clear();
    if (cboListenPool->currentIndex() < 0)
        return;
    auto titles = listen_titles(app_.db(), cboListenPool->currentText());
    if (!titles) {
        ui::showErrorBox(titles.error(), QStringLiteral("frm_listen_print.lstListen"));
        return;
    }
    lstListen->addItems(titles.value());
}

// Takes a snapshot of the wizard's current choices. The field lists are stored twice, captions in
// the fields ending in 1 and keys in those ending in 2, and apply() reads them back in these
// pairs.
ListDefinition FrmListenPrint::assemble() const {
    ListDefinition d;
    d.l_pool = pool();
    d.l_typ = listType();
    d.l_filter = filterText();
    d.l_order = direction();
    d.l_orderf1 = join_items(captionsOf(chosenSortFields()));
    d.l_orderf2 = join_items(keysOf(chosenSortFields()));
    d.l_groupf1 = join_items(captionsOf(groupFieldList()));
    d.l_groupf2 = join_items(keysOf(groupFieldList()));
    d.l_ordera1 = join_items(captionsOf(availableSortFields()));
    d.l_ordera2 = join_items(keysOf(availableSortFields()));
    d.l_group = grouping();
    // The group key is kept only with grouping 1, the one value for which apply() looks at it.
    d.l_groupf = grouping() == 1 ? groupKey() : QString();
    d.l_exp_art = outputKind();
    d.l_exp_dir = outputPath();
    d.l_caption = listTitle().trimmed();
    return d;
}

// Returns true only after a successful write. False means either an error, already shown here, or
// that the user cancelled, so the caller needs no message of its own. The title decides whether a
// definition counts as existing.
bool FrmListenPrint::writeDefinition(const ListDefinition& d) {
    auto existing = first_listen(app_.db(), d.l_caption);
    if (!existing) {
        ui::showErrorBox(existing.error(), QStringLiteral("frm_listen_print.cmdSave"));
        return false;
    }
    engine::Status written;
    if (existing.value()) {
        const ui::Answer a =
            ui::messageBox(QStringLiteral("Es ist bereits eine Liste mit dem angegebenen Titel vorhanden.\n\n"
                                          "- Vorhandene Liste überschreiben, dann drücken Sie [ Ja ]\n\n"
                                          "- Als neue Liste anfügen, dann drücken Sie [ Nein ].\n\n"
                                          "- Den Vorgang abbrechen, dann drücken Sie [ Abbrechen ]."),
                           QStringLiteral("Speichern"), ui::Icon::Question, ui::Buttons::YesNoCancel);
        // Yes replaces the first definition with this title. No adds another one under the same
        // title, so titles need not be unique. Any other answer writes nothing.
        if (a == ui::Answer::Yes)
            written = overwrite_first_listen(app_.db(), d.l_caption, d);
        else if (a == ui::Answer::No)
            written = append_listen(app_.db(), d);
        else
            return false;
    } else {
        written = append_listen(app_.db(), d);
    }
    if (!written) {
        ui::showErrorBox(written.error(), QStringLiteral("frm_listen_print.cmdSave"));
        return false;
    }
    return true;
}

// Checks the input before anything is written, then saves and refreshes the list. The title is
// tested after trimming, as assemble() stores it, so a title of blanks is refused.
void FrmListenPrint::cmdSave_Click() {
    if (listTitle().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Die Listenüberschrift muss angegeben werden."),
                       QStringLiteral("Speichern"), ui::Icon::Information);
        return;
    }
    // Output kind 1 is the only one that needs no path.
    if (outputKind() != 1 && outputPath().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Ausgabepfad nicht angegeben."), QStringLiteral("Speichern"),
                       ui::Icon::Information);
        return;
    }
    if (!writeDefinition(assemble()))
        return;
    ui::messageBox(QStringLiteral("Liste gespeichert."), QStringLiteral("Speichern"), ui::Icon::Information);
    // The refresh reads the pool chosen in cboListenPool on this page, which need not be the pool
    // of the definition just saved.
    fillTitles();
}

// The reverse of assemble(): sets the controls from a stored definition. Pool and type come first
// and the field lists later, so whatever the first two steps leave in those lists is replaced by
// the stored entries.
void FrmListenPrint::apply(const ListDefinition& d) {
    choosePool(d.l_pool.trimmed());
    chooseType(d.l_typ.trimmed());
    // The reset comes before the stored filter is set; the other way round it would act on the
    // filter just loaded.
    builder->reset();
    builder->setFilterText(d.l_filter.trimmed());
    (d.l_order == 2 ? optAbsteigend : optAufsteigend)->setChecked(true);
    // Only 1 to 5 are looked up, because QButtonGroup::button() returns null for an unknown id.
    // Any other stored value leaves the current output choice as it is.
    if (d.l_exp_art >= 1 && d.l_exp_art <= 5)
        optAusrichten->button(d.l_exp_art)->setChecked(true);
    txt_Ausgabepfad->setText(d.l_exp_dir.trimmed());
    txt_listtitel->setText(d.l_caption.trimmed());
    fillPairs(lstOrderFields, d.l_orderf1, d.l_orderf2);
    fillPairs(lstGroupField, d.l_groupf1, d.l_groupf2);
    fillPairs(lstAllFields, d.l_ordera1, d.l_ordera2);
    cmdRemove->setEnabled(lstOrderFields->count() > 0);
    // Grouping is switched on before the field is selected. The loop runs through to the end, so
    // with equal keys the last match is selected, and without a match the selection stays
    // unchanged.
    if (d.l_group == 1) {
        chooseGrouping();
        for (int i = 0; i < lstGroupField->count(); ++i)
            if (lstGroupField->item(i)->data(kKeyRole).toString() == d.l_groupf.trimmed())
                lstGroupField->setCurrentRow(i);
    }
    // With a whole definition loaded the user can finish at once or step back to change it, but
    // not step forward.
    cmdZurueck->setEnabled(true);
    cmdFertig->setEnabled(true);
    cmdWeiter->setEnabled(false);
}

void FrmListenPrint::cmdOpen_Click() {
    const QListWidgetItem* item = lstListen->currentItem();
    // In a QListWidget the current item can be unselected, so both are tested before the title is
    // used.
    if (!item || !item->isSelected()) {
        ui::messageBox(QStringLiteral("Keine Liste gewählt."), QStringLiteral("Öffnen"),
                       ui::Icon::Information);
        return;
    }
    // The title is the only link from the list to the stored definition. If none is found, the
    // form stays as it was.
    auto d = first_listen(app_.db(), item->text());
    if (!d) {
        ui::showErrorBox(d.error(), QStringLiteral("frm_listen_print.cmdOpen"));
        return;
    }
    if (d.value())
        apply(*d.value());
}

// Asks before deleting, and anything but Ok leaves the stored list alone. After an error the
// titles are not reloaded.
void FrmListenPrint::cmdDelete_Click() {
    const QListWidgetItem* item = lstListen->currentItem();
    if (!item || !item->isSelected()) {
        ui::messageBox(QStringLiteral("Keine Liste gewählt."), QStringLiteral("Löschen"),
                       ui::Icon::Information);
        return;
    }
    // Copied once, so the question and the deletion use the same title.
    const QString title = item->text();
    if (ui::messageBox(QStringLiteral("Die Liste > ") + title + QStringLiteral(" < wirklich löschen?"),
                       QStringLiteral("Löschen"), ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    if (engine::Status s = delete_listen(app_.db(), title); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_listen_print.cmdDelete"));
        return;
    }
    fillTitles();
}

} // namespace lists
