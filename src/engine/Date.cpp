/*
 * Converts dates and date-times between storage text, German text, a sort key and Qt's own types.
 * Values are checked for validity before they enter state Value, and the writers look at the state
 * before they touch the Qt value. DateTime reads its first ten characters through
 * Date::fromStorage, so both types share one rule for days. The parsers report bad text as
 * nullopt, which is distinct from the empty date.
 */
#include "engine/Date.h"

namespace engine {

namespace {
// Accepts ASCII digits only and fails when the range runs past the end of the text. toInt() alone
// would let a sign through, so "+123" could pass as a year.
bool isDigits(const QString& s, int from, int count) {
    for (int i = from; i < from + count; ++i)
        if (i >= s.size() || s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}
} // namespace

Date Date::of(int year, int month, int day) {
    const QDate d(year, month, day);
    return d.isValid() ? Date(State::Value, d) : Date();
}

Date Date::fromQDate(const QDate& d) {
    return d.isValid() ? Date(State::Value, d) : empty();
}

std::optional<Date> Date::fromStorage(const QString& text) {
    // isEmpty() is also true for a null QString, so the result is never a NULL date; SQL NULL must
    // be told apart before the call.
    if (text.isEmpty())
        return empty();
    if (text.size() != 10 || !isDigits(text, 0, 4) || text[4] != u'-' || !isDigits(text, 5, 2) ||
        text[7] != u'-' || !isDigits(text, 8, 2))
        return std::nullopt;
    const QDate d(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return Date(State::Value, d);
}

std::optional<Date> Date::parseGerman(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty() || s == QStringLiteral("..") || s == QStringLiteral("  .  ."))
        return empty();
    const QStringList parts = s.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int day = parts[0].trimmed().toInt(&ok1);
    const int month = parts[1].trimmed().toInt(&ok2);
    int year = parts[2].trimmed().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    // The length of the text decides, not the number: "09" becomes 2009, "49" 2049 and "50" 1950,
    // while "0009" stays year 9.
    if (parts[2].trimmed().size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return Date(State::Value, d);
}

QString Date::toStorage() const {
    switch (state_) {
    case State::Null:
        return {};
    case State::Empty:
        return QStringLiteral("");
    case State::Value:
        return d_.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

QString Date::toGerman() const {
    return hasValue() ? d_.toString(QStringLiteral("dd.MM.yyyy")) : QString("");
}

QString Date::toDtos() const {
    // Blanks sort before digits, so dates without a value come first in a key; unlike operator<,
    // the key does not separate NULL from empty.
    return hasValue() ? d_.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("        ");
}

bool Date::operator<(const Date& o) const {
    // The declaration order of State is the sort order, so reordering the enumerators would change
    // it. Two dates in the same state without a value are equivalent: neither is less.
    if (state_ != o.state_)
        return int(state_) < int(o.state_);
    return hasValue() && d_ < o.d_;
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid())
        return empty();
    // The storage text has neither an offset nor milliseconds, so both are settled here:
    // 13:05:00.750 is kept as 13:05:00 local time.
    QDateTime local = dt.toLocalTime();
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    return DateTime(State::Value, local);
}

std::optional<DateTime> DateTime::fromStorage(const QString& text) {
    if (text.isEmpty())
        return empty();
    if (text.size() != 19 || text[10] != u'T')
        return std::nullopt;
    const auto date = Date::fromStorage(text.left(10));
    if (!date || !date->hasValue())
        return std::nullopt;
    if (!isDigits(text, 11, 2) || text[13] != u':' || !isDigits(text, 14, 2) || text[16] != u':' ||
        !isDigits(text, 17, 2))
        return std::nullopt;
    // Two digits can still be out of range: QTime refuses 24:00:00 and 23:59:60.
    const QTime t(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
    if (!t.isValid())
        return std::nullopt;
    return DateTime(State::Value, QDateTime(date->qdate(), t));
}

QString DateTime::toStorage() const {
    switch (state_) {
    case State::Null:
        return {};
    case State::Empty:
        return QStringLiteral("");
    case State::Value:
        return dt_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return {};
}

QString DateTime::toGerman() const {
    return hasValue() ? dt_.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString("");
}

} // namespace engine
