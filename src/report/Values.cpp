/*
 * Orders report values held in QVariants and tells whether they are empty or zero. compareValues
 * tries three readings in turn, number, date, then text, and falls to the next when either side
 * cannot be read that way. The helpers turn a value into a comparable key: Number for amounts,
 * DateKey for dates, a trimmed string for the rest. No state is kept between calls.
 */
#include "report/Values.h"

#include "engine/Date.h"
#include "engine/Money.h"
#include "report/Format.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace report {
namespace {

using engine::Money;

bool isDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Needs only operator<, so it serves numbers and QDateTime alike; values where neither is smaller
// count as equal.
template <class T> int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A number as it is compared: money and whole numbers exactly in ten-thousandths, the rest as
// a double.
struct Number {
    bool real = false;
    __int128 units = 0;
    double value = 0;

    double asDouble() const { return real ? value : double(units) / double(Money::kScale); }
};

Number number(const QVariant& v) {
    Number n;
    if (isMoney(v)) {
        n.units = v.value<Money>().units();
    } else if (isReal(v)) {
        n.real = true;
        n.value = v.toDouble();
    } else {
        // Widened before scaling: a large 64-bit whole number times kScale would not fit in 64
        // bits. In ten-thousandths 100 becomes 1000000 and compares exactly with money of 100.00.
        n.units = __int128(v.toLongLong()) * Money::kScale;
    }
    return n;
}

// A number written as text: "100.5" as the layout file may hold it, or the German "100,50".
std::optional<Number> numberFromText(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok) {
        Number n;
        n.real = true;
        n.value = d;
        return n;
    }
    if (const std::optional<Money> m = Money::parse(text)) {
        Number n;
        n.units = m->units();
        return n;
    }
    return std::nullopt;
}

int compareNumbers(const Number& a, const Number& b) {
    // One real side turns both into doubles; otherwise the units are compared without rounding.
    if (a.real || b.real)
        return order(a.asDouble(), b.asDouble());
    return order(a.units, b.units);
}

// A date for ordering: 0 the empty date, 1 a value (with its time, midnight for a plain date).
struct DateKey {
    int state = 0;
    QDateTime at;
};

std::optional<DateKey> dateKey(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d.isValid() ? DateKey{1, QDateTime(d, QTime(0, 0))} : DateKey{};
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? DateKey{1, dt} : DateKey{};
    }
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString().trimmed();
    // Blank text counts as the empty date, so it sorts before a real date.
    if (s.isEmpty())
        return DateKey{};
    if (const auto d = engine::Date::fromStorage(s); d && d->hasValue())
        return DateKey{1, QDateTime(d->qdate(), QTime(0, 0))};
    if (const auto dt = engine::DateTime::fromStorage(s); dt && dt->hasValue())
        return DateKey{1, dt->qdatetime()};
    if (const auto d = engine::Date::parseGerman(s); d && d->hasValue())
        return DateKey{1, QDateTime(d->qdate(), QTime(0, 0))};
    return std::nullopt;
}

QString comparedText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    QString s = isMoney(v) ? format::defaultText(v) : v.toString();
    // Only blanks at the end go: "ab  " equals "ab", but " ab" does not.
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

bool isMoney(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<Money>();
}

bool isReal(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

int compareValues(const QVariant& a, const QVariant& b) {
    const bool numA = format::isNumber(a);
    const bool numB = format::isNumber(b);
    if (numA && numB)
        return compareNumbers(number(a), number(b));
    if (numA || numB) {
        const std::optional<Number> x = numA ? number(a) : numberFromText(comparedText(a));
        const std::optional<Number> y = numB ? number(b) : numberFromText(comparedText(b));
        if (x && y)
            return compareNumbers(*x, *y);
    }
    // One side must be typed as a date. Two texts are compared as text, so "02.04.2024" comes
    // after "01.05.2024".
    if (isDate(a) || isDate(b)) {
        const std::optional<DateKey> x = dateKey(a);
        const std::optional<DateKey> y = dateKey(b);
        if (x && y)
            return x->state != y->state ? order(x->state, y->state) : order(x->at, y->at);
    }
    // Only the sign counts; compare need not give exactly -1 or 1.
    return comparedText(a).compare(comparedText(b));
}

bool hasValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    // isNull does not look into the held date, so an invalid one needs its own test. Zero, false
    // and empty text do count as values.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid();
    return true;
}

bool isZero(const QVariant& v) {
    if (!format::isNumber(v))
        return false;
    const Number n = number(v);
    return n.real ? n.value == 0 : n.units == 0;
}

} // namespace report
