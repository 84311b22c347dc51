// Dates and date-times with the three states of the original store: NULL, the empty date, a value.
// Stored as TEXT 'YYYY-MM-DD' / 'YYYY-MM-DDTHH:MM:SS'; the empty date is ''; NULL is SQL NULL.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace engine {

class Date {
public:
    enum class State { Null, Empty, Value };

    Date() = default; // NULL
    static Date null() { return {}; }
    static Date empty() { return Date(State::Empty, {}); }
    static Date of(int year, int month, int day); // NULL when the day does not exist
    static Date fromQDate(const QDate& d);        // an invalid QDate gives the empty date
    // Storage text: '' → empty, 'YYYY-MM-DD' → value; anything else → nullopt.
    static std::optional<Date> fromStorage(const QString& text);
    // German input "24.12.2009", "1.2.09" (two-digit years: < 50 → 20xx), "" → empty; nullopt if invalid.
    static std::optional<Date> parseGerman(const QString& text);

    State state() const { return state_; }
    bool isNull() const { return state_ == State::Null; }
    bool isEmpty() const { return state_ == State::Empty; }
    bool hasValue() const { return state_ == State::Value; }
    QDate qdate() const { return d_; } // invalid unless hasValue()

    QString toStorage() const; // 'YYYY-MM-DD' or '' (a NULL date gives a null QString)
    QString toGerman() const;  // "24.12.2009", '' for empty and NULL
    QString toDtos() const;    // key form "20091224", eight blanks for empty and NULL

    bool operator==(const Date& o) const { return state_ == o.state_ && d_ == o.d_; }
    // NULL < empty < any value (the order of the original's indexes).
    bool operator<(const Date& o) const;

private:
    Date(State s, QDate d) : state_(s), d_(d) {}
    State state_ = State::Null;
    QDate d_;
};

class DateTime {
public:
    enum class State { Null, Empty, Value };

    DateTime() = default; // NULL
    static DateTime null() { return {}; }
    static DateTime empty() { return DateTime(State::Empty, {}); }
    static DateTime fromQDateTime(const QDateTime& dt); // local time, seconds precision; invalid → empty
    static std::optional<DateTime> fromStorage(const QString& text); // '' or 'YYYY-MM-DDTHH:MM:SS'

    State state() const { return state_; }
    bool isNull() const { return state_ == State::Null; }
    bool isEmpty() const { return state_ == State::Empty; }
    bool hasValue() const { return state_ == State::Value; }
    QDateTime qdatetime() const { return dt_; }

    QString toStorage() const; // 'YYYY-MM-DDTHH:MM:SS' or ''
    QString toGerman() const;  // "24.12.2009 13:05:00", '' for empty and NULL

    bool operator==(const DateTime& o) const { return state_ == o.state_ && dt_ == o.dt_; }

private:
    DateTime(State s, QDateTime dt) : state_(s), dt_(std::move(dt)) {}
    State state_ = State::Null;
    QDateTime dt_;
};

} // namespace engine
