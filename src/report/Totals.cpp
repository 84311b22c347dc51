/*
 * Accumulates one total row by row: add sorts each value into an integer, money or double sum, a
 * count, or the extremes, and value combines them on request. Exact sums stay apart from the
 * double until an overflow or a real number sets inexact_, which holds until clear. type must be
 * set before the first add, as it decides which fields are filled and read.
 */
#include "report/Totals.h"

#include "engine/Money.h"
#include "report/Format.h"

namespace report {
namespace {

using engine::Money;

// Adds into an exact sum; on overflow the sum so far moves into the double and starts again.
void addExact(int64_t& sum, int64_t v, double scale, double& real, bool& inexact) {
    int64_t next = 0;
    if (!__builtin_add_overflow(sum, v, &next)) {
        sum = next;
        return;
    }
    // The two are converted singly because their integer sum is what does not fit; scale turns
    // money units into whole amounts.
    real += double(sum) / scale + double(v) / scale;
    sum = 0;
    inexact = true;
}

// n / d rounded half away from zero (d > 0).
int64_t roundedDivide(int64_t n, int64_t d) {
    const int64_t q = n / d;
    const int64_t r = n % d;
    if (r == 0)
        return q;
    // Doubling the remainder as unsigned cannot overflow. 5 / 2 leaves 1, twice that reaches 2, so
    // the result is 3; -5 / 2 gives -3 and -7 / 3 gives -2.
    const uint64_t twice = 2 * uint64_t(r < 0 ? -r : r);
    if (twice >= uint64_t(d))
        return n < 0 ? q - 1 : q + 1;
    return q;
}

} // namespace

void Total::clear() {
    count_ = 0;
    whole_ = units_ = 0;
    real_ = 0;
    money_ = inexact_ = false;
    min_ = max_ = QVariant();
}

void Total::add(const QVariant& v) {
    if (type == QLatin1String("count")) {
        // Without an expression each row counts, whatever v holds.
        if (expr.isEmpty() || (v.isValid() && !v.isNull()))
            ++count_;
        return;
    }
    if (!hasValue(v))
        return;
    if (type == QLatin1String("sum") || type == QLatin1String("avg")) {
        if (!format::isNumber(v))
            return;
        if (isMoney(v)) {
            money_ = true;
            addExact(units_, v.value<Money>().units(), double(Money::kScale), real_, inexact_);
        } else if (isReal(v)) {
            inexact_ = true;
            real_ += v.toDouble();
        } else {
            addExact(whole_, v.toLongLong(), 1, real_, inexact_);
        }
        ++count_;
        return;
    }
    if (!min_.isValid() || compareValues(v, min_) < 0)
        min_ = v;
    if (!max_.isValid() || compareValues(v, max_) > 0)
        max_ = v;
}

bool Total::exactUnits(int64_t& out) const {
    int64_t scaled = 0;
    // Whole numbers are lifted to money units first: 2 and 1.5 in money give 20000 + 15000 =
    // 35000.
    return !inexact_ && !__builtin_mul_overflow(whole_, Money::kScale, &scaled) &&
           !__builtin_add_overflow(scaled, units_, &out);
}

double Total::realSum() const {
    return real_ + double(whole_) + double(units_) / double(Money::kScale);
}

QVariant Total::value() const {
    if (type == QLatin1String("count"))
        return count_;
    if (type == QLatin1String("sum") || type == QLatin1String("avg")) {
        const bool avg = type == QLatin1String("avg");
        // An average over nothing is null, which also avoids dividing by zero; an empty sum is 0.
        if (avg && count_ == 0)
            return QVariant();
        int64_t units = 0;
        if (money_ && exactUnits(units))
            return QVariant::fromValue(Money::fromUnits(avg ? roundedDivide(units, count_) : units));
        if (!money_ && !inexact_)
            return avg ? QVariant(double(whole_) / double(count_)) : QVariant(qlonglong(whole_));
        // Left for sums that are inexact, or whose money and whole parts do not fit together in 64
        // bits.
        return avg ? realSum() / double(count_) : realSum();
    }
    return type == QLatin1String("min") ? min_ : max_;
}

} // namespace report
