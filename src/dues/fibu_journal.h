// The writes of the cash book: a booking's main entry and counter entry, always together in one
// transaction, so a failure leaves no one-sided booking.
//
// Entries by kind (amounts entered positive): "E" income and "A" expense post the gross amount on
// the money account (negated for "A") and, as counter entry with `buchtyp` = the main entry's id,
// positive on the income or expense account; "T" moves money from one money account (main entry,
// negated) to another (counter entry "U", `buchtyp` 0, positive); "V" carries an opening amount
// forward without a counter entry.
//
// The "U" entry of a transfer carries no link to its main entry: it is the first row in table
// order with kind "U", `buchtyp` 0 and the main entry's year, voucher number and date, its
// accounts swapped and its amount negated. Two identical transfers have interchangeable twins.
#pragma once

#include "engine/Cursor.h"
#include "engine/Date.h"
#include "engine/Money.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Database;
}

namespace dues {

// A booking as the entry fields hold it: amounts without sign.
struct Booking {
    QString kind; // "E", "A", "T", "V"
    engine::Date belegdat;
    int64_t belegnr = 0;
    QString buchtext;
    int64_t konto = 0;  // the money account
    int64_t gkonto = 0; // the counter account (for "V" what the field still shows, else 0)
    engine::Money stsatz;
    engine::Money betrag;
    engine::Money stbetrag;
    QString steuerart;
    int64_t st_id = 0; // the VAT rate row used, 0 for tax kinds without a rate
};

// What an edit did.
enum class Rebooked { Done, CounterMissing };

class Journal {
public:
    // Opens its own cursor on `buchung` of the open area; ok() tells whether that worked.
    Journal(engine::Database& db, int buchjahr);
    ~Journal();
    engine::Status opened() const { return opened_; }

    // A new booking; answers the main entry's id.
    engine::Result<int64_t> book(const Booking& b, const engine::Date& today);
    // Overwrites the booking whose main entry is `mainId` with `b`, keeping its counter entry in
    // step: a counter entry is rewritten, one that an edit from "V" needs is written, one that an
    // edit to "V" no longer needs is deleted. When the old booking's counter entry cannot be
    // found (and the new kind needs one) the main entry is deleted and CounterMissing answered.
    engine::Result<Rebooked> rebook(int64_t mainId, const Booking& b, const engine::Date& today);
    // Deletes the booking whose main entry is `mainId` with its counter entries.
    engine::Status remove(int64_t mainId);

    // The highest voucher number of all entries plus one.
    engine::Result<int64_t> nextBelegnr() const;

    // The counter entry of the main entry `mainId` as an edit finds it (0: none).
    engine::Result<int64_t> counterOf(int64_t mainId) const;

private:
    using Values = std::vector<std::pair<QString, engine::Value>>;
    Values mainValues(const Booking& b, const engine::Date& today) const;
    Values counterValues(const Booking& b, const engine::Date& today, int64_t mainId) const;
    engine::Status overwrite(int64_t id, const Values& values);
    engine::Status deleteEntry(int64_t id);
    engine::Result<int64_t> appendEntry(const Values& values);

    engine::Database& db_;
    int buchjahr_;
    std::unique_ptr<engine::Cursor> rows_;
    engine::Status opened_;
};

} // namespace dues
