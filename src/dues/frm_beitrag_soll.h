// The charging run form `frm_beitrag_soll` ("Sollstellung"): booking year, due date, the six
// amounts to charge, "Nur Bankabbucher" and "Wiederholungslauf". "Ausführen" prepares the postings
// of the ticked amounts, shows their number and total and, when the user agrees, stores postings
// and member stamps together; every click starts again from the stored data.
#pragma once

#include "dues/sollstellung.h"
#include "engine/Money.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace dues {

// Result codes of a click.
enum SollResult : int { SollError = 0, SollDone = 1, SollCancelled = 2, SollNothing = 3, SollFailed = 9 };

class FrmBeitragSoll : public QWidget {
    Q_OBJECT
public:
    explicit FrmBeitragSoll(engine::Database& db, QWidget* parent = nullptr);

    // The click on "Ausführen"; answers the result code (-1: stopped before the run, by the
    // repeat question or a refused due date).
    int cmdDo_Click();
    // Prepares the postings of amount n (1..6), normal or repeat run, into the run's buffer and
    // adds their number and total to _nanzahlbuchungen and _nbuchbetrag.
    engine::Status _do_sollstellung(int n);
    engine::Status _do_wiederholen(int n);

    int _nanzahlbuchungen = 0;
    engine::Money _nbuchbetrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The leaving check of the due date: its year must be the booking year.
    bool checkSollDat();
    SollRun currentRun(bool repeat) const;
    engine::Status prepareAmount(int n, bool repeat);
    void showResult(int result);

    engine::Database& db_;
    QStringList labels_;
    SollBuffer buffer_;
    SollRun run_;
    bool sollDatRefused_ = false;

    QLineEdit* txt_BuchJahr_;
    QLineEdit* txt_SollDat_;
    QLineEdit* txt_BuchDat_;
    QCheckBox* chkB_[kAmounts];
    QCheckBox* chkBankeinzug_;
    QCheckBox* ChkNochmals_;
    QPushButton* cmdDo_;
};

} // namespace dues
