// The one-table edit form with a detail page and an overview grid over members Adam, Berg,
// Conrad: the pages at start and while a row is added, the grid choosing the row, the check of
// the current row only, printing, and the stored default order.
#include "forms/qxformtable.h"
#include "FormsFixture.h"
#include "forms/nav.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

using ui::Answer;

// Works the two pages of the form with real mouse clicks and checks that detail page, overview
// grid and cursor stay on the same row. newForm() rebuilds the form on whatever is stored at that
// moment, so tests change the tables first and call it afterwards. It also renews the borrowed
// `mitgl` cursor, which dies with the old form. Page 0 is the detail page and page 1 the overview,
// where the form starts. DocustOrder reuses the helpers with one more member and a table of stored
// sort orders.
class QxFormTable : public FormsDb {
protected:
    void SetUp() override {
        FormsDb::SetUp();
        newForm();
    }

    // A new form on the tables as they are stored, shown on its overview.
    void newForm() {
        // The old form is destroyed first, so two forms never have the tables open side by side
        // here. `mitgl` is stale until the last line of this method.
        form.reset();
        form = std::make_unique<forms::qxformtable>(db);
        openTables(*form);
        // The detail page holds the form's own controls.
        for (auto* box : form->findChildren<forms::txt*>(Qt::FindDirectChildrenOnly)) {
            // Qt hides a widget when its parent changes, so each box has to be shown again after
            // the move.
            box->setParent(form->Page1);
            box->show();
        }
        form->Init();
        form->setGridAlias("mitgl");
        // The mouse helpers need laid-out widgets: the form gets a size and is shown so that tabs
        // and grid cells have positions to click on.
        form->resize(600, 400);
        form->show();
        mitgl = form->cursor("mitgl");
    }

    QTabWidget* pages() const { return form->Pageframe1; }
    // Clicks a page's tab as the user does.
    void clickTab(int page) {
        // A mouse click is used instead of setting the page in code, because a disabled tab
        // ignores the click, and the tests of the locked overview depend on that.
        QTabBar* bar = pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    // Clicks a row of the overview grid.
    void clickRow(int row) {
        QTableView* grid = form->Grid1;
        // The cell's rectangle is relative to the viewport, and the viewport is also the widget
        // that takes an item view's mouse events. Rows count from 0, so row 2 is Conrad.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString shownOrt() const { return form->findChild<QLineEdit*>("txt_ort")->text(); }
    // Reads the box and not the cursor, so it also proves that the page was refreshed for the row.
    QString shownKey() const { return form->findChild<QLineEdit*>("txt_mkqnr")->text(); }

    std::unique_ptr<forms::qxformtable> form;
    // Borrowed from the form; valid until the next newForm().
    engine::Cursor* mitgl = nullptr;
};

TEST_F(QxFormTable, OpensOnTheOverviewAndSwitchesPages) {
    ASSERT_EQ(pages()->count(), 2);
    EXPECT_EQ(pages()->tabText(0), "Detail");
    EXPECT_EQ(pages()->tabText(1), "Übersicht");
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_TRUE(form->Page2->isAncestorOf(form->Grid1));
    // Stops the test here, since the next line would go through a null model.
    ASSERT_NE(form->Grid1->model(), nullptr);
    EXPECT_EQ(form->Grid1->model()->rowCount(), 3);

    clickTab(0);
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_EQ(shownKey(), "1001");
    clickTab(1);
    EXPECT_EQ(pages()->currentIndex(), 1);
}

TEST_F(QxFormTable, TheGridChoosesTheRowTheDetailPageShows) {
    // The click is made on the overview and must move the form's cursor, not just the highlight in
    // the grid.
    clickRow(2);
    EXPECT_EQ(mitgl->value("fname").toText(), "Conrad");
    clickTab(0);
    EXPECT_EQ(shownKey(), "1003");

    // A changed row is checked before the grid leaves it; Cancel keeps it.
    type(*form, "txt_ort", "Neustadt");
    // Changing the page asks nothing; the question comes only when the grid is about to leave the
    // changed row.
    clickTab(1);
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    clickRow(0);
    dialogs.verifyAllConsumed();
    // Lets posted work finish before the grid is looked at, so its way back to the row counts as
    // done.
    QCoreApplication::processEvents();
    EXPECT_EQ(mitgl->value("fname").toText(), "Conrad");
    EXPECT_EQ(form->Grid1->currentIndex().row(), 2) << "the grid goes back to the row";
    // Current row and selection are separate in Qt. Both must return to row 2, with no second row
    // left selected by the refused click.
    EXPECT_EQ(form->Grid1->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(form->Grid1->selectionModel()->isRowSelected(2, {}));
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    clickRow(0);
    EXPECT_EQ(mitgl->value("fname").toText(), "Adam");
    // The saved row is the one that was left, Conrad, although the pointer is already on Adam.
    EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1003'"), "Neustadt");

    // The bar's moves take the grid along.
    click(*form, "cmdBot");
    EXPECT_EQ(form->Grid1->currentIndex().row(), 2);
}

TEST_F(QxFormTable, AddingLocksTheOverviewUntilSaveOrUndo) {
    struct {
        const char* name;
        const char* button;
        // The dialogs the button is expected to raise, in order; empty for undo, which asks
        // nothing.
        std::vector<std::pair<const char*, Answer>> dialogs; // (text, answer); captions by text
        // Rows in the table after the button. The saving case comes last because its fourth row
        // stays stored for whatever follows.
        int rowsStored;
        bool stillAdding;
    } cases[] = {
        {"cancelled save",
         "cmdSave",
         {{"Änderung speichern?", Answer::Cancel}, {"Speichern fehlgeschlagen.", Answer::Ok}},
         3,
         true},
        {"undo", "cmdUndo", {}, 3, false},
        {"save", "cmdSave", {{"Änderung speichern?", Answer::Yes}}, 4, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a form outside add mode. The unsaved row of the cancelled case goes with
        // its form, so the next case again counts 3.
        newForm();
        click(*form, "cmdAddNew"); // nothing changed: no question
        EXPECT_EQ(pages()->currentIndex(), 0) << "the detail page for the new row";
        // With its tab off, the user cannot reach the grid and choose another row while the new
        // one is unfinished.
        EXPECT_FALSE(pages()->isTabEnabled(1));
        EXPECT_TRUE(form->statusaddnew);
        clickTab(1);
        EXPECT_EQ(pages()->currentIndex(), 0) << "the overview is locked";

        for (auto& [text, answer] : c.dialogs)
            dialogs.expectMessage(
                text, QString(text) == "Speichern fehlgeschlagen." ? "Fehler beim Speichern" : "Speichern",
                answer);
        click(*form, c.button);
        dialogs.verifyAllConsumed();
        EXPECT_TRUE(pages()->isTabEnabled(1)) << "save and undo unlock the overview first";
        // After the cancelled save the overview is open again although the form is still adding;
        // unlocking does not depend on the outcome.
        EXPECT_EQ(form->statusaddnew, c.stillAdding);
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), QString::number(c.rowsStored));
        clickTab(1);
        EXPECT_EQ(pages()->currentIndex(), 1);
    }
}

TEST_F(QxFormTable, ARefusedAddStaysOnTheOverview) {
    // The box sits on the hidden detail page but is still bound, so typing changes the current row
    // all the same.
    type(*form, "txt_ort", "Neustadt");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    click(*form, "cmdAddNew");
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_TRUE(pages()->isTabEnabled(1));
    // Stored rows have positive record numbers and appended ones negative, so this shows that the
    // pointer is on a stored row.
    EXPECT_GT(mitgl->recNo(), 0) << "no row appended";
    EXPECT_FALSE(form->statusaddnew);
}

TEST_F(QxFormTable, TheCheckLooksAtTheCurrentRowOnly) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        // Puts the stored values back before the form reads them; both answers then start from an
        // empty `ort`.
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = ''"));
        newForm();
        ASSERT_OK(mitgl->set("ort", engine::Value("Altstadt"))); // Adam, then left unchecked
        // Moving the cursor directly skips the save check, so Adam's change stays buffered while
        // Berg becomes the current row. Two rows are now changed, and only one may be asked about.
        ASSERT_OK(mitgl->skip(1));
        type(*form, "txt_ort", "Neustadt"); // Berg
        dialogs.expectMessage("Änderung speichern?", "Speichern", answer);
        click(*form, "cmdAddNew");
        dialogs.verifyAllConsumed();
        const bool yes = answer == Answer::Yes;
        EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1002'"), yes ? "Neustadt" : "");
        EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1001'"), "") << "not the other row";
        // Reads by position, 0 for Adam and 1 for Berg, wherever the pointer is after the add.
        EXPECT_EQ(mitgl->valueAt(0, mitgl->fieldIndex("ort")).toText(), "Altstadt") << "still buffered";
        // No takes back Berg's change alone; Yes keeps the value that was written.
        EXPECT_EQ(mitgl->valueAt(1, mitgl->fieldIndex("ort")).toText(), yes ? "Neustadt" : "");
    }
}

TEST_F(QxFormTable, PrintWithoutTheAliasFilterAndOnlyWithCompleteInput) {
    struct Strict : forms::qxformtable {
        using qxformtable::qxformtable;
        // Switchable, so the same form can first allow and then refuse the print.
        bool dataok() override { return ok; }
        bool ok = true;
    } strict(db);
    openTables(strict);
    strict.Init();
    std::vector<std::pair<QString, QString>> printed;
    strict.oPRN = [&](const QString& report, const engine::Filter& f) {
        printed.push_back({report, f.sql()});
        return true;
    };
    strict.creportname = "mitgl_liste";
    // The cursor is filtered to Berg, yet the report must receive an empty filter, unlike the bar
    // of form_edit, which hands its filter on.
    ASSERT_OK(strict.cursor("mitgl")->setFilter(engine::Filter::equals("fname", "Berg")));
    click(strict, "cmdPrint");
    strict.ok = false;
    click(strict, "cmdPrint");
    // Two clicks but one print: the second came with incomplete input and was stopped.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, "mitgl_liste");
    EXPECT_TRUE(printed[0].second.isEmpty()) << printed[0].second.toStdString();
    EXPECT_EQ(strict.cfilter, "");
}

// The default order of an alias as the sort dialog stores it in table `order`.
class DocustOrder : public QxFormTable {
protected:
    void SetUp() override {
        // Calls the base set-up directly and not that of QxFormTable, because the order table and
        // the fourth member must exist before the form opens its tables.
        FormsDb::SetUp();
        engine::TableDef order{"order", {engine::C("calias", 50), engine::C("ctag", 10)}, {}};
        ASSERT_OK(db.createTable(engine::kAreaSchema, order));
        // Natural order Adam, Berg, Conrad; by name Aaron (1004) comes first.
        addMember("1004", "Aaron");
        newForm();
    }
};

TEST_F(DocustOrder, AppliesTheStoredTagAndGoesToTheFirstRow) {
    struct {
        const char* name;
        const char* rows; // VALUES of table order; nullptr: none
        QString order;
        // Key of the row the form must be on afterwards: 1001 (Adam) in natural order, 1004
        // (Aaron) by name.
        QString first;
        const char* error; // the "Fehler" message; nullptr: none
    } cases[] = {
        {"no row", nullptr, "", "1001", nullptr},
        {"another alias only", "('MITGLTEL', 'fname')", "", "1001", nullptr},
        {"stored tag", "('MITGL', 'fname')", "fname", "1004", nullptr},
        {"blanks and case", "('  mitgl  ', '  FNAME  ')", "fname", "1004", nullptr},
        {"unknown tag", "('MITGL', 'nichtda')", "", "1001",
         "Der Index nichtda ist für mitgl nicht vorhanden. 1002"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is quoted because ORDER is a keyword in SQL.
        ASSERT_OK(db.exec("DELETE FROM area.\"order\""));
        if (c.rows)
            ASSERT_OK(db.exec(QString("INSERT INTO area.\"order\" (calias, ctag) VALUES ") + c.rows));
        // Clears what the previous case set. In natural order the bottom row is 1004, so ending on
        // 1001 proves that the call went to the first row.
        ASSERT_OK(mitgl->setOrder({}));
        ASSERT_OK(mitgl->goBottom());
        if (c.error)
            dialogs.expectMessage(c.error, "Fehler").withIcon(ui::Icon::Information);
        form->_docustorder();
        dialogs.verifyAllConsumed();
        // Compared in lower case, so the spelling of the stored tag does not matter. With an
        // unknown tag the order must stay empty.
        EXPECT_EQ(mitgl->order().toLower(), c.order);
        EXPECT_EQ(mitgl->value("mkqnr").toText(), c.first);
    }
}

} // namespace
