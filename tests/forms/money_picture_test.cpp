// The picture 99,999.99 of amounts on screens: right-aligned in nine characters while it fits,
// the whole amount with its grouping once it does not.
#include "forms/money_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(MoneyPicture, FitsNineCharactersOrShowsTheWholeAmount) {
    struct Case {
        int64_t units;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "     0,00"}, Case{1234500, "   123,45"}, Case{12345678, " 1.234,57"},
          Case{999999900, "99.999,99"}, Case{999999950, "100.000,00"}, Case{1000000000, "100.000,00"},
          Case{123456789012, "12.345.678,90"}, Case{-12345000, "-1.234,50"}}) {
        EXPECT_EQ(forms::moneyPicture(engine::Money::fromUnits(c.units)), QString::fromUtf8(c.text))
            << c.units;
    }
}

} // namespace
