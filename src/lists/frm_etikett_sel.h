// The label sheet dialog `frm_etikett_sel`: a list window of all sheets and an edit window for
// one sheet, over the global table `etikett`. Each save and each deletion is stored at once.
#pragma once

#include "engine/Database.h"
#include "lists/etikett.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace forms {
class cmd_exit;
}

namespace lists {

class FrmEtikettSel : public QWidget {
    Q_OBJECT
public:
    // nullptr when the table cannot be made ready (after the standard error box).
    static FrmEtikettSel* create(engine::Database& db);

    // Writes the dimension text of the two measures into the edit window.
    void _get_abmessung(qint64 breit, qint64 hoch);
    // The width rule on the values of the edit window; false after its message.
    bool _check_dimension();
    bool _edit_etikett = false;

    void cmdNeu_Click();
    void cmdBearbeiten_Click();
    void cmdLoeschen_Click();
    void cmdSpeichern_Click();
    void cmdAbbrechen_Click();
    // The sheet of the list's current line; nullptr when there is none.
    const Etikett* current() const;
    bool editing() const;

    QStackedWidget* windows;
    QTreeWidget* lstEtiketten;
    QPushButton* cmdNeu;
    QPushButton* cmdBearbeiten;
    QPushButton* cmdLoeschen;
    forms::cmd_exit* cmdClose;
    QLineEdit* txt_e_name;
    QLineEdit* txt_e_abmess;
    QSpinBox* spn_e_spalten;
    QLineEdit* txt_e_breit;
    QLineEdit* txt_e_hoch;
    QLineEdit* txt_e_links;
    QLineEdit* txt_e_oben;
    QLineEdit* txt_e_leer_s;
    QLineEdit* txt_e_leer_z;
    QPushButton* cmdSpeichern;
    QPushButton* cmdAbbrechen;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit FrmEtikettSel(engine::Database& db);
    QWidget* buildList();
    QWidget* buildEdit();
    void fillList(qint64 select = 0);
    void showEdit(const Etikett& e);
    void showList();
    Etikett typed() const;
    void regenerateDimension();

    engine::Database& db_;
    std::vector<Etikett> rows_;
    qint64 editedId_ = 0;
    bool editedExists_ = false;
    bool closeQuietly_ = false;
};

} // namespace lists
