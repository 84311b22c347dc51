/*
 * Turns the bytes of one package text table into typed rows. read_package_table decodes the whole
 * text, splits it into lines and semicolon fields, has package_value convert each field by its
 * column's type, and passes each finished row to the caller's sink. The converters answer nullopt
 * for a malformed value and an empty Value for a blank field; the first refuses the file, the
 * second is a valid entry, so the two must be kept apart. Reading stops at the first refusal or
 * sink failure, and rows passed on before that are the caller's to undo.
 */
#include "exchange/package_reader.h"

#include "exchange/package_texts.h"
#include "platform/codepage.h"

#include <QDate>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace exchange {

using engine::FieldType;
using engine::Value;

namespace {

QStringView rtrimmed(QStringView s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

// Accepts ASCII digits only, which digitsValue relies on when it subtracts u'0'; QChar::isDigit
// would let digits of other scripts through. An empty view is no number.
bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Expects a view that allDigits has accepted; the callers pass at most four digits, far inside the
// range of int.
int digitsValue(QStringView s) {
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// dd.mm.yyyy (day and month with one or two digits), yyyy-mm-dd or yyyymmdd.
std::optional<Value> dateValue(QStringView s) {
    int y = 0, m = 0, d = 0;
    // 1.2.2024 has eight characters too, but its dots fail allDigits, so it falls through to the
    // last branch.
    if (s.size() == 8 && allDigits(s)) {
        y = digitsValue(s.left(4));
        m = digitsValue(s.mid(4, 2));
        d = digitsValue(s.mid(6, 2));
    } else if (s.size() == 10 && s[4] == u'-' && s[7] == u'-' && allDigits(s.left(4)) &&
               allDigits(s.mid(5, 2)) && allDigits(s.mid(8, 2))) {
        y = digitsValue(s.left(4));
        m = digitsValue(s.mid(5, 2));
        d = digitsValue(s.mid(8, 2));
    } else {
        const qsizetype p1 = s.indexOf(u'.');
        // For 1.2.2024 the dots sit at 1 and 3, which gives day 1, month 2 and year 2024. A third
        // dot would land in the year part and fail its digit test.
        const qsizetype p2 = p1 < 0 ? -1 : s.indexOf(u'.', p1 + 1);
        if (p1 < 0 || p2 < 0)
            return std::nullopt;
        const QStringView day = s.left(p1), month = s.mid(p1 + 1, p2 - p1 - 1), year = s.mid(p2 + 1);
        if (!allDigits(day) || day.size() > 2 || !allDigits(month) || month.size() > 2 || !allDigits(year) ||
            year.size() != 4)
            return std::nullopt;
        d = digitsValue(day);
        m = digitsValue(month);
        y = digitsValue(year);
    }
    // The digit tests let 31.02.2024 through; the calendar check refuses it here.
    if (!QDate(y, m, d).isValid() || y < 1)
        return std::nullopt;
    return Value(engine::Date::of(y, m, d));
}

// A word outside both lists, such as JA, is refused and not taken as false.
std::optional<Value> logicalValue(QStringView s) {
    for (const char* t : {"T", "1", "-1", "J", "TRUE"})
        if (s.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return Value(true);
    for (const char* f : {"F", "0", "N", "FALSE"})
        if (s.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return Value(false);
    return std::nullopt;
}

// Both parts are views into the field's text, so a Decimal must not outlive the text it was parsed
// from.
struct Decimal {
    bool negative = false;
    QStringView whole;    // without leading zeros
    QStringView fraction; // as written
};

// [+|-]digits[(,|.)digits], at least one digit.
std::optional<Decimal> decimal(QStringView s) {
    Decimal d;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        d.negative = s[0] == u'-';
        s = s.mid(1);
    }
    // A comma wins over a dot, and both sides must then be digits. So 1.234,5 is refused because
    // its whole part still holds a dot, while 1.234 alone reads as one and a fraction.
    const qsizetype point = [&] {
        const qsizetype comma = s.indexOf(u',');
        return comma >= 0 ? comma : s.indexOf(u'.');
    }();
    QStringView whole = point < 0 ? s : s.left(point);
    d.fraction = point < 0 ? QStringView() : s.mid(point + 1);
    if ((!whole.isEmpty() && !allDigits(whole)) || (!d.fraction.isEmpty() && !allDigits(d.fraction)) ||
        (whole.isEmpty() && d.fraction.isEmpty()))
        return std::nullopt;
    // Leading zeros must not use up the digits the callers allow: 007 counts as one digit, and 000
    // keeps its last 0.
    while (whole.size() > 1 && whole[0] == u'0')
        whole = whole.mid(1);
    d.whole = whole;
    return d;
}

std::optional<Value> numericValue(const engine::FieldDef& f, QStringView s) {
    const auto d = decimal(s);
    if (!d)
        return std::nullopt;
    // The width counts the decimal point and the sign as well: width 8 with 2 decimals leaves 8 -
    // 3 = 5 whole digits, or 4 for a negative value.
    const int room = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - (d->negative ? 1 : 0);
    if (d->whole.size() > room)
        return std::nullopt;
    QString text = d->whole.isEmpty() ? QStringLiteral("0") : d->whole.toString();
    if (!d->fraction.isEmpty())
        text += u'.' + d->fraction.toString();
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (d->negative)
        v = -v;
    const double scale = std::pow(10.0, f.decimals);
    // Surplus decimals are rounded, not refused: with 2 decimals, 1,256 becomes 125.6, then 126,
    // then 1.26.
    v = std::round(v * scale) / scale;
    if (f.decimals == 0)
        return Value(int64_t(v));
    return Value(v);
}

std::optional<Value> currencyValue(QStringView s) {
    const auto d = decimal(s);
    // Unlike in numericValue, surplus decimals are refused here: a fifth one fails the value.
    if (!d || d->whole.size() > 14 || d->fraction.size() > 4)
        return std::nullopt;
    int64_t units = d->whole.isEmpty() ? 0 : d->whole.toLongLong();
    QString frac = d->fraction.toString();
    // Zeros go on the right so that the digits count ten-thousandths: the 5 of 12,5 becomes 5000,
    // the 05 of 12,05 becomes 0500.
    while (frac.size() < 4)
        frac += u'0';
    units = units * engine::Money::kScale + frac.toLongLong();
    return Value(engine::Money::fromUnits(d->negative ? -units : units));
}

std::optional<Value> integerValue(QStringView s) {
    bool ok = false;
    // Parsed in 64 bits so that a number past the 32-bit range is noticed: 2147483648 is refused,
    // not wrapped.
    const qlonglong v = s.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return Value(int64_t(v));
}

} // namespace

std::optional<QString> decode_package_text(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0'))
        return std::nullopt; // UTF-16 and UTF-32 (their BOMs and their zero bytes)
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // UTF-8 is tried first because its strict byte patterns rarely occur by chance in Windows-1252
    // text, whereas nearly any byte can be read as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // A UTF-8 mark settles the encoding, so faulty bytes after it refuse the file instead of
    // sending it to the Windows-1252 reading.
    if (bom)
        return std::nullopt;
    // These five byte values have no character assigned in Windows-1252.
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return std::nullopt;
    }
    return platform::codepage::fromWindows1252(bytes);
}

std::optional<Value> package_value(const engine::FieldDef& f, QStringView raw) {
    if (f.type == FieldType::Char || f.type == FieldType::Memo) {
        // Text keeps its leading blanks. The width is checked after trailing blanks are gone, so a
        // Char value padded beyond its width still fits; Memo has no length limit here.
        const QStringView s = rtrimmed(raw);
        if (s.isEmpty())
            return Value();
        if (f.type == FieldType::Char && s.size() > f.width)
            return std::nullopt;
        return Value(s.toString());
    }
    const QStringView s = raw.trimmed();
    if (s.isEmpty())
        return Value();
    switch (f.type) {
    case FieldType::Integer:
        return integerValue(s);
    case FieldType::Numeric:
        return numericValue(f, s);
    case FieldType::Currency:
        return currencyValue(s);
    case FieldType::Logical:
        return logicalValue(s);
    case FieldType::Date:
        return dateValue(s);
    default:
        return std::nullopt;
    }
}

TableRead read_package_table(const QByteArray& bytes, const QString& fileName, const CursorDef& def,
                             const RowSink& sink) {
    TableRead result;
    const auto text = decode_package_text(bytes);
    if (!text) {
        result.refusal = texts::zeichensatz(fileName);
        return result;
    }
    // The line and field views below point into `text`, which must stay unchanged until the loop
    // ends.
    const QStringView all(*text);
    const int total = int(def.columns.size());
    const int required = def.required();
    std::vector<Value> row(def.columns.size());
    qsizetype pos = 0;
    int lineNo = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0)
            end = all.size();
        QStringView line = all.mid(pos, end - pos);
        pos = end + 1;
        // Counted before empty lines are skipped, so a refusal names the line's real position in
        // the file.
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (lineNo == 1 || line.isEmpty())
            continue; // the header, and lines that carry nothing
        // There is no quoting: each semicolon separates, and "a;b;" has three fields, the last one
        // empty. Columns after the required ones may be left off.
        const int k = int(line.count(u';')) + 1;
        if (k < required || k > total) {
            result.refusal = texts::feldanzahl(fileName, lineNo, k, k > total ? total : required);
            return result;
        }
        qsizetype from = 0;
        for (int c = 0; c < k; ++c) {
            // In "7;Meier" the first field ends at 1; the second starts at 2, finds no semicolon
            // and runs to the line's end at 7.
            qsizetype semi = line.indexOf(u';', from);
            if (semi < 0)
                semi = line.size();
            const engine::FieldDef& field = def.columns[size_t(c)].field;
            const auto v = package_value(field, line.mid(from, semi - from));
            if (!v) {
                result.refusal = texts::wertUngueltig(fileName, lineNo, field.name);
                return result;
            }
            row[size_t(c)] = *v;
            from = semi + 1;
        }
        // `row` is reused from line to line; without this a short line would inherit the trailing
        // values of the line before.
        for (int c = k; c < total; ++c)
            row[size_t(c)] = Value();
        // The sink gets the reused row by reference, so it has to finish with the values or copy
        // them before it returns.
        if (engine::Status s = sink(row); !s) {
            result.status = s;
            return result;
        }
        ++result.rows;
    }
    return result;
}

} // namespace exchange
