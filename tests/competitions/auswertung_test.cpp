// "Auswerten" over the tables: the entries' results and team data carried into the evaluation
// rows, the individual places per discipline and class, the team places per team class.
#include "competitions/auswertung.h"
#include "competitions/ergebnis_fixture.h"

namespace ctest {
namespace {

using competitions::auswerten;

class Auswertung : public ErgebnisTest {
protected:
    void SetUp() override {
        ErgebnisTest::SetUp();
        for (int i = 10; i < 22; ++i)
            m[i] = member(i, QStringLiteral("Name%1").arg(i), QStringLiteral("V%1").arg(i));
    }
    QString m[22];
};

TEST_F(Auswertung, IndividualPlacesPerDisciplineAndClass) {
    // 1.10 class 30: ties at the top; 1.10 class 21: tie in the middle and zeros after; 1.20: zero best.
    const std::pair<int, int> starts[] = {{10, 280}, {11, 280}, {12, 270}, {13, 0}};
    for (const auto& [who, result] : starts)
        add({m[who], "1.10", "3000M", result});
    for (const auto& [who, result] : {std::pair{14, 300}, {15, 290}, {16, 290}, {17, 280}, {18, 0}})
        add({m[who], "1.10", "2100M", result});
    add({m[19], "1.20", "3000M", 0});
    add({m[20], "1.20", "3000M", 0});
    ASSERT_TRUE(auswerten(db()));
    EXPECT_EQ(rows("SELECT mkqnr, platz_e FROM area.wkausw ORDER BY mkqnr"),
              (QStringList{m[10] + "|1", m[11] + "|1", m[12] + "|3", m[13] + "|4", m[14] + "|1", m[15] + "|2",
                           m[16] + "|2", m[17] + "|4", m[18] + "|5", m[19] + "|0", m[20] + "|0"}));
    // Stored as money (1/10000).
    EXPECT_EQ(value("SELECT ergebnis_e FROM area.wkausw WHERE mkqnr = ?", {m[12]}).toInt(), 2700000);
}

TEST_F(Auswertung, TeamPlacesPerTeamClassWithTiesAcrossClubs) {
    // Team 1 of this club and team 1 of another club have the same result: both are first, team 2
    // is third.
    for (int i = 10; i < 13; ++i)
        add({m[i], "1.10", "3000M", 280, true, 1, "_A00000001", 840, "1.1030", true});
    for (int i = 13; i < 16; ++i)
        add({m[i], "1.10", "3000M", 270, true, 2, "_A00000002", 810, "1.1030", true});
    for (int i = 16; i < 19; ++i)
        add({m[i], "1.10", "3000M", 280, true, 1, "_B00000001", 840, "1.1030", true});
    sql("UPDATE area.wkausw SET venr = '1235' WHERE mkqnr IN (?, ?, ?)", {m[16], m[17], m[18]});
    ASSERT_TRUE(auswerten(db()));
    EXPECT_EQ(rows("SELECT DISTINCT venr, man_nr, dzak_m, ergebnis_m / 10000, platz_m FROM area.wkausw "
                   "ORDER BY venr, man_nr"),
              (QStringList{"1234|1|1.1030|840|1", "1234|2|1.1030|810|3", "1235|1|1.1030|840|1"}));
}

TEST_F(Auswertung, TeamPlacesAndTheTakeOver) {
    // Team 3 in class 1.1030 with 0: best of its class is 0, so it stays unplaced; a member's
    // result typed later reaches the evaluation row; a non-member has no team class.
    for (int i = 10; i < 13; ++i)
        add({m[i], "1.10", "3000M", 0, true, 3, "_C00000003", 0, "1.1030", false});
    add({m[13], "1.10", "3000M", 250});
    sql("UPDATE area.wkausw SET platz_e = 7, platz_m = 7, dzak_m = 'alt', ergebnis_m = 990000");
    sql("UPDATE area.wkmeldg SET erge_mldg = 255 WHERE mkqnr = ?", {m[13]});
    // An evaluation row without its entry is passed over.
    sql("INSERT INTO area.wkausw (auswid, mkqnr, venr, wkjahr, dz, ak, dzak_e, dzak_m, man_nr, ergebnis_e, "
        "platz_e, platz_m) VALUES ('KQ00000000991.1030', 'KQ0000000099', '1234', '2024', '1.10', '30', "
        "'1.1030', '', 0, 100000, 9, 9)");
    ASSERT_TRUE(auswerten(db()));
    EXPECT_EQ(rows("SELECT mkqnr, dzak_m, ergebnis_e / 10000, ergebnis_m, platz_e, platz_m FROM area.wkausw "
                   "WHERE mkqnr = ?",
                   {m[13]}),
              (QStringList{m[13] + "||255|0|1|0"}));
    EXPECT_EQ(rows("SELECT DISTINCT dzak_m, platz_m FROM area.wkausw WHERE man_nr = 3"),
              QStringList{"1.1030|0"});
    // Not taken over (result and team place kept), but ranked among its group.
    EXPECT_EQ(
        rows("SELECT ergebnis_e / 10000, platz_e, platz_m FROM area.wkausw WHERE mkqnr = 'KQ0000000099'"),
        QStringList{"10|2|9"});
}

TEST_F(Auswertung, AFailedRunChangesNothing) {
    add({m[10], "1.10", "3000M", 280});
    add({m[11], "1.10", "3000M", 270});
    ASSERT_TRUE(auswerten(db()));
    sql("UPDATE area.wkmeldg SET erge_mldg = 290 WHERE mkqnr = ?", {m[11]});
    const QStringList before = rows("SELECT auswid, ergebnis_e, platz_e FROM area.wkausw ORDER BY auswid");
    failWrites(QStringLiteral("wkausw"));
    EXPECT_FALSE(auswerten(db()));
    heal(QStringLiteral("wkausw"));
    EXPECT_EQ(rows("SELECT auswid, ergebnis_e, platz_e FROM area.wkausw ORDER BY auswid"), before);
}

} // namespace
} // namespace ctest
