/*
 * Shows the stored letters in a two-column grid and hands back the id of the picked one. The
 * constructor fills the grid from the dialog's own copy of the list; pick reads the letters, runs
 * the dialog and returns the choice. The answer rests on `chosen_`, which is set by the open
 * button alone, so the return code of exec is not needed.
 */
#include "lists/frm_briefe.h"

#include "app/app.h"
#include "ui/ErrorBox.h"

#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lists {

FrmBriefe::FrmBriefe(const std::vector<BriefEntry>& letters, QWidget* parent)
    : QDialog(parent), letters_(letters) {
    setObjectName(QStringLiteral("frm_Briefe"));
    setWindowTitle(QStringLiteral("Brief auswählen..."));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(int(letters_.size()), 2, this);
    grid_->setObjectName(QStringLiteral("grdBriefe"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Vordruck")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Stands in for a null value only; an empty text stays an empty cell.
    const QString none = QStringLiteral("<keine Briefe>");
    for (int i = 0; i < int(letters_.size()); ++i) {
        const BriefEntry& e = letters_[size_t(i)];
        grid_->setItem(i, 0, new QTableWidgetItem(e.bezeichnNull ? none : e.bezeichn.trimmed()));
        grid_->setItem(i, 1, new QTableWidgetItem(e.vordruckNull ? none : e.vordruck.trimmed()));
    }
    // With the first row selected, "Öffnen..." works at once without a click into the grid.
    if (!letters_.empty())
        grid_->selectRow(0);
    layout->addWidget(grid_);
    auto* open = new QPushButton(QStringLiteral("Öffnen..."), this);
    open->setObjectName(QStringLiteral("cmdOeffnen"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen..."), this);
    cancel->setObjectName(QStringLiteral("cmdAbbrechen"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, [this] {
        // Grid row and list index are the same number, so sorting the grid would yield the wrong
        // id. In an empty list the current row is -1, and the dialog closes with nothing chosen.
        const int row = grid_->currentRow();
        if (row >= 0 && row < int(letters_.size()))
            chosen_ = letters_[size_t(row)].id;
        accept();
    });
    // A double click presses the button, so both ways share one handler.
    connect(grid_, &QTableWidget::cellDoubleClicked, open, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<int64_t> FrmBriefe::pick(QWidget* parent) {
    auto letters = list_briefe(app::oApp().db());
    if (!letters) {
        ui::showErrorBox(letters.error(), QStringLiteral("frm_briefe"));
        return std::nullopt;
    }
    FrmBriefe picker(letters.value(), parent);
    // A headless run shows no modal form: it counts as cancelled.
    if (!ui::isHeadless())
        picker.exec();
    return picker.chosen();
}

} // namespace lists
