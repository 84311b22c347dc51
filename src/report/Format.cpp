/*
 * Turns report values into text, in the default German form or through a picture, and into
 * spreadsheet cells. apply() chooses the path: a picture with a digit mark goes to formatNumber(),
 * any other through toDateTime() to the German locale, and a value that does not fit falls back to
 * defaultText(). The digit marks are tested first, so a picture with both a 9 and date letters is
 * a number picture. Money is a custom type without a case in the switches, so it is tested by
 * metaType before them.
 */
#include "report/Format.h"

#include "engine/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace report::format {
namespace {

// A fixed locale keeps month and day names German whatever the system is set to.
const QLocale& german() {
    static const QLocale loc(QLocale::German, QLocale::Germany);
    return loc;
}

bool isDigitMark(QChar c) {
    return c == u'9' || c == u'#';
}

// A single mark is enough. formatNumber() relies on this check, since without a mark it has no
// start or end for the digit part.
bool isNumberPicture(const QString& p) {
    return p.contains(u'9') || p.contains(u'#');
}

bool isDatePicture(const QString& p) {
    for (QChar c : p) {
        if (c == u'd' || c == u'M' || c == u'y' || c == u'H' || c == u'm' || c == u's')
            return true;
    }
    return false;
}

// Dates arrive as QDate, QDateTime or as the stored text form YYYY-MM-DD[THH:MM:SS].
QDateTime toDateTime(const QVariant& v, bool* hasTime) {
    *hasTime = false;
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) {
        *hasTime = true;
        return v.toDateTime();
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // The length picks the form: 10 characters for a date, which gets midnight as its time, 19
        // for a date with time. Other lengths, and text that does not parse, give an invalid
        // result.
        if (s.size() == 10) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        } else if (s.size() == 19) {
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            if (dt.isValid()) {
                *hasTime = true;
                return dt;
            }
        }
    }
    return {};
}

QString groupDigits(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three: in 1234567
        // before the 2 (six left) and before the 5 (three left), giving 1.234.567.
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return out;
}

QString formatNumber(double v, const QString& picture) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        if (isDigitMark(picture[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Everything outside the first and last digit mark is copied as it stands: "999.999,99 €" has
    // its marks from 0 to 9, an empty prefix and the suffix " €".
    const QString prefix = picture.left(first);
    const QString suffix = picture.mid(last + 1);
    const QString core = picture.mid(first, last - first + 1);
    const qsizetype comma = core.indexOf(u',');
    int decimals = 0;
    // Only the marks after the comma set a width. Those before it neither pad nor limit the
    // number, so 1234 under "9" prints as 1234.
    if (comma >= 0) {
        for (qsizetype i = comma + 1; i < core.size(); ++i)
            decimals += isDigitMark(core[i]) ? 1 : 0;
    }
    // One dot before the comma switches grouping on; where it stands makes no difference.
    const bool grouping = core.left(comma < 0 ? core.size() : comma).contains(u'.');

    // Round half away from zero on the decimal value (12,345 -> 12,35), not on its binary form.
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // The product may land a hair below the half, such as 1234.4999999 for 12,345 with two
    // decimals. The small push in the direction of the sign lifts it over, and llround then gives
    // 1235.
    const long long whole = std::llround(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    // The sign is read after rounding, so -0.001 with two decimals prints as 0,00 and not as
    // -0,00.
    const bool negative = whole < 0;
    const unsigned long long absval =
        negative ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    QString digits = QString::number(absval);
    // Leaves at least one digit before the comma: 5 with two decimals becomes "005", which splits
    // into "0" and "05" and prints as 0,05.
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, u'0') + digits;
    QString intPart = digits.left(digits.size() - decimals);
    const QString fracPart = digits.right(decimals);
    if (grouping)
        intPart = groupDigits(intPart);
    QString out = (negative ? QStringLiteral("-") : QString()) + intPart;
    if (decimals > 0)
        out += u',' + fracPart;
    return prefix + out + suffix;
}

} // namespace

bool isNumber(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<engine::Money>())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString defaultText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<engine::Money>())
        return v.value<engine::Money>().toString(2, false);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        // At most ten decimals and no more digits than a double holds (15), so that a stored
        // 123456789.987 reads back as written and not with the binary rest of its last digits.
        const double whole = std::fabs(d) < 1 ? 1 : std::floor(std::log10(std::fabs(d))) + 1;
        // 123456789.987 has nine whole digits, leaving 15 - 9 = 6 decimals: "123456789.987000",
        // which loses its zeros below. Values under 1 count as having one whole digit and get the
        // full ten decimals.
        QString s = QString::number(d, 'f', int(std::clamp(15.0 - whole, 0.0, 10.0)));
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s.replace(u'.', u',');
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return v.toString();
    }
}

QVariant spreadsheetCell(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    // Money leaves as a double, so the cell stays a number that a spreadsheet can add up.
    if (v.metaType() == QMetaType::fromType<engine::Money>())
        return v.value<engine::Money>().toDouble();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v;
    default:
        return defaultText(v);
    }
}

bool isValidPicture(const QString& picture) {
    return isNumberPicture(picture) || isDatePicture(picture);
}

QString apply(const QVariant& value, const QString& picture) {
    if (picture.isEmpty() || !value.isValid() || value.isNull())
        return defaultText(value);
    if (isNumberPicture(picture)) {
        if (isNumber(value))
            return formatNumber(value.metaType() == QMetaType::fromType<engine::Money>()
                                    ? value.value<engine::Money>().toDouble()
                                    : value.toDouble(),
                                picture);
        return defaultText(value);
    }
    bool hasTime = false;
    const QDateTime dt = toDateTime(value, &hasTime);
    // A value that is no date, such as a number or free text, ends here and keeps its default
    // form.
    if (!dt.isValid())
        return defaultText(value);
    return german().toString(dt, picture);
}

} // namespace report::format
