// The list and tree form sets: tree grouping by level with rows whose group is missing, node
// texts, choosing another row through the save check, and the close check.
#include "list_forms_fixture.h"

#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/formset_tbl.h"
#include "forms/formset_tbl_tree.h"
#include "forms/frm_edit.h"
#include "forms/tree_nodes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using engine::Value;

// The data holds one sound chain (district 1, circles 11 and 12, clubs 0001 and 0004) and three
// kinds of break: a district without circles, a circle whose district is missing and a club
// without a circle. treeSet() opens a form set over it, and the static helpers act as the user.
class FormsetTest : public ltest::ListFormsTest {
protected:
    void SetUp() override {
        ListFormsTest::SetUp();
        exec("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Nord'), (2, 'Süd')");
        // Circle 21 names a district that does not exist.
        exec("INSERT INTO area.sk (sk, skbez, sb) VALUES (11, 'Kreis A', 1), (12, 'Kreis B', 1), (21, 'Kreis "
             "X', 9)");
        // Club 0002 stands in circle 21, club 0003 in no circle.
        exec("INSERT INTO area.ve (venr, kurzbez2, sk, ort) VALUES ('0001', 'Verein Eins', 11, 'Berlin'), "
             "('0002', 'Verein Zwei', 21, 'Bonn'), ('0003', 'Verein Drei', 0, 'Kiel'), "
             "('0004', 'Verein Vier', 12, 'Ulm')");
    }

    // A club form set with the grouping level and a text box for the club's name on its page.
    QPointer<forms::FormsetTblTree> treeSet(int level, const QString& extra = "X") {
        // The caller gets a form set that is initialised and shown, and ends it with release() or
        // through its close button. The QPointer turns null once the object is destroyed, which
        // the closing test relies on.
        auto* set = new forms::FormsetTblTree(db);
        for (const char* t : {"sb", "sk"})
            EXPECT_TRUE(set->session().openTable(engine::kAreaSchema, t, t).ok());
        // EXPECT is used because ASSERT macros need a function returning void. Only ve is
        // table-buffered: it is the table being edited, while sb and sk just supply the groups.
        EXPECT_TRUE(set->session().openTable(engine::kAreaSchema, "ve", "ve", engine::Buffering::Table).ok());
        set->_main_alias = "ve";
        set->_acheckAlias = {"ve"};
        set->_feld_spalte1 = "venr";
        set->_feld_spalte2 = "kurzbez2";
        set->_feld_spalte3 = extra;
        // The level decides how many group layers stand above the clubs: 1 none, 2 the circles, 3
        // districts and circles. The sk settings below describe the circle layer, the ones ending
        // in 1 the district layer.
        set->_tree_group = level;
        set->_tree_alias = "sk";
        set->_tree_key = "sk";
        set->_tree_value = "skbez";
        set->_tree_alias1 = "sb";
        set->_tree_key1 = "sb";
        set->_tree_value1 = "sbbez";
        // The box sits on the edit page's body and keeps this name because typeName() looks it up
        // by it.
        auto* box = new forms::txt(set->frm_edit->body());
        box->setObjectName("txt_kurzbez2");
        set->frm_edit->bind("ve", "kurzbez2", box);
        set->Init();
        set->show();
        return set;
    }

    // "key>parent" for every node, in tree order.
    static QStringList shape(QTreeWidget* tree) {
        QStringList out;
        // The iterator visits a parent before its children. A top node has no parent, so its entry
        // ends with the bare separator, as in "M1_>".
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out << forms::nodeKey(*it) + u'>' + forms::nodeKey((*it)->parent());
        return out;
    }

    static void clickNode(forms::FormsetTblTree& set, const QString& key) {
        QTreeWidgetItem* node = forms::findNode(set.oTree, key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // Making the item current does not emit itemClicked, so the click is signalled by hand
        // afterwards. A missing node ends only this helper, not the test.
        set.oTree->setCurrentItem(node);
        emit set.oTree->itemClicked(node, 0);
    }

    // Leaves the new name typed but unsaved, which is the state the save check has to notice.
    static void typeName(forms::FormsetBase& set, const QString& text) {
        auto* box = set.frm_edit->findChild<QLineEdit*>("txt_kurzbez2");
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        vtest::typeText(box, text);
    }

    // Asks the database directly and not the form set's cursor, so a change that is still buffered
    // does not show. A failed query gives an empty text.
    QString storedName(const QString& venr) {
        auto v = db.queryValue("SELECT kurzbez2 FROM area.ve WHERE venr = ?", {Value(venr)});
        return v.ok() ? v->toText() : QString();
    }
};

TEST_F(FormsetTest, TreeGroupingLevelsLeaveOutRowsWhoseGroupIsMissing) {
    struct Case {
        int level;
        QStringList nodes;
    };
    // At level 3 circle 21 drops out with its missing district 9 and takes club 0002 along, club
    // 0003 has no circle, and district 2 stands without children. At level 2 circles need no
    // district, so 21 and 0002 come back. Level 1 lists all four clubs flat, and level 4 gives an
    // empty tree.
    const Case cases[] = {
        {3, {"M1_>", "K11_>M1_", "S0001_>K11_", "K12_>M1_", "S0004_>K12_", "M2_>"}},
        {2, {"K11_>", "S0001_>K11_", "K12_>", "S0004_>K12_", "K21_>", "S0002_>K21_"}},
        {1, {"S0001_>", "S0002_>", "S0003_>", "S0004_>"}},
        {4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        QPointer<forms::FormsetTblTree> set = treeSet(c.level);
        EXPECT_EQ(shape(set->oTree), c.nodes);
        set->release();
    }
}

TEST_F(FormsetTest, NodeTextsAndPictures) {
    // An X as third column adds nothing to the node text; the field name ort appends the club's
    // town after a blank.
    for (auto [extra, clubText] :
         {std::pair{"X", "0001 - Verein Eins"}, {"ort", "0001 - Verein Eins Berlin"}}) {
        QPointer<forms::FormsetTblTree> set = treeSet(3, extra);
        QTreeWidgetItem* club = forms::findNode(set->oTree, "S0001_");
        ASSERT_NE(club, nullptr);
        EXPECT_EQ(club->text(0), clubText);
        // The picture follows the kind of node: 7 for a club, 6 for a circle, 5 for a district.
        EXPECT_EQ(forms::nodeImage(club), 7);
        EXPECT_EQ(forms::findNode(set->oTree, "K11_")->text(0), "11 - Kreis A");
        EXPECT_EQ(forms::nodeImage(forms::findNode(set->oTree, "K11_")), 6);
        EXPECT_EQ(forms::findNode(set->oTree, "M2_")->text(0), "2 - Süd");
        EXPECT_EQ(forms::nodeImage(forms::findNode(set->oTree, "M2_")), 5);
        set->release();
    }
}

TEST_F(FormsetTest, ChoosingAnotherRowAsksAboutTheChangedRow) {
    struct Case {
        ui::Answer answer;
        const char* rowAfter;   // the row on the edit page afterwards
        const char* storedName; // club 0001's stored name afterwards
        bool stillBuffered;
    };
    // Cancel keeps the old row on the page with its change still buffered. No drops the change and
    // moves on. Yes stores it and moves on.
    for (Case c : {Case{ui::Answer::Cancel, "0001", "Verein Eins", true},
                   Case{ui::Answer::No, "0004", "Verein Eins", false},
                   Case{ui::Answer::Yes, "0004", "Verein Eins neu", false}}) {
        SCOPED_TRACE(ui::toString(c.answer).toStdString());
        // Puts the starting name back, so no case depends on what an earlier one saved.
        exec("UPDATE area.ve SET kurzbez2 = 'Verein Eins' WHERE venr = '0001'");
        QPointer<forms::FormsetTblTree> set = treeSet(3);
        forms::FormsetTblTree& s = *set;
        clickNode(s, "S0001_"); // nothing changed: no question
        EXPECT_TRUE(s.frm_edit->isVisible());
        EXPECT_EQ(s.mainCursor()->value("venr").toText(), "0001");
        typeName(s, "Verein Eins neu");
        // Announced before the click, because the question comes up while the click is being
        // handled.
        dialogs.expectMessage("Änderung speichern?", "Speichern", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
        clickNode(s, "S0004_");
        EXPECT_EQ(s.mainCursor()->value("venr").toText(), c.rowAfter);
        EXPECT_EQ(storedName("0001"), c.storedName);
        EXPECT_EQ(s.mainCursor()->hasChanges(), c.stillBuffered);
        // After Cancel the change is still in the buffer. It is thrown away here so that release()
        // meets no unsaved row.
        s.mainCursor()->revert();
        set->release();
    }
}

TEST_F(FormsetTest, AGroupNodeAsksFirstAndChangesNothingElse) {
    QPointer<forms::FormsetTblTree> set = treeSet(3);
    clickNode(*set, "S0004_");
    typeName(*set, "Neu");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    clickNode(*set, "K11_");
    // The save check ran and stored the name, but a group node stands for no club, so the page
    // stays on 0004.
    EXPECT_EQ(set->mainCursor()->value("venr").toText(), "0004");
    EXPECT_EQ(storedName("0004"), "Neu");
    set->release();
}

TEST_F(FormsetTest, BothFormSetsRunTheSaveCheckBeforeClosing) {
    // The tree form set.
    QPointer<forms::FormsetTblTree> tree = treeSet(1);
    clickNode(*tree, "S0001_");
    typeName(*tree, "Geändert");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    tree->Command1->click();
    // Deferred deletions wait in the event queue. Delivering them now makes the next check
    // meaningful: the set survived the Cancel, and was not merely waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(tree.isNull());
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    tree->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tree.isNull());

    // The list form set.
    QPointer<forms::FormsetTbl> list = new forms::FormsetTbl(db);
    ASSERT_TRUE(list->session().openTable(engine::kAreaSchema, "ve", "ve", engine::Buffering::Table).ok());
    list->_main_alias = "ve";
    list->_acheckAlias = {"ve"};
    list->_feld_spalte1 = "venr";
    list->_feld_spalte2 = "kurzbez2";
    auto* box = new forms::txt(list->frm_edit->body());
    box->setObjectName("txt_kurzbez2");
    list->frm_edit->bind("ve", "kurzbez2", box);
    list->Init();
    list->show();
    // The list has no grouping, so all four clubs appear, including 0002 and 0003, which the level
    // 3 tree leaves out.
    ASSERT_EQ(list->List1->topLevelItemCount(), 4);
    EXPECT_EQ(list->List1->topLevelItem(1)->text(0), "0002");
    EXPECT_EQ(list->List1->topLevelItem(1)->text(1), "Verein Zwei");
    // The signal is emitted directly; index 1 is the second row, club 0002.
    emit list->List1->itemClicked(list->List1->topLevelItem(1), 0);
    EXPECT_EQ(list->mainCursor()->value("venr").toText(), "0002");
    typeName(*list, "Zwei neu");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    list->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(list.isNull());
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    list->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    // The form set is already gone, so the name can only come from the database: Yes saved before
    // closing.
    EXPECT_EQ(storedName("0002"), "Zwei neu");
}

} // namespace
