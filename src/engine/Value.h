// One field value as the program sees it, and its conversion to and from SQLite storage.
#pragma once

#include "engine/Date.h"
#include "engine/EngineError.h"
#include "engine/Money.h"
#include "engine/TableDef.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace engine {

class Value {
public:
    enum class Kind { Null, Text, Integer, Number, Money, Date, DateTime, Logical, Memo };

    Value() = default;                                    // NULL
    Value(const QString& s) : v_(s), kind_(Kind::Text) {} // NOLINT: implicit for bind lists
    Value(const char* s) : Value(QString::fromUtf8(s)) {} // NOLINT
    // Any integer type (int, qlonglong, int64_t …); bool has its own constructor.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T i) : v_(int64_t(i)), kind_(Kind::Integer) {} // NOLINT
    Value(double d) : v_(d), kind_(Kind::Number) {}      // NOLINT
    Value(Money m) : v_(m), kind_(Kind::Money) {}        // NOLINT
    Value(const Date& d);                                // NOLINT: a NULL date gives NULL
    Value(const DateTime& dt);                           // NOLINT: a NULL date-time gives NULL
    Value(bool b) : v_(b), kind_(Kind::Logical) {}       // NOLINT

    static Value null() { return {}; }
    static Value text(const QString& s) { return Value(s); }
    static Value memo(const QString& s);
    static Value integer(int64_t i) { return Value(i); }
    static Value number(double d) { return Value(d); }
    static Value logical(bool b) { return Value(b); }

    // The blank value of a field: '' for text and memo, 0, Money 0, false, the empty date.
    static Value blank(const FieldDef& f);
    // What a new row holds: the field's default, else blank when the field refuses NULL, else NULL.
    static Value initial(const FieldDef& f);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isText() const { return kind_ == Kind::Text || kind_ == Kind::Memo; }
    bool isNumeric() const { return kind_ == Kind::Integer || kind_ == Kind::Number || kind_ == Kind::Money; }

    // Conversions; NULL gives '' / 0 / false / a NULL date. Numbers convert among themselves.
    QString toText() const; // text and memo as stored; numbers, dates in storage form
    int64_t toInt() const;  // Number rounded half away from zero, Money whole part truncated
    double toDouble() const;
    Money toMoney() const;
    Date toDate() const;
    DateTime toDateTime() const;
    bool toBool() const;

    // For display and widgets: QString, qlonglong, double, QDate/QDateTime, bool; Money as double.
    QVariant toVariant() const;
    // From Qt values: QString, integers, double, bool, QDate, QDateTime; invalid/null → NULL.
    static Value fromVariant(const QVariant& v);

    // Same kind and same content (NULL equals NULL; the empty date equals the empty date).
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // Debug form for test messages.
    QString debugString() const;

private:
    std::variant<std::monostate, QString, int64_t, double, Money, Date, DateTime, bool> v_;
    Kind kind_ = Kind::Null;
};

// Cuts text to the field width in characters and trims trailing blanks (leading blanks stay).
QString cutText(const QString& s, int width);
// Right-trims blanks only.
QString rtrimBlanks(const QString& s);

// Brings a value into the form the field stores: text cut and right-trimmed, N(p,s) rounded to s,
// numbers converted to the field's kind, Integer 0/1 to logical, ISO or German text to a date.
// Fails with ErrNullNotAllowed for NULL into a field that refuses NULL, ErrTypeMismatch otherwise.
Result<Value> forField(const FieldDef& f, const Value& v);

// Binds a value in its storage form: text/memo TEXT, integer INTEGER, number REAL, Money INTEGER
// ten-thousandths, date/date-time TEXT ('' when empty), logical INTEGER 0/1, NULL as NULL.
// `idx` is 1-based. Returns the SQLite result code.
int bindValue(sqlite3_stmt* stmt, int idx, const Value& v);
// The stored form of a text, memo, date or date-time value as UTF-8 into `out` (no terminating
// NUL); false, `out` untouched, for the other kinds.
bool storageText(const Value& v, std::vector<char>& out);
// Reads a column by its storage class only: NULL, INTEGER → Integer, REAL → Number, TEXT → Text.
Value readColumn(sqlite3_stmt* stmt, int col);
// Reads a column as the field's kind (Money from ten-thousandths, dates from text, logical 0/1…).
Value readField(const FieldDef& f, sqlite3_stmt* stmt, int col);

} // namespace engine
