// The tax arithmetic on exact money and the choice of the VAT rate row for a voucher date.
#include "dues/fibu_tax.h"

#include <gtest/gtest.h>

namespace {

using dues::RateRow;
using engine::Date;
using engine::Money;

// The parse result is dereferenced unchecked, so a literal passed here must be a valid amount with
// a decimal comma.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

TEST(FibuTax, TaxFromGrossAndFromNetInWholeCentsHalvesAwayFromZero) {
    struct Case {
        const char* amount;
        const char* rate;
        const char* fromGross;
        const char* onNet;
    };
    // Gross 119 at 19 contains 119 * 19 / 119 = 19 of tax, while 119 taken as net adds 119 * 0.19
    // = 22,61. The onNet column may hold more than two decimals, because the comparison below
    // rounds it.
    for (const Case c : {Case{"119", "19", "19", "22,61"}, Case{"10", "19", "1,6", "1,9"}, // 1.596… and 1.90
                         Case{"100", "7", "6,54", "7"},      // 6.542… and 7.00
                         Case{"0,25", "19", "0,04", "0,05"}, // 0.0399… and 0.0475
                         Case{"1,07", "7", "0,07", "0,07"},  // 0.07 exactly and 0.0749
                         Case{"0,5", "10", "0,05", "0,05"},  // 0.04545… and 0.05 exactly
                         Case{"999999,99", "19", "159663,86", "189999,998"}, Case{"50", "0", "0", "0"}}) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate);
        EXPECT_EQ(dues::taxFromGross(m(c.amount), m(c.rate)), m(c.fromGross));
        const Money onNet = dues::taxOnNet(m(c.amount), m(c.rate));
        // Money counts in units of 1/10000, so whole cents are multiples of 100 units.
        EXPECT_EQ(onNet.units() % 100, 0) << "whole cents";
        // Dividing units by 100 gives cents: 189999,998 is 1899999980 units, hence 18999999.8
        // cents, which rounds to 190000,00.
        EXPECT_EQ(onNet, dues::roundToCents(__int128(m(c.onNet).units()), 100));
    }
    // An exact half cent goes away from zero on both sides.
    EXPECT_EQ(dues::roundToCents(5, 10), Money::fromCents(1));
    // The negative side needs its own check: adding half the divisor before an integer division
    // gives (-5 + 5) / 10 = 0 instead of -1.
    EXPECT_EQ(dues::roundToCents(-5, 10), Money::fromCents(-1));
    EXPECT_EQ(dues::roundToCents(-4, 10), Money::fromCents(0));
    EXPECT_EQ(dues::taxOnNet(m("100"), m("7")), m("7"));
}

TEST(FibuTax, RateKindsTakeTheFullOrReducedRateOrNone) {
    const RateRow row{1, m("19"), m("7"), Date::empty()};
    const QStringList kinds = dues::taxKinds();
    // This has to stop the test on a mismatch, since the loop below uses the positions of this
    // list as indexes into the seven expected rates.
    ASSERT_EQ(kinds, (QStringList{"Ohne", "VSt. ohne", "VSt. voll", "VSt. ermäßigt", "USt. ohne", "USt. voll",
                                  "USt. ermäßigt"}));
    const std::vector<const char*> expected = {"0", "0", "19", "7", "0", "19", "7"};
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(dues::rateOf(row, kinds[i]), m(expected[i])) << kinds[i].toStdString();
}

TEST(FibuTax, RateRowForAVoucherDate) {
    const RateRow empty{1, m("16"), m("7"), Date::empty()};
    const RateRow from2007{2, m("19"), m("7"), Date::of(2007, 1, 1)};
    const RateRow from2020{3, m("16"), m("5"), Date::of(2020, 7, 1)};
    const RateRow from2021{4, m("19"), m("7"), Date::of(2021, 1, 1)};
    // Shares its first day with from2021, so that only the table order can decide between the two.
    const RateRow alsoFrom2021{5, m("20"), m("8"), Date::of(2021, 1, 1)};
    // The expected row is named by its id because rates repeat: rows 2 and 4 both hold 19 and 7.
    struct Case {
        const char* what;
        std::vector<RateRow> rows;
        Date date;
        int64_t id;
    };
    // In the last case the empty row stands second, so a plain fall back to the first row would
    // give 4 instead of 1.
    const std::vector<Case> cases = {
        {"only an empty valid-from date", {empty}, Date::of(2024, 3, 1), 1},
        {"a dated row wins over the empty one", {empty, from2007}, Date::of(2024, 3, 1), 2},
        {"on its first day", {from2007, from2020}, Date::of(2020, 7, 1), 3},
        {"the day before: the earlier row", {from2007, from2020}, Date::of(2020, 6, 30), 2},
        {"latest date, not table order", {from2021, from2007, from2020}, Date::of(2022, 1, 1), 4},
        {"equal dates: first in table order", {from2021, alsoFrom2021}, Date::of(2022, 1, 1), 4},
        {"every row after the date: the first row", {from2020, from2021}, Date::of(2019, 1, 1), 3},
        {"no date yet: the first row", {from2021, from2007}, Date::empty(), 4},
        {"the empty row when all dated rows come later", {from2021, empty}, Date::of(2019, 1, 1), 1},
    };
    for (const Case& c : cases) {
        const auto row = dues::rateRowFor(c.rows, c.date);
        // Stops here when no row came back, as the next line dereferences it.
        ASSERT_TRUE(row.has_value()) << c.what;
        EXPECT_EQ(row->id, c.id) << c.what;
    }
    EXPECT_FALSE(dues::rateRowFor({}, Date::of(2024, 1, 1)).has_value());
}

} // namespace
