/*
 * Converts typed values between the program, the field definitions and SQLite. A Value pairs a
 * kind with a variant, and the two must agree because the accessors pick the variant's member by
 * the kind. On the way in, forField brings a value into a field's stored form or returns an error,
 * and bindValue hands it to a statement, taking the bytes of textual kinds from storageText. On
 * the way back, readField needs the field's type, since SQLite returns money, dates and logicals
 * as plain integers and texts. The conversion methods report no error but fall back to a zero,
 * false, empty or null result.
 */
#include "engine/Value.h"

#include <QtNumeric>

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace engine {

// A null date leaves the value NULL instead of making it a Date without content, so isNull() is
// enough to test for it.
Value::Value(const Date& d) {
    if (!d.isNull()) {
        v_ = d;
        kind_ = Kind::Date;
    }
}

Value::Value(const DateTime& dt) {
    if (!dt.isNull()) {
        v_ = dt;
        kind_ = Kind::DateTime;
    }
}

// Memo and Text hold the same variant type and differ only in kind, so operator== treats equal
// strings of the two kinds as different.
Value Value::memo(const QString& s) {
    Value v(s);
    v.kind_ = Kind::Memo;
    return v;
}

Value Value::blank(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Char:
        return Value(QString(""));
    case FieldType::Memo:
        return memo(QString(""));
    case FieldType::Integer:
        return Value(int64_t(0));
    case FieldType::Numeric:
        // The kind follows the decimals as in forField: an integer without decimals, otherwise a
        // double.
        return f.decimals == 0 ? Value(int64_t(0)) : Value(0.0);
    case FieldType::Currency:
        return Value(Money());
    case FieldType::Date:
        return Value(Date::empty());
    case FieldType::DateTime:
        return Value(DateTime::empty());
    case FieldType::Logical:
        return Value(false);
    }
    return {};
}

Value Value::initial(const FieldDef& f) {
    if (f.autoInc)
        return {};
    // A default that does not fit the field is dropped without an error, and the field starts as
    // NULL or blank instead.
    if (f.defaultValue.isValid()) {
        auto v = forField(f, fromVariant(f.defaultValue));
        if (v.ok())
            return v.value();
    }
    return f.nullable ? Value() : blank(f);
}

QString Value::toText() const {
    switch (kind_) {
    case Kind::Null:
        return QString("");
    case Kind::Text:
    case Kind::Memo:
        return std::get<QString>(v_);
    case Kind::Integer:
        return QString::number(std::get<int64_t>(v_));
    case Kind::Number:
        // Fifteen significant digits hide the binary rounding error: 0.1 + 0.2 reads 0.3.
        return QString::number(std::get<double>(v_), 'g', 15);
    case Kind::Money:
        return std::get<Money>(v_).toString(2, false);
    case Kind::Date:
        return std::get<Date>(v_).toStorage();
    case Kind::DateTime:
        return std::get<DateTime>(v_).toStorage();
    case Kind::Logical:
        return std::get<bool>(v_) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// A Number is rounded, 2.5 to 3, while Money loses its fraction, 2.50 to 2. Text that is not a
// whole number, such as "12,5", gives 0, as do dates and NULL.
int64_t Value::toInt() const {
    switch (kind_) {
    case Kind::Integer:
        return std::get<int64_t>(v_);
    case Kind::Number:
        return std::llround(std::get<double>(v_));
    case Kind::Money:
        return std::get<Money>(v_).units() / Money::kScale;
    case Kind::Logical:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Text:
    case Kind::Memo:
        return std::get<QString>(v_).trimmed().toLongLong();
    default:
        return 0;
    }
}

// Text gives 0.0 even when it holds digits, unlike in toInt and toMoney, so forField checks
// isNumeric() before it relies on this.
double Value::toDouble() const {
    switch (kind_) {
    case Kind::Integer:
        return double(std::get<int64_t>(v_));
    case Kind::Number:
        return std::get<double>(v_);
    case Kind::Money:
        return std::get<Money>(v_).toDouble();
    case Kind::Logical:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

Money Value::toMoney() const {
    switch (kind_) {
    case Kind::Money:
        return std::get<Money>(v_);
    case Kind::Integer:
        return Money::fromDouble(double(std::get<int64_t>(v_))); // held at the range's ends
    case Kind::Number:
        return Money::fromDouble(std::get<double>(v_));
    case Kind::Text:
    case Kind::Memo:
        return Money::parse(std::get<QString>(v_)).value_or(Money());
    default:
        return Money();
    }
}

Date Value::toDate() const {
    switch (kind_) {
    case Kind::Date:
        return std::get<Date>(v_);
    // The time of day is dropped. A date-time without a value gives an empty date, not a null one.
    case Kind::DateTime: {
        const DateTime& dt = std::get<DateTime>(v_);
        return dt.hasValue() ? Date::fromQDate(dt.qdatetime().date()) : Date::empty();
    }
    case Kind::Text:
        // Only the storage form is understood here; forField additionally tries the German
        // notation.
        return Date::fromStorage(std::get<QString>(v_)).value_or(Date());
    default:
        return Date();
    }
}

DateTime Value::toDateTime() const {
    switch (kind_) {
    case Kind::DateTime:
        return std::get<DateTime>(v_);
    // A date becomes midnight of that day, and one without a value becomes an empty date-time.
    case Kind::Date: {
        const Date& d = std::get<Date>(v_);
        return d.hasValue() ? DateTime::fromQDateTime(QDateTime(d.qdate(), QTime(0, 0))) : DateTime::empty();
    }
    case Kind::Text:
        return DateTime::fromStorage(std::get<QString>(v_)).value_or(DateTime());
    default:
        return DateTime();
    }
}

bool Value::toBool() const {
    switch (kind_) {
    case Kind::Logical:
        return std::get<bool>(v_);
    case Kind::Integer:
        return std::get<int64_t>(v_) != 0;
    case Kind::Number:
        return std::get<double>(v_) != 0.0;
    case Kind::Money:
        return !std::get<Money>(v_).isZero();
    // Text is false whatever it says, even "1".
    default:
        return false;
    }
}

// The way back through fromVariant does not restore every kind: Money leaves as a double and
// returns as a Number, and a memo returns as Text.
QVariant Value::toVariant() const {
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Text:
    case Kind::Memo:
        return std::get<QString>(v_);
    case Kind::Integer:
        return QVariant::fromValue(qlonglong(std::get<int64_t>(v_)));
    case Kind::Number:
        return std::get<double>(v_);
    case Kind::Money:
        return std::get<Money>(v_).toDouble();
    case Kind::Date:
        return std::get<Date>(v_).qdate();
    case Kind::DateTime:
        return std::get<DateTime>(v_).qdatetime();
    case Kind::Logical:
        return std::get<bool>(v_);
    }
    return {};
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Value(int64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(Date::fromQDate(v.toDate()));
    case QMetaType::QDateTime:
        return Value(DateTime::fromQDateTime(v.toDateTime()));
    default:
        return Value(v.toString());
    }
}

bool Value::operator==(const Value& o) const {
    // Kinds are not converted for the comparison, so Integer 1 and Number 1.0 differ.
    return kind_ == o.kind_ && v_ == o.v_;
}

QString Value::debugString() const {
    switch (kind_) {
    case Kind::Null:
        return QStringLiteral("NULL");
    case Kind::Text:
        return u'\'' + toText() + u'\'';
    case Kind::Memo:
        return QStringLiteral("memo'") + toText() + u'\'';
    case Kind::Money:
        return QStringLiteral("Money(") + std::get<Money>(v_).toString(4, false) + u')';
    case Kind::Date:
        return QStringLiteral("Date('") + toText() + QStringLiteral("')");
    case Kind::DateTime:
        return QStringLiteral("DateTime('") + toText() + QStringLiteral("')");
    case Kind::Logical:
        return std::get<bool>(v_) ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return toText();
    }
}

QString rtrimBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

QString cutText(const QString& s, int width) {
    // A width of 0 or less means no limit, so only the trailing blanks go.
    if (width <= 0)
        return rtrimBlanks(s);
    // Count characters, not UTF-16 units: a character outside the BMP is one character too.
    qsizetype pos = 0;
    int chars = 0;
    while (pos < s.size() && chars < width) {
        // A surrogate pair advances by two units but counts as one character, so a pair is never
        // split by the cut.
        pos += (s[pos].isHighSurrogate() && pos + 1 < s.size() && s[pos + 1].isLowSurrogate()) ? 2 : 1;
        ++chars;
    }
    // Trimming follows the cut because the cut can expose blanks: "ab  c" at width 4 becomes "ab
    // " and then "ab".
    return rtrimBlanks(s.left(pos));
}

namespace {

EngineError mismatch(const FieldDef& f, const Value& v) {
    return {ErrTypeMismatch, QStringLiteral("Datentyp stimmt nicht überein (Feld %1).").arg(f.name),
            v.debugString()};
}

EngineError outOfRange(const FieldDef& f, const Value& v) {
    return {ErrTypeMismatch,
            QStringLiteral("Der Wert liegt außerhalb des Wertebereichs von Feld %1.").arg(f.name.toUpper()),
            v.debugString()};
}

// A whole number of a double that int64 holds (NaN and infinities do not fit).
std::optional<int64_t> wholeNumber(double x) {
    const double r = std::round(x);
    // The upper bound is 2^63, the first double too large for int64, hence the strict comparison.
    // The test is written as a negation because NaN fails every comparison and so ends up refused.
    if (!(r > -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return int64_t(r);
}

// A numeric value as money, nullopt when it lies outside money's range.
std::optional<Money> moneyOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Money:
        return v.toMoney();
    case Value::Kind::Integer: {
        int64_t units = 0;
        // Multiplying in int64 keeps large amounts exact, where a detour through double would lose
        // digits. An overflow is reported, while Value::toMoney holds the amount at the end of the
        // range.
        if (qMulOverflow(v.toInt(), Money::kScale, &units))
            return std::nullopt;
        return Money::fromUnits(units);
    }
    default:
        return Money::tryFromDouble(v.toDouble());
    }
}

double roundTo(double x, int decimals) {
    // 1.005 * 100 comes out just below 100.5 and would round to 100; the factor lifts it just
    // above, giving 101 and so 1.01. Being a factor, it pushes negative values away from zero as
    // well, so -1.005 gives -1.01.
    const double scale = std::pow(10.0, decimals);
    // The nudge keeps values like 1.005 (really 1.00499999…) rounding as the decimal text reads.
    return std::round(x * scale * (1.0 + 4 * DBL_EPSILON)) / scale;
}

} // namespace

// Brings a value into the form in which the field stores it. NULL is settled first, so the cases
// below deal with real values only. An incompatible kind gives a mismatch error, and a number too
// large for the field an out-of-range error.
Result<Value> forField(const FieldDef& f, const Value& v) {
    using K = Value::Kind;
    if (v.isNull()) {
        // An auto-increment field refuses NULL even when it is marked nullable.
        if (!f.nullable || f.autoInc)
            return EngineError{ErrNullNotAllowed,
                               QStringLiteral("Feld %1 akzeptiert keine NULL-Werte.").arg(f.name.toUpper()),
                               {}};
        return Value();
    }
    const K k = v.kind();
    switch (f.type) {
    case FieldType::Char:
        // Text beyond the field's width is cut without an error, and trailing blanks are removed,
        // which is the form the index keys expect.
        if (v.isText())
            return Value(cutText(v.toText(), f.width));
        return mismatch(f, v);
    case FieldType::Memo:
        if (v.isText())
            return Value::memo(v.toText());
        return mismatch(f, v);
    case FieldType::Integer:
        if (k == K::Integer)
            return Value(v.toInt());
        // Fractions are rounded, so money of 2.50 becomes 3; toInt would give 2.
        if (k == K::Number || k == K::Money) {
            if (auto i = wholeNumber(v.toDouble()))
                return Value(*i);
            return outOfRange(f, v);
        }
        return mismatch(f, v);
    case FieldType::Numeric:
        if (!v.isNumeric())
            return mismatch(f, v);
        if (f.decimals == 0) {
            // An integer is taken over directly, since a double holds whole numbers exactly only
            // up to 2^53.
            if (k == K::Integer)
                return Value(v.toInt());
            if (auto i = wholeNumber(roundTo(v.toDouble(), 0)))
                return Value(*i);
            return outOfRange(f, v);
        }
        // NaN and infinities must stop here, because roundTo would pass them on.
        if (!std::isfinite(v.toDouble()))
            return outOfRange(f, v);
        return Value(roundTo(v.toDouble(), f.decimals));
    case FieldType::Currency:
        if (!v.isNumeric())
            return mismatch(f, v);
        if (auto m = moneyOf(v))
            return Value(*m);
        return outOfRange(f, v);
    case FieldType::Date:
        if (k == K::Date || k == K::DateTime)
            return Value(v.toDate());
        if (k == K::Text) {
            // The storage form is tried first, then the German notation. Text that fits neither is
            // an error and does not become NULL.
            if (auto d = Date::fromStorage(v.toText()))
                return Value(*d);
            if (auto d = Date::parseGerman(v.toText()))
                return Value(*d);
        }
        return mismatch(f, v);
    case FieldType::DateTime:
        if (k == K::Date || k == K::DateTime)
            return Value(v.toDateTime());
        // Text is accepted in the storage form only; there is no German notation for date-times
        // here.
        if (k == K::Text)
            if (auto dt = DateTime::fromStorage(v.toText()))
                return Value(*dt);
        return mismatch(f, v);
    case FieldType::Logical:
        // Any integer other than 0 becomes true. Doubles and money are refused although toBool
        // could convert them.
        if (k == K::Logical || k == K::Integer)
            return Value(v.toBool());
        return mismatch(f, v);
    }
    return mismatch(f, v);
}

namespace {

// UTF-8 of a text; a lone surrogate becomes U+FFFD, as QString::toUtf8 does.
void putUtf8(const QString& s, std::vector<char>& out) {
    const qsizetype n = s.size();
    // Three bytes per UTF-16 unit is the worst case, as a surrogate pair needs four bytes for two
    // units. The loop can therefore write without bounds checks, and the final resize cuts the
    // buffer to what was used.
    out.resize(size_t(n) * 3);
    char* o = out.data();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. ++i consumes the
                // second half, which would otherwise be read again as a lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
                *o++ = char(0xF0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3F));
                *o++ = char(0x80 | ((c >> 6) & 0x3F));
                *o++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *o++ = char(0xE0 | (c >> 12));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    }
    out.resize(size_t(o - out.data()));
}

void putDigits(char* o, int v, int n) {
    // Writes from the right, so the front fills with zeros: 5 in two places gives "05". Digits
    // that do not fit are lost, so v must have at most n of them.
    for (int i = n - 1; i >= 0; --i, v /= 10)
        o[i] = char('0' + v % 10);
}

} // namespace

// Returns false for kinds that are not stored as text and leaves out untouched then; bindValue
// binds those itself.
bool storageText(const Value& v, std::vector<char>& out) {
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Date: {
        // 'YYYY-MM-DD' straight from the date's parts, the form Date::toStorage gives.
        const Date d = v.toDate();
        int y = 0, m = 0, day = 0;
        if (d.hasValue())
            d.qdate().getDate(&y, &m, &day);
        // Dates without a value and years that do not fit four digits take the general way through
        // toStorage.
        if (!d.hasValue() || y < 1 || y > 9999) {
            putUtf8(d.toStorage(), out);
            return true;
        }
        out.resize(10);
        putDigits(out.data(), y, 4);
        out[4] = '-';
        putDigits(out.data() + 5, m, 2);
        out[7] = '-';
        putDigits(out.data() + 8, day, 2);
        return true;
    }
    case K::Text:
    case K::Memo:
    case K::DateTime:
        putUtf8(v.toText(), out);
        return true;
    default:
        return false;
    }
}

int bindValue(sqlite3_stmt* stmt, int idx, const Value& v) {
    using K = Value::Kind;
    // The buffer is reused by every call on the thread, which saves an allocation per text.
    // SQLITE_TRANSIENT is required with it, because SQLite must copy the bytes before the next
    // call overwrites them.
    thread_local std::vector<char> utf8;
    // An empty vector may return a null pointer, and SQLite would bind that as NULL; the "" keeps
    // an empty text distinct from NULL.
    if (storageText(v, utf8))
        return sqlite3_bind_text(stmt, idx, utf8.empty() ? "" : utf8.data(), int(utf8.size()),
                                 SQLITE_TRANSIENT);
    switch (v.kind()) {
    case K::Null:
        return sqlite3_bind_null(stmt, idx);
    case K::Integer:
    case K::Logical:
        return sqlite3_bind_int64(stmt, idx, v.toInt());
    case K::Number:
        return sqlite3_bind_double(stmt, idx, v.toDouble());
    // Money is stored as its integer units, without rounding; readField turns them back with
    // fromUnits.
    case K::Money:
        return sqlite3_bind_int64(stmt, idx, v.toMoney().units());
    default:
        return SQLITE_MISUSE;
    }
}

namespace {
QString columnString(sqlite3_stmt* stmt, int col) {
    // The text must be fetched before the byte count, since fetching it may convert the column and
    // change the count. fromUtf8 copies the bytes, so the result outlives the next step of the
    // statement.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, col));
}

// Returns -1 at the first character that is not a digit, a result no run of digits can give, so
// the caller can tell it from zero.
int digitsAt(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// A stored date read straight from the column's bytes, without a QString on the way: the same
// result as Date::fromStorage on the column's text ('' → empty, 'YYYY-MM-DD' → value, else NULL).
Date columnDate(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int n = sqlite3_column_bytes(stmt, col);
    if (n == 0)
        return Date::empty();
    // Only the exact shape with dashes at positions 4 and 7 is read in place; fromStorage decides
    // about everything else.
    if (n != 10 || !p || p[4] != '-' || p[7] != '-')
        return Date::fromStorage(columnString(stmt, col)).value_or(Date());
    const int y = digitsAt(p, 4), m = digitsAt(p + 5, 2), d = digitsAt(p + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return Date();
    return Date::of(y, m, d);
}
} // namespace

// Reads a column without a field definition, so money comes back as a plain integer and a date as
// text. Blobs are read as text too.
Value readColumn(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Value(int64_t(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, col));
    default:
        return Value(columnString(stmt, col));
    }
}

Value readField(const FieldDef& f, sqlite3_stmt* stmt, int col) {
    // The type is asked for before the value is read, because SQLite leaves it undefined once a
    // read has converted the column.
    const int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_NULL)
        return {};
    switch (f.type) {
    case FieldType::Char:
        return Value(columnString(stmt, col));
    case FieldType::Memo:
        return Value::memo(columnString(stmt, col));
    case FieldType::Integer:
        // SQLite can hold a float in a column declared as integer. It is rounded here, because
        // sqlite3_column_int64 would cut 2.7 down to 2.
        return Value(int64_t(type == SQLITE_FLOAT ? std::llround(sqlite3_column_double(stmt, col))
                                                  : sqlite3_column_int64(stmt, col)));
    case FieldType::Numeric:
        if (f.decimals == 0)
            return Value(int64_t(type == SQLITE_FLOAT ? std::llround(sqlite3_column_double(stmt, col))
                                                      : sqlite3_column_int64(stmt, col)));
        return Value(sqlite3_column_double(stmt, col));
    case FieldType::Currency:
        return Value(Money::fromUnits(sqlite3_column_int64(stmt, col)));
    case FieldType::Date:
        return Value(columnDate(stmt, col));
    case FieldType::DateTime:
        // Stored text that is not a date-time reads as NULL instead of raising an error.
        return Value(DateTime::fromStorage(columnString(stmt, col)).value_or(DateTime()));
    case FieldType::Logical:
        return Value(sqlite3_column_int64(stmt, col) != 0);
    }
    return readColumn(stmt, col);
}

} // namespace engine
