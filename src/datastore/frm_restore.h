// The restore dialog: lists the recorded backups of the open area and restores the chosen one.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace datastore {

class FrmRestore : public QDialog {
    Q_OBJECT
public:
    explicit FrmRestore(QWidget* parent = nullptr);

    // The lines of the list: "<i>. Sicherung - vom <Datum> / gesichert am: <Zeit> / Grund: <Grund>"
    // for every existing folder BackUp1 … BackUp<_anzahlbackup> of the open area's data folder.
    static QStringList backupLines();

private:
    void ausfuehren();

    QListWidget* lstBackups_ = nullptr;
};

} // namespace datastore
