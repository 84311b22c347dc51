// The explorer detail form: check list, next number over rows marked deleted (before and after
// the pack), key checks, key still used, and the explorer node keys of new rows.
#include "list_forms_fixture.h"

#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/form_edit_no_nav.h"
#include "forms/tree_nodes.h"

#include <QTreeWidget>

namespace {

using engine::Value;

// The table explorer as the detail form sees it: a form named frmtblview with its tree oTree.
class Explorer : public QWidget {
public:
    // Sets the object names and creates the tree as a child, so the tree is destroyed together
    // with this widget. Nothing is registered here; withExplorer() does that, and the node tests
    // then expect the form's _omainform to be this very widget.
    Explorer() {
        setObjectName("frmtblview");
        tree = new QTreeWidget(this);
        tree->setObjectName("oTree");
    }
    QTreeWidget* tree;
};

// Each test runs against the same three districts and one member row. A test calls withExplorer()
// first if it needs a tree, then open(), and only then touches the form or its boxes.
class FormEditNoNavTest : public ltest::ListFormsTest {
protected:
    void SetUp() override {
        ListFormsTest::SetUp();
        // The keys leave a gap on purpose: with 1, 2 and 5 stored, a next number of 6 proves
        // highest key plus one. Counting rows would give 4, and filling the gap would give 3.
        exec("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Nord'), (2, 'Süd'), (5, 'West')");
        exec("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
        // The row that KeyUsedBindsTheValue looks for, once by the number 2 in status and once by
        // the text A in fname.
        exec("INSERT INTO area.mitgl (mkqnr, fname, status) VALUES ('1', 'A', 2)");
        session = std::make_unique<engine::DataSession>(db);
    }
    void TearDown() override {
        // The form was built on a reference to the session, so it has to go first. The session in
        // turn was built on db and must be gone before the base class tears its part down.
        form.reset();
        explorer.reset();
        session.reset();
        ListFormsTest::TearDown();
    }

    // A detail form over the districts (key sb, a number), its key and text boxes bound.
    void open(const QString& nodeKey, const std::optional<Value>& rowKey = std::nullopt) {
        // Replaces an earlier form, if there is one. The settings and bindings below are made
        // before Init() is called, so Init() meets a fully described form.
        form = std::make_unique<forms::FormEditNoNav>(*session);
        form->_main_alias = "sb";
        form->_primary_key = "sb";
        form->_primary_key_typ = "N";
        form->_primary_key_control = "txt_sb";
        form->_primary_txt_control = "txt_sbbez";
        form->_count_checkalias = 2;
        // Table buffering keeps edits in the cursor until they are saved, which is what lets the
        // tests look at hasChanges() and throw a new row away with revert(). A failed ASSERT here
        // leaves only open(), not the calling test.
        ASSERT_TRUE(session->openTable(engine::kAreaSchema, "sb", "sb", engine::Buffering::Table).ok());
        for (const char* f : {"sb", "sbbez"}) {
            // The form is the parent and so owns the box. The names built from the field must come
            // out as txt_sb and txt_sbbez, the same strings given above as key control and text
            // control, and the ones box() searches for.
            auto* box = new forms::txt(form.get());
            box->setObjectName(QStringLiteral("txt_") + f);
            form->bind("sb", f, box);
        }
        ASSERT_TRUE(form->Init(nodeKey, "<adr><mitgltel>", rowKey));
    }

    // Has to run before open(), as the form is expected to know its explorer once it is
    // initialised. The registry gets a raw pointer; ownership stays with the fixture.
    void withExplorer() {
        explorer = std::make_unique<Explorer>();
        ui::FormRegistry::instance().track(explorer.get());
    }

    // Gives null when no line edit of that name exists, and needs a form, so it is usable only
    // after open().
    QLineEdit* box(const QString& name) { return form->findChild<QLineEdit*>(name); }

    // Adds a row through the bar, types its text and saves it.
    void addAndSave(const QString& key, const QString& text) {
        click(*form, "cmdAddNew");
        QLineEdit* k = box("txt_sb");
        ASSERT_TRUE(k->isEnabled());
        k->setFocus();
        // The key box already shows the proposed next number. Selecting it makes the typed key
        // replace it; otherwise typing 7 would be added to the proposed digits.
        k->selectAll();
        vtest::typeText(k, key);
        form->writeBindings(); // the user leaves the key box
        QLineEdit* t = box("txt_sbbez");
        t->setFocus();
        vtest::typeText(t, text);
        // Both messages appear during the click on cmdSave, so they must be announced before it,
        // in the order in which they are shown.
        dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
        dialogs.expectMessage("Daten gespeichert.", "Speichern");
        click(*form, "cmdSave");
    }

    // Declared ahead of the form because members are destroyed in reverse order: even without the
    // resets in TearDown() the session would outlive the form that refers to it.
    std::unique_ptr<engine::DataSession> session;
    std::unique_ptr<forms::FormEditNoNav> form;
    std::unique_ptr<Explorer> explorer;
};

TEST_F(FormEditNoNavTest, InitBuildsTheCheckListAndRestrictsToTheRow) {
    open("DS011_", Value(2));
    EXPECT_EQ(form->_acheckAlias, (QStringList{"sb", "mitgltel"}));
    EXPECT_EQ(form->objectName(), "form_edit_no_nav");
    // Only district 2 is left of the three, because a row key was passed to open(). Tests that
    // pass none work on the whole table.
    EXPECT_EQ(session->cursor("sb")->rowCount(), 1);
    EXPECT_EQ(box("txt_sbbez")->text(), "Süd");
    // The key of a stored row is locked; the box opens up only for a new row, as the cmdAddNew
    // tests show.
    EXPECT_FALSE(box("txt_sb")->isEnabled());
    EXPECT_EQ(form->_aindexvalues.size(), 3u); // every stored row, whatever the restriction
}

TEST_F(FormEditNoNavTest, NextNumberCountsRowsMarkedDeletedUntilThePack) {
    open("0");
    click(*form, "cmdAddNew");
    EXPECT_EQ(box("txt_sb")->text(), "6"); // 1, 2, 5 stored
    EXPECT_TRUE(box("txt_sb")->isEnabled());
    // Reverting the cursor drops the unsaved row but is no action of the form, so the form's flag
    // is cleared by hand to leave a clean state for the next step.
    session->cursor("sb")->revert();
    form->statusaddnew = false;

    // Deleting 5: its key stays taken until the pack.
    auto* sb = session->cursor("sb");
    ASSERT_TRUE(sb->locate(engine::Filter::equals("sb", Value(5))).value());
    dialogs.expectMessage("Datensatz löschen?", "Löschen", ui::Answer::Yes);
    click(*form, "cmdDelete");
    EXPECT_EQ(column("SELECT sb FROM area.sb ORDER BY sb"), (QStringList{"1", "2"}));
    click(*form, "cmdAddNew");
    // The query above no longer returns 5, yet the proposal is still 6 and not 3: the number
    // search also sees rows that are only marked deleted.
    EXPECT_EQ(box("txt_sb")->text(), "6");
    sb->revert();
    form->statusaddnew = false;

    // Packing removes the marked row for good. The highest key left is 2, so the next proposal
    // drops to 3.
    ASSERT_TRUE(db.pack(engine::kAreaSchema, "sb").ok());
    click(*form, "cmdAddNew");
    EXPECT_EQ(box("txt_sb")->text(), "3");
}

TEST_F(FormEditNoNavTest, KeyChecks) {
    open("0");
    form->_fill_indexvalues();
    dialogs.expectMessage("Wert bereits in der Tabelle vorhanden.", "Fehler").withIcon(ui::Icon::Information);
    // False means the key is refused, here because 5 is stored. The free key 7 passes without any
    // message.
    EXPECT_FALSE(form->_doppelter_key(Value("5")));
    EXPECT_TRUE(form->_doppelter_key(Value("7")));

    // An empty key: No keeps the new row, Yes throws it away.
    click(*form, "cmdAddNew");
    dialogs.expectMessage("Leeres Feld nicht erlaubt.\nErfassen abbrechen?", "Fehler", ui::Answer::No)
        .withButtons(ui::Buttons::YesNo);
    EXPECT_FALSE(form->_doppelter_key(Value("")));
    EXPECT_TRUE(session->cursor("sb")->hasChanges());
    dialogs.expectMessage("Leeres Feld nicht erlaubt.\nErfassen abbrechen?", "Fehler", ui::Answer::Yes);
    // Blanks alone count as an empty key. With the answer Yes the result is true although no key
    // was given, since the new row has been reverted and there is nothing left to refuse.
    EXPECT_TRUE(form->_doppelter_key(Value("  ")));
    EXPECT_FALSE(session->cursor("sb")->hasChanges());
    EXPECT_FALSE(form->statusaddnew);
}

TEST_F(FormEditNoNavTest, KeyUsedBindsTheValue) {
    open("0");
    // The list carries the table second, the field third, the value fourth and its type last: N
    // for a number, A for text. The first entry need not name a field, as the x further down
    // shows.
    EXPECT_TRUE(form->_key_used({"status", "mitgl", "status", 2, "N"}));
    EXPECT_FALSE(form->_key_used({"status", "mitgl", "status", 3, "N"}));
    // The blanks around the value do not prevent a match with the stored A.
    EXPECT_TRUE(form->_key_used({"x", "mitgl", "fname", " A ", "A"}));
    // The quotes are compared as part of the value. Pasted into the SQL text, this value would
    // make the condition true for every row and the result would be true.
    EXPECT_FALSE(form->_key_used({"x", "mitgl", "fname", "A' OR '1'='1", "A"}));
    dialogs.expectMessage("Zu wenig Parameter übergeben.", "_key_used");
    // Four entries instead of five bring up the message and count as not used.
    EXPECT_FALSE(form->_key_used({"x", "mitgl", "fname", "A"}));
    EXPECT_EQ(session->selectedAlias(), "sb");
}

TEST_F(FormEditNoNavTest, NewRowsGetNodesOfTheOpeningNodesShape) {
    struct Case {
        const char* opened; // the node the form was opened on
        const char* newKey; // the key of the saved row's node
        const char* parent; // where it goes
    };
    // Number 7 replaces the row part of the opening key. Opened on the table node S12_ or its row
    // DS121_, the new node is DS127_ below S12_. UDS121#3_ gives UDS121#7_, and VDS121X0001_ gives
    // VDS121X7_ without padding, both below DS121_.
    for (Case c : {Case{"S12_", "DS127_", "S12_"}, Case{"DS121_", "DS127_", "S12_"},
                   Case{"UDS121#3_", "UDS121#7_", "DS121_"}, Case{"VDS121X0001_", "VDS121X7_", "DS121_"}}) {
        SCOPED_TRACE(c.opened);
        withExplorer();
        QTreeWidgetItem* table = forms::addNode(explorer->tree, nullptr, "S12_", "Bezirke", 6);
        QTreeWidgetItem* row = forms::addNode(explorer->tree, table, "DS121_", "Nord", 7);
        forms::addNode(explorer->tree, row, "UDS121#3_", "Unter", 7);
        forms::addNode(explorer->tree, row, "VDS121X0001_", "Verein", 7);
        open(c.opened);
        EXPECT_EQ(form->_omainform, explorer.get());
        addAndSave("7", "Ost");
        QTreeWidgetItem* added = forms::findNode(explorer->tree, c.newKey);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(forms::nodeKey(added->parent()), c.parent);
        EXPECT_EQ(added->text(0), "Ost");
        // The tree selection and, in the next check, the form's own node key both move on to the
        // new row.
        EXPECT_EQ(explorer->tree->currentItem(), added);
        EXPECT_EQ(form->_nodekey, c.newKey);
        EXPECT_EQ(column("SELECT sbbez FROM area.sb WHERE sb = 7"), QStringList{"Ost"});
        // Frees key 7 for the next case. The form is then dropped before its session is replaced,
        // and the new session lets open() open sb under the same alias again.
        exec("DELETE FROM area.sb WHERE sb = 7");
        form.reset();
        session = std::make_unique<engine::DataSession>(db);
        explorer.reset();
    }
}

TEST_F(FormEditNoNavTest, ADeletedRowsNodeGoesAndLaterSavesChangeNoNode) {
    withExplorer();
    QTreeWidgetItem* table = forms::addNode(explorer->tree, nullptr, "S12_", "Bezirke", 6);
    forms::addNode(explorer->tree, table, "DS121_", "Nord", 7);
    forms::addNode(explorer->tree, table, "DS122_", "Süd", 7);
    open("DS121_", Value(1));
    dialogs.expectMessage("Datensatz löschen?", "Löschen", ui::Answer::Yes);
    click(*form, "cmdDelete");
    EXPECT_EQ(forms::findNode(explorer->tree, "DS121_"), nullptr);
    // Deleting resets the node key to 0, the same key other tests use to open the form without an
    // explorer. That is why the save below has no node to relabel.
    EXPECT_EQ(form->_nodekey, "0");
    // A save afterwards leaves every node's text as it is.
    ASSERT_TRUE(session->cursor("sb")->setFilter({}).ok());
    // The form was restricted to district 1, which is now deleted. With the filter lifted the
    // cursor goes to the first remaining row, and Refresh() brings that row into the boxes.
    ASSERT_TRUE(session->cursor("sb")->goTop().ok());
    form->Refresh();
    QLineEdit* t = box("txt_sbbez");
    t->setFocus();
    t->selectAll();
    vtest::typeText(t, "Anders");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Daten gespeichert.", "Speichern");
    click(*form, "cmdSave");
    EXPECT_EQ(forms::findNode(explorer->tree, "DS122_")->text(0), "Süd");
    EXPECT_EQ(table->text(0), "Bezirke");
}

} // namespace
