// The direct-debit form `frm_lastschrift` ("Lastschrift von Beitrag..."): house bank and account,
// payee, purpose lines, the kind of postings, "Zusammenfassen", a restricting bank, the
// execution date and the output file. "Ausführen" builds the run, writes its DTAUS file beside
// the target, asks, then stores postings, header and debits in one transaction and only then puts
// the file in place; "Begleitlisten" prints the lists of the last stored run again.
#pragma once

#include "dues/dtaus_writer.h"
#include "dues/lastschrift_run.h"
#include "engine/Money.h"
#include "forms/controls.h"

#include <QWidget>

class QComboBox;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace dues {

// Result codes of a run.
enum LastResult : int { LastError = 0, LastDone = 1, LastCancelled = 2, LastNothing = 3, LastFailed = 9 };

// A bank code entered as 8 digits, shown 3-3-2. With `allowAll` it may also hold "<Alle>".
class BlzEdit : public forms::txt {
public:
    static inline const QString kAlle = QStringLiteral("<Alle>");
    explicit BlzEdit(bool allowAll, QWidget* parent = nullptr);
    // The digits as entered, without the separators; "<Alle>" as it stands.
    QString value() const;

private:
    void follow(const QString& text);
    bool allowAll_;
    bool busy_ = false;
};

class FrmLastschrift : public QWidget {
    Q_OBJECT
public:
    // The form object's name, by which the bank picker knows its caller.
    static inline const QString kFormObject = QStringLiteral("form_last");

    explicit FrmLastschrift(engine::Database& db, QWidget* parent = nullptr);

    // The click on "Ausführen"; answers the result code (-1: an entry was refused).
    int cmdDo_Click();
    bool _angaben_ok();
    void _do_dtaus_prot();

    int64_t _nid_asatz = 0; // header row of the last stored run
    int _nanzahlbuchungen = 0;
    engine::Money _nbuchbetrag;
    // Opens the file the DTAUS is written to (a test puts a failing one in its place).
    DtausFile::DeviceFactory dtausDevices;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadDefaults();
    void pickBank(int code);
    void putFile();
    LastschriftInput input() const;
    void showResult(int result);
    bool refuse(const QString& message, QWidget* field);

    engine::Database& db_;
    QLineEdit* txt_konto_;
    BlzEdit* txt_blz_;
    QLineEdit* txt_bank_;
    QLineEdit* txt_empfaenger_;
    QLineEdit* txt_vw1_;
    QLineEdit* txt_vw2_;
    QComboBox* lstBetragArt_;
    QCheckBox* chkAlle_;
    QCheckBox* chkzusammen_;
    BlzEdit* txt_nur_blz_;
    QLineEdit* txt_nur_bank_;
    QLineEdit* txt_BuchJahr_;
    QLineEdit* txt_ZahlDat_;
    QLineEdit* txt_ausgabedatei_;
    QRadioButton* optBlz_;
    QRadioButton* optName_;
    QPushButton* cmdDo_;
    QPushButton* cmdReport_;
};

} // namespace dues
