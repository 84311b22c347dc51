// The tree search box: nodes visited in the order they were added, every match selected and shown
// through the form's node click, "Weitersuchen?" after each, and the search texts that find
// nothing.
#include "common/ScriptedDialogs.h"
#include "common/TypeText.h"
#include "forms/controls.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using ui::Answer;

// A form with a tree `oTree` and the search box; its node click records the node and whether the
// tree had it selected by then.
class TreeForm : public QWidget, public forms::TreeNodeClick {
public:
    // `stamped`: the tree is filled level by level and each node marked as added.
    explicit TreeForm(bool stamped) {
        oTree = new QTreeWidget(this);
        oTree->setObjectName("oTree");
        search = new forms::treesearch(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(search);
        layout->addWidget(oTree);
        auto add = [&](QTreeWidgetItem* parent, const QString& text) {
            auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(oTree, {text});
            if (stamped)
                forms::treesearch::noteAdded(node);
            return node;
        };
        if (stamped) {
            // Added: Landesverband, Bezirk Süd, Kreis Mitte, Verein Nord, SV Vereinigte.
            QTreeWidgetItem* land = add(nullptr, "Landesverband");
            QTreeWidgetItem* bezirk = add(nullptr, "Bezirk Süd");
            QTreeWidgetItem* kreis = add(land, "Kreis Mitte");
            add(bezirk, "Verein Nord");
            add(kreis, "SV Vereinigte");
        } else {
            QTreeWidgetItem* land = add(nullptr, "Landesverband");
            add(add(land, "Kreis Mitte"), "SV Vereinigte");
            add(add(nullptr, "Bezirk Süd"), "Verein Nord");
        }
    }

    void NodeClick(QTreeWidgetItem* node) override {
        clicked << node->text(0);
        selectedWhenClicked = selectedWhenClicked && oTree->currentItem() == node && node->isSelected();
    }

    QTreeWidget* oTree;
    forms::treesearch* search;
    QStringList clicked;
    bool selectedWhenClicked = true;
};

TEST(TreeSearch, VisitsMatchesInAddedOrderAndAsksAfterEach) {
    struct {
        const char* name;
        bool stamped;
        QString typed;
        std::vector<Answer> answers; // one per "Weitersuchen?"
        QStringList clicked;
    } cases[] = {
        {"all, in added order",
         true,
         "ver",
         {Answer::Yes, Answer::Yes, Answer::Yes},
         {"Landesverband", "Verein Nord", "SV Vereinigte"}},
        {"no ends on the node", true, "ver", {Answer::Yes, Answer::No}, {"Landesverband", "Verein Nord"}},
        {"blanks and case", true, "  VEREIN ", {Answer::Yes, Answer::Yes}, {"Verein Nord", "SV Vereinigte"}},
        {"umlaut without case", true, "SÜD", {Answer::Yes}, {"Bezirk Süd"}},
        {"tree order without marks",
         false,
         "ver",
         {Answer::Yes, Answer::Yes, Answer::Yes},
         {"Landesverband", "SV Vereinigte", "Verein Nord"}},
        {"no match: nothing shown", true, "Schützen", {}, {}},
        {"empty", true, "", {}, {}},
        {"only blanks", true, "   ", {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::ScriptedDialogs dialogs;
        TreeForm form(c.stamped);
        form.search->txt_search_string->selectAll();
        vtest::typeText(form.search->txt_search_string, c.typed);
        for (Answer a : c.answers)
            dialogs.expectMessage("Weitersuchen?", "Suchen", a)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNo);
        form.search->cmdSearch->click();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(form.clicked, c.clicked);
        EXPECT_TRUE(form.selectedWhenClicked) << "each match is selected before it is shown";
        if (c.clicked.isEmpty()) {
            EXPECT_EQ(form.oTree->currentItem(), nullptr);
        } else {
            ASSERT_NE(form.oTree->currentItem(), nullptr);
            EXPECT_EQ(form.oTree->currentItem()->text(0), c.clicked.last())
                << "the last match stays selected";
        }
    }
}

// In the main window's area beside another tree form, the box searches its own form's tree.
TEST(TreeSearch, SearchesTheTreeOfItsOwnForm) {
    vtest::ScriptedDialogs dialogs;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* first = new TreeForm(true);
    area.addSubWindow(first)->show();
    auto* second = new TreeForm(true);
    area.addSubWindow(second)->show();
    vtest::typeText(second->search->txt_search_string, "nord");
    dialogs.expectMessage("Weitersuchen?", "Suchen", Answer::No);
    second->search->cmdSearch->click();
    EXPECT_EQ(second->clicked, QStringList{"Verein Nord"});
    EXPECT_TRUE(first->clicked.isEmpty());
    EXPECT_EQ(first->oTree->currentItem(), nullptr);
}

} // namespace
