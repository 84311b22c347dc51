// The tree selection form: node keys by the closed set of prefixes, the properties of the calling
// form they fill, the answer when it closes, and its place in the window registry; the plain
// dialog base.
#include "LaterBaseFixture.h"

#include "forms/form_dialog.h"
#include "forms/form_tree_select.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

using vtest::LaterBaseTest;

namespace {

// Clicks nodes of the selection form and reads what arrives in the calling object. A node's key is
// split into prefix and number; a known prefix writes a number and a text property to the caller
// and sets the return value, any other key leaves both untouched. The caller must be set before a
// node is chosen, by click or by search. The form enters the window registry when it is created
// and leaves it when it is deleted.
class FormTreeSelectTest : public LaterBaseTest {};

} // namespace

// AK12_ splits into AK and 12, giving _AK_id = 12 and the node's text in _AK_Bez. P001_ gives 1,
// as leading zeros drop out. KR5_ must not pass as K, K_ lacks a number, AK1x_ has a letter among
// the digits, and ak12_ fails because case counts.
TEST_F(FormTreeSelectTest, KeysFillThePairOfTheirPrefix) {
    struct Case {
        QString key;
        QString idProperty; // empty: the key changes nothing
        qlonglong number;
    };
    const std::vector<Case> cases = {
        {"AK12_", "_AK_id", 12},
        {"VT3_", "_v_id", 3},
        {"BR7_", "_b_id", 7},
        {"AA9_", "_aa_id", 9},
        {"K15_", "_K_id", 15},
        {"K7_", "_K_id", 7},
        {"P001_", "_P_id", 1},
        {"S4_", "", 0},
        {"KR5_", "", 0},
        {"K_", "", 0},
        {"AK1x_", "", 0},
        {"12_", "", 0},
        {"", "", 0},
        {"ak12_", "", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key.toStdString());
        forms::FormTreeSelect form;
        // A bare QObject declares none of these properties, so whatever the form sets appears
        // among its dynamic properties and can be counted.
        QObject caller;
        form._form_called = &caller;
        QTreeWidgetItem* node = form.addNode(nullptr, tc.key, "Bogen Recurve");
        form.NodeClick(node);
        if (tc.idProperty.isEmpty()) {
            EXPECT_FALSE(form._return_value);
            EXPECT_TRUE(caller.dynamicPropertyNames().isEmpty());
            continue;
        }
        EXPECT_TRUE(form._return_value);
        EXPECT_EQ(caller.property(tc.idProperty.toLatin1()).toLongLong(), tc.number);
        QString text = tc.idProperty;
        // Derives the name of the text property from that of the number: _v_id becomes _v_Bez.
        text.replace("_id", "_Bez");
        EXPECT_EQ(caller.property(text.toLatin1()).toString(), "Bogen Recurve");
        // Exactly the one pair is set; no property of another prefix may be written along with it.
        EXPECT_EQ(caller.dynamicPropertyNames().size(), 2);
    }
}

TEST_F(FormTreeSelectTest, AnswersItsReturnValueAndLivesInTheRegistry) {
    // Created on the heap and deleted by hand, so that the registry can be compared before and
    // after the release.
    auto* form = new forms::FormTreeSelect("frm_tree_ak");
    EXPECT_EQ(ui::FormRegistry::instance().openWindows(), (QStringList{"", "FRM_TREE_AK"}));
    QObject caller;
    form->_form_called = &caller;
    form->show();
    auto* cancel = form->findChild<QPushButton*>("cmdCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->toolTip(), "Schließen ohne Übernahme");
    EXPECT_EQ(form->findChild<QPushButton*>("cmdSend")->toolTip(), "Schließen mit Übernahme");
    ASSERT_NE(form->findChild<QTreeWidget*>("oTree"), nullptr);

    form->NodeClick(form->addNode(nullptr, "AK3_", "Schüler"));
    cancel->click();
    EXPECT_FALSE(form->isVisible());
    // The answer outlives the closing as a property of the form object, so it has to be read
    // before the delete.
    EXPECT_EQ(form->property(ui::FormRegistry::kReturnValue), QVariant(true));
    delete form;
    EXPECT_EQ(ui::FormRegistry::instance().openWindows(), (QStringList{""}));
}

TEST_F(FormTreeSelectTest, TheTreeFillsTheFormAboveSearchBoxAndButtons) {
    forms::FormTreeSelect form;
    form.resize(400, 500);
    form.show();
    QApplication::processEvents(); // the one-shot layout after showing
    auto* tree = form.oTree();
    auto* search = form.findChild<QWidget*>("Treesearch1");
    auto* send = form.findChild<QPushButton*>("cmdSend");
    ASSERT_NE(search, nullptr);
    // The left margin is repeated on the right: in the form of width 400, a tree starting at 10
    // would have to be 380 wide.
    EXPECT_EQ(form.width(), tree->width() + 2 * tree->x());
    EXPECT_LT(tree->geometry().bottom(), search->y());
    EXPECT_LT(search->geometry().bottom(), send->y());
    EXPECT_LE(send->geometry().bottom(), form.height());
}

TEST_F(FormTreeSelectTest, ItsSearchBoxChoosesTheFoundNode) {
    forms::FormTreeSelect form;
    QObject caller;
    form._form_called = &caller;
    // The S prefix is not in the known set, so this parent node only groups and could not fill the
    // caller.
    QTreeWidgetItem* top = form.addNode(nullptr, "S1_", "Altersklassen");
    form.addNode(top, "AK3_", "Schüler");
    form.addNode(top, "AK4_", "Junioren");
    auto* search = form.findChild<forms::treesearch*>("Treesearch1");
    ASSERT_NE(search, nullptr);
    search->txt_search_string->setText("junior");
    // No ends the search at the first hit. The answer must be queued before the click, which
    // raises the question.
    dialogs.expectMessage("Weitersuchen?", "Suchen", ui::Answer::No);
    search->cmdSearch->click();
    EXPECT_EQ(form.oTree()->currentItem()->text(0), "Junioren");
    // Shows that the found node was really chosen and not just highlighted: the number comes from
    // its key AK4_.
    EXPECT_EQ(caller.property("_AK_id").toLongLong(), 4);
}

// Needs neither database nor registry, hence a plain test without the fixture.
TEST(FormDialogTest, PlainDialogWithoutCloseBox) {
    forms::FormDialog d;
    EXPECT_EQ(d.windowTitle(), "Standard...");
    EXPECT_EQ(d.objectName(), "form_dialog");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
}
