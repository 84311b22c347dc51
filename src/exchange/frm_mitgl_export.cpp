/*
 * Drives a member export in four steps: pool, filter, fields, output. choosePool loads the pool's
 * fields into the builder and fills lstAllFields from the builder's list; each item carries its
 * index in that list, and chosenFields turns the indexes back into fields. The page buttons go
 * through showPage, which also switches buttons on and off. cmdDo_Click gathers filter, fields and
 * output settings afresh, has buildExport fetch the rows and passes them to m_export. A pool has
 * to be chosen first, as "Weiter" is disabled until then.
 */
#include "exchange/frm_mitgl_export.h"

#include "app/app.h"
#include "datastore/area_schema.h"
#include "exchange/mitgl_export_write.h"
#include "forms/clock.h"
#include "forms/controls.h"
#include "forms/filter_builder.h"
#include "forms/filter_values.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace exchange {

namespace {

constexpr int kExprRole = Qt::UserRole;
// Index of the field in builder->_atabellenfelder(). It is valid only until the next setFields,
// which is why choosePool rebuilds both lists right after that call.
constexpr int kRowRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QListWidget* list(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = new forms::cbo(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

FrmMitglExport::FrmMitglExport(app::App& app) : app_(app) {
    setObjectName(QStringLiteral("frm_mitgl_export"));
    setWindowTitle(QStringLiteral("Gewählter Datenpoolpool ==> Unbekannt"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must be set before buildPool(), which copies these names into the list.
    _aadresspools = {QStringLiteral("Mitglieder")};

    pages_ = new QStackedWidget(this);
    // The order of the addWidget calls fixes the page indexes 0 to 3 that showPage tests; page()
    // reports them as 1 to 4.
    pages_->addWidget(buildPool());
    builder = new forms::FilterBuilder(app_.db(), datastore::area_table, this,
                                       forms::FilterBuilder::Variant::Export);
    pages_->addWidget(builder);
    pages_->addWidget(buildFields());
    pages_->addWidget(buildOutput());

    cmdback = button(this, "cmdback", QStringLiteral("Zurück"));
    cmdNext = button(this, "cmdNext", QStringLiteral("Weiter"));
    cmdDo = button(this, "cmdDo", QStringLiteral("Fertig  "));
    auto* exit = new forms::cmd_exit(this);
    exit->setObjectName(QStringLiteral("cmd_exit1"));
    cmd_exit1 = exit;
    connect(cmdback, &QPushButton::clicked, this, [this] { cmdback_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdDo, &QPushButton::clicked, this, [this] { cmdDo_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdback, cmdNext, cmdDo, cmd_exit1})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    cmdback->setEnabled(false);
    cmdNext->setEnabled(false);
    cmdDo->setEnabled(false);
    // Comes last because showPage touches cmdback, which has to exist by then.
    showPage(0);
}

QWidget* FrmMitglExport::buildPool() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new forms::lbl(
        QStringLiteral("1. Wählen Sie den Datenpool, aus dem Daten exportiert werden sollen."), page));
    layout->addWidget(new forms::lbl(QStringLiteral("Datenpool/s"), page));
    lstAdressPools = list(page, "lstAdressPools");
    lstAdressPools->addItems(_aadresspools);
    layout->addWidget(lstAdressPools);
    // A click on the pool already chosen counts too: choosePool runs again and clears the filter
    // and the chosen fields.
    connect(lstAdressPools, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choosePool(item->text()); });
    return page;
}

QWidget* FrmMitglExport::buildFields() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new forms::lbl(QStringLiteral("3. Wählen Sie die Felder deren Daten exportiert werden sollen."),
                       page),
        0, 0, 1, 3);
    grid->addWidget(new forms::lbl(QStringLiteral("Verfügbare Felder"), page), 1, 0);
    grid->addWidget(new forms::lbl(QStringLiteral("Gewählte Felder"), page), 1, 2);
    lstAllFields = list(page, "lstAllFields");
    lstOrderFields = list(page, "lstOrderFields");
    // Dragging inside the list sets the order of the fields, since chosenFields reads the items
    // from top to bottom.
    lstOrderFields->setDragDropMode(QAbstractItemView::InternalMove);
    lstOrderFields->setDefaultDropAction(Qt::MoveAction);
    cmdAdd = button(page, "cmdAdd", QStringLiteral("Hinzufügen"));
    cmdRemove = button(page, "cmdRemove", QStringLiteral("Entfernen"));
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdAdd);
    middle->addWidget(cmdRemove);
    middle->addStretch();
    grid->addWidget(lstAllFields, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(lstOrderFields, 2, 2);

    // "Hinzufügen" waits for a click on an available field, whereas "Entfernen" is enabled by
    // cmdAdd_Click once something has been moved.
    connect(lstAllFields, &QListWidget::itemClicked, this, [this] { cmdAdd->setEnabled(true); });
    connect(lstAllFields, &QListWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(); });
    connect(lstOrderFields, &QListWidget::itemDoubleClicked, this, [this] { cmdRemove_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    return page;
}

QWidget* FrmMitglExport::buildOutput() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new forms::lbl(QStringLiteral("4. Wählen Sie das Ausgabeformat und den Ausgabepfad"), page), 0, 0, 1,
        3);
    grid->addWidget(new forms::lbl(QStringLiteral("Ausgabeformat"), page), 1, 0);
    lst_ausgabe = combo(page, "lst_ausgabe");
    lst_ausgabe->addItem(QStringLiteral("Excel"), QStringLiteral("XLS"));
    lst_ausgabe->addItem(QStringLiteral("HTM-Dokument"), QStringLiteral("HTML"));
    // A combo box selects its first entry when it is filled; -1 takes that back, so format() stays
    // empty until the user decides.
    lst_ausgabe->setCurrentIndex(-1);
    grid->addWidget(lst_ausgabe, 2, 0, 1, 3);
    grid->addWidget(new forms::lbl(QStringLiteral("Ausgabepfad"), page), 3, 0);
    txt_ausgabepfad = new forms::txt_reo(page);
    txt_ausgabepfad->setObjectName(QStringLiteral("txt_ausgabepfad"));
    cmdGetPath = button(page, "cmdGetPath", QStringLiteral("..."));
    grid->addWidget(txt_ausgabepfad, 4, 0, 1, 2);
    grid->addWidget(cmdGetPath, 4, 2);

    // The settings of the delimited text file: built, but neither shown nor enabled.
    lblTrennung = new forms::lbl(QStringLiteral("Feldtrennung"), page);
    lblTrennung->setObjectName(QStringLiteral("lblTrennung"));
    lst_Trennung = combo(page, "lst_Trennung");
    const char* separators[] = {"Semikolon", "Komma", "Blank", "Tab", "Andere"};
    // The stored values are "1" to "5", one more than the list index. lst_Trennung_Click tests the
    // value, so "Andere" is "5" there, while cmdDo_Click uses the index, where it is 4.
    for (int i = 0; i < 5; ++i)
        lst_Trennung->addItem(QString::fromLatin1(separators[i]), QString::number(i + 1));
    txt_trennung2 = new forms::txt(page);
    txt_trennung2->setObjectName(QStringLiteral("txt_trennung2"));
    lblTexterkennung = new forms::lbl(QStringLiteral("Textkennung"), page);
    lblTexterkennung->setObjectName(QStringLiteral("lblTexterkennung"));
    lst_texterkennung = combo(page, "lst_texterkennung");
    lst_texterkennung->addItems({QStringLiteral("<Ohne>"), QStringLiteral("\""), QStringLiteral("'")});
    // Rows 0 to 4 are taken by the controls above. The five widgets fill rows 5 to 9, which leaves
    // row at 10 for the stretch that absorbs spare height.
    int row = 5;
    for (QWidget* w : std::initializer_list<QWidget*>{lblTrennung, lst_Trennung, txt_trennung2,
                                                      lblTexterkennung, lst_texterkennung}) {
        grid->addWidget(w, row++, 0, 1, 3);
        w->setVisible(false);
        w->setEnabled(false);
    }
    grid->setRowStretch(row, 1);

    connect(cmdGetPath, &QPushButton::clicked, this, [this] { cmdGetPath_Click(); });
    // activated fires for a choice made by the user, not for setCurrentIndex, so filling or
    // presetting the lists in code does not run these handlers.
    connect(lst_ausgabe, &QComboBox::activated, this, [this] { lst_ausgabe_Click(); });
    connect(lst_Trennung, &QComboBox::activated, this, [this] { lst_Trennung_Click(); });
    return page;
}

const std::vector<forms::FilterField>& FrmMitglExport::_atabellenfelder() const {
    return builder->_atabellenfelder();
}

bool FrmMitglExport::_filter_append() const {
    return builder->_filter_append();
}

// Counts from 1 while showPage counts from 0. The step buttons rely on this: on page 2 "Weiter"
// calls showPage(2), which is page 3, and on page 3 "Zurück" calls showPage(1), which is page 2.
int FrmMitglExport::page() const {
    return pages_->currentIndex() + 1;
}

// Switches the page and applies what depends on it. The builder is activated on every arrival at
// page 2, from either side.
void FrmMitglExport::showPage(int index) {
    pages_->setCurrentIndex(index);
    if (index == 0)
        cmdback->setEnabled(false);
    if (index == 1)
        builder->activate();
    // Needed on the way back from page 4, where "Weiter" was disabled.
    if (index == 2)
        cmdNext->setEnabled(true);
    if (index == 3) {
        cmdNext->setEnabled(false);
        // Nothing disables cmdDo again, so after page 4 has been reached once it also works from
        // the earlier pages.
        cmdDo->setEnabled(true);
    }
}

// Starts the selection over for a pool. The builder gets its fields first, because the lists below
// are filled from the builder's copy and store indexes into it.
void FrmMitglExport::choosePool(const QString& pool) {
    // Marks the pool in the list when the call did not come from a click. setCurrentItem does not
    // emit itemClicked, so this does not call choosePool again.
    const auto found = lstAdressPools->findItems(pool, Qt::MatchExactly);
    if (!found.isEmpty())
        lstAdressPools->setCurrentItem(found.front());
    setWindowTitle(QStringLiteral("Gewählter Datenpool ==> ") + pool);
    auto fields = forms::poolFields(app_.db(), pool);
    if (!fields)
        ui::showErrorBox(fields.error(), QStringLiteral("frm_mitgl_export.lstAdressPools"));
    // When loading failed the builder gets an empty list. Both field lists then stay empty, and
    // cmdNext_Click stops the user on page 3.
    builder->setFields(fields ? fields.value() : std::vector<forms::FilterField>{});
    // Every field of the pool is available again; none is chosen.
    lstAllFields->clear();
    lstOrderFields->clear();
    // Bound after setFields, so the loop sees the new pool's fields.
    const auto& all = builder->_atabellenfelder();
    for (int i = 0; i < int(all.size()); ++i) {
        auto* item = new QListWidgetItem(all[size_t(i)].feld_lang, lstAllFields);
        item->setData(kExprRole, all[size_t(i)].feld_kurz);
        item->setData(kRowRole, i);
    }
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    builder->reset();
    cmdNext->setEnabled(true);
}

// Checks the page being left before moving on: an open filter text holds the user on page 2, an
// empty field selection on page 3.
void FrmMitglExport::cmdNext_Click() {
    if (page() == 2 && forms::filterTextIsOpen(builder->filterText())) {
        ui::messageBox(QStringLiteral("Filterbedingung nicht abgeschlossen."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return;
    }
    if (page() == 3 && lstOrderFields->count() == 0) {
        ui::messageBox(QStringLiteral("Keine Ausgabewerte ausgewählt."), QStringLiteral("Export"),
                       ui::Icon::Information);
        return;
    }
    if (page() >= 4)
        return;
    // page() is already the index of the following page, so nothing is added.
    showPage(page());
    cmdback->setEnabled(true);
}

// Goes back without checks and does nothing on page 1. Reaching page 1 disables the button through
// showPage(0).
void FrmMitglExport::cmdback_Click() {
    if (page() > 1)
        showPage(page() - 2);
}

// Hands the selected item itself to the other list, where it is appended at the end. Its stored
// index goes with it, which chosenFields depends on.
void FrmMitglExport::moveItem(QListWidget* from, QListWidget* to) {
    QListWidgetItem* item = from->currentItem();
    if (!item || !item->isSelected())
        return;
    // takeItem gives up the list's ownership without deleting the item, and addItem passes it to
    // the new list, so the item is neither lost nor copied.
    to->addItem(from->takeItem(from->row(item)));
}

void FrmMitglExport::cmdAdd_Click() {
    // Repeats the test of moveItem, which does not tell whether it moved anything; without it
    // "Entfernen" could be enabled with no field chosen.
    if (!lstAllFields->currentItem() || !lstAllFields->currentItem()->isSelected())
        return;
    moveItem(lstAllFields, lstOrderFields);
    cmdRemove->setEnabled(true);
}

void FrmMitglExport::cmdRemove_Click() {
    moveItem(lstOrderFields, lstAllFields);
    if (lstOrderFields->count() == 0)
        cmdRemove->setEnabled(false);
}

// Maps the items back to the builder's fields in list order: items with the indexes 4 and 0 give
// all[4], then all[0]. An index outside the list is skipped.
std::vector<forms::FilterField> FrmMitglExport::chosenFields() const {
    std::vector<forms::FilterField> out;
    const auto& all = builder->_atabellenfelder();
    for (int i = 0; i < lstOrderFields->count(); ++i) {
        const int row = lstOrderFields->item(i)->data(kRowRole).toInt();
        if (row >= 0 && row < int(all.size()))
            out.push_back(all[size_t(row)]);
    }
    return out;
}

QString FrmMitglExport::format() const {
    return lst_ausgabe->currentIndex() < 0 ? QString() : lst_ausgabe->currentData().toString();
}

void FrmMitglExport::cmdGetPath_Click() {
    const QString value = format();
    const auto chosen = ui::Dialogs::instance().saveFile(QStringLiteral("Speichern unter"),
                                                         QStringLiteral("*.") + value, value);
    if (chosen && !chosen->trimmed().isEmpty()) {
        // The field shows the platform's separators; cmdDo_Click converts them back to "/" before
        // the path is used.
        txt_ausgabepfad->setText(QDir::toNativeSeparators(*chosen));
        return;
    }
    // A cancelled dialog proposes the file in the program's working folder.
    txt_ausgabepfad->setText(QDir::toNativeSeparators(
        QDir(app_.paths().workingFolder()).filePath(QStringLiteral("mitgl.") + value)));
}

void FrmMitglExport::lst_ausgabe_Click() {
    const bool text = format() == QLatin1String("TXT");
    lst_Trennung->setEnabled(text);
    lst_texterkennung->setEnabled(text);
    if (text) {
        lst_texterkennung->setCurrentIndex(0);
        lst_Trennung->setCurrentIndex(0);
    }
}

void FrmMitglExport::lst_Trennung_Click() {
    if (lst_Trennung->currentData().toString() == QLatin1String("5")) {
        txt_trennung2->setEnabled(true);
        txt_trennung2->setFocus();
        return;
    }
    txt_trennung2->clear();
    txt_trennung2->setEnabled(false);
}

// Reads every choice from the controls at the time of the click, so a second click after a change
// exports the new state.
void FrmMitglExport::cmdDo_Click() {
    MitglExportChoice choice;
    choice.filter = builder->pieces();
    choice.fields = chosenFields();
    choice.currentYear = forms::todayQDate().year();
    int grid = 0;
    auto rows = buildExport(app_.db(), choice, &grid);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("frm_mitgl_export.cmddo.Click"));
        return;
    }
    // buildExport reports through grid as well as through its result, so rows alone do not mean
    // success: the value 9 ends the run with a message.
    if (grid == 9) {
        ui::messageBox(QStringLiteral("Ausgabedatei konnte nicht erstellt werden."),
                       QStringLiteral("TelefonGrid"), ui::Icon::Information);
        return;
    }
    TextFileOptions options;
    static const char* const separators[] = {";", ",", " ", "\t"};
    // Index 1, for example, gives a comma, and index 4 takes the typed text. Without a selection
    // the separator keeps the default of TextFileOptions.
    const int sep = lst_Trennung->currentIndex();
    if (sep >= 0 && sep < 4)
        options.separator = QString::fromLatin1(separators[sep]);
    else if (sep == 4)
        options.separator = txt_trennung2->text().trimmed();
    // Index 0 is "<Ohne>", a label and not a character, so it must not be passed on as the
    // qualifier.
    if (lst_texterkennung->currentIndex() > 0)
        options.qualifier = lst_texterkennung->currentText();
    QString path = txt_ausgabepfad->text();
    m_export(rows.value(), format(), QDir::fromNativeSeparators(path), options);
}

} // namespace exchange
