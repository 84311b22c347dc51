// The save-or-revert object: geaendert results, the list-form check daten_geaendert, the edit-form
// check pruefung_ok, save and discard, and the record buttons of check_record.
#include "LaterBaseFixture.h"

#include "app/constants.h"
#include "forms/daten_pos_check.h"

#include <QHBoxLayout>

using engine::Buffering;
using ui::Answer;
using vtest::LaterBaseTest;

namespace {

// Adds nothing to its base except a suite name of its own, and serves as the base for the
// edit-form and record-button fixtures below.
class DatenPosCheckTest : public LaterBaseTest {};

// The wording used by geaendert, pruefung_ok and speichern, which does not name the table.
// daten_geaendert names it, see cannotSave().
const QString kCannotSaveTable = QStringLiteral("Änderung konnte nicht gespeichert werden.");

// The alias goes into the text as it is: "ref" gives "Änderung an Tabelle ref konnte nicht
// gespeichert werden."
QString cannotSave(const QString& alias) {
    return QStringLiteral("Änderung an Tabelle %1 konnte nicht gespeichert werden.").arg(alias);
}

// Makes the next commit of the current row fail: row "B" takes the key of row "A".
void breakUniqueKey(engine::Cursor& c) {
    // The cursor stays on row B afterwards, and callers rely on that. A failed ASSERT in this
    // helper leaves only the helper, not the calling test.
    ASSERT_TRUE(c.locate(engine::Filter::equals(QStringLiteral("kennung"), engine::Value("B"))).value());
    // The buffer accepts the duplicate key without complaint; the clash shows only when the row is
    // written.
    ASSERT_TRUE(c.set(QStringLiteral("kennung"), engine::Value("A")).ok());
}

} // namespace

// ---- geaendert ----------------------------------------------------------------------------------

TEST_F(DatenPosCheckTest, GeaendertResults) {
    enum class Change { None, Field, Append, DuplicateKey };
    struct Case {
        const char* name;
        Buffering buffering;
        // The name passed to geaendert, which need not be open: "plz" is used for that case. The
        // form itself opens its usual table either way.
        QString alias;
        Change change;
        std::optional<Answer> answer; // the question's answer; nullopt: no question
        int result;
        QString message; // the information that follows (or stands alone); empty: none
        QString messageCaption;
        QString storedA;  // bez of row A afterwards
        bool keepsBuffer; // the change is still pending
    };
    // Caption for calls that cannot be checked at all: no buffering, no name or no such table. A
    // failed write carries the caption below instead.
    const QString dc = QStringLiteral("CLS_DATACHANGED");
    const QString dp = QStringLiteral("Datensatzprüfung");
    // Yes saves, No discards and Cancel keeps the change, each with its own result. In the
    // duplicate-key case row A has a valid change of its own, yet its stored value stays "Alpha":
    // the table's write succeeds or fails as a whole. An appended row counts as a change even
    // before anything is typed into it.
    const std::vector<Case> cases = {
        {"saved",
         Buffering::Table,
         "ref",
         Change::Field,
         Answer::Yes,
         app::CHECKDATA_SAVED,
         {},
         {},
         "Neu",
         false},
        {"not saved",
         Buffering::Table,
         "ref",
         Change::Field,
         Answer::No,
         app::CHECKDATA_NOT_SAVED,
         {},
         {},
         "Alpha",
         false},
        {"aborted",
         Buffering::Row,
         "ref",
         Change::Field,
         Answer::Cancel,
         app::CHECKDATA_ABORT,
         {},
         {},
         "Alpha",
         true},
        {"write error keeps the change", Buffering::Table, "ref", Change::DuplicateKey, Answer::Yes,
         app::CHECKDATA_ERROR, kCannotSaveTable, dp, "Alpha", true},
        {"not modified",
         Buffering::Table,
         "ref",
         Change::None,
         std::nullopt,
         app::CHECKDATA_NOT_MODIFIED,
         {},
         {},
         "Alpha",
         false},
        {"untouched new row asks",
         Buffering::Table,
         "ref",
         Change::Append,
         Answer::Cancel,
         app::CHECKDATA_ABORT,
         {},
         {},
         "Alpha",
         true},
        {"unbuffered", Buffering::None, "ref", Change::None, std::nullopt, app::CHECKDATA_ERROR,
         "BufferMode für Tabelle ref nicht gesetzt.", dc, "Alpha", false},
        {"missing name", Buffering::Table, "", Change::None, std::nullopt, app::CHECKDATA_ERROR,
         "Name der zu prüfenden Tabelle fehlt.", dc, "Alpha", false},
        {"table not open", Buffering::Table, "plz", Change::None, std::nullopt, app::CHECKDATA_ERROR,
         "Name der zu prüfenden Tabelle fehlt.", dc, "Alpha", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The cases share one database and "saved" leaves "Neu" behind, so row A is put back
        // first.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE area.ref SET bez = 'Alpha' WHERE kennung = 'A'")).ok());
        // A new form for each case brings a new cursor and an empty buffer, so a change left
        // pending by one case cannot reach the next.
        auto form = listForm(tc.buffering);
        engine::Cursor& c = cur(*form);
        ASSERT_TRUE(c.goTop().ok());
        switch (tc.change) {
        case Change::None:
            break;
        case Change::Field:
            ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
            break;
        case Change::Append:
            ASSERT_TRUE(c.appendBlank().ok());
            break;
        case Change::DuplicateKey:
            // Row A gets a change first and row B the clash afterwards. This works because table
            // buffering holds several changed rows at once.
            ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
            breakUniqueKey(c);
            break;
        }
        // The question is scripted before the message, in the order in which the user sees them.
        if (tc.answer)
            expectTableQuestion(*tc.answer);
        if (!tc.message.isEmpty())
            dialogs.expectMessage(tc.message, tc.messageCaption).withIcon(ui::Icon::Information);

        EXPECT_EQ(form->_pruef.geaendert(tc.alias), tc.result);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(stored("A"), tc.storedA);
        // Asked of the form's own cursor also when another name was checked; nothing was changed
        // in those cases, so false is expected there.
        EXPECT_EQ(c.hasChanges(), tc.keepsBuffer);
    }
}

TEST_F(DatenPosCheckTest, GeaendertNoDiscardsEveryRowOfTheTable) {
    auto form = listForm(Buffering::Table);
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu A")).ok());
    // Under table buffering the move leaves row A's change pending, so two rows are waiting when
    // the question comes.
    ASSERT_TRUE(c.goBottom().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu C")).ok());
    expectTableQuestion(Answer::No);
    EXPECT_EQ(form->_pruef.geaendert(QStringLiteral("ref")), app::CHECKDATA_NOT_SAVED);
    EXPECT_FALSE(c.hasChanges());
    // The cursor is still on row C, which shows its stored value again. Together with hasChanges()
    // this proves that both the current row and row A were reverted.
    EXPECT_EQ(c.value(QStringLiteral("bez")).toText(), "Gamma");
}

// ---- daten_geaendert ----------------------------------------------------------------------------

TEST_F(DatenPosCheckTest, NothingChangedGoesOnWithoutAQuestion) {
    // Two tables are checked, so the silence holds for the whole alias list and not just for its
    // first entry.
    auto form = listForm(Buffering::Table, {"ref", "ref2"});
    EXPECT_TRUE(form->_pruef.daten_geaendert());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(DatenPosCheckTest, YesWritesTheCurrentRowUnderRowAndEveryRowUnderTableBuffering) {
    for (Buffering b : {Buffering::Row, Buffering::Table}) {
        SCOPED_TRACE(b == Buffering::Row ? "row" : "table");
        // The first pass writes "Neu" to the database, so the second one needs the old value back.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE area.ref SET bez = 'Alpha' WHERE kennung = 'A'")).ok());
        auto form = listForm(b);
        engine::Cursor& c = cur(*form);
        ASSERT_TRUE(c.goTop().ok());
        ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
        // Another user changes the row meanwhile: the later write wins.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE area.ref SET bez = 'Fremd' WHERE kennung = 'A'")).ok());
        expectSaveQuestion(Answer::Yes);
        EXPECT_TRUE(form->_pruef.daten_geaendert());
        // "Neu" replaces "Fremd" although the row changed after it was read: the write goes ahead
        // without a conflict message.
        EXPECT_EQ(stored("A"), "Neu");
        EXPECT_FALSE(c.hasChanges());
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DatenPosCheckTest, OnlyTheCurrentRowDecidesButYesWritesEveryChangedRow) {
    auto form = listForm(Buffering::Table);
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    // Moves from row A to row B. Table buffering keeps A's change in the buffer, so the table has
    // changes while its current row has none.
    ASSERT_TRUE(c.skip().ok());
    EXPECT_TRUE(form->_pruef.daten_geaendert()); // row A changed, the current row B not
    EXPECT_TRUE(dialogs.shown().empty());
    // Passing the check does not mean that the buffer is empty: row A's change is still waiting
    // and can be written or lost later.
    EXPECT_TRUE(c.hasChanges());

    form->_changed = true; // another reason to ask
    // The form flag brings up the question although the current row is unchanged, and Yes then
    // writes row A too, not just the current row.
    expectSaveQuestion(Answer::Yes);
    EXPECT_TRUE(form->_pruef.daten_geaendert());
    EXPECT_FALSE(form->_changed);
    EXPECT_EQ(stored("A"), "Neu");
}

TEST_F(DatenPosCheckTest, NoDiscardsEverythingAndStaysThenTheRepeatGoesOn) {
    auto form = listForm(Buffering::Table, {"ref", "ref2"});
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    ASSERT_TRUE(cur(*form, "ref2").appendBlank().ok()); // a new row nobody typed into yet
    expectSaveQuestion(Answer::No);
    // No answers false even though nothing is pending any more, so the caller stays where it is.
    // The user has to repeat the move, which then passes.
    EXPECT_FALSE(form->_pruef.daten_geaendert());
    EXPECT_FALSE(c.hasChanges());
    EXPECT_FALSE(cur(*form, "ref2").hasChanges());
    // The count is back to the three stored rows; the appended fourth row has gone with the
    // discard.
    EXPECT_EQ(cur(*form, "ref2").rowCount(), 3);
    EXPECT_TRUE(form->_pruef.daten_geaendert()); // the user repeats the move: no question
}

TEST_F(DatenPosCheckTest, CancelKeepsEverythingAndClearsTheFormFlag) {
    auto form = listForm(Buffering::Row);
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    form->_changed = true;
    expectSaveQuestion(Answer::Cancel);
    EXPECT_FALSE(form->_pruef.daten_geaendert());
    EXPECT_TRUE(c.rowChanged());
    // Cancel uses up the flag but not the row change, so the next check still has a reason to ask.
    EXPECT_FALSE(form->_changed);
}

TEST_F(DatenPosCheckTest, OnlyTheSecondAliasChangedAsksOnceAndReportsTheUnbufferedOne) {
    // Built by hand because listForm opens its tables with a single buffering mode, and this case
    // needs one table without a buffer and one with.
    auto form = std::make_unique<vtest::CountingListForm>(QStringLiteral("frm_test"), db);
    ASSERT_TRUE(form->dataSession().openTable(engine::kAreaSchema, "ref", "ref", Buffering::None).ok());
    ASSERT_TRUE(form->dataSession().openTable(engine::kAreaSchema, "ref2", "ref2", Buffering::Table).ok());
    form->_acheckAlias = {"ref", "ref2"};
    engine::Cursor& c2 = cur(*form, "ref2");
    ASSERT_TRUE(c2.goTop().ok());
    ASSERT_TRUE(c2.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    // One question covers the whole alias list, also when the change is not in the first table.
    expectSaveQuestion(Answer::Yes);
    dialogs.expectMessage("Tabelle ref ist nicht gepuffert, speichern nicht möglich.", "Speichern")
        .withIcon(ui::Icon::Information);
    // The unbuffered table is reported but does not count as a failure, so the move goes on.
    EXPECT_TRUE(form->_pruef.daten_geaendert());
    EXPECT_EQ(stored("A", "ref2"), "Neu");
}

TEST_F(DatenPosCheckTest, AFailedWriteKeepsWhatWasTypedAndTheFormStays) {
    for (Buffering b : {Buffering::Row, Buffering::Table}) {
        SCOPED_TRACE(b == Buffering::Row ? "row" : "table");
        auto form = listForm(b, {"ref", "ref2"});
        engine::Cursor& c = cur(*form);
        breakUniqueKey(c);
        // Goes to row B, where breakUniqueKey left the cursor. Under row buffering both changes
        // have to be on the same row, because moving off it would write it.
        ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
        engine::Cursor& c2 = cur(*form, "ref2");
        ASSERT_TRUE(c2.goTop().ok());
        ASSERT_TRUE(c2.set(QStringLiteral("bez"), engine::Value("Neu 2")).ok());
        expectSaveQuestion(Answer::Yes);
        // Only "ref" is named, as the write of ref2 succeeds. The loop over the tables goes on
        // after a failure, and one failure is enough to return false.
        dialogs.expectMessage(cannotSave("ref"), "Speichern").withIcon(ui::Icon::Information);
        EXPECT_FALSE(form->_pruef.daten_geaendert());
        dialogs.verifyAllConsumed();
        // The buffer still shows what was typed, including the clashing key, so the user can
        // correct it instead of typing it all again.
        EXPECT_EQ(c.value(QStringLiteral("kennung")).toText(), "A");
        EXPECT_EQ(c.value(QStringLiteral("bez")).toText(), "Neu");
        EXPECT_TRUE(c.rowChanged());
        EXPECT_EQ(stored("B"), "Beta");
        EXPECT_EQ(stored("A", "ref2"), "Neu 2"); // the other table was written
    }
}

TEST_F(DatenPosCheckTest, TheCloseBoxAsksAndStaysOpenUntilTheCheckPasses) {
    auto form = listForm(Buffering::Row);
    // The form has to be shown, or the visibility check after the refused closes would say
    // nothing.
    form->show();
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    // Three closes run through the whole path. Cancel keeps the change, so the next close asks
    // again. No discards it but still refuses this close. The third finds nothing to ask about and
    // goes through.
    expectSaveQuestion(Answer::Cancel);
    EXPECT_FALSE(form->close());
    expectSaveQuestion(Answer::No);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->close());
    // The change was dropped by No, so closing the form wrote nothing.
    EXPECT_EQ(stored("A"), "Alpha");
}

// ---- pruefung_ok, speichern, verwerfen ----------------------------------------------------------

namespace {

// An edit form over two tables together with the list form it was opened from, whose `refreshed`
// counter shows how often it was redisplayed.
class DatenPosEditFormTest : public DatenPosCheckTest {
protected:
    void SetUp() override {
        DatenPosCheckTest::SetUp();
        main = std::make_unique<vtest::CountingListForm>(QStringLiteral("frm_list"), db);
        // The alias order matters to the tests: the tables are asked about in this order, so the
        // first scripted answer is for ref and the second for ref2.
        edit = listForm(Buffering::Table, {"ref", "ref2"});
        // A plain pointer without ownership. `edit` is declared after `main` and so is destroyed
        // first, which keeps the pointer valid for the edit form's whole life.
        edit->_oformmain = main.get();
    }
    // Changes row A of the given table. Table buffering lets a test call this for several tables,
    // or after other pending changes, without anything being written by the move.
    void change(const QString& alias, const QString& bez) {
        engine::Cursor& c = cur(*edit, alias);
        ASSERT_TRUE(c.goTop().ok());
        ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value(bez)).ok());
    }
    std::unique_ptr<vtest::CountingListForm> main;
    std::unique_ptr<vtest::CountingListForm> edit;
};

} // namespace

// Cancel on ref is overruled by Yes on ref2, so the form may close with ref's change still
// pending. When the last answer is Cancel, the result is false.
TEST_F(DatenPosEditFormTest, PruefungOkAsksPerTableAndTheLastAnswerDecides) {
    change("ref", "Neu 1");
    change("ref2", "Neu 2");
    expectTableQuestion(Answer::Cancel);
    expectTableQuestion(Answer::Yes);
    EXPECT_TRUE(edit->_pruef.pruefung_ok());
    // One redisplay for the saved ref2 and none for the cancelled ref.
    EXPECT_EQ(main->refreshed, 1);
    EXPECT_TRUE(cur(*edit, "ref").hasChanges());
    EXPECT_EQ(stored("A", "ref2"), "Neu 2");

    expectTableQuestion(Answer::No); // ref; ref2 has nothing left to ask
    EXPECT_TRUE(edit->_pruef.pruefung_ok());
    EXPECT_FALSE(cur(*edit, "ref").hasChanges());
    // Up by two: one for the discarded ref and one for ref2, which had no changes. Saved,
    // discarded and unmodified tables redisplay the list, a cancelled one does not.
    EXPECT_EQ(main->refreshed, 3);

    change("ref2", "Noch neuer");
    expectTableQuestion(Answer::Cancel);
    EXPECT_FALSE(edit->_pruef.pruefung_ok());
}

// The exception to the rule that the last answer decides: the failed write on ref keeps the result
// false although ref2 is saved after it.
TEST_F(DatenPosEditFormTest, PruefungOkKeepsTheFormOpenAfterAFailedWrite) {
    change("ref2", "Neu 2");
    breakUniqueKey(cur(*edit, "ref"));
    expectTableQuestion(Answer::Yes);
    dialogs.expectMessage(kCannotSaveTable, "Datensatzprüfung").withIcon(ui::Icon::Information);
    // The second question is for ref2, so the error on the first table does not end the round.
    expectTableQuestion(Answer::Yes);
    EXPECT_FALSE(edit->_pruef.pruefung_ok());
    EXPECT_TRUE(cur(*edit, "ref").rowChanged());
    EXPECT_EQ(cur(*edit, "ref").value(QStringLiteral("kennung")).toText(), "A");
    EXPECT_EQ(stored("A", "ref2"), "Neu 2");
}

// An unbuffered table holds nothing to save, so it does not block closing. No BufferMode message
// is scripted here, unlike for geaendert called directly on such a table.
TEST_F(DatenPosEditFormTest, PruefungOkWithoutBufferedTablesRefreshesAndPasses) {
    auto plain = std::make_unique<vtest::CountingListForm>(QStringLiteral("frm_plain"), db);
    ASSERT_TRUE(plain->dataSession().openTable(engine::kAreaSchema, "ref", "ref", Buffering::None).ok());
    plain->_acheckAlias = {"ref"};
    plain->_oformmain = main.get();
    EXPECT_TRUE(plain->_pruef.pruefung_ok());
    EXPECT_EQ(main->refreshed, 1);

    // The missing list form is reported to the user but does not change the result.
    plain->_oformmain = nullptr; // no list form to redisplay
    dialogs.expectMessage("Refresh nicht möglich.", QString()).withIcon(ui::Icon::None);
    EXPECT_TRUE(plain->_pruef.pruefung_ok());
}

TEST_F(DatenPosEditFormTest, SpeichernWritesAllRowsAfterOkAndKeepsFailedOnes) {
    change("ref", "Neu 1");
    // The full stop after the question mark is part of the text and has to match exactly. Unlike
    // pruefung_ok, which asks for each table, speichern asks once for all of them and offers no
    // No.
    auto askSave = [&](Answer a) {
        dialogs.expectMessage("Änderung speichern?.", "Datensatz", a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
    };
    askSave(Answer::Cancel);
    EXPECT_FALSE(edit->_pruef.speichern());
    EXPECT_EQ(stored("A"), "Alpha");
    // Cancel ends the call before any table is touched, so there is no redisplay either.
    EXPECT_EQ(main->refreshed, 0);

    askSave(Answer::Ok);
    EXPECT_TRUE(edit->_pruef.speichern());
    EXPECT_EQ(stored("A"), "Neu 1");
    // Two, although only ref had a change: the unchanged ref2 counts as well.
    EXPECT_EQ(main->refreshed, 2); // after each buffered table

    change("ref2", "Neu 2");
    breakUniqueKey(cur(*edit, "ref"));
    askSave(Answer::Ok);
    dialogs.expectMessage(kCannotSaveTable, "Datensatzprüfung").withIcon(ui::Icon::Information);
    EXPECT_FALSE(edit->_pruef.speichern());
    // The failed table keeps its change for another try, while ref2 is written all the same. The
    // false result therefore does not mean that nothing was saved.
    EXPECT_TRUE(cur(*edit, "ref").hasChanges());
    EXPECT_EQ(stored("A", "ref2"), "Neu 2");
}

TEST_F(DatenPosEditFormTest, VerwerfenDiscardsAfterOkWithoutRedisplay) {
    change("ref", "Neu 1");
    change("ref2", "Neu 2");
    auto askDiscard = [&](Answer a) {
        dialogs.expectMessage("Änderung verwerfen?.", "Datensatz", a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
    };
    askDiscard(Answer::Cancel);
    EXPECT_FALSE(edit->_pruef.verwerfen());
    // Cancel leaves the changes in place, so the second call has the same two tables to discard.
    EXPECT_TRUE(cur(*edit, "ref").hasChanges());
    askDiscard(Answer::Ok);
    EXPECT_TRUE(edit->_pruef.verwerfen());
    EXPECT_FALSE(cur(*edit, "ref").hasChanges());
    EXPECT_FALSE(cur(*edit, "ref2").hasChanges());
    // The stored data did not change, so the list has nothing new to show. The No of pruefung_ok,
    // in contrast, does redisplay it.
    EXPECT_EQ(main->refreshed, 0);
}

TEST_F(DatenPosEditFormTest, RefreshMainformRefusesWhatIsNoForm) {
    // The method accepts a plain QObject pointer, so it has to find out for itself whether it was
    // given a form. This object is none and leads to the same message as a missing list form.
    QObject notAForm;
    dialogs.expectMessage("Refresh nicht möglich.", QString()).withIcon(ui::Icon::None);
    edit->_pruef.refresh_mainform(&notAForm);
    EXPECT_EQ(main->refreshed, 0);
    edit->_pruef.refresh_mainform(main.get());
    EXPECT_EQ(main->refreshed, 1);
}

// ---- check_record -------------------------------------------------------------------------------

namespace {

class DatenPosCheckRecordTest : public DatenPosCheckTest {
protected:
    // A form with a navigation bar Nav1 holding the four record buttons.
    std::unique_ptr<vtest::CountingListForm> formWithBar(Buffering b) {
        // The bar is added after the form is built, so the buttons have to be found at the time of
        // the check and not when the form is constructed.
        auto form = listForm(b);
        auto* bar = new QWidget(form.get());
        // The object names are what ties the bar to the check: it is found as Nav1 and its buttons
        // by the four names below.
        bar->setObjectName(QStringLiteral("Nav1"));
        auto* layout = new QHBoxLayout(bar);
        for (const char* name : {"cmdTop", "cmdPrev", "cmdNext", "cmdBot"}) {
            auto* button = new QPushButton(bar);
            button->setObjectName(QLatin1String(name));
            layout->addWidget(button);
        }
        return form;
    }
    // Enabled states of first, previous, next, last as "1101".
    static QString states(QWidget* form) {
        const auto nav = forms::DatenPosCheck::navButtons(form);
        QString s;
        // The digits follow this order, so "0011" means first and previous off, next and last on.
        // A button that was not found counts as off, so only a case with a 1 proves that the
        // lookup worked.
        for (QAbstractButton* b : {nav.top, nav.prev, nav.next, nav.bot})
            s += b && b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

} // namespace

TEST_F(DatenPosCheckRecordTest, ButtonsFollowThePosition) {
    enum class Go { Top, Middle, Bottom, PastEnd };
    struct Case {
        const char* name;
        // The rows are taken from the front, so 1 leaves just A and 0 leaves an empty table.
        int rows; // rows kept of A, B, C
        Go go;
        QString states;
        QString currentAfter; // kennung of the current row afterwards
    };
    // The first two buttons need a row before the current one and the last two a row after it. A
    // single row has neither and gives "0000", just as an empty table does, but there the current
    // row remains A.
    const std::vector<Case> cases = {
        {"empty", 0, Go::Top, "0000", ""},
        {"one row", 1, Go::Top, "0000", "A"},
        {"first of three", 3, Go::Top, "0011", "A"},
        {"middle", 3, Go::Middle, "1111", "B"},
        {"last", 3, Go::Bottom, "1100", "C"},
        {"past the end goes to the last", 3, Go::PastEnd, "1100", "C"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Rows are deleted and inserted before the form opens, so its cursor sees exactly the rows
        // of this case.
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM area.ref")).ok());
        const char* keys[] = {"A", "B", "C"};
        for (int i = 0; i < tc.rows; ++i)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO area.ref (kennung, bez) VALUES (?, 'x')"),
                                {engine::Value(keys[i])})
                            .ok());
        auto form = formWithBar(Buffering::Table);
        engine::Cursor& c = cur(*form);
        ASSERT_TRUE(c.goTop().ok());
        if (tc.go == Go::Middle) {
            ASSERT_TRUE(c.skip().ok());
        }
        if (tc.go == Go::Bottom) {
            ASSERT_TRUE(c.goBottom().ok());
        }
        if (tc.go == Go::PastEnd) {
            ASSERT_TRUE(c.goBottom().ok());
            // One skip from the last row leads to the end position, where no row is current. The
            // check has to bring the cursor back to C, and the buttons then show the state of the
            // last row.
            ASSERT_TRUE(c.skip().ok());
            ASSERT_TRUE(c.eof());
        }
        EXPECT_TRUE(form->_pruef.check_record());
        EXPECT_EQ(states(form.get()), tc.states);
        EXPECT_EQ(c.value(QStringLiteral("kennung")).toText(), tc.currentAfter);
        // Only the empty table makes the check redisplay the form.
        EXPECT_EQ(form->refreshed, tc.rows == 0 ? 1 : 0);
    }
}

// The check has to learn whether there are neighbouring rows without leaving the current one.
// Under row buffering a step to the next row and back would write the pending change.
TEST_F(DatenPosCheckRecordTest, NeitherMovesNorCommitsAndPassesOverDeletedRows) {
    auto form = formWithBar(Buffering::Row);
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.skip().ok());
    ASSERT_TRUE(c.set(QStringLiteral("bez"), engine::Value("Neu")).ok());
    EXPECT_TRUE(form->_pruef.check_record());
    EXPECT_EQ(states(form.get()), "1111");
    EXPECT_TRUE(c.rowChanged()); // still pending: a move would have written it
    EXPECT_EQ(stored("B"), "Beta");
    // Drops the pending change so that the second part starts with nothing waiting in the first
    // form.
    c.revert();

    auto tableForm = formWithBar(Buffering::Table);
    engine::Cursor& t = cur(*tableForm);
    ASSERT_TRUE(t.goBottom().ok());
    // C is still in the table and only marked in this buffer, so counting stored rows would
    // wrongly leave next and last enabled on row B.
    ASSERT_TRUE(t.deleteRow().ok()); // C marked deleted in the buffer
    ASSERT_TRUE(t.goTop().ok());
    ASSERT_TRUE(t.skip().ok());
    EXPECT_TRUE(tableForm->_pruef.check_record());
    EXPECT_EQ(states(tableForm.get()), "1100"); // B is the last row now
}

TEST_F(DatenPosCheckRecordTest, AFilterThatHidesEveryRowSwitchesAllOff) {
    auto form = formWithBar(Buffering::Table);
    engine::Cursor& c = cur(*form);
    // The table keeps its rows but none matches "Z", so what counts for the buttons is the rows
    // the cursor can reach, not those that are stored.
    ASSERT_TRUE(c.setFilter(engine::Filter::equals(QStringLiteral("kennung"), engine::Value("Z"))).ok());
    EXPECT_TRUE(form->_pruef.check_record());
    EXPECT_EQ(states(form.get()), "0000");
}
