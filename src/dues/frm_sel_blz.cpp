/*
 * Shows the bank table as a two-column list and copies the picked row into the calling form. A
 * click on a row and the accept button both go through take(), which identifies the caller by its
 * "Name" property and finds the target fields by object name. The field code given at creation
 * decides which pair of fields is filled.
 */
#include "dues/frm_sel_blz.h"

#include "forms/controls.h"
#include "ui/Dialogs.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dues {

namespace {

const QString kFehler = QStringLiteral("Fehler");

} // namespace

FrmSelBlz* FrmSelBlz::create(engine::Database& db, QObject* caller, int code) {
    if (!caller) {
        ui::messageBox(QStringLiteral("Formularobjekt nicht übergeben."), kFehler, ui::Icon::Information);
        return nullptr;
    }
    return new FrmSelBlz(db, caller, code);
}

FrmSelBlz::FrmSelBlz(engine::Database& db, QObject* caller, int code) : caller_(caller), code_(code) {
    setObjectName(QStringLiteral("frm_sel_blz"));
    setWindowTitle(QStringLiteral("Bank wählen..."));
    lstMITGL_ = new QTreeWidget(body());
    lstMITGL_->setObjectName(QStringLiteral("lstMITGL"));
    lstMITGL_->setColumnCount(2);
    lstMITGL_->setHeaderHidden(true);
    lstMITGL_->setRootIsDecorated(false);
    lstMITGL_->setColumnWidth(0, 75);
    lstMITGL_->setColumnWidth(1, 200);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstMITGL_);
    if (auto banks = db.query(QStringLiteral("SELECT blz, bank FROM area.blz ORDER BY rowid"))) {
        QList<QTreeWidgetItem*> items;
        for (const auto& row : *banks)
            items << new QTreeWidgetItem(QStringList{row[0].toText(), row[1].toText()});
        lstMITGL_->addTopLevelItems(items);
    }
    // Preselects the first bank so that the accept button has a current row. In an empty list
    // take() gets a null item and writes nothing.
    if (lstMITGL_->topLevelItemCount() > 0)
        lstMITGL_->setCurrentItem(lstMITGL_->topLevelItem(0));
    cmdDo->setText(QStringLiteral("Übernehmen "));
    cmdDo->setToolTip(QStringLiteral("Auswahl übernehmen und schließen..."));
    Cmd_exit1->setText(QStringLiteral("Schließen  "));
    Cmd_exit1->setToolTip(QStringLiteral("Schließen (ohne übernahme)..."));
    connect(lstMITGL_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        take(item);
        accept();
    });
    resize(330, 400);
}

void FrmSelBlz::doClick() {
    take(lstMITGL_->currentItem());
    qxReturnValue = true;
    accept();
}

void FrmSelBlz::take(QTreeWidgetItem* item) {
    // caller_ is a QPointer and turns null if the calling form is destroyed while the picker is
    // open.
    if (!item || !caller_)
        return;
    if (caller_->property("Name").toString().toUpper() != QStringLiteral("FORM_LAST")) {
        ui::messageBox(QStringLiteral("Irgend was ist falsch."), kFehler, ui::Icon::Information);
        return;
    }
    // Code 1 selects the house bank pair, 2 the restricting pair; another code ends without
    // writing.
    const char* codeField = code_ == 1 ? "txt_blz" : code_ == 2 ? "txt_nur_blz" : nullptr;
    const char* bankField = code_ == 1 ? "txt_bank" : code_ == 2 ? "txt_nur_bank" : nullptr;
    if (!codeField)
        return;
    auto* blz = caller_->findChild<QLineEdit*>(QString::fromLatin1(codeField));
    auto* bank = caller_->findChild<QLineEdit*>(QString::fromLatin1(bankField));
    // In a restricting field that still shows "<Alle>", this setText triggers BlzEdit::follow,
    // which applies the mask: "12345678" then appears as "123 456 78".
    if (blz)
        blz->setText(item->text(0).trimmed());
    if (bank)
        bank->setText(item->text(1).trimmed());
}

} // namespace dues
