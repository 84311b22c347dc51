// The navigation bar on a form_edit over members Adam, Berg, Conrad: moves and the move-button
// check, add, save, undo, delete positioning, print filter and activation.
#include "forms/nav.h"
#include "FormsFixture.h"
#include "forms/form_edit.h"
#include "forms/mv_edit_detail.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

using ui::Answer;

// Clicks the buttons of a navigation bar and compares three things afterwards: where the cursor
// stands, which buttons are enabled and what the table holds. The fixture owns one form and
// borrows its `mitgl` cursor, so the pointer has to be fetched again whenever the form is rebuilt.
// Dialogs are scripted before the click that raises them, in the order they appear. The string
// helpers turn cursor and bar into short texts that a failed comparison can print. The tests on
// DetailForm make their own forms, because one of them has to watch its form being deleted.
class NavTest : public FormsDb {
protected:
    void SetUp() override {
        FormsDb::SetUp();
        form = std::make_unique<forms::form_edit>(db);
        openTables(*form);
        // The tables are open and the alias to check is named before Init runs; reset() keeps the
        // same order.
        form->_acheckAlias = {"mitgl"};
        form->Init();
        mitgl = form->cursor("mitgl");
    }

    QString current() const {
        // The row count is asked first, so a cursor without visible rows reads "empty" and not
        // "EOF". The field is read only when the pointer is on a row.
        if (mitgl->rowCount() == 0)
            return "empty";
        return mitgl->eof() ? "EOF" : mitgl->bof() ? "BOF" : mitgl->value("fname").toText();
    }
    // Enabled state of first, previous, last, next.
    std::string moveButtons() const {
        // One digit per button in the order first, previous, last, next. On the first of several
        // rows only last and next are on, which gives "0011"; on the last row it is "1100".
        std::string s;
        for (const char* n : {"cmdTop", "cmdPrev", "cmdBot", "cmdNext"})
            s += form->Nav1->button(n)->isEnabled() ? '1' : '0';
        return s;
    }
    std::string addButtons() const {
        // The order differs from moveButtons(): next comes before previous here, and the last two
        // digits are save and undo. "0000000011" therefore means that only save and undo are on.
        std::string s;
        for (const char* n : {"cmdTop", "cmdNext", "cmdPrev", "cmdBot", "cmdDelete", "cmdPrint", "cmdClose",
                              "cmdAddNew", "cmdSave", "cmdUndo"})
            s += form->Nav1->button(n)->isEnabled() ? '1' : '0';
        return s;
    }

    // A new form on the three members again.
    void reset() {
        // The old form goes before the tables under it are emptied. From here until the new cursor
        // is fetched at the end, `mitgl` points to nothing usable.
        form.reset();
        ASSERT_OK(db.exec("DELETE FROM area.mitgl"));
        // Emptied as well, so that nothing an earlier case left here reaches the next one.
        ASSERT_OK(db.exec("DELETE FROM area.mitgl__del"));
        addMember("1001", "Adam");
        addMember("1002", "Berg");
        addMember("1003", "Conrad");
        form = std::make_unique<forms::form_edit>(db);
        openTables(*form);
        form->_acheckAlias = {"mitgl"};
        form->Init();
        mitgl = form->cursor("mitgl");
    }

    std::unique_ptr<forms::form_edit> form;
    // Belongs to the form's data session and lives only as long as the form.
    engine::Cursor* mitgl = nullptr;
};

TEST_F(NavTest, CheckrecordSetsMoveButtonsByPosition) {
    struct {
        const char* name;
        engine::Filter filter;
        int skip;
        std::string expected;
    } cases[] = {
        {"empty", engine::Filter::equals("mkqnr", "9999"), 0, "0000"},
        {"only row", engine::Filter::equals("mkqnr", "1002"), 0, "0000"},
        {"first", {}, 0, "0011"},
        {"middle", {}, 1, "1111"},
        {"last", {}, 2, "1100"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty filter lifts the one of the case before. The skip then counts from the first
        // visible row: with no filter, skip 1 from Adam lands on Berg, the middle row.
        ASSERT_OK(mitgl->setFilter(c.filter));
        ASSERT_OK(mitgl->goTop());
        ASSERT_OK(mitgl->skip(c.skip));
        // checkrecord has to find out whether there are neighbours; the record number taken here
        // shows that it leaves the pointer where it was.
        const int64_t before = mitgl->recNo();
        form->checkrecord();
        EXPECT_EQ(moveButtons(), c.expected);
        EXPECT_EQ(mitgl->recNo(), before) << "the pointer stays";
    }
}

TEST_F(NavTest, MovesAndTheEndOfTheTable) {
    click(*form, "cmdBot");
    EXPECT_EQ(current(), "Conrad");
    EXPECT_EQ(moveButtons(), "1100");
    form->Nav1->runDefault("cmdNext"); // a click on a disabled button cannot happen; the action can
    EXPECT_EQ(current(), "Conrad") << "checkrecord puts a pointer past the end back on the last row";
    EXPECT_EQ(moveButtons(), "1100");
    click(*form, "cmdTop");
    EXPECT_EQ(current(), "Adam");
    // Called directly because the button is off on the first row. The pointer must end on Adam and
    // not before the first row.
    form->Nav1->runDefault("cmdPrev");
    EXPECT_EQ(current(), "Adam") << "previous on the first row keeps it";
    click(*form, "cmdNext");
    EXPECT_EQ(current(), "Berg");
    EXPECT_EQ(moveButtons(), "1111");
}

TEST_F(NavTest, AMoveThatTheCheckRefusesStays) {
    // Typing changes Adam's buffered `ort`, so the move has something to ask about. Cancel must
    // stop the move and also keep the typed value.
    type(*form, "txt_ort", "Neustadt");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    click(*form, "cmdNext");
    EXPECT_EQ(current(), "Adam");
    EXPECT_EQ(mitgl->value("ort").toText(), "Neustadt");
}

TEST_F(NavTest, AddDisablesTheBarUntilSaveOrUndo) {
    click(*form, "cmdAddNew"); // nothing changed: no question
    EXPECT_TRUE(form->statusaddnew);
    // An appended row has a negative record number until it is stored.
    EXPECT_LT(mitgl->recNo(), 0);
    EXPECT_EQ(addButtons(), "0000000011");

    // The untouched new row still counts as a change; a cancelled save leaves the bar as it is.
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    // The save button raises two dialogs in this order: the question, and after Cancel the report
    // that nothing was saved. Add mode goes on, so the bar keeps its state.
    dialogs.expectMessage("Speichern fehlgeschlagen.", "Fehler beim Speichern");
    click(*form, "cmdSave");
    EXPECT_EQ(addButtons(), "0000000011");

    click(*form, "cmdUndo");
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_FALSE(mitgl->hasChanges());
    // Undo takes the appended row away again, leaving the three stored members and the pointer
    // behind them.
    EXPECT_EQ(mitgl->rowCount(), 3);
    EXPECT_EQ(current(), "Conrad") << "the pointer past the end goes back onto the last row";
    // Read in the order of addButtons(): first on, next off, previous on, last off, and the
    // remaining six on.
    EXPECT_EQ(addButtons(), "1010111111") << "all on again, but next and last on the last row";
}

TEST_F(NavTest, AnUntouchedNewRowAsksAndNoRemovesIt) {
    click(*form, "cmdAddNew");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No);
    // Unlike Cancel, No ends add mode: the new row is dropped without being written and no failure
    // is reported.
    click(*form, "cmdSave");
    EXPECT_FALSE(mitgl->hasChanges());
    EXPECT_EQ(mitgl->rowCount(), 3);
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), "3");
}

TEST_F(NavTest, DeletePositionsTheBar) {
    struct {
        const char* name;
        engine::Filter filter;
        int skip;
        // Name of the row the pointer is on after the delete. For the last of three, Adam and Berg
        // remain at positions 0 and 1 and the end is 2; two back from there is 0, Adam.
        QString after;
    } cases[] = {
        {"last of three: two back from the end", {}, 2, "Adam"},
        {"middle: the next row", {}, 1, "Conrad"},
        {"first: the next row", {}, 0, "Berg"},
        {"only row: none left", engine::Filter::equals("mkqnr", "1002"), 0, "empty"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes a member, so each starts from a fresh set of three.
        reset();
        ASSERT_OK(mitgl->setFilter(c.filter));
        ASSERT_OK(mitgl->goTop());
        ASSERT_OK(mitgl->skip(c.skip));
        // Read before the click, since afterwards the pointer is on another row.
        const QString victim = current();
        dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes)
            .withButtons(ui::Buttons::YesNo)
            .withIcon(ui::Icon::Question);
        click(*form, "cmdDelete");
        EXPECT_EQ(current(), c.after);
        // Asks the table itself, so a row that merely vanished from the cursor would not pass.
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl WHERE fname = '" + victim + "'"), "0");
    }
    // After the only row went, the move buttons are all off.
    form->checkrecord();
    // The filter on 1002 from the last case still applies, so the cursor is empty although Adam
    // and Conrad are stored.
    EXPECT_EQ(moveButtons(), "0000");
}

TEST_F(NavTest, AFailedDeleteIsReportedAndTheRowStays) {
    // Makes the store refuse every delete on the table, so the failure comes after the user has
    // said Yes.
    ASSERT_OK(
        db.exec("CREATE TRIGGER area.mitgl_keep BEFORE DELETE ON mitgl BEGIN SELECT RAISE(ABORT, 'x'); END"));
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    // Only a part of the message is compared, not its whole text.
    dialogs.expectMessage("", "Löschen").textContaining("Der Datensatz konnte nicht gelöscht werden.");
    click(*form, "cmdDelete");
    EXPECT_EQ(current(), "Adam");
    // The refused delete must not stay behind as a pending change that a later save would try
    // again.
    EXPECT_FALSE(mitgl->hasChanges());
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), "3");
}

TEST_F(NavTest, PrintHandsOnTheFilterOnlyWhenThereIsOne) {
    std::vector<std::pair<QString, QString>> printed;
    // Takes the place of real printing and records the report name and the filter of each call.
    form->oPRN = [&](const QString& report, const engine::Filter& f) {
        printed.push_back({report, f.sql()});
        return true;
    };
    form->creportname = "mitgl_kurz";
    click(*form, "cmdPrint");
    EXPECT_EQ(form->cfilter, "");
    ASSERT_OK(mitgl->setFilter(engine::Filter::equals("ort", "")));
    click(*form, "cmdPrint");
    // `cfilter` carries the alias in front of the condition, while the print function receives the
    // cursor's own filter, as the last check shows.
    EXPECT_TRUE(form->cfilter.startsWith("mitgl.")) << form->cfilter.toStdString();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].first, "mitgl_kurz");
    EXPECT_TRUE(printed[0].second.isEmpty()) << "no filter";
    EXPECT_EQ(printed[1].second, mitgl->filter().sql());
}

TEST_F(NavTest, ActivationDropsAFilterThatHidesEveryRow) {
    ASSERT_OK(mitgl->setFilter(engine::Filter::equals("mkqnr", "9999")));
    // Precondition: the filter really hides every row, otherwise Activate would have nothing to
    // drop.
    ASSERT_TRUE(mitgl->eof());
    dialogs.expectMessage("Keine Daten gefunden die der Bedingung entsprechen.", "Filtern...");
    form->Activate();
    EXPECT_TRUE(mitgl->filter().isEmpty());
    EXPECT_EQ(current(), "Adam");
    form->Activate(); // nothing to drop now: no message
}

TEST_F(NavTest, DataokGuardsMovesAndClose) {
    struct Strict : forms::form_edit {
        using form_edit::form_edit;
        // Refuses every time, so neither the move nor the close may get past it.
        bool dataok() override { return false; }
    } strict(db);
    openTables(strict);
    click(strict, "cmdNext");
    click(strict, "cmdClose");
    EXPECT_EQ(strict.cursor("mitgl")->value("fname").toText(), "Adam");
    // The form lives on the stack, so the test reads the delete-on-close attribute instead of
    // waiting for a deletion.
    EXPECT_FALSE(strict.testAttribute(Qt::WA_DeleteOnClose)) << "not released";
}

// Has no form of its own: one test needs a form on the heap that may delete itself, the other
// keeps it on the stack.
class DetailForm : public FormsDb {};

TEST_F(DetailForm, UnchangedAddsAtOnceAndCloseAsksForTheNewRow) {
    auto* form = new forms::mv_edit_detail(db);
    // Turns null by itself when the form is destroyed, which is how the test sees the release.
    QPointer<forms::mv_edit_detail> alive(form);
    openTables(*form);
    form->_acheckAlias = {"mitgl"};
    form->Init();
    form->show();
    click(*form, "cmdAddNew"); // no question
    EXPECT_LT(form->cursor("mitgl")->recNo(), 0);
    // The record number of Adam, the row the form was on before the new one was appended.
    EXPECT_EQ(form->_oldrecno, 1);
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    click(*form, "cmdClose");
    EXPECT_TRUE(form->isVisible()) << "cancel keeps the form open";
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No);
    click(*form, "cmdClose");
    // Deferred deletes run from an event loop, and the test has none running, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the form is released";
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), "3");
}

TEST_F(DetailForm, SaveButtonReportsErrorsByNumber) {
    forms::mv_edit_detail form(db);
    openTables(form);
    form._acheckAlias = {"mitgl"};
    form.Init();
    type(form, "txt_ort", "FEHLER");
    // This form's save button asks no question first; the refused value leads straight to the
    // error message.
    dialogs.expectMessage("Fehler Nr.: 1098ist aufgetreten.", "Speichern");
    click(form, "cmdSave");
    EXPECT_EQ(form.cursor("mitgl")->value("ort").toText(), "FEHLER") << "the input stays buffered";
    // Typed over the refused value in the same buffered row, so the second save writes Adam's row.
    type(form, "txt_ort", "Neustadt");
    click(form, "cmdSave"); // no question, no message
    EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1001'"), "Neustadt");
}

} // namespace
