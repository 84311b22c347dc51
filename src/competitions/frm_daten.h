// `frm_Daten` ("Meldungen zum Wettkampf zusammenstellen"), the entry form of the competition-entry
// set. Left: year, discipline and class lists, the member list and the result box with
// "Übernehmen", which takes the picked member over into the entries after its checks. Right: the
// entries tree with a status picture per entry, the entry details (why an entry can or cannot be
// reported; result, place and "Melden" changed at once) and the removal of one or all shown
// entries.
#pragma once

#include "competitions/konfig.h"
#include "competitions/wk_meldungen.h"
#include "competitions/wk_uebernahme.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace forms {
class Altersklasse;
}

namespace competitions {

class frm_wk_ergmldg;

class frm_daten : public QWidget {
    Q_OBJECT
public:
    explicit frm_daten(frm_wk_ergmldg& set);
    ~frm_daten() override;

    // ---- member selection and take-over -------------------------------------------------------
    // Fills the member list for the option, discipline and class; false when a class is needed
    // and none is chosen.
    bool m_get_mitglieder();
    // Checks the picked member; its answer enables "Übernehmen".
    bool m_check_mitglied();
    // Takes the picked member over with the typed result; true when the entry was made.
    bool m_move_to_meldungen();
    QString m_get_mldg_ve();
    QString m_get_wertungsklasse(const QString& mkqnr);

    // ---- entries tree and details --------------------------------------------------------------
    void m_refresh_lst_meldungen();
    void m_remove_from_meldung();
    void m_remove_mldg_from_liste();
    // Restricts the entries to the chosen discipline (and class); nothing calls it at present.
    void m_set_filter_meldungen(bool mitKlasse);

    // The chosen discipline code (without blanks), class key and option.
    QString chosenDz() const;
    QString chosenAkprim() const;
    wk::Anzeige anzeige() const;
    int chosenYear() const;

    // The tree's picture of an entry: 1 reported, 2 not reported, 3 reported without the
    // weapons-law check.
    static int bildNr(const wk::Meldung& m);
    // The node text of an entry: five fixed-width columns.
    static QString knotenText(const wk::Meldung& m);
    // The node key: the entry id padded to sixteen characters, then "_".
    static QString knotenKey(const QString& mldgid);

    // The configuration import's object, made with the form while an area is open; nothing calls
    // it at present.
    std::unique_ptr<konfig> clKonfig;

    // Controls (object names as the form names them).
    QComboBox* cbo1 = nullptr;
    QLabel* lb_check_wkj = nullptr;
    QComboBox* lst_dz = nullptr;
    QComboBox* lst_dzbez = nullptr;
    QComboBox* lst_AK = nullptr;
    QComboBox* lst_akbez = nullptr;
    QGroupBox* opt_Mitgl = nullptr;
    QButtonGroup* optGroup = nullptr;
    QTreeWidget* lst_mitgl = nullptr;
    QGroupBox* co_ergebnis = nullptr;
    QLineEdit* txt_ergebnis = nullptr;
    QPushButton* cmdMove = nullptr;
    QCheckBox* optRW = nullptr;
    QLabel* lb_check_mitgl = nullptr;
    QLabel* lb_ak_info = nullptr;

    QTreeWidget* lst_mldg = nullptr;
    QPushButton* cmdReMove = nullptr;
    QPushButton* cmdDelListe = nullptr;
    QGroupBox* co_mitgl = nullptr;
    QLineEdit* txt_fname = nullptr;
    QLineEdit* txt_vname = nullptr;
    QLineEdit* txt_ak = nullptr;
    QLineEdit* txt_wkstand = nullptr;
    QLineEdit* txt_erg = nullptr;
    QLineEdit* txt_platz = nullptr;
    QCheckBox* opt_melden = nullptr;
    QLineEdit* txt_mldgid = nullptr;
    QPlainTextEdit* txt_info_mitgl = nullptr;

    // Shows a message label as the form's warnings look (empty: cleared and transparent).
    static void setWarning(QLabel* label, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildLeft();
    QWidget* buildRight();
    void fillDisciplines();
    void disciplineChosen(const QString& code);
    void classChosen(const QString& akprim);
    void optionChosen();
    void fillMemberList(const std::vector<wk::MitgliedZeile>& rows);
    QString pickedMember() const;
    void moveClicked();
    void showDetails(QTreeWidgetItem* item);
    void clearDetails();
    void meldenClicked(bool on);
    // Asks "Änderung speichern?" and runs `store` on the shown entry's id on OK.
    void storeEntered(const QString& caption, const std::function<engine::Status(const QString&)>& store,
                      bool rebuild);
    void resultEntered();
    void placeEntered();
    void removeClicked();
    void removeListClicked();
    QString dzkenn() const;
    wk::Auswahl auswahl() const;
    // The error of a failed action in the standard error box.
    void failed(const engine::EngineError& error, const QString& procedure);

    frm_wk_ergmldg& set_;
    std::unique_ptr<forms::Altersklasse> altersklasse_;
    bool syncing_ = false;
};

} // namespace competitions
