// Text boxes for dates and amounts, with the common text box's focus behaviour.
//
// DateBox: a German date "TT.MM.JJJJ" typed into the mask "99.99.9999". The box may stay empty:
// an empty box is the empty date. A box filled only in part, or with a day that does not exist,
// holds no date at all (date() answers nullopt).
//
// AmountBox: a currency amount with a fixed number of digits before the comma and two after it
// ("1234,56" in a box of four digits); dots typed as thousands separators are allowed. An empty
// box holds no amount (money() answers nullopt); code that adds amounts decides what that counts.
#pragma once

#include "engine/Date.h"
#include "engine/Money.h"
#include "forms/controls.h"

#include <optional>

namespace forms {

class DateBox : public txt {
    Q_OBJECT
public:
    static inline const QString kMask = QStringLiteral("99.99.9999");

    explicit DateBox(QWidget* parent = nullptr);

    bool isBlank() const;                     // no digit typed
    std::optional<engine::Date> date() const; // empty date for a blank box; nullopt when malformed
    void setDate(const engine::Date& d);      // the empty and the NULL date leave the box blank
};

class AmountBox : public txt {
    Q_OBJECT
public:
    // Digits before the comma: 4 for the dues amounts, 5 for their total and the number fields.
    explicit AmountBox(int wholeDigits = 4, QWidget* parent = nullptr);

    int wholeDigits() const { return wholeDigits_; }
    std::optional<engine::Money> money() const; // nullopt for an empty box
    void setMoney(std::optional<engine::Money> amount);

private:
    int wholeDigits_;
};

} // namespace forms
