// One total of a report field: sum, avg, count, min or max of an expression over the rows since
// its last reset (group, page or report).
//
// Sums are exact: whole numbers add as integers and money as money (ten-thousandths), so a sum of
// money is money again and prints as such. Only a sum that takes a double, or one that would
// leave the 64-bit range, is carried on as a double. The average of money is money, rounded half
// away from zero to the money's smallest unit. Min and max compare with compareValues, so money
// orders as money and dates as dates; values without content (null, the empty date) are passed
// over.
#pragma once

#include "report/Expression.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace report {

class Total {
public:
    QString type; // sum, avg, count, min, max
    Expr expr;
    int reset = 0; // 0 report, -1 page, k > 0 group level k

    void clear();
    void add(const QVariant& v);
    QVariant value() const;

private:
    long long count_ = 0;  // values taken (rows for count without an expression)
    int64_t whole_ = 0;    // sum of the whole numbers
    int64_t units_ = 0;    // sum of the money values, in ten-thousandths
    double real_ = 0;      // sum of the doubles and of whatever left the exact range
    bool money_ = false;   // a money value was taken
    bool inexact_ = false; // a double was taken or an exact sum overflowed
    QVariant min_, max_;

    // The exact sum in ten-thousandths when there is one (money and whole numbers together).
    bool exactUnits(int64_t& out) const;
    double realSum() const;
};

} // namespace report
