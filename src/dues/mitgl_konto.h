// The postings of one member's dues account: the lists of the account form's header, its sums
// and the writes of its two pages. The writes run inside the caller's transaction, so that a
// payment, the closing of the shown postings and the grid's pending edits are stored together.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/EngineError.h"
#include "engine/Filter.h"
#include "engine/Money.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Cursor;
}

namespace dues {

// The postings an account shows: the payer's, of one booking year or (nullopt) of all years.
engine::Filter kontoFilter(int64_t mid, std::optional<int> buchjahr);

// The distinct booking years and kinds of the whole posting table, ascending. Each is a pass over
// every posting, so they are read again only when the area file changed since they were read (a
// commit of this connection or of another one).
class KontoLists {
public:
    // Read, and the file unchanged since. Another connection's commit shows once this connection
    // has read from the file since it, so ask right after a read of the postings.
    bool current(const engine::Database& db) const;
    // Reads the lists again unless they are current.
    engine::Status refresh(engine::Database& db);
    const std::vector<int>& years() const { return years_; }
    const QStringList& kinds() const { return kinds_; } // _abetragsart

private:
    std::vector<int> years_;
    QStringList kinds_;
    int64_t dataVersion_ = -1; // of the area file when the lists were read; -1 before
};

// "Soll", "Haben" and "Saldo" over the rows of a cursor on mitglbu (rows marked deleted left out);
// a row with either amount NULL adds nothing to "Saldo".
struct KontoSums {
    engine::Money soll;
    engine::Money haben;
    engine::Money saldo;
};
KontoSums kontoSums(const engine::Cursor& postings);

// What a page of the account form books.
struct KontoEntry {
    int64_t mid = 0;
    int buchjahr = 0;
    engine::Date datum; // due date of a charge, payment date of a payment
    engine::Money betrag;
    QString betragsart;
    QString buchtext;
};

// A manual charge: an open debit on the member's own account.
engine::Status bookCharge(engine::Database& db, const KontoEntry& e, const engine::Date& today);
// A payment; when it brings the balance of the postings `shown` (kontoFilter) to exactly 0,
// every one of them is closed.
engine::Status bookPayment(engine::Database& db, const KontoEntry& e, const engine::Date& today,
                           std::optional<int> shownYear);
// Settles the open posting `id` with the amount, text and date entered; it is closed whatever the
// amount.
engine::Status settlePosting(engine::Database& db, int64_t id, const KontoEntry& e);

} // namespace dues
