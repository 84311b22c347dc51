// The chooser of the configuration import `frm_konfig_wahl` (form object `frm_konf_imp`,
// "Konfigurationstabelle wählen..."): a modal dialog without a close box with the five
// configuration tables and the Access file. Its answer: the table name, a comma and the path after
// "Ausführen"; "X" after "Abbrechen".
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace competitions {

class frm_konfig_wahl : public QDialog {
    Q_OBJECT
public:
    frm_konfig_wahl();

    QString _return_value;
    QListWidget* lstKonfig = nullptr;
    QLineEdit* txt_Pfad = nullptr;
    QPushButton* cmdDatei = nullptr;
    QPushButton* cmdAusfuehren = nullptr;
    QPushButton* cmdAbbrechen = nullptr;

protected:
    void reject() override; // Escape answers like "Abbrechen"

private:
    void finish(const QString& value);
};

} // namespace competitions
