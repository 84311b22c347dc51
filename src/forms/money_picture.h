// Amounts on screens and in messages in the picture 99,999.99: two decimals, German separators
// (dot for thousands, comma for decimals), right-aligned in nine characters ("   150,00",
// "12.345,60"). An amount that does not fit the nine characters (100.000 and more) is shown in
// full with its grouping ("123.456,78"), never cut or starred.
#pragma once

#include "engine/Money.h"

#include <QString>

namespace forms {

inline constexpr int kMoneyPictureWidth = 9;

QString moneyPicture(engine::Money amount);

} // namespace forms
