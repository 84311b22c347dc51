// The direct-debit run: the open postings of the payers who pay by bank debit become one debit
// row each (or one per payer, "Zusammenfassen") under one header row, and the postings whose
// amount went into a debit are marked as collected.
//
// buildLastschrift() only reads: it answers the rows and the postings to mark. storeLastschrift()
// writes them in one transaction (postings, header, debits), so a run is stored whole or not at
// all and nothing is written before the user has agreed.
#pragma once

#include "dues/dtaus_writer.h"
#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/EngineError.h"
#include "engine/Money.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace dues {

// What the screen gives the run, already checked.
struct LastschriftInput {
    QString konto;      // house account, 1 to 10 digits
    QString blz;        // house bank code, 8 digits
    QString empfaenger; // payee
    QString vw1, vw2;   // purpose lines 1 and 2
    bool alle = false;  // postings of every kind
    QString betragsart; // the chosen kind when not alle
    bool zusammen = false;
    QString nurBlz; // restricting bank code; empty: every bank
    engine::Date zahldat;
};

struct SkippedPayer {
    int64_t mid = 0;
    QString name;
};

struct LastschriftRun {
    ASatz a;
    std::vector<CSatz> c;
    std::vector<int64_t> collected;    // ids of the postings to mark
    std::vector<SkippedPayer> skipped; // debit payers left out for their bank details
    engine::Money total;
    QString buchtext; // "LS " and purpose line 1 as typed
};

// Whether a house or payer account number is usable: 1 to 10 digits, not all zeros.
bool kontoOk(const QString& konto);
// Whether a bank code is usable: exactly 8 digits, not all zeros.
bool blzOk(const QString& blz);

// The purpose line of a member's amount: name, one blank, the amount in 9999.99 with the
// locale's decimal separator.
QString verwendungAmount(engine::Money amount);

engine::Result<LastschriftRun> buildLastschrift(engine::Database& db, const LastschriftInput& in);

// Stores the run; answers the id of its header row.
engine::Result<int64_t> storeLastschrift(engine::Database& db, const LastschriftRun& run,
                                         const engine::Date& zahldat);

// The distinct kinds of all postings, ascending.
engine::Result<QStringList> betragsarten(engine::Database& db);

} // namespace dues
