// Report values as the run compares and totals them. Money (engine::Money) stays money and
// dates stay dates: a QVariant holding money has no double of its own, so nothing here goes
// through QVariant::toDouble() for it.
#pragma once

#include <QVariant>

namespace report {

// Compares two values: numbers as numbers (money and whole numbers exactly), dates as dates
// (also against a date written as text, "2024-05-01" or "01.05.2024"; the empty date before
// every other), everything else as text without trailing blanks. Answers <0, 0, >0.
int compareValues(const QVariant& a, const QVariant& b);

// True for money and for doubles (the numbers that are not whole).
bool isMoney(const QVariant& v);
bool isReal(const QVariant& v);

// True when a value holds something: not null, not invalid, not the empty date.
bool hasValue(const QVariant& v);

// True for a number that is zero (money included).
bool isZero(const QVariant& v);

} // namespace report
