// The charging run: one debit posting in `mitglbu` for every member who has a ticked amount and
// was not yet charged for it in the booking year, on the account of the member's payer, and the
// run's due date stamped into the member's date field of that amount.
//
// A run is prepared first and written only when the user agrees: prepare() reads the members
// and keeps the postings and stamps in the run's buffer (nothing is written, no write lock is
// taken); store() writes them in one transaction, postings and member stamps together (forced:
// the stamp overrides what others wrote into the same field meanwhile). Discarding the buffer
// leaves the database as it was, so the next run starts again from the stored data.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/EngineError.h"
#include "engine/Money.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace dues {

// The six amounts of a run: n = 1 the dues, 2..6 extra amounts 1..5.
inline constexpr int kAmounts = 6;
// Member field of amount n (1..6) and its date field. They stand bare in SQL: a quoted name
// that the table lacks would be read as a text, a bare one fails.
QString amountField(int n);
QString dateField(int n);
// betragsart of the dues postings.
inline const QString kMitgliedsbeitrag = QStringLiteral("Mitgliedsbeitrag");

struct SollRun {
    int buchjahr = 0;
    engine::Date solldat; // due date
    engine::Date buchdat; // execution date
    bool nurBankeinzug = true;
    bool wiederholung = false;
    // betragsart of each amount (n - 1): "Mitgliedsbeitrag" and the five captions.
    std::array<QString, kAmounts> betragsart;
};

struct PreparedPosting {
    int64_t mid = 0; // payer
    int n = 0;       // amount 1..6
    engine::Money betrag;
    QString fuer_mitgl; // "-" for a self-payer
    int64_t fuer_mid = 0;
};

// What a run has prepared and not yet stored.
class SollBuffer {
public:
    void clear();
    bool empty() const { return postings_.empty(); }
    int count() const { return int(postings_.size()); }
    engine::Money total() const { return total_; }
    const std::vector<PreparedPosting>& postings() const { return postings_; }
    const std::vector<int64_t>& stamps(int n) const { return stamps_[size_t(n - 1)]; }

    void add(PreparedPosting posting, int64_t chargedMid);

private:
    std::vector<PreparedPosting> postings_;
    std::array<std::vector<int64_t>, kAmounts> stamps_;
    engine::Money total_;
};

// Adds the postings of amount n (1..6) to the buffer: a normal run (condition on the member's
// date) or, with run.wiederholung, a repeat run. Reads only.
engine::Status prepare(engine::Database& db, const SollRun& run, int n, SollBuffer& buffer);

// Writes the buffer in one transaction: all postings, then every member stamp. On failure
// everything is rolled back and the error is returned.
engine::Status store(engine::Database& db, const SollRun& run, const SollBuffer& buffer);

} // namespace dues
