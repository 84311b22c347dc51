// The reference tables the club needs before its members: through the table box a country, a
// discipline, two age classes, a bank and an address group; through "Beitrag" > "Beitragssatz" two
// dues rates.
#include "roads/readers.h"
#include "roads/road.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

struct Typed {
    const char* field;
    const char* text;
};
struct Chosen {
    const char* field;
    const char* data;
};

// One new row of a reference table, entered in the edit form of its list form.
struct NewRow {
    const char* entry; // button of the table box
    const char* list;  // its list form
    const char* edit;  // the edit form of the list
    bool ownBar;       // the edit form's own bar (else the detail bar)
    std::vector<Typed> typed;
    std::vector<Chosen> chosen;
};

void enter(road::Road& road, QWidget* box, const NewRow& row) {
    SCOPED_TRACE(row.list);
    road.click(box, QString::fromLatin1(row.entry));
    QWidget* list = road.form(QString::fromLatin1(row.list));
    ASSERT_NE(list, nullptr);
    road.click(list, QStringLiteral("cmdEdit"));
    QWidget* edit = road.form(QString::fromLatin1(row.edit));
    ASSERT_NE(edit, nullptr);
    road.click(edit, row.ownBar ? QStringLiteral("cmdNew") : QStringLiteral("Command4"));
    for (const Typed& t : row.typed)
        road.type(edit, QStringLiteral("txt_") + QString::fromUtf8(t.field), QString::fromUtf8(t.text));
    for (const Chosen& c : row.chosen) {
        auto* combo = road.child<QComboBox>(edit, QStringLiteral("txt_") + QString::fromUtf8(c.field));
        ASSERT_NE(combo, nullptr);
        const int at = combo->findData(QString::fromUtf8(c.data));
        ASSERT_GE(at, 0) << c.field << " " << c.data;
        combo->setCurrentIndex(at);
        emit combo->activated(at);
    }
    if (row.ownBar)
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                                   ui::Answer::Yes);
    else
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?."), QStringLiteral("Datensatz"),
                                   ui::Answer::Ok);
    road.click(edit, row.ownBar ? QStringLiteral("cmdSave") : QStringLiteral("Command3"));
    road.dialogs.verifyAllConsumed();
    road.click(edit, row.ownBar ? QStringLiteral("cmdClose") : QStringLiteral("Command5"));
}

} // namespace

ROAD_STEP(20, "reference tables through the table box, dues rates") {
    ASSERT_TRUE(road.menu({QStringLiteral("Daten"), QStringLiteral("Tabellen")}));
    QWidget* box = road.form(QStringLiteral("frm_tblbox"));
    ASSERT_NE(box, nullptr);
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
        if (testing::Test::HasFailure())
            return;
    }
    road.closeWindow(box);
    EXPECT_EQ(road.area(QStringLiteral("SELECT la, labez FROM la")),
              QStringList{QStringLiteral("D|Deutschland")});
    EXPECT_EQ(road.area(QStringLiteral("SELECT dz, dzbez FROM dz")),
              QStringList{QStringLiteral("1010|Luftgewehr")});
    EXPECT_EQ(road.area(QStringLiteral("SELECT akprim, akbez, akug, akog FROM ak ORDER BY akprim")),
              (QStringList{QStringLiteral("2000B|Schützenklasse|21|45"),
                           QStringLiteral("3000B|Altersklasse|46|120")}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT blz, bank FROM blz")),
              QStringList{QStringLiteral("70050000|Landesbank Süd")});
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
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                                   ui::Answer::Yes);
        road.click(rates, QStringLiteral("cmdSave"));
    }
    road.click(rates, QStringLiteral("cmdClose"));
    EXPECT_EQ(road.area(QStringLiteral("SELECT bezeichn, betrag FROM beitrag ORDER BY id")),
              (QStringList{QStringLiteral("Erwachsene|1200000"), QStringLiteral("Jugend|600000")}));
}
