/*
 * Collects what certificates to print, fills a cursor with the matching rows and shows them in a
 * preview through a working copy of the single or the team layout. Choosing a kind reloads the
 * discipline and class lists; choosing a signature group rewrites both working copies at once, so
 * print() later finds the group already in them. print() checks the selections, sets the report
 * variables, builds the rows, makes sure of the working copy and only then opens the preview. The
 * main window's caption is changed on construction and put back once, on closing or destruction.
 */
#include "competitions/frm_urk.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "competitions/export_ziel.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "competitions/urk_layout.h"
#include "engine/DataSession.h"
#include "forms/report_direct.h"
#include "platform/PathLookup.h"
#include "report/CursorSource.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace competitions {
namespace {

// Builds a two-column list with the code in column 0 and the name in column 1. The selections are
// evaluated through text(0), so the code has to stay in the first column.
QTreeWidget* codeList(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(mode);
    return list;
}

void fill(QTreeWidget* list, const engine::Result<std::vector<CodeName>>& pairs, const char* procedure) {
    list->clear();
    // Added before the error check, so that after a failed query the list still offers this one
    // row.
    new QTreeWidgetItem(list, {kAlle, QStringLiteral("Alle")});
    if (!pairs) {
        ui::showErrorBox(pairs.error(), QLatin1String(procedure));
        return;
    }
    for (const CodeName& p : *pairs)
        new QTreeWidgetItem(list, {p.first, p.second});
}

struct Kind {
    int art;
    const char* name;
    const char* caption;
};
// The first value becomes the button's id in opgUrkunde, and art() returns that id as the kind, so
// each row has to pair the right constant with its caption.
constexpr Kind kKinds[] = {{EINZEL, "optEinzel", "Einzel"},
                           {MANNSCHAFT, "optMannschaft", "Mannschaft"},
                           {EINZELBOGEN, "optEinzelBogen", "Einzel (Bogen)"},
                           {MANNSCHAFTBOGEN, "optMannschaftBogen", "Mannschaft (Bogen)"}};

} // namespace

frm_urk* frm_urk::create(const QVariantList& args) {
    if (args.size() != 6)
        return nullptr;
    return new frm_urk(args);
}

frm_urk::frm_urk(const QVariantList& args)
    : QDialog(nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("frm_urk"));
    setWindowTitle(text::kUrkCaption);
    setModal(true);
    if (app::hasOApp() && app::oApp().window()) {
        QWidget* screen = app::oApp().window();
        // Kept untrimmed, so that restoreCaption() puts back exactly what was there; only the
        // extended caption uses the trimmed text.
        _old_screen_caption = screen->windowTitle();
        screen->setWindowTitle(_old_screen_caption.trimmed() + QStringLiteral(" - ") + text::kUrkCaption);
    } else {
        // Without a main window no caption was changed, so the restore is marked as done and
        // restoreCaption() returns at once.
        restored_ = true;
    }
    // The positions are fixed: create() has made sure of six values, so at() stays within the
    // list.
    _apppath = args.at(0).toString().trimmed();
    _datapath = args.at(1).toString().trimmed();
    _bereich = args.at(2).toString().trimmed();
    _wkjahr = args.at(3).toString().trimmed();
    _wkname = args.at(4).toString().trimmed();
    _prog = args.at(5).toString().trimmed();

    auto* kinds = new QGroupBox(QStringLiteral("Urkunden für"), this);
    kinds->setObjectName(QStringLiteral("opgUrkunde"));
    opgUrkunde = new QButtonGroup(this);
    auto* kindRow = new QHBoxLayout(kinds);
    for (const Kind& k : kKinds) {
        auto* b = new QRadioButton(QString::fromUtf8(k.caption), kinds);
        b->setObjectName(QLatin1String(k.name));
        opgUrkunde->addButton(b, k.art);
        kindRow->addWidget(b);
    }
    lstDZ = codeList(this, "lstDZ", QAbstractItemView::SingleSelection);
    // Several classes can be marked here, while a discipline is a single choice;
    // m_create_urk_data_mv() reads the two lists accordingly.
    lstAK = codeList(this, "lstAK", QAbstractItemView::MultiSelection);
    txt_bis_platz = new QSpinBox(this);
    txt_bis_platz->setObjectName(QStringLiteral("txt_bis_platz"));
    txt_bis_platz->setRange(0, 9999);
    txt_bis_platz->setValue(3);
    lst_sort = new QComboBox(this);
    lst_sort->setObjectName(QStringLiteral("lst_sort"));
    lst_us = new QComboBox(this);
    lst_us->setObjectName(QStringLiteral("lst_us"));
    cmdPrint = exportButton(this, "cmdPrint", QStringLiteral("Drucken"));
    cmdSettings = exportButton(this, "cmdSettings", QStringLiteral("Einstellungen"));
    cmdSettings->setToolTip(QStringLiteral("Unterschrift Sportleiter"));
    cmd_exit = exportButton(this, "cmd_exit", QStringLiteral("Schließen"));

    // idClicked comes from a click, not from setChecked(), which is why the constructor calls
    // chooseArt() itself for the first kind.
    connect(opgUrkunde, &QButtonGroup::idClicked, this, [this](int id) { chooseArt(id); });
    // activated is sent for a choice by the user only. Refilling the box or setting its index in
    // m_read_usgruppen() therefore does not rewrite the working copies.
    connect(lst_us, &QComboBox::activated, this, [this](int) { m_set_us_pict(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { (void)print(); });
    connect(cmdSettings, &QPushButton::clicked, this, [this] {
        QWidget* us = ui::FormRegistry::instance().doform(QStringLiteral("frm_us"), {_apppath, _datapath});
        // The groups are read again once the settings dialog has finished, since names may have
        // been added, changed or cleared there. The chosen group is dropped by this and has to be
        // picked again.
        if (auto* dialog = qobject_cast<QDialog*>(us))
            connect(dialog, &QDialog::finished, this, [this] { m_read_usgruppen(); });
    });
    connect(cmd_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Disziplin"), lstDZ);
    form->addRow(QStringLiteral("Altersklasse"), lstAK);
    form->addRow(QStringLiteral("Bis Platz"), txt_bis_platz);
    form->addRow(QStringLiteral("Sortierung"), lst_sort);
    form->addRow(QStringLiteral("Unterschriftengruppe"), lst_us);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdSettings);
    buttons->addStretch(1);
    buttons->addWidget(cmd_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 620);

    m_read_usgruppen();
    lst_sort->addItem(QStringLiteral("Standard (DZ-AK- Platz)"), QStringLiteral("1"));
    lst_sort->setCurrentIndex(0);
    opgUrkunde->button(EINZEL)->setChecked(true);
    chooseArt(EINZEL);
}

frm_urk::~frm_urk() {
    restoreCaption();
}

// Every regular way of closing a QDialog, including reject() and the title bar's close button,
// passes through done(). The destructor covers a form deleted without being closed.
void frm_urk::done(int result) {
    restoreCaption();
    QDialog::done(result);
}

void frm_urk::restoreCaption() {
    if (restored_)
        return;
    // Set before the caption is written, so the call from the destructor after done() cannot
    // overwrite a caption the main window has received since.
    restored_ = true;
    if (app::hasOApp() && app::oApp().window())
        app::oApp().window()->setWindowTitle(_old_screen_caption);
}

int frm_urk::art() const {
    // checkedId() is -1 while no button is checked; that counts as EINZEL.
    return opgUrkunde->checkedId() > 0 ? opgUrkunde->checkedId() : EINZEL;
}

// Both lists depend on the kind and are cleared before they are filled, so an earlier selection of
// discipline and classes is lost.
void frm_urk::chooseArt(int kind) {
    m_get_altersklassen(kind);
    m_get_disziplinen(kind);
}

QString frm_urk::iniPath() const {
    return platform::paths::locate(_datapath, QStringLiteral("urk.ini"));
}

void frm_urk::m_read_usgruppen() {
    lst_us->clear();
    bool any = false;
    if (QFileInfo::exists(iniPath()))
        for (int g = 1; g <= 3; ++g) {
            // The section name goes along as item data because unnamed groups are skipped: if only
            // group 2 has a name, row 0 stands for "Urkunde2".
            const QString section = QStringLiteral("Urkunde%1").arg(g);
            const QString name =
                app::oApp().readini(section, QStringLiteral("BEZ"), iniPath()).value_or(QString());
            if (name.trimmed().isEmpty())
                continue;
            lst_us->addItem(name.trimmed(), section);
            any = true;
        }
    // The entry "X" keeps the box from being empty; m_set_us_pict() recognises it and does
    // nothing.
    if (!any)
        lst_us->addItem(text::kBearbeiten, QStringLiteral("X"));
    // No group is preselected, so the working copies stay as they are until the user picks one.
    lst_us->setCurrentIndex(-1);
}

void frm_urk::m_get_altersklassen(int kind) {
    fill(lstAK, urkKlassen(app::oApp().db(), kind), "m_get_altersklassen");
}

void frm_urk::m_get_disziplinen(int kind) {
    fill(lstDZ, urkDisziplinen(app::oApp().db(), kind), "m_get_disziplinen");
}

bool frm_urk::m_create_urk_data_mv(int kind) {
    UrkAuswahl a;
    a.art = kind;
    a.bisPlatz = txt_bis_platz->value();
    const QList<QTreeWidgetItem*> dz = lstDZ->selectedItems();
    // Without a selected discipline the code for all is used; print() does not get this far
    // without one.
    a.dz = dz.isEmpty() ? kAlle : dz.first()->text(0);
    const QTreeWidgetItem* current = lstAK->currentItem();
    // The current row decides, not the selection: if class rows are marked and "Alle" is clicked
    // last, alleKlassen is true although klassen still lists the marked codes.
    a.alleKlassen = !current || current->text(0) == kAlle;
    for (const QTreeWidgetItem* item : lstAK->selectedItems())
        if (item->text(0) != kAlle)
            a.klassen << item->text(0);
    auto built = competitions::m_create_urk_data_mv(app::oApp().datasession(), a);
    if (!built) {
        ui::showErrorBox(built.error(), QStringLiteral("m_create_urk_data_mv"));
        return false;
    }
    // False stands for a failure, already shown in the error box, and for a run that produced no
    // rows.
    return *built > 0;
}

bool frm_urk::m_create_temp_urkunde() {
    return makeWorkingCopy(_apppath, _datapath, false);
}

bool frm_urk::m_create_temp_murkunde() {
    return makeWorkingCopy(_apppath, _datapath, true);
}

void frm_urk::m_set_us_pict() {
    const QString section = lst_us->currentData().toString();
    if (section == QLatin1String("X") || section.isEmpty() || !QFileInfo::exists(iniPath()))
        return;
    const UsGruppe gruppe = readUsGruppe(iniPath(), section);
    const UrkGeometrie geometrie = urkGeometrie(gruppe.oben, gruppe.unten, gruppe.links, gruppe.rechts);
    // Both pictures are checked before either copy is touched, so a missing file leaves the single
    // and the team layout unchanged.
    for (const QString& picture : {gruppe.osm, gruppe.spl})
        if (!QFileInfo::exists(picture)) {
            ui::messageBox(text::gruppenbildFehlt(picture), text::kHinweis, ui::Icon::Information);
            return;
        }
    // The group goes into both layouts, whichever kind is chosen now, so switching between single
    // and team keeps the signatures. A copy that cannot be made or loaded is skipped and the other
    // is still handled.
    for (bool team : {false, true}) {
        if (!(team ? m_create_temp_murkunde() : m_create_temp_urkunde()))
            continue;
        report::Layout layout;
        const QString copy = workingCopyPath(_datapath, team);
        if (!layout.load(copy))
            continue;
        applyUsGruppe(layout, gruppe, geometrie);
        if (report::Status s = layout.save(copy); !s)
            ui::showErrorBox(0, __LINE__, QStringLiteral("m_set_us_pict"), copy, s.message);
    }
}

bool frm_urk::print() {
    if (lstDZ->selectedItems().isEmpty()) {
        ui::messageBox(text::kKeineDisziplin, text::kHinweis, ui::Icon::Information);
        return false;
    }
    if (lstAK->selectedItems().isEmpty()) {
        ui::messageBox(text::kKeineKlasse, text::kHinweis, ui::Icon::Information);
        return false;
    }
    report::ReportContext& vars = app::oApp().reportvars;
    // Set before the preview, which receives these variables; the name and year are joined by a
    // blank, "Cup" and "2020" giving "Cup 2020".
    vars.setValue(QStringLiteral("_Meisterschaft"), _wkname + u' ' + _wkjahr);
    vars.setValue(QStringLiteral("_Veranstalter"), _bereich);
    const int kind = art();
    if (!m_create_urk_data_mv(kind)) {
        ui::messageBox(text::kKeineDaten, text::kHInweis, ui::Icon::Information);
        return false;
    }
    const bool team = isTeam(kind);
    // A usable copy is kept as it is, because it may carry the signature group applied by
    // m_set_us_pict(); a fresh one would lose it.
    const QString copy = workingCopyPath(_datapath, team);
    // A copy that does not load as a layout counts as missing and is made afresh.
    if (!workingCopyUsable(_datapath, team) && !(team ? m_create_temp_murkunde() : m_create_temp_urkunde())) {
        ui::messageBox(text::kopieFehlt(QDir::toNativeSeparators(copy)), text::kHinweis,
                       ui::Icon::Information);
        return false;
    }
    // Looked up in the same session that m_create_urk_data_mv() was given; without the cursor
    // print() ends without a message.
    engine::Cursor* rows = app::oApp().datasession().cursor(kCurUrk);
    if (!rows)
        return false;
    const report::CursorSource data(*rows);
    return forms::previewLayoutFile(copy, data, vars, this);
}

} // namespace competitions
