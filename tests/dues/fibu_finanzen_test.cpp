// The account viewer: its tree of accounts, the entries and sum of each kind of account, group
// nodes and other years, and the search through the tree.
#include "fibu_year_fixture.h"

#include "dues/frm_finanzen.h"
#include "forms/tree_nodes.h"
#include "ui/FormRegistry.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

using dues::FrmFinanzen;
using fibu::FibuYearTest;

class FibuFinanzenTest : public FibuYearTest {
protected:
    void SetUp() override {
        FibuYearTest::SetUp();
        if (HasFatalFailure())
            return;
        f = qobject_cast<FrmFinanzen*>(ui::FormRegistry::instance().doform("frm_finanzen"));
        ASSERT_NE(f, nullptr);
        tree = child<QTreeWidget>(f, "oTree");
        grid = child<QTableView>(f, "grdBuchung");
    }
    // Clicks the node with this key.
    void clickNode(const QString& key) {
        QTreeWidgetItem* node = forms::findNode(tree, key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        emit tree->itemClicked(node, 0);
    }
    // The grid's rows as "BelegNr|Bruttobetrag|BArt", read from the model.
    QStringList shown() {
        QStringList out;
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString().trimmed() + "|" +
                       m->index(r, 3).data().toString().trimmed() + "|" +
                       m->index(r, 1).data().toString().trimmed();
        return out;
    }
    QString sum() { return child<QLineEdit>(f, "txtSumme")->text(); }
    bool taxShown() {
        return !grid->isColumnHidden(4) && !grid->isColumnHidden(5) && !grid->isColumnHidden(6);
    }
    bool taxHidden() { return grid->isColumnHidden(4) && grid->isColumnHidden(5) && grid->isColumnHidden(6); }

    FrmFinanzen* f = nullptr;
    QTreeWidget* tree = nullptr;
    QTableView* grid = nullptr;
};

TEST_F(FibuFinanzenTest, TreeHoldsTheGroupsAndOneNodePerAccount) {
    EXPECT_EQ(f->windowTitle(), "Kontenanzeige: 2024");
    QStringList nodes;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        nodes << forms::nodeKey(group) + " " + group->text(0) + " " +
                     QString::number(forms::nodeImage(group));
        for (int i = 0; i < group->childCount(); ++i)
            nodes << "  " + forms::nodeKey(group->child(i)) + " [" + group->child(i)->text(0) + "] " +
                         QString::number(forms::nodeImage(group->child(i)));
    }
    EXPECT_EQ(nodes, (QStringList{
                         "N_ Finanzkonten 1", "  N00001000_ [    1000 - Kasse] 2",
                         "  N00001200_ [    1200 - Bank] 2", "E_ Einnahmekonten 1",
                         "  E00004000_ [    4000 - Beiträge] 2", "  E00004000_2 [    4000 - Beiträge alt] 2",
                         "  E00004100_ [    4100 - Spenden] 2", "  E00004200_ [    4200 - Verkauf] 2",
                         "  E00004300_ [    4300 - Zinsen] 2", "A_ Ausgabekonten 1",
                         "  A00006000_ [    6000 - Porto] 2", "  A00006100_ [    6100 - Bücher] 2",
                         "  A00006200_ [    6200 - Material] 2", "  A00006300_ [    6300 - Gebühren] 2"}));
    EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(tree->topLevelItem(0)->child(0)->icon(0).isNull());
    // It starts with an empty grid and the sum 0.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(sum(), "0,00");
}

TEST_F(FibuFinanzenTest, EachKindOfAccountShowsItsEntriesAndTheirSum) {
    struct Case {
        const char* key;
        QStringList rows;
        const char* sum;
        bool tax;
    };
    const Case cases[] = {
        // every movement, signed, the incoming transfer included; the year before left out
        {"N00001000_",
         {"1|500,00|V", "2|119,00|E", "0|-100,00|T", "0|30,00|U", "4|50,00|E", "6|-21,40|A", "7|-30,00|A",
          "10|238,00|E", "11|-11,90|A"},
         "773,70",
         false},
        {"N00001200_",
         {"3|-119,00|A", "0|100,00|U", "0|-30,00|T", "5|107,00|E", "8|-12,00|A", "9|5,00|E", "12|-20,00|A"},
         "31,00",
         false},
        // only the counter entries, positive, with their tax
        {"A00006000_", {"3|119,00|A", "11|11,90|A"}, "130,90", true},
        {"E00004000_", {"2|119,00|E", "10|238,00|E"}, "357,00", true},
        // the second account of one number shows the same entries
        {"E00004000_2", {"2|119,00|E", "10|238,00|E"}, "357,00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        clickNode(c.key);
        EXPECT_EQ(shown(), c.rows);
        EXPECT_EQ(sum(), c.sum);
        EXPECT_EQ(c.tax ? taxShown() : taxHidden(), true);
    }
    // A group node changes nothing.
    clickNode("N_");
    EXPECT_EQ(shown(), cases[4].rows);
    EXPECT_EQ(sum(), "357,00");
    EXPECT_TRUE(taxShown());
    // Colours of the journal: red for an expense, green for either entry of a transfer.
    clickNode("N00001000_");
    auto colour = [this](int row) {
        return grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(0), QColor(0, 0, 255));
    EXPECT_EQ(colour(2), QColor(0, 128, 0));
    EXPECT_EQ(colour(3), QColor(0, 128, 0));
    EXPECT_EQ(colour(5), QColor(255, 0, 0));
}

TEST_F(FibuFinanzenTest, SearchWalksTheMatchingNodesUntilNo) {
    child<QLineEdit>(f, "txt_search_string")->setText("BÜCHER");
    dialogs.expectMessage("Weitersuchen?", "Suchen", ui::Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNo);
    child<QPushButton>(f, "cmdSearch")->click();
    EXPECT_EQ(forms::nodeKey(tree->currentItem()), "A00006100_");
    EXPECT_EQ(sum(), "50,00");
    // Yes goes on to the next match; No ends the walk on it.
    child<QLineEdit>(f, "txt_search_string")->setText("eitr");
    dialogs.expectMessage("Weitersuchen?", "Suchen", ui::Answer::Yes);
    dialogs.expectMessage("Weitersuchen?", "Suchen", ui::Answer::No);
    child<QPushButton>(f, "cmdSearch")->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(forms::nodeKey(tree->currentItem()), "E00004000_2");
}

} // namespace
