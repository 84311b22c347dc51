// The progress form: bar width and percentage for a value, its start state, largest values of 0
// or less, and closing by a click.
#include "forms/fortschritt.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the progress form from outside, through its named child widgets, after feeding it a
// largest value and a current one. m_init sets the largest value and must come before m_refresh,
// which sets bar, percentage and text. A missing label yields a marker text, so a renamed child
// fails the comparison instead of crashing the test.
QString label(const forms::Fortschritt& f, const char* name) {
    auto* l = f.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

// Answers -1 for a missing bar, because 0 is a valid width at the start.
int barWidth(const forms::Fortschritt& f) {
    auto* bar = f.findChild<QFrame*>(QStringLiteral("_fortschritt"));
    return bar ? bar->width() : -1;
}

} // namespace

TEST(FortschrittTest, StartsEmpty) {
    forms::Fortschritt f;
    EXPECT_EQ(f.windowTitle(), "...");
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(label(f, "lbAktion"), "Berabeitung läuft...");
    EXPECT_EQ(label(f, "lbProzent"), "0 %");
    EXPECT_EQ(barWidth(f), 0);
    EXPECT_EQ(f._max_value, 0);
    EXPECT_EQ(f._akt_value, 0);
    auto* track = f.findChild<QFrame*>(QStringLiteral("rahmen_3d2"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->width(), 326);
}

// The bar is the share of the 326 pixel track, rounded: 5 of 100 gives 16.3 and so 16, 1 of 3
// gives 108.67 and so 109. The percentage is padded to three places, and a largest value of 0 or
// less counts as 1, so the value 1 fills the bar.
TEST(FortschrittTest, BarAndPercentage) {
    struct Case {
        double largest;
        double value;
        int bar;
        QString percent;
    };
    const std::vector<Case> cases = {
        {200, 50, 82, " 25 %"}, // 81.5 rounds up
        {200, 200, 326, "100 %"}, {100, 5, 16, "  5 %"}, {3, 1, 109, " 33 %"},
        {200, 0, 0, "  0 %"},     {0, 0, 0, "  0 %"}, // no rows: counted as a largest value of 1
        {0, 1, 326, "100 %"},     {-4, 1, 326, "100 %"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.largest);
        SCOPED_TRACE(tc.value);
        forms::Fortschritt f;
        f.show();
        f.m_init(tc.largest, "Beiträge werden berechnet...");
        f.m_refresh(tc.value, "Mitglied 1");
        EXPECT_EQ(barWidth(f), tc.bar);
        EXPECT_EQ(label(f, "lbProzent"), tc.percent);
        EXPECT_EQ(label(f, "lbAktion"), "Mitglied 1");
        EXPECT_EQ(f._akt_value, tc.value);
        EXPECT_GT(f._max_value, 0);
    }
}

TEST(FortschrittTest, AClickClosesIt) {
    forms::Fortschritt f;
    f.show();
    f.m_init(10, "x");
    // The click lands on a label inside the form and not on the form's own surface, and must close
    // it all the same.
    QTest::mouseClick(f.findChild<QLabel*>(QStringLiteral("lbAktion")), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}
