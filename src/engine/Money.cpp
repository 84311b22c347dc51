/*
 * Converts amounts between doubles, German text and whole ten-thousandths in an int64. Doubles are
 * scaled, rounded and range-checked in one place, on which the clamping variant builds. Text is
 * read digit by digit in integers and never passes through a double, so 0,1 is exact. Formatting
 * goes back from the integer, rounding the magnitude and setting the sign last.
 */
#include "engine/Money.h"

#include <QtNumeric>
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// 2^63 as a double: every scaled amount below it in magnitude rounds into int64.
constexpr double kLimit = 9223372036854775808.0;
} // namespace

std::optional<Money> Money::tryFromDouble(double amount) {
    const double scaled = std::round(amount * kScale);
    // Written as a negated test because NaN compares false with both bounds. The bounds are
    // strict, so -2^63 is refused too and every accepted amount can be negated.
    if (!(scaled > -kLimit && scaled < kLimit))
        return std::nullopt; // also NaN
    return Money(static_cast<int64_t>(scaled));
}

Money Money::fromDouble(double amount) {
    if (auto m = tryFromDouble(amount))
        return *m;
    // NaN has no nearest end and would otherwise fall through to the largest amount, since NaN < 0
    // is false.
    if (std::isnan(amount))
        return Money();
    return Money(amount < 0 ? -std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::max());
}

std::optional<Money> Money::parse(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    int64_t whole = 0;
    int digits = 0;
    bool grouped = false; // a thousands dot was seen: every group after it has three digits
    int groupDigits = 0;
    for (; i < s.size() && s[i] != u','; ++i) {
        const QChar c = s[i];
        if (c == u'.') {
            // A dot needs digits before it, one to three in the first group and exactly three in
            // later ones: "1234.567" and "1.23.456" are refused.
            if (digits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++groupDigits;
        if (qMulOverflow(whole, int64_t(10), &whole) ||
            qAddOverflow(whole, int64_t(c.unicode() - u'0'), &whole))
            return std::nullopt;
        ++digits;
    }
    // The last group is checked here because no dot follows it: "1.5" is refused, not read as one
    // and a half.
    if (grouped && groupDigits != 3)
        return std::nullopt;
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size()) { // the comma
        ++i;
        for (; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int d = c.unicode() - u'0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                roundUp = d >= 5;
            ++fracDigits;
        }
        // A lone comma is refused, while ",5" and "5," are accepted.
        if (digits == 0 && fracDigits == 0)
            return std::nullopt;
    } else if (digits == 0) {
        return std::nullopt;
    }
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // The range is symmetric: ±(2^63 - 1) ten-thousandths.
    int64_t units = 0;
    // Rounding may carry into the whole part: "0,99999" has frac 9999 plus 1, giving 10000 units,
    // which is 1,0000.
    if (qMulOverflow(whole, kScale, &units) || qAddOverflow(units, frac + (roundUp ? 1 : 0), &units))
        return std::nullopt;
    return Money(negative ? -units : units);
}

QString Money::toString(int decimals, bool groupThousands) const {
    decimals = std::clamp(decimals, 0, 4);
    int64_t div = 1;
    for (int k = decimals; k < 4; ++k)
        div *= 10;
    const bool negative = v_ < 0;
    // Magnitude as unsigned so that the smallest int64 still works.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(v_) : uint64_t(v_);
    // With two decimals div is 100: 12350 units become (12350 + 50) / 100 = 124, shown as "1,24".
    mag = (mag + uint64_t(div) / 2) / uint64_t(div); // half away from zero
    uint64_t fracScale = 1;
    for (int k = 0; k < decimals; ++k)
        fracScale *= 10;
    uint64_t whole = mag / fracScale;
    uint64_t frac = mag % fracScale;
    // Written backwards into a buffer: grids and sum boxes show amounts by the thousand.
    char buf[40];
    char* const end = buf + sizeof buf;
    char* p = end;
    if (decimals > 0) {
        for (int k = 0; k < decimals; ++k, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = ',';
    }
    int digits = 0;
    do {
        if (groupThousands && digits > 0 && digits % 3 == 0)
            *--p = '.';
        *--p = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
    // The sign follows the rounded magnitude, so -40 units print as "0,00" and not "-0,00".
    if (negative && mag != 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

} // namespace engine
