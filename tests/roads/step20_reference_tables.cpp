// The reference tables the club needs before its members: through the table box a country, a
// discipline, two age classes, a bank and an address group; through "Beitrag" > "Beitragssatz" two
// dues rates.
#include "roads/readers.h"
#include "roads/table_box.h"

#include <QComboBox>
#include <QLineEdit>

using road::enter;
using road::NewRow;

// The later steps look up what is entered here: step 30 chooses the nation Deutschland, types the
// bank code 70050000 and picks a dues rate by its name. Changing one of these rows means changing
// that step too.
ROAD_STEP(20, "reference tables through the table box, dues rates") {
    ASSERT_TRUE(road.menu({QStringLiteral("Daten"), QStringLiteral("Tabellen")}));
    QWidget* box = road.form(QStringLiteral("frm_tblbox"));
    ASSERT_NE(box, nullptr);
    // The two age classes join without gap or overlap, 21 to 45 and 46 to 120, so an age within
    // that span belongs to just one of them. Step 30 relies on this when it reads a member's main
    // age class.
    const NewRow rows[] = {
        {"cmd_frm_as_la", "frm_as_la", "frm_as_la_edit", false, {{"la", "D"}, {"labez", "Deutschland"}}, {}},
        {"cmd_frm_as_dz", "frm_as_dz", "frm_as_dz_edit", true, {{"dz", "1010"}, {"dzbez", "Luftgewehr"}}, {}},
        {"cmd_frm_as_ak",
         "frm_as_ak",
         "frm_as_edit_ak",
         true,
         {{"ak", "20"}, {"akbez", "Schützenklasse"}, {"akug", "21"}, {"akog", "45"}},
         {{"akgesch", "B"}}},
        {"cmd_frm_as_ak",
         "frm_as_ak",
         "frm_as_edit_ak",
         true,
         {{"ak", "30"}, {"akbez", "Altersklasse"}, {"akug", "46"}, {"akog", "120"}},
         {{"akgesch", "B"}}},
        {"cmd_frm_as_blz",
         "frm_as_blz",
         "frm_as_blz_edit",
         false,
         {{"blz", "70050000"}, {"bank", "Landesbank Süd"}},
         {}},
        {"cmd_frm_as_grp_adr", "frm_as_grp", "frm_as_grp_edit", false, {{"grp_bez", "Sponsoren"}}, {}},
    };
    for (const NewRow& row : rows) {
        enter(road, box, row);
        // A failure recorded inside enter() does not end this loop by itself. Without the check
        // the next row would be typed into a table box left in an unknown state, hiding the first
        // error behind others.
        if (testing::Test::HasFailure())
            return;
    }
    road.closeWindow(box);
    EXPECT_EQ(road.area(QStringLiteral("SELECT la, labez FROM la")),
              QStringList{QStringLiteral("D|Deutschland")});
    EXPECT_EQ(road.area(QStringLiteral("SELECT dz, dzbez FROM dz")),
              QStringList{QStringLiteral("1010|Luftgewehr")});
    // The key akprim is not typed; the program builds it. Class 20 with the choice B is stored as
    // 2000B, class 30 as 3000B.
    EXPECT_EQ(road.area(QStringLiteral("SELECT akprim, akbez, akug, akog FROM ak ORDER BY akprim")),
              (QStringList{QStringLiteral("2000B|Schützenklasse|21|45"),
                           QStringLiteral("3000B|Altersklasse|46|120")}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT blz, bank FROM blz")),
              QStringList{QStringLiteral("70050000|Landesbank Süd")});
    // Only the name was entered; the program gives the group its number, 1 for the first group in
    // an empty table.
    EXPECT_EQ(road.area(QStringLiteral("SELECT grp_id, grp_bez FROM grp")),
              QStringList{QStringLiteral("1|Sponsoren")});

    // "Beitrag" > "Beitragssatz": the two rates of the club.
    ASSERT_TRUE(road.menu({QStringLiteral("Beitrag"), QStringLiteral("Beitragssatz")}));
    QWidget* rates = road.form(QStringLiteral("frm_edit_beitrag"));
    ASSERT_NE(rates, nullptr);
    for (const auto& [name, amount] : {std::pair{"Erwachsene", "120,00"}, std::pair{"Jugend", "60,00"}}) {
        road.click(rates, QStringLiteral("cmdAddNew"));
        road.type(rates, QStringLiteral("txt_bezeichn"), QString::fromUtf8(name));
        road.type(rates, QStringLiteral("txt_beitrag"), QString::fromUtf8(amount));
        // The answer has to be scripted before the click, because the question comes up while
        // cmdSave is still being handled.
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                                   ui::Answer::Yes);
        road.click(rates, QStringLiteral("cmdSave"));
    }
    road.click(rates, QStringLiteral("cmdClose"));
    // Amounts are stored as whole numbers with four decimal places: 120,00 becomes 1200000 and
    // 60,00 becomes 600000. Ordering by id returns the rates as they were entered.
    EXPECT_EQ(road.area(QStringLiteral("SELECT bezeichn, betrag FROM beitrag ORDER BY id")),
              (QStringList{QStringLiteral("Erwachsene|1200000"), QStringLiteral("Jugend|600000")}));
}
