// The one clock of the program: every date the member records and the association reports write
// (entry and change dates, report dates, the report file's run) and every age shown comes from
// today(). Tests set the day they need.
#pragma once

#include "engine/Date.h"

#include <QDate>
#include <optional>

namespace forms {

// Today's date (the set day while one is set).
engine::Date today();
QDate todayQDate();

// Sets the day today() answers (nullopt: the system's date again).
void setToday(std::optional<QDate> day);

// Sets the day for its lifetime and puts the one before back.
class ScopedToday {
public:
    explicit ScopedToday(QDate day);
    ~ScopedToday();
    ScopedToday(const ScopedToday&) = delete;
    ScopedToday& operator=(const ScopedToday&) = delete;

private:
    std::optional<QDate> before_;
};

} // namespace forms
