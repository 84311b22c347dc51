// The entries export form `frm_copy_mdax` ("Meldungen exportieren") of the competition entries:
// the valid entries go into the entries file of the competition-evaluation program. Its second
// export kind, a database file, cannot be chosen. Modeless, without a window control box;
// "Schließen" hides it. It lives as long as the entries form set that created it.
#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace engine {
class Database;
}

namespace competitions {

enum class ExportErgebnis;

class frm_copy_mdax : public QWidget {
    Q_OBJECT
public:
    // `wkFolder`: the folder WK of the data folder (created by the caller); `venr`: the club number.
    frm_copy_mdax(engine::Database& db, QString wkFolder, QString venr);
    // The set's factory: args[0] the form set. Creates the folder WK of the data folder.
    static QWidget* create(const QVariantList& args);

    QLabel* Label1 = nullptr;
    QRadioButton* optMdb = nullptr; // "Datenbank (MDB)", always disabled
    QRadioButton* optTxt = nullptr; // "Textdatei (TXT)"
    QLineEdit* txt_save_as = nullptr;
    QPushButton* cmd_GetFile = nullptr;
    QPushButton* cmdDo = nullptr;
    QPushButton* cmd_exit1 = nullptr;

    QString defaultPath() const;
    // Writes the entries file to the path of txt_save_as; the form's messages are shown by cmdDo.
    ExportErgebnis m_exp_mldg_to_txt();

private:
    void showChoice();

    engine::Database& db_;
    QString wkFolder_;
    QString venr_;
};

} // namespace competitions
