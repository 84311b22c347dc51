// The table explorer: the tree it builds from tblview (keys, labels, where rows hang, which rows
// are left out), the restricted trees, the routing of clicks by key, names from tblview that only
// fixed lists may resolve, the tree search, and the tables mode around it.
#include "explorer_fixture.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "engine/Cursor.h"
#include "forms/controls.h"
#include "forms/tree_nodes.h"
#include "frame/menu_builder.h"
#include "reference/frm_status.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

using reference::FrmTblview;
using ui::Answer;

namespace {

class TableExplorerTest : public rtest::ExplorerTest {
protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        seed();
    }
    QStringList childKeys(const QString& key) {
        QStringList out;
        QTreeWidgetItem* n = node(key);
        for (int i = 0; n && i < n->childCount(); ++i)
            out << forms::nodeKey(n->child(i));
        return out;
    }
    QStringList topKeys() {
        QStringList out;
        for (int i = 0; i < explorer->oTree->topLevelItemCount(); ++i)
            out << forms::nodeKey(explorer->oTree->topLevelItem(i));
        return out;
    }
    // A button of the current mode toolbar.
    QAction* tool(const QString& caption) {
        QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
        for (QAction* a : bar ? bar->actions() : QList<QAction*>())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    void expectNoForm() { expectInfo(QStringLiteral("Kein Form Verfügbar")); }
};

TEST_F(TableExplorerTest, EveryNodeHasItsKeyLabelAndPlace) {
    ASSERT_NE(openExplorer(), nullptr);
    struct Case {
        const char* key;
        const char* label;
        const char* parent;
    };
    const Case cases[] = {
        {"E1_", "Allgemein", ""},
        {"S11_", "Banken", "E1_"},
        // Text keys are written as they are stored: "_", "#", "X", quotes, umlauts.
        {"DS117005_#X_", "7005_#X - Bank \"Süd\"", "S11_"},
        {"DS1110000000_", "10000000 - ", "S11_"},
        {"DS125_", "BSSB - Ehrennadel", "S12_"},
        {"DS12302_", "ASV - Ärmelband", "S12_"},
        {"DS13D_", "Deutschland", "S13_"},
        {"DS141_", "D 80331 München - Mitte", "S14_"},
        {"DS142_", "A 6020 Innsbruck - ", "S14_"},
        {"DS154_", "Presse", "S15_"},
        {"UDS154#12_", "Müller & \"Söhne\"", "DS154_"},
        {"DS173_", "passiv", "S17_"},
        {"DS211_", "VE - Vorsitzender", "S21_"},
        {"DS221_", "Luftgewehr", "S22_"},
        {"DS23BSSB_", "BSSB - Bayerischer Sportschützenbund", "S23_"},
        {"DS23ASV_", "ASV - ", "S23_"},
        {"DS24LV_", "LV - Landesverband", "S24_"},
        {"DS252_", "Oberbayern", "S25_"},
        {"UDS252#5_", "5 - München-Nord", "DS252_"},
        {"VUDS252#5X1234_", "SG Edelweiß", "UDS252#5_"},
        {"VUDS252#5X1235_", "Tell", "UDS252#5_"},
        {"VUDS252#5X12X4_", "Q's Schützen_#", "UDS252#5_"},
        {"DS311_", "Schüler", "S31_"},
        {"DS3210_M_", "10 - Schützenklasse", "S32_"},
        {"DS331_", "Jugend", "S33_"},
        {"DS34110_", "110 - Luftgewehr", "S34_"},
        {"DS354_", "Kreisliga", "S35_"},
        {"UDS354#8_", "LG Liga", "DS354_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(label(c.key), QString::fromUtf8(c.label));
        EXPECT_EQ(parentKey(c.key), QString::fromUtf8(c.parent));
    }
    // Nested tables have no table node; rows without their master, clubs outside a circle and
    // rows marked deleted are not in the tree; a district without circles has no children.
    for (const char* absent :
         {"S16_", "S26_", "S27_", "S36_", "UDS154#13_", "UDS154#14_", "DS174_", "UDS252#6_", "UDS252#7_",
          "VUDS252#5X1236_", "VUDS252#5X1237_", "VUDS252#5X1238_", "UDS354#9_"})
        EXPECT_EQ(node(absent), nullptr) << absent;
    EXPECT_EQ(topKeys(), (QStringList{"E1_", "E2_", "E3_"}));
    EXPECT_EQ(childKeys("E1_"), (QStringList{"S11_", "S12_", "S13_", "S14_", "S15_", "S17_"}));
    EXPECT_TRUE(childKeys("DS253_").isEmpty());
    EXPECT_TRUE(childKeys("S36_").isEmpty());
    // Rows in the tree's orders: honours by federation, then name; clubs by number.
    EXPECT_EQ(childKeys("S12_"), (QStringList{"DS12302_", "DS12301_", "DS125_"}));
    EXPECT_EQ(childKeys("UDS252#5_"), (QStringList{"VUDS252#5X1234_", "VUDS252#5X1235_", "VUDS252#5X12X4_"}));
    // Rows that carry nested rows have their own picture.
    EXPECT_NE(forms::nodeImage(node("DS154_")), forms::nodeImage(node("DS173_")));
    EXPECT_EQ(forms::nodeImage(node("DS154_")), forms::nodeImage(node("UDS252#5_")));
}

TEST_F(TableExplorerTest, KeysRouteByTheirKindCodeAndValue) {
    struct Case {
        const char* key;
        QChar kind;
        const char* code;
        const char* value;
    };
    const Case cases[] = {
        {"E1_", QChar(u'E'), "", ""},
        {"S17_", u'S', "17", ""},
        {"DS173_", u'D', "17", "3"},
        {"DS117005_#X_", u'D', "11", "7005_#X"},
        {"DS23Ö'\"_", u'D', "23", "Ö'\""},
        {"UDS154#12_", u'U', "15", "12"},
        {"UDS252#5_", u'U', "25", "5"},
        {"VUDS252#5X12X4_", u'V', "25", "12X4"},
        {"VUDS252#5X1234_", u'V', "25", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const reference::NodeRoute r = FrmTblview::routeOf(QString::fromUtf8(c.key));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.code, QString::fromUtf8(c.code));
        EXPECT_EQ(r.value, QString::fromUtf8(c.value));
    }
}

TEST_F(TableExplorerTest, ClicksOpenTheDetailFormOfTheirTableOrSayThereIsNone) {
    ASSERT_NE(openExplorer(), nullptr);
    // A group node does nothing; table and row nodes without a detail form say so.
    click("E1_");
    for (const char* key : {"S15_", "DS154_", "S11_", "DS117005_#X_", "UDS252#5_", "VUDS252#5X12X4_"}) {
        SCOPED_TRACE(key);
        expectNoForm();
        click(key);
        dialogs.verifyAllConsumed();
    }
    EXPECT_EQ(form("frm_status"), nullptr);
    EXPECT_EQ(form("frm_adr"), nullptr);

    // The address under its group opens the address form on that entry.
    click("UDS154#12_");
    QWidget* adr = form("frm_adr");
    ASSERT_NE(adr, nullptr);
    EXPECT_EQ(app().datasession().cursor("adr")->value("adr_id").toInt(), 12);
    EXPECT_EQ(app().datasession().cursor("adr")->rowCount(), 1);

    // The status table node opens the status form on the table as the build left it: after its
    // last row, nothing shown.
    click("S17_");
    auto* status = qobject_cast<reference::FrmStatus*>(form("frm_status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(app().datasession().cursor("status")->eof());
    EXPECT_TRUE(status->txtStatusbez->text().isEmpty());
    EXPECT_EQ(status->_nodekey, QStringLiteral("S17_"));
    click("DS175_");
    EXPECT_EQ(status->txtStatusbez->text(), QStringLiteral("Ehrenmitglied"));
    EXPECT_EQ(status->_nodekey, QStringLiteral("DS175_"));
    // The table node again leaves the form on its row.
    click("S17_");
    EXPECT_EQ(status->txtStatusbez->text(), QStringLiteral("Ehrenmitglied"));
    EXPECT_EQ(status->_nodekey, QStringLiteral("S17_"));
}

TEST_F(TableExplorerTest, RestrictedTreesShowTheirTablesOnlyAndSayNothingWhileBuilding) {
    QStringList waits;
    ui::Status::setWaitObserver([&waits](const QString& t) { waits << t; });
    struct Case {
        const char* tree;
        QStringList tables;
    };
    const Case cases[] = {{"ADR", {"S15_"}}, {"EH", {"S12_"}}, {"FKT", {"S21_"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        ASSERT_NE(openExplorer(QString::fromLatin1(c.tree)), nullptr);
        ASSERT_EQ(explorer->oTree->topLevelItemCount(), 1);
        EXPECT_EQ(childKeys(forms::nodeKey(explorer->oTree->topLevelItem(0))), c.tables);
        ASSERT_TRUE(explorer->closeRequest());
        settle();
    }
    EXPECT_TRUE(waits.isEmpty());
    ASSERT_NE(openExplorer(QStringLiteral("ADR")), nullptr);
    EXPECT_EQ(childKeys("DS154_"), (QStringList{"UDS154#12_", "UDS154#15_"}));
    ASSERT_TRUE(explorer->closeRequest());
    settle();

    // The whole tree names what it builds, groups by label, tables by name.
    ASSERT_NE(openExplorer(), nullptr);
    ui::Status::setWaitObserver({});
    ASSERT_GE(waits.size(), 6);
    EXPECT_EQ(waits.mid(0, 6),
              (QStringList{"Erstelle --> Allgemein", "Erstelle --> Organisation", "Erstelle --> Sportbereich",
                           "Erstelle --> blz", "Erstelle --> eh", "Erstelle --> la"}));
    EXPECT_TRUE(waits.contains("Erstelle --> ADR"));
    EXPECT_TRUE(waits.contains("Erstelle --> SK"));
    EXPECT_TRUE(waits.contains("Erstelle --> LVVE"));
    EXPECT_TRUE(waits.contains("Erstelle --> LIDZ"));
}

// Names read from tblview resolve only through the explorer's own lists: a table it does not
// show, or one under another code, gives no node; a form it does not know opens nothing.
TEST_F(TableExplorerTest, NamesFromTheTreeDefinitionResolveOnlyThroughFixedLists) {
    sql("UPDATE sys.tblview SET tabelle = 'mitgl' WHERE subkey = '11'");
    sql("UPDATE sys.tblview SET tabelle = 'sqlite_master' WHERE subkey = '13'");
    sql("UPDATE sys.tblview SET subkey = '19' WHERE tabelle = 'plz'");
    sql("UPDATE sys.tblview SET formular = 'frm_edit_mitgl' WHERE tabelle = 'status'");
    sql("UPDATE sys.tblview SET formular = 'frm_status' WHERE tabelle = 'adr'");
    ASSERT_NE(openExplorer(), nullptr);
    for (const char* absent : {"S11_", "S13_", "S14_", "S19_"})
        EXPECT_EQ(node(absent), nullptr) << absent;
    ASSERT_NE(node("DS173_"), nullptr);
    expectNoForm();
    click("DS173_");
    expectNoForm();
    click("UDS154#12_");
    EXPECT_EQ(form("frm_edit_mitgl"), nullptr);
    EXPECT_EQ(form("frm_status"), nullptr);
}

TEST_F(TableExplorerTest, SearchHandlesEachFoundNodeAsClickedUntilTheUserStops) {
    ASSERT_NE(openExplorer(), nullptr);
    auto* search = explorer->findChild<forms::treesearch*>();
    ASSERT_NE(search, nullptr);
    // An empty text finds nothing.
    search->txt_search_string->setText("   ");
    search->cmdSearch->click();
    // "luftgewehr" is in two nodes, in the order they were added: the department, then the
    // discipline; the first is handled as clicked (no form for departments).
    search->txt_search_string->setText(" luftGEWEHR ");
    expectNoForm();
    dialogs.expectMessage(QStringLiteral("Weitersuchen?"), QStringLiteral("Suchen"), Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNo);
    expectNoForm();
    dialogs.expectMessage(QStringLiteral("Weitersuchen?"), QStringLiteral("Suchen"), Answer::No);
    search->cmdSearch->click();
    EXPECT_EQ(selectedKey(), QStringLiteral("DS34110_"));
    // Found in two statuses, it stops after the first on No; that one's form opens.
    search->txt_search_string->setText("iv");
    dialogs.expectMessage(QStringLiteral("Weitersuchen?"), QStringLiteral("Suchen"), Answer::No);
    search->cmdSearch->click();
    EXPECT_EQ(selectedKey(), QStringLiteral("DS171_"));
    ASSERT_NE(form("frm_status"), nullptr);
}

// The tables mode: the explorer brings tlb_tbl and mv_tbl; while it is open the way back to the
// main mode is refused, and so is closing it while a detail form is open.
TEST_F(TableExplorerTest, ClosingAndLeavingTheTablesModeWaitForTheOpenForms) {
    ASSERT_NE(openExplorer(), nullptr);
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_tbl"));
    EXPECT_EQ(app::Bars::loadedMenu(app().window()), QStringLiteral("mv_tbl"));

    click("DS173_");
    ASSERT_NE(form("frm_status"), nullptr);
    expectInfo(QStringLiteral("Bitte zuerst alle Detailfenster schließen."), QStringLiteral("Schließen"));
    explorer->cmdClose->click();
    settle();
    ASSERT_NE(form("frmtblview"), nullptr);

    // "Beenden" of mv_tbl and "Schließen" of tlb_tbl refuse while the explorer is open.
    expectInfo(QStringLiteral("Bitte zuerst alle Formulare schließen."), QStringLiteral("Schließen"));
    frame::menus::barOf(QStringLiteral("tabellen"), 9)->trigger();
    settle();
    expectInfo(QStringLiteral("Bitte zuerst alle Formulare schließen."), QStringLiteral("Schließen"));
    tool(QStringLiteral("Schließen"))->trigger();
    settle();
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_tbl"));

    // The detail form closes with its save check (nothing changed); then the explorer may go.
    auto* status = qobject_cast<forms::FormEditNoNav*>(form("frm_status"));
    ASSERT_TRUE(status->QueryUnload());
    settle();
    explorer->cmdClose->click();
    settle();
    EXPECT_EQ(form("frmtblview"), nullptr);
    EXPECT_FALSE(app().datasession().isOpen("tblview"));
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_tbl"));

    // "Explorer" of the menu opens it again with the whole tree; the toolbar's focuses its tree.
    frame::menus::barOf(QStringLiteral("tabellen"), 1)->trigger();
    settle();
    settle();
    explorer = qobject_cast<FrmTblview*>(form("frmtblview"));
    ASSERT_NE(explorer, nullptr);
    EXPECT_NE(node("DS34110_"), nullptr);
    tool(QStringLiteral("Explorer"))->trigger();
    settle();
    settle();
    EXPECT_EQ(ui::FormRegistry::instance().openForms().count(explorer), 1);

    explorer->cmdClose->click();
    settle();
    EXPECT_EQ(form("frmtblview"), nullptr);
    tool(QStringLiteral("Schließen"))->trigger();
    settle();
    EXPECT_EQ(app().c_akt_toolbar, QStringLiteral("tlb_mv"));
}

// A second run reuses the tables the first left open: their orders as the explorer sets them,
// without the restriction a detail form put on them; nothing is opened twice.
TEST_F(TableExplorerTest, ASecondRunReusesTheOpenTablesWithoutTheirRestriction) {
    ASSERT_NE(openExplorer(), nullptr);
    const QStringList first = app().datasession().aliases();
    for (const char* table :
         {"abt", "grp", "akhg",     "ak",  "as",     "blz", "dz", "la",  "li",   "sb",     "sk", "lidz",
          "org", "adr", "mitgltel", "plz", "status", "vb",  "eh", "fkt", "lvve", "telbez", "ve", "tblview"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(table))) << table;
    EXPECT_EQ(app().datasession().cursor("ve")->buffering(), engine::Buffering::None);
    EXPECT_EQ(app().datasession().cursor("adr")->buffering(), engine::Buffering::Row);
    click("DS173_");
    auto* status = qobject_cast<forms::FormEditNoNav*>(form("frm_status"));
    ASSERT_TRUE(status->QueryUnload());
    settle();
    engine::Cursor* table = app().datasession().cursor("status");
    EXPECT_EQ(table->rowCount(), 1);
    // Still restricted after the form closed.
    ASSERT_TRUE(explorer->closeRequest());
    settle();
    EXPECT_EQ(table->rowCount(), 1);
    ASSERT_TRUE(table->setOrder(QString()).ok());

    ASSERT_NE(openExplorer(), nullptr);
    EXPECT_EQ(app().datasession().cursor("status"), table);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->order(), QStringLiteral("status"));
    EXPECT_EQ(app().datasession().aliases().count("status"), 1);
}

} // namespace
