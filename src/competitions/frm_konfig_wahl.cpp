/*
 * Asks for one configuration table and one database file and hands the pair back as a single
 * string. Each way out runs through finish(), which stores the answer in the member and in a
 * dynamic property before it closes the dialog, so a caller can read it once the dialog has ended.
 */
#include "competitions/frm_konfig_wahl.h"

#include "competitions/konfig.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace competitions {

namespace {
const QString kCaption = QStringLiteral("Konfigurationstabelle wählen...");
}

frm_konfig_wahl::frm_konfig_wahl() {
    setObjectName(QStringLiteral("frm_konf_imp"));
    setWindowTitle(kCaption);
    setModal(true);
    // No close box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral(
            "Wählen Sie die für Ihre Anwendung erforderliche Konfigurationstabelle zum Import aus."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    lstKonfig = new QListWidget(this);
    lstKonfig->setObjectName(QStringLiteral("lstKonfig"));
    for (const KonfigTabelle& t : kKonfigTabellen) {
        auto* item = new QListWidgetItem(QString::fromUtf8(t.label), lstKonfig);
        // The shown label is for the user only; the answer is built from the table name kept in
        // the item's data.
        item->setData(Qt::UserRole, QString::fromLatin1(t.table));
    }
    layout->addWidget(lstKonfig);
    auto* file = new QHBoxLayout;
    txt_Pfad = new QLineEdit(this);
    txt_Pfad->setObjectName(QStringLiteral("txt_Pfad"));
    file->addWidget(txt_Pfad);
    cmdDatei = new QPushButton(QStringLiteral("..."), this);
    cmdDatei->setObjectName(QStringLiteral("cmdDatei"));
    file->addWidget(cmdDatei);
    layout->addLayout(file);
    auto* buttons = new QHBoxLayout;
    cmdAusfuehren = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdAusfuehren->setObjectName(QStringLiteral("cmdAusfuehren"));
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    buttons->addWidget(cmdAusfuehren);
    buttons->addWidget(cmdAbbrechen);
    layout->addLayout(buttons);

    connect(cmdDatei, &QPushButton::clicked, this, [this] {
        // The file dialog receives the present path. If it returns nothing, the field keeps its
        // text.
        if (auto path = ui::Dialogs::instance().openFile(QStringLiteral("Konfigurationsdatei öffnen"),
                                                         txt_Pfad->text().trimmed(),
                                                         QStringLiteral("MDB (*.mdb *.MDB)")))
            txt_Pfad->setText(*path);
    });
    connect(cmdAusfuehren, &QPushButton::clicked, this, [this] {
        QListWidgetItem* chosen = lstKonfig->currentItem();
        const QString path = txt_Pfad->text().trimmed();
        // A list can have a current row that is not selected, so both are tested. The path is only
        // checked for being non-empty, not for an existing file.
        if (!chosen || !chosen->isSelected() || path.isEmpty()) {
            ui::messageBox(QStringLiteral("Angaben nicht vollständig."), kCaption, ui::Icon::Information);
            return;
        }
        // Table T with path C:/a.mdb gives "T,C:/a.mdb". The comma also keeps such an answer from
        // equalling the "X" of a cancelled dialog.
        finish(chosen->data(Qt::UserRole).toString() + u',' + path);
    });
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { finish(kKeineWahl); });
}

// QDialog calls this for a close request as well as for Escape, so those exits also leave an
// answer behind.
void frm_konfig_wahl::reject() {
    finish(kKeineWahl);
}

void frm_konfig_wahl::finish(const QString& value) {
    _return_value = value;
    // Must be set before done(), because done() ends the dialog and lets the caller go on.
    setProperty(ui::FormRegistry::kReturnValue, value);
    done(value == kKeineWahl ? QDialog::Rejected : QDialog::Accepted);
}

} // namespace competitions
