/*
 * Works out which VAT rate applies to a voucher and what tax follows from an amount. The rows from
 * readRateRows go to rateRowFor, which picks one by date; rateOf takes the rate for the tax kind
 * from it, and the tax functions calculate with that. Amounts and rates are both Money in
 * ten-thousandths, so 19 % is 190000 units.
 */
#include "dues/fibu_tax.h"

#include "engine/Database.h"

namespace dues {

using engine::Money;

const QStringList& taxKinds() {
    static const QStringList kinds = {QStringLiteral("Ohne"),         QStringLiteral("VSt. ohne"),
                                      QStringLiteral("VSt. voll"),    QStringLiteral("VSt. ermäßigt"),
                                      QStringLiteral("USt. ohne"),    QStringLiteral("USt. voll"),
                                      QStringLiteral("USt. ermäßigt")};
    return kinds;
}

RateKind rateKindOf(const QString& steuerart) {
    const QString k = steuerart.trimmed();
    if (k == QLatin1String("VSt. voll") || k == QLatin1String("USt. voll"))
        return RateKind::Full;
    // QStringLiteral rather than QLatin1String because of the umlaut, whose UTF-8 bytes Latin-1
    // would read as two characters.
    if (k == QStringLiteral("VSt. ermäßigt") || k == QStringLiteral("USt. ermäßigt"))
        return RateKind::Reduced;
    return RateKind::None;
}

std::vector<RateRow> readRateRows(engine::Database& db) {
    std::vector<RateRow> out;
    // Sorted by rowid because rateRowFor settles equal dates, and its fallback, by position.
    auto rows =
        db.query(QStringLiteral("SELECT id, steuer_v, steuer_e, abdat FROM area.steuer ORDER BY rowid"));
    if (!rows)
        return out;
    for (const engine::Row& r : *rows) {
        RateRow row;
        row.id = r[0].toInt();
        // Currency is stored in ten-thousandths.
        row.steuer_v = Money::fromUnits(r[1].toInt());
        row.steuer_e = Money::fromUnits(r[2].toInt());
        // A date that cannot be read becomes empty, so rateRowFor treats the row as valid from the
        // beginning.
        row.abdat = engine::Date::fromStorage(r[3].toText()).value_or(engine::Date::empty());
        out.push_back(row);
    }
    return out;
}

// With rows from an empty date, 2007 and 2020, a voucher of 2010 skips the last row and takes the
// one from 2007.
std::optional<RateRow> rateRowFor(const std::vector<RateRow>& rows, const engine::Date& date) {
    if (rows.empty())
        return std::nullopt;
    if (!date.hasValue())
        return rows.front();
    const RateRow* best = nullptr;
    for (const RateRow& r : rows) {
        const bool from = r.abdat.hasValue();
        if (from && r.abdat.qdate() > date.qdate())
            continue;
        // An empty valid-from date is the earliest of all; a later one wins, an equal one not.
        const bool later =
            !best || (from && (!best->abdat.hasValue() || best->abdat.qdate() < r.abdat.qdate()));
        if (later)
            best = &r;
    }
    return best ? *best : rows.front();
}

Money rateOf(const RateRow& row, const QString& steuerart) {
    switch (rateKindOf(steuerart)) {
    case RateKind::Full:
        return row.steuer_v;
    case RateKind::Reduced:
        return row.steuer_e;
    case RateKind::None:
        break;
    }
    return Money();
}

Money roundToCents(__int128 numerator, __int128 denominator) {
    // numerator / denominator is in cents; halves go away from zero.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Division truncates toward zero, so the remainder decides: 5/2 gives 2, remainder 1, and
    // becomes 3; -5/2 becomes -3. The step follows the numerator's sign because q may be 0, as for
    // -1/2. The denominator must not be 0.
    __int128 q = numerator / denominator;
    const __int128 rem = numerator % denominator;
    const __int128 twice = rem < 0 ? -2 * rem : 2 * rem;
    if (twice >= denominator)
        q += numerator < 0 ? -1 : 1;
    return Money::fromCents(int64_t(q));
}

// 119.00 at 19 %: 1190000 × 190000 / 119000000 = 1900 cents, so 19.00. The 128-bit product cannot
// overflow.
Money taxFromGross(Money gross, Money rate) {
    if (rate <= Money())
        return Money();
    // units: gross·rate / (100·10000 + rate) ten-thousandths, so cents divide by 100 more.
    const __int128 num = __int128(gross.units()) * rate.units();
    const __int128 den = (__int128(100) * Money::kScale + rate.units()) * 100;
    return roundToCents(num, den);
}

// 100.00 at 19 %: 1000000 × 190000 / 100000000 = 1900 cents, so 19.00.
Money taxOnNet(Money net, Money rate) {
    if (rate <= Money())
        return Money();
    // net·rate / 100 in ten-thousandths² → cents: divide by 100 · 10000 · 100.
    const __int128 num = __int128(net.units()) * rate.units();
    const __int128 den = __int128(100) * Money::kScale * 100;
    return roundToCents(num, den);
}

bool taxFits(Money gross, Money rate, Money tax) {
    if (rate <= Money())
        return tax.isZero();
    return tax == taxFromGross(gross, rate) || tax == taxOnNet(gross - tax, rate);
}

} // namespace dues
