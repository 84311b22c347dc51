// The competition-entry form set: opening from the menu and the main toolbar, the tables it holds,
// the exchange of toolbar and menu bar, the ways to close it, the year check, "Neu", and the
// entries actions that reach only the set.
#include "app/presence.h"
#include "common/OtherProgram.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_fixture.h"
#include "engine/DataSession.h"
#include "engine/Lease.h"
#include "frame/dispatchers.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

namespace ctest {
namespace {

using competitions::frm_wk_ergmldg;
namespace text = competitions::text;

const QStringList kMainPads{"Datenbank", "Daten", "Adressen", "Listen", "Statistik", "Einstellungen", "?"};
const QStringList kEntryPads{"An Dalvenor", "Hilfe"};
const QStringList kHeld{"ak", "mitglak", "mitgl",    "mitgldz", "mitglve", "mitglwk",
                        "dz", "ve",      "erlwaffg", "wkmeldg", "wkausw"};

class FrmWkErgmldgTest : public WkTest {
protected:
    void SetUp() override {
        WkTest::SetUp();
        mainPads = menuPads();
    }
    bool leaseFree(const QString& table) {
        auto lease =
            engine::LeaseRegistry::instance().acquire("area." + table, engine::LeaseMode::Exclusive, "test");
        return lease.ok();
    }
    // The main mode as it was before the set opened: main toolbar, main menu, tables released.
    void expectMainMode() {
        EXPECT_EQ(set(), nullptr);
        EXPECT_EQ(daten(), nullptr);
        EXPECT_EQ(currentToolbar(), "tlb_mv");
        EXPECT_EQ(menuPads(), mainPads);
        for (const QString& alias : kHeld)
            EXPECT_FALSE(app().datasession().isOpen(alias)) << alias.toStdString();
        EXPECT_TRUE(leaseFree("wkmeldg"));
        EXPECT_TRUE(leaseFree("wkausw"));
    }
    QStringList mainPads;
};

TEST_F(FrmWkErgmldgTest, OpensFromTheMenuAndTheToolbarInPlaceOfTheMainMode) {
    ASSERT_TRUE(mainPads.contains("Datenbank"));
    for (bool fromToolbar : {false, true}) {
        SCOPED_TRACE(fromToolbar ? "toolbar" : "menu");
        frm_wk_ergmldg* opened = nullptr;
        if (fromToolbar) {
            toolbarButton("cmdDalvenor");
            opened = set();
        } else {
            opened = openFromMenu();
        }
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(app()._o_form.data(), opened);
        ASSERT_NE(daten(), nullptr);
        EXPECT_EQ(daten()->windowTitle(), "Meldungen zum Wettkampf zusammenstellen");
        EXPECT_TRUE(daten()->isVisible());
        EXPECT_EQ(currentToolbar(), "tlb_wkexp_mldg");
        EXPECT_EQ(menuPads(), kEntryPads);
        for (const QString& alias : kHeld)
            EXPECT_TRUE(app().datasession().isOpen(alias)) << alias.toStdString();
        EXPECT_EQ(app().datasession().cursor("mitgl")->order(), "mkqnr");
        // Held to itself: nobody else gets the entry tables.
        EXPECT_FALSE(leaseFree("wkmeldg"));
        EXPECT_FALSE(leaseFree("wkausw"));
        // Every member listed, the standard classes offered, nothing chosen, no entry yet.
        EXPECT_EQ(memberList().size(), count("SELECT count(*) FROM area.mitgl"));
        EXPECT_FALSE(daten()->lst_mitgl->isEnabled());
        EXPECT_EQ(daten()->lst_AK->count(), count("SELECT count(*) FROM area.ak WHERE akbogen = '0'"));
        EXPECT_EQ(daten()->lst_AK->itemData(0).toString(), "0510M"); // class code order
        EXPECT_EQ(daten()->lst_dz->currentIndex(), -1);
        EXPECT_TRUE(treeTexts().isEmpty());
        EXPECT_FALSE(daten()->cmdMove->isEnabled());
        toolbarButton("cmdSchliessen");
        expectMainMode();
    }
}

// Every way out gives the main mode back; afterwards codes and buttons left do nothing.
TEST_F(FrmWkErgmldgTest, ClosingByButtonMenuAndCloseBoxRestoresTheMainMode) {
    enum class Way { Button, Menu, CloseBox, Dispatcher };
    for (Way way : {Way::Button, Way::Menu, Way::CloseBox, Way::Dispatcher}) {
        SCOPED_TRACE(int(way));
        ASSERT_NE(openFromMenu(), nullptr);
        switch (way) {
        case Way::Button:
            toolbarButton("cmdSchliessen");
            break;
        case Way::Menu:
            menuEntry("dalvenor", 7);
            break;
        case Way::CloseBox:
            ASSERT_NE(qobject_cast<QMdiSubWindow*>(daten()->parentWidget()), nullptr);
            daten()->parentWidget()->close();
            break;
        case Way::Dispatcher:
            EXPECT_TRUE(frame::m_wkexp({"frm_Daten", 5}));
            break;
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        expectMainMode();
        // What is left of the set does nothing, and asks nothing.
        for (int code : {100, 101, 102, 103, 104, 105})
            frame::menu_allgem(code);
        frame::askResetWkmeldg();
        frame::showWkForm("frm_Daten", "frm_mann");
        QApplication::processEvents();
        expectMainMode();
    }
}

TEST_F(FrmWkErgmldgTest, CodesOtherThanCloseDoNothing) {
    ASSERT_NE(openFromMenu(), nullptr);
    for (int code : {0, 1, 2, 3, 4, 6, 99})
        EXPECT_TRUE(frame::m_wkexp({"frm_Daten", code})) << code;
    QApplication::processEvents();
    EXPECT_NE(set(), nullptr);
    EXPECT_EQ(currentToolbar(), "tlb_wkexp_mldg");
}

// Every form of the set is there and shown by its toolbar button and menu entry.
TEST_F(FrmWkErgmldgTest, ToolbarAndMenuShowEachFormOfTheSet) {
    ASSERT_NE(openFromMenu(), nullptr);
    struct Case {
        const char* button;
        int menu; // the entry of "An Dalvenor"
        const char* form;
    };
    for (const Case c :
         {Case{"cmdMannschaft", 3, "frm_mann"}, Case{"cmdDrucken", 4, "frm_print"},
          Case{"cmdExpMldg", 5, "frm_copy_mdax"}, Case{"cmdExpErg", 0, "frmExportErgebnisse"}}) {
        SCOPED_TRACE(c.button);
        QWidget* form = set()->form(c.form);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->isVisible());
        toolbarButton(c.button);
        EXPECT_TRUE(form->isVisible());
        form->hide();
        if (c.menu > 0) {
            menuEntry("dalvenor", c.menu);
            EXPECT_TRUE(form->isVisible());
            form->hide();
        }
    }
    toolbarButton("cmdMeldungen");
    EXPECT_TRUE(daten()->isVisible());
}

// With another form in _o_form the entries' codes and question reach nothing.
TEST_F(FrmWkErgmldgTest, EntriesActionsReachOnlyTheEntriesSet) {
    QWidget club;
    club.setObjectName("frm_tbl_ve");
    app()._o_form = &club;
    for (int code : {100, 101, 102, 103, 104, 105})
        frame::menu_allgem(code);
    frame::askResetWkmeldg();
    QApplication::processEvents();
    EXPECT_EQ(app()._o_form.data(), &club);
    app()._o_form = nullptr;
}

TEST_F(FrmWkErgmldgTest, NeuAsksAndEmptiesBothTablesOnlyOnOk) {
    ASSERT_NE(openFromMenu(), nullptr);
    chooseDz("1.10");
    enter(kSchmid);
    enter(kWeber);
    ASSERT_EQ(treeTexts().size(), 2);
    sql("UPDATE area.wkausw SET platz_e = 1");
    const QString question = "Es werden alle Meldungen gelöscht.\n\nFortfahren?";
    struct Case {
        const char* how;
        ui::Answer answer;
        int left;
    };
    for (const Case c : {Case{"button", ui::Answer::Cancel, 2}, Case{"menu", ui::Answer::Cancel, 2},
                         Case{"menu", ui::Answer::Ok, 0}}) {
        SCOPED_TRACE(c.how);
        dialogs.expectMessage(question, "Neue Meldedatei", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
        if (QString(c.how) == "button")
            toolbarButton("cmdNeu");
        else
            menuEntry("dalvenor", 1);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg"), c.left);
        EXPECT_EQ(count("SELECT count(*) FROM area.wkausw"), c.left);
        EXPECT_EQ(treeTexts().size(), c.left);
    }
    // Entries can be made again at once.
    enter(kSchmid);
    EXPECT_EQ(treeTexts().size(), 1);
}

TEST_F(FrmWkErgmldgTest, YearCheckBothWays) {
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    EXPECT_EQ(form->cbo1->count(), 2);
    EXPECT_EQ(form->cbo1->itemText(0), "2024");
    EXPECT_EQ(form->cbo1->itemText(1), "2025");
    EXPECT_EQ(form->cbo1->currentText(), "2024");
    EXPECT_TRUE(form->lb_check_wkj->text().isEmpty());
    EXPECT_TRUE(form->co_ergebnis->isEnabled());

    form->cbo1->setCurrentIndex(1);
    EXPECT_EQ(form->lb_check_wkj->text(), text::kWkjahrFalsch);
    EXPECT_TRUE(form->lb_check_wkj->styleSheet().contains("rgb(255, 0, 0)"));
    EXPECT_FALSE(form->co_ergebnis->isEnabled());
    EXPECT_FALSE(form->cmdMove->isEnabled());

    form->cbo1->setCurrentIndex(0);
    EXPECT_TRUE(form->lb_check_wkj->text().isEmpty());
    EXPECT_TRUE(form->co_ergebnis->isEnabled());
}

// An area year that is neither this year nor the next: the current year is chosen and warned about.
TEST_F(FrmWkErgmldgTest, OutdatedAreaYearWarnsAtStart) {
    for (int year : {2023, 2026}) {
        SCOPED_TRACE(year);
        app().nwkjahr = year;
        ASSERT_NE(openFromMenu(), nullptr);
        EXPECT_EQ(daten()->cbo1->currentText(), "2024");
        EXPECT_EQ(daten()->lb_check_wkj->text(), text::kWkjahrFalsch);
        EXPECT_FALSE(daten()->co_ergebnis->isEnabled());
        toolbarButton("cmdSchliessen");
    }
    app().nwkjahr = 2025;
    ASSERT_NE(openFromMenu(), nullptr);
    EXPECT_EQ(daten()->cbo1->currentText(), "2025");
    EXPECT_TRUE(daten()->lb_check_wkj->text().isEmpty());
}

// Tables held elsewhere, or an engine error: the set does not open and the main mode stays whole.
TEST_F(FrmWkErgmldgTest, RefusedOpeningLeavesTheMainMode) {
    {
        auto other =
            engine::LeaseRegistry::instance().acquire("area.wkausw", engine::LeaseMode::Shared, "frm_print");
        ASSERT_TRUE(other.ok());
        dialogs.expectMessage(text::kTabellenBelegt, "Hinweis").withIcon(ui::Icon::Information);
        EXPECT_EQ(openFromMenu(), nullptr);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(currentToolbar(), "tlb_mv");
        EXPECT_EQ(menuPads(), mainPads);
        EXPECT_EQ(app().datasession().isOpen("mitgl"), false);
        EXPECT_TRUE(leaseFree("wkmeldg"));
    }
    // A second opening while the set is open.
    ASSERT_NE(openFromMenu(), nullptr);
    dialogs.expectMessage(text::kTabellenBelegt, "Hinweis");
    EXPECT_EQ(ui::FormRegistry::instance().doform("frm_wk_ergmldg"), nullptr);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(currentToolbar(), "tlb_wkexp_mldg");
    toolbarButton("cmdSchliessen");
    expectMainMode();

    // A read table that cannot be opened: its alias stands for another table in the session.
    ASSERT_TRUE(app().datasession().openTable("area", "ve", "erlwaffg").ok());
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: 24");
    EXPECT_EQ(openFromMenu(), nullptr);
    dialogs.verifyAllConsumed();
    app().datasession().close("erlwaffg");
    expectMainMode();
}

TEST_F(FrmWkErgmldgTest, AnotherProgramHoldingTheEntryTablesKeepsTheSetClosed) {
    vtest::OtherProgram other;
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.send("area " + app::presenceFileOf(app().aktdb)), "ok");
    ASSERT_EQ(other.send("lease area.wkmeldg exclusive frm_wk_ergmldg " + text::kTabellenBelegt), "ok");
    dialogs.expectMessage(text::kTabellenBelegt, "Hinweis");
    EXPECT_EQ(openFromMenu(), nullptr);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(set(), nullptr);
    EXPECT_EQ(currentToolbar(), "tlb_mv");
    EXPECT_EQ(menuPads(), mainPads);
    EXPECT_FALSE(app().datasession().isOpen("wkausw"));
    EXPECT_TRUE(leaseFree("wkausw"));

    // Once it lets go, the set opens, and then the other program is refused with the set's text.
    ASSERT_EQ(other.send("release area.wkmeldg"), "ok");
    ASSERT_NE(openFromMenu(), nullptr);
    EXPECT_EQ(other.send("lease area.wkausw shared frm_print"),
              "busy " + text::kTabellenBelegt + "|frm_wk_ergmldg");
}

} // namespace
} // namespace ctest
