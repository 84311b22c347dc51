/*
 * Lets the user pick, order and export result fields to an XLS spreadsheet. The list rows carry
 * their index in the field catalogue, so the visible order can change freely while chosen() still
 * names the right fields. The export runs in a fixed order: target path, chosen fields, database
 * table, then the file. Each stage can end it early with its own outcome, which the button handler
 * passes to zeigeErgebnis.
 */
#include "competitions/frm_export_ergebnisse.h"

#include "competitions/erg_export.h"
#include "competitions/export_ziel.h"
#include "competitions/frm_daten.h" // completes the set's pointer to it
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "platform/Biff5Writer.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace competitions {
QWidget* frmExportErgebnisse::create(const QVariantList& args) {
    frm_wk_ergmldg* set = formSetArg(args);
    // Without a form set there is no database to read from, so the factory answers with nullptr
    // and callers must check for it.
    return set ? new frmExportErgebnisse(set->database(), datenOrdner(QStringLiteral("EXP"))) : nullptr;
}

frmExportErgebnisse::frmExportErgebnisse(engine::Database& db, QString expFolder)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), db_(db),
      expFolder_(std::move(expFolder)) {
    setObjectName(QStringLiteral("frmExportErgebnisse"));
    setWindowTitle(text::kExportErgCaption);
    setModal(true);

    auto* Label1 = new QLabel(QStringLiteral("Felder wählen..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setDragDropMode(QAbstractItemView::InternalMove);
    // The filter sees the list's key presses before the list does, which lets Ctrl+Up and
    // Ctrl+Down move rows instead of only moving the cursor.
    List1->installEventFilter(this);
    const std::vector<ErgFeld>& felder = ergFelder();
    for (size_t i = 0; i < felder.size(); ++i) {
        auto* item = new QListWidgetItem(felder[i].caption, List1);
        // The catalogue index travels with the item. The row number cannot replace it, because it
        // stops matching the catalogue after the first move.
        item->setData(Qt::UserRole, int(i));
    }
    const ZielZeile target = zielZeile(
        this, expFolder_ + QStringLiteral("/ERGEBNISSE.XLS"),
        [this] { return expFolder_ + QStringLiteral("/Ergebnisse.xls"); },
        QStringLiteral("XLS (*.XLS *.xls)"));
    txt_save_as = target.path;
    cmd_GetFile = target.choose;
    Command2 = exportButton(this, "Command2", QStringLiteral("Ausführen"));
    Command1 = exportButton(this, "Command1", QStringLiteral("Schließen"));

    connect(Command2, &QPushButton::clicked, this,
            [this] { zeigeErgebnis(m_export_erg_to_xls(), text::kErgebnisseExportiert); });
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(List1, 1, 0, 1, 3);
    grid->addWidget(target.label, 2, 0);
    grid->addWidget(txt_save_as, 2, 1);
    grid->addWidget(cmd_GetFile, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(480, 460);
}

// Consumes the key only when a row really moves. Ctrl+Up on the first row, Ctrl+Down on the last
// and all other keys go on to the normal handling.
bool frmExportErgebnisse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = List1->currentRow();
        if (key->modifiers() & Qt::ControlModifier && row >= 0) {
            if (key->key() == Qt::Key_Up && row > 0) {
                moveRow(row, row - 1);
                return true;
            }
            if (key->key() == Qt::Key_Down && row + 1 < List1->count()) {
                moveRow(row, row + 1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Does nothing for rows out of range or for equal rows. The target is the final position: with A,
// B, C, moving 0 to 2 takes A out, leaving B, C, and inserts it at 2, giving B, C, A.
void frmExportErgebnisse::moveRow(int from, int to) {
    if (from < 0 || from >= List1->count() || to < 0 || to >= List1->count() || from == to)
        return;
    const QSignalBlocker block(List1);
    // Taking an item out drops its selection, so the state is read first and restored after the
    // insertion.
    const bool selected = List1->item(from)->isSelected();
    // takeItem hands ownership to this method until insertItem gives the item back to the list.
    QListWidgetItem* item = List1->takeItem(from);
    List1->insertItem(to, item);
    item->setSelected(selected);
    // NoUpdate makes the moved row current without changing which rows are selected, so repeated
    // key presses keep moving the same row.
    List1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
}

// Walks the rows in their visible order. If catalogue row 2 is moved to the top and the first two
// rows are selected, the result is 2, 0.
std::vector<int> frmExportErgebnisse::chosen() const {
    std::vector<int> out;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            out.push_back(List1->item(i)->data(Qt::UserRole).toInt());
    return out;
}

ExportErgebnis frmExportErgebnisse::m_export_erg_to_xls() {
    const QString procedure = QStringLiteral("m_export_erg_to_xls");
    QString path = txt_save_as->text();
    // A value from exportZiel is the outcome to report, and the export ends with it before any
    // data is read.
    if (const auto stop = exportZiel(path, procedure))
        return *stop;
    const std::vector<int> fields = chosen();
    if (fields.empty()) {
        ui::messageBox(text::kKeineFelder, text::kHinweis, ui::Icon::Information);
        return ExportErgebnis::NichtsGeschrieben;
    }
    auto table = ergTabelle(db_, fields);
    if (!table) {
        ui::showErrorBox(table.error(), procedure);
        return ExportErgebnis::Fehler;
    }
    // Checked before the writer is created, so an empty result produces a message and no
    // spreadsheet.
    if (table->rows.empty()) {
        ui::messageBox(text::kKeineDatensaetze, text::kHinweis, ui::Icon::Information);
        return ExportErgebnis::NichtsGeschrieben;
    }
    platform::Biff5Writer book(table->header);
    for (const QVariantList& row : table->rows)
        book.addRow(row);
    QString error;
    if (!book.save(path, &error)) {
        dateiFehler(path, error, procedure, __LINE__);
        return ExportErgebnis::Fehler;
    }
    return ExportErgebnis::Geschrieben;
}

} // namespace competitions
