// The team and print forms inside the entries form set: shown by the toolbar and the menu bar,
// a team of three entries made on frm_Daten saved and ranked, the lists printed from the set's
// tables, and the report values still there after the set has closed.
#include "competitions/frm_daten.h"
#include "competitions/frm_mann.h"
#include "competitions/frm_print.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_fixture.h"
#include "competitions/wk_listen.h"
#include "engine/DataSession.h"
#include "forms/print_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace ctest {
namespace {

using competitions::frm_mann;
using competitions::frm_print;
namespace text = competitions::text;

// Drives the open form set through its toolbar and menu bar and checks what arrives in the area
// tables. Entries made for 1.10 are the input: moveIn picks them into a team by name, cmdSave
// stores the team number and sum, Command1 works out the places and cmdPrint lists them. The order
// matters, because each check builds on the rows left by the step before. The forms are looked up
// through set() on each call, so no pointer is kept past the closing of the set.
class WkSetTeams : public WkTest {
protected:
    // Null when the set is closed or the form has another type, which is why the first test
    // asserts it before using the form.
    frm_mann* mann() const { return set() ? qobject_cast<frm_mann*>(set()->form("frm_mann")) : nullptr; }
    frm_print* print() const { return set() ? qobject_cast<frm_print*>(set()->form("frm_print")) : nullptr; }
    // Selects the row whose first column equals the name, then clicks cmdMoveTo. The name has to
    // be in the list: without a match the click still happens, with whatever row was current.
    void moveIn(const QString& fname) {
        QTreeWidget* list = mann()->lst_mldg;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == fname)
                list->setCurrentItem(list->topLevelItem(i));
        mann()->cmdMoveTo->click();
    }
};

TEST_F(WkSetTeams, ATeamOfThreeFromTheEntriesRankedAndListed) {
    ASSERT_NE(openFromMenu(), nullptr);
    ASSERT_NE(mann(), nullptr);
    ASSERT_NE(print(), nullptr);
    EXPECT_FALSE(mann()->isVisible());
    EXPECT_FALSE(print()->isVisible());
    chooseDz("1.10");
    enter(kSchmid, 280);
    enter(kWeber, 275);
    enter(kFischer, 270);
    enter(kMaier, 290);

    // "Mannschaft" in place of frm_Daten; the menu bar's "Mannschaften" the same.
    toolbarButton("cmdMannschaft");
    EXPECT_TRUE(mann()->isVisible());
    EXPECT_FALSE(daten()->isVisible());
    toolbarButton("cmdMeldungen");
    EXPECT_TRUE(daten()->isVisible());
    menuEntry("dalvenor", 3);
    ASSERT_TRUE(mann()->isVisible());
    // The entry is found by its data, not its caption; findData gives -1 for an unknown value,
    // which would leave nothing selected.
    mann()->lst_dz->setCurrentIndex(mann()->lst_dz->findData("1.10"));
    ASSERT_EQ(mann()->lst_mldg->topLevelItemCount(), 4);
    for (const char* f : {"Schmid", "Weber", "Fischer"})
        moveIn(QString::fromUtf8(f));
    mann()->txt_mannnr->setText("1");
    mann()->cmdSave->click();
    // 280 + 275 + 270 = 825 is stored on each of the three members, while Maier's 290 stays
    // outside the team and his team columns keep 0 and NULL.
    EXPECT_EQ(entries("man_nr, ergm_mldg, man_chk, dzak_st_m"),
              (QStringList{"1|825|1|1.1030", "1|825|1|1.1030", "1|825|1|1.1030", "0|0|0|NULL"}));
    ASSERT_EQ(mann()->lst_mann_kpl->topLevelItemCount(), 1);
    EXPECT_EQ(mann()->lst_mann_kpl->topLevelItem(0)->text(0), "1 - Luftgewehr (Erg: 825)");
    // The entries tree of frm_Daten shows the team after the switch back.
    toolbarButton("cmdMeldungen");
    EXPECT_TRUE(daten()->isVisible());
    EXPECT_FALSE(mann()->isVisible());

    // "Drucken" beside it; "Auswerten", then the team result list printed.
    menuEntry("dalvenor", 4);
    ASSERT_TRUE(print()->isVisible());
    EXPECT_TRUE(daten()->isVisible());
    // Registered before the click, since the message comes up while the click is being handled.
    dialogs.expectMessage(text::kPlatzberechnung, text::kHinweis);
    print()->Command1->click();
    dialogs.verifyAllConsumed();
    // The three members share platz_m 1 and take platz_e 1, 2, 3 by 280, 275, 270. Maier has no
    // team place, hence 0.
    EXPECT_EQ(rows("SELECT mkqnr, platz_e, platz_m FROM area.wkausw ORDER BY mkqnr"),
              (QStringList{kSchmid + "|1|1", kWeber + "|2|1", kFischer + "|3|1", kMaier + "|1|0"}));
    QStringList seen;
    // Queued before cmdPrint is clicked, because that click does not return while the modal report
    // is open; the timer fires inside the dialog's own event loop. Without a dialog seen stays
    // empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<forms::PrintReport*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The rows must be read while the report is open, as the cursor is gone once it has
        // closed.
        if (engine::Cursor* c = app().datasession().cursor(competitions::kTmpRpt))
            for (int i = 0; i < c->size(); ++i)
                seen << c->valueAt(i, c->fieldIndex("Platz")).toText() + "|" +
                            c->valueAt(i, c->fieldIndex("fname")).toText();
        // Ends the modal loop so that the click on cmdPrint can return.
        d->reject();
    });
    print()->optVariante->setCurrentRow(4);
    print()->cmdPrint->click();
    // All three carry place 1 and come in name order; Maier, who is in no team, is not listed.
    EXPECT_EQ(seen, (QStringList{"1|Fischer", "1|Schmid", "1|Weber"}));
    EXPECT_FALSE(app().datasession().isOpen(competitions::kTmpRpt));
    print()->cmd_exit1->click();
    EXPECT_FALSE(print()->isVisible());

    toolbarButton("cmdSchliessen");
    EXPECT_EQ(set(), nullptr);
    // The values are held by the application and not by the set, so they can be read after set()
    // has become null.
    EXPECT_EQ(app().reportvars.value("_ListTitel").toString(), "Mannschaftsergebnisse - 2024");
    EXPECT_EQ(app().reportvars.value("_ve").toString(), "1234 - Schützengesellschaft Nord e.V.");
}

// With optRW checked a team of four is saved: 4 * 250 = 1000 has to stand on all four rows.
TEST_F(WkSetTeams, RoundCompetitionFromTheEntriesForm) {
    ASSERT_NE(openFromMenu(), nullptr);
    chooseDz("1.10");
    for (const QString& who : {kSchmid, kWeber, kFischer, kMaier})
        enter(who, 250);
    daten()->optRW->setChecked(true);
    toolbarButton("cmdMannschaft");
    mann()->lst_dz->setCurrentIndex(mann()->lst_dz->findData("1.10"));
    for (const char* f : {"Schmid", "Weber", "Fischer", "Maier"})
        moveIn(QString::fromUtf8(f));
    mann()->txt_mannnr->setText("3");
    mann()->cmdSave->click();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE man_nr = 3 AND ergm_mldg = 1000"), 4);
}

} // namespace
} // namespace ctest
