#include "datastore/frm_restore.h"

#include "app/app.h"
#include "datastore/mv_backup.h"
#include "datastore/mv_backup_files.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace datastore {

using platform::paths::EntryKind;

QStringList FrmRestore::backupLines() {
    QStringList lines;
    if (!app::hasOApp())
        return lines;
    app::App& app = app::oApp();
    if (app.aktdb.isEmpty())
        return lines;
    const QString data = QFileInfo(app.aktdb).absolutePath();
    const QString ini = backupfiles::mvIniOf(data);
    for (int i = 1; i <= app._anzahlbackup; ++i) {
        if (!platform::paths::findEntry(data, QStringLiteral("BackUp%1").arg(i), EntryKind::Folder))
            continue;
        const QString section = QStringLiteral("BackUp%1").arg(i);
        auto read = [&](const char* key) {
            return app.readini(section, QString::fromLatin1(key), ini).value_or(QString());
        };
        lines << QStringLiteral("%1. Sicherung - vom %2 / gesichert am: %3 / Grund: %4")
                     .arg(i)
                     .arg(read("BackUpDatum"), read("BackUpZeit"), read("BackUpGrund"));
    }
    return lines;
}

FrmRestore::FrmRestore(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_restore"));
    setWindowTitle(QStringLiteral("Wiederherstellen"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Verfügbare Sicherungen"), this);
    label->setObjectName(QStringLiteral("lblSicherungen"));
    lstBackups_ = new QListWidget(this);
    lstBackups_->setObjectName(QStringLiteral("lstBackups"));
    lstBackups_->addItems(backupLines());
    lstBackups_->setCurrentRow(-1);
    lstBackups_->setMinimumWidth(520);

    auto* cmdAusfuehren = new QPushButton(QStringLiteral("&Ausführen"), this);
    cmdAusfuehren->setObjectName(QStringLiteral("cmdAusfuehren"));
    cmdAusfuehren->setAutoDefault(false);
    auto* cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    cmdSchliessen->setAutoDefault(false);
    connect(cmdAusfuehren, &QPushButton::clicked, this, &FrmRestore::ausfuehren);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAusfuehren);
    buttons->addWidget(cmdSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstBackups_);
    layout->addLayout(buttons);
}

void FrmRestore::ausfuehren() {
    QListWidgetItem* item = lstBackups_->currentItem();
    if (!item || !item->isSelected()) {
        ui::messageBox(QStringLiteral("Keine Auswahl getroffen."), QStringLiteral("Wiederherstellen"),
                       ui::Icon::Information);
        return;
    }
    // The backup number is the whole number before the first "." of the line.
    bool ok = false;
    const int number = item->text().section(u'.', 0, 0).trimmed().toInt(&ok);
    if (!ok)
        return;
    mv_restore(number);
}

} // namespace datastore
