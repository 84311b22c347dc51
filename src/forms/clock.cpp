/*
 * Holds one optional day for the whole process; while it is set it replaces the system date, and
 * nested ScopedToday objects restore it in reverse order.
 */
#include "forms/clock.h"

namespace forms {

namespace {
std::optional<QDate>& setDay() {
    static std::optional<QDate> day;
    return day;
}
} // namespace

QDate todayQDate() {
    return setDay() ? *setDay() : QDate::currentDate();
}

engine::Date today() {
    return engine::Date::fromQDate(todayQDate());
}

void setToday(std::optional<QDate> day) {
    setDay() = day;
}

ScopedToday::ScopedToday(QDate day) : before_(setDay()) {
    setDay() = day;
}

ScopedToday::~ScopedToday() {
    setDay() = before_;
}

} // namespace forms
