// The cash book's tax side: the seven tax kinds, the choice of the VAT rate row for a voucher
// date, and the tax arithmetic on exact money (cents rounded half away from zero).
#pragma once

#include "engine/Date.h"
#include "engine/Money.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Database;
}

namespace dues {

// The tax kinds in the order every list offers them.
const QStringList& taxKinds();

enum class RateKind { None, Full, Reduced };
// Which rate a tax kind takes: "VSt. voll"/"USt. voll" the full rate, "… ermäßigt" the reduced
// rate, every other kind none.
RateKind rateKindOf(const QString& steuerart);

// One row of the VAT rates `steuer`.
struct RateRow {
    int64_t id = 0;
    engine::Money steuer_v;
    engine::Money steuer_e;
    engine::Date abdat;
};

// The rate rows in table order; empty when there are none or the table cannot be read.
std::vector<RateRow> readRateRows(engine::Database& db);

// The row that applies on `date`: among the rows whose valid-from date is empty or not after the
// date, the one with the latest valid-from date (an empty one counts as the earliest; of equal
// dates the first in table order). Without a date, or when no row qualifies, the first row.
// nullopt only for an empty list.
std::optional<RateRow> rateRowFor(const std::vector<RateRow>& rows, const engine::Date& date);

// The rate a tax kind takes from a row (0 for the kinds without a rate).
engine::Money rateOf(const RateRow& row, const QString& steuerart);

// Money rounded to whole cents, halves away from zero, from an exact fraction of ten-thousandths.
engine::Money roundToCents(__int128 numerator, __int128 denominator);

// The VAT share of a gross amount: gross / (100 + rate) × rate, in cents; 0 unless rate > 0.
engine::Money taxFromGross(engine::Money gross, engine::Money rate);
// The VAT on a net amount: net × rate / 100, in cents; 0 unless rate > 0.
engine::Money taxOnNet(engine::Money net, engine::Money rate);
// Whether `tax` is the VAT of the gross amount at the rate: worked out from the gross amount, or
// from the net amount as the net-to-gross button does (0 without a rate).
bool taxFits(engine::Money gross, engine::Money rate, engine::Money tax);

} // namespace dues
