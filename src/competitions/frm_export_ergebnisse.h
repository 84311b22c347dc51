// The result spreadsheet form `frmExportErgebnisse` ("Ergebnisexport im Format XLS") of the
// competition entries: the field catalogue in a list of several choices whose rows the user moves
// up and down (Ctrl+Up, Ctrl+Down or dragging; the order stays as long as the form set is open),
// the path of the spreadsheet and "Ausführen". Modal, without a window control box; "Schließen"
// hides it.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>

#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace engine {
class Database;
}

namespace competitions {

enum class ExportErgebnis;

class frmExportErgebnisse : public QDialog {
    Q_OBJECT
public:
    // `expFolder`: the folder EXP of the data folder (created by the caller).
    frmExportErgebnisse(engine::Database& db, QString expFolder);
    // The set's factory: args[0] the form set. Creates the folder EXP of the data folder.
    static QWidget* create(const QVariantList& args);

    QListWidget* List1 = nullptr;
    QLineEdit* txt_save_as = nullptr;
    QPushButton* cmd_GetFile = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;

    // Moves the list row `from` to `to` (the catalogue follows).
    void moveRow(int from, int to);
    // The catalogue indexes of the chosen rows, top to bottom.
    std::vector<int> chosen() const;
    // Writes the spreadsheet to the path of txt_save_as; Command2 shows the messages.
    ExportErgebnis m_export_erg_to_xls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    engine::Database& db_;
    QString expFolder_;
};

} // namespace competitions
