// The cash book journal `frm_buchen` ("Buchen im Buchungsjahr: …"): a grid of the booking year's
// main entries (a user filter from the filter dialog may narrow it), entry fields for one booking
// with its kind, accounts and VAT, and the buttons that book, read back, delete, discard and
// print the journal. Opens only when accounts, rates and the settings row exist.
#pragma once

#include "dues/fibu_journal.h"
#include "dues/fibu_tax.h"
#include "forms/edit_base.h"

#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace forms {
class cbo;
class cmd_sel;
class txt;
class txt_reo;
} // namespace forms

namespace dues {

class AccountPick;
class JournalModel;

class FrmBuchen : public forms::EditBase {
    Q_OBJECT
public:
    // The registry's factory: refuses (with its message) while accounts, rates or the settings
    // row are missing.
    static QWidget* create(engine::Database& db);
    ~FrmBuchen() override;

    int buchjahr() const { return buchjahr_; }
    bool editMode() const { return editId_ != 0; }
    QString _ve; // the club's long name while the journal prints

    bool checkdata() override { return true; }

    // The filter dialog hands its condition here: it is added to the standard filter.
    Q_INVOKABLE void SetFilter(const engine::Filter& filter);

    // Actions of the controls.
    void m_choose_buchart(const QString& code);
    void m_get_kto_daten(int64_t kontonr);
    void m_get_stsatz(const QString& steuerart);
    void m_ber_stbetrag();
    void m_init_control();
    void m_set_standardfilter();
    bool amountLeft();
    void cmdBrutto();
    void cmdGetBelegNr();
    bool cmdBuchen();
    bool cmdBearbeiten();
    bool cmdDelete();
    bool cmdPrint();
    void cmdFilter();
    void cmdClose();

private:
    FrmBuchen(engine::Database& db, int buchjahr);
    QString kind() const;
    engine::Cursor* buchung() const;
    // The entry fields as a booking; the voucher date parsed (empty when it is not a date).
    Booking fromFields() const;
    // The checks of a save, in their order; false after the message.
    bool checksPass(const Booking& b);
    void m_enabled_ctrl();
    void m_read_buchung();
    void setMoney(forms::txt* field, engine::Money m);
    engine::Money money(const forms::txt* field) const;
    void afterWrite();

    int buchjahr_ = 0;
    std::unique_ptr<Journal> journal_;
    engine::Filter userFilter_;
    int64_t editId_ = 0;
    // The booking as "Bearbeiten" read it (amounts without sign), until the edit is saved.
    std::optional<Booking> readBack_;
    std::vector<RateRow> rates_;

    QTableView* grdBuchung_ = nullptr;
    std::unique_ptr<JournalModel> model_;
    forms::cbo* lst_BuchArt_ = nullptr;
    QLabel* lbl_buchart_ = nullptr;
    forms::txt* txt_belegdat_ = nullptr;
    forms::txt* txt_belegnr_ = nullptr;
    QPushButton* cmdGetBelegNr_ = nullptr;
    forms::txt* txt_buchtext_ = nullptr;
    forms::cmd_sel* cmdSelText_ = nullptr;
    AccountPick* konto_ = nullptr;
    AccountPick* gkonto_ = nullptr;
    forms::txt* txt_betrag_ = nullptr;
    forms::cbo* lst_steuerart_ = nullptr;
    forms::txt_reo* txt_stsatz_ = nullptr;
    forms::txt_reo* txt_stbetrag_ = nullptr;
    QPushButton* cmdBrutto_ = nullptr;
    QRadioButton* optBelegdat_ = nullptr;
    QRadioButton* optBelegnr_ = nullptr;
};

} // namespace dues
