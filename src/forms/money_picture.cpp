/*
 * Pads the grouped text on the left to the fixed width: "1.234,56" has eight characters and gets
 * one blank.
 */
#include "forms/money_picture.h"

namespace forms {

QString moneyPicture(engine::Money amount) {
    const QString text = amount.toString(2, true);
    return text.size() < kMoneyPictureWidth ? text.rightJustified(kMoneyPictureWidth, QLatin1Char(' '))
                                            : text;
}

} // namespace forms
