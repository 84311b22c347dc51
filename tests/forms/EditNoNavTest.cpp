// The button bar of the explorer detail forms on a small host form over the members: save with
// its confirmation, add with the proposed key, undo and delete with their questions, print with
// the alias's filter, and the bar's width.
#include "FormsFixture.h"
#include "forms/checkdata.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/edit_no_nav_host.h"

#include <memory>

namespace {

using ui::Answer;

// An explorer-style detail form: one question per changed alias, any failed commit reported,
// kept in the buffer and stopping the caller; it records what the bar asks of it.
class NoNavForm : public forms::EditNoNavHost {
public:
    explicit NoNavForm(engine::Database& db) : EditNoNavHost(db) {}

    bool inputOk = true;
    // Holds the names of the hooks in call order, with the control's name appended for a key
    // request, as in next:txt_mkqnr.
    QStringList calls;

    // With inputOk false a test can stop the bar at this first step, before the save check and its
    // question.
    bool dataok() override {
        calls << "dataok";
        return inputOk;
    }
    // Writes the bound boxes to the buffer first, so that text still sitting in a box counts as a
    // change. The discarded flag is kept apart from the result because a No also lets the caller
    // proceed: the add in work ends, yet no saved message may follow.
    bool checkdata() override {
        calls << "checkdata";
        writeBindings();
        forms::PerAliasRules rules;
        rules.refresh = [this] { Refresh(); };
        const forms::CheckOutcome outcome = forms::checkEachAlias(session(), _acheckAlias, rules);
        _lastcheck_discarded = outcome.discarded;
        return outcome.proceed;
    }
    // Sets the key in the buffer only, on the row that is current at the call; the box shows it
    // after the form refreshes. 1004 is free because the fixture stores 1001 to 1003.
    void _get_next_key_value(const QString& control) override {
        calls << "next:" + control;
        (void)cursor("mitgl")->set("mkqnr", engine::Value("1004"));
    }
    void _delete_node() override { calls << "delete_node"; }
};

// Builds a fresh form for each case, so that call log, buffer and add state start anew, while the
// database and the scripted dialogs are shared by all cases of a test. Changes that a case stores
// must therefore be reset before the next one.
class EditNoNav : public FormsDb {
protected:
    // The boxes are created and bound in openTables, so Refresh has to come last to fill them from
    // the current row, Adam's.
    std::unique_ptr<NoNavForm> makeForm() {
        auto f = std::make_unique<NoNavForm>(db);
        openTables(*f);
        f->_acheckAlias = {"mitgl"};
        f->_primary_key_control = "txt_mkqnr";
        f->Refresh();
        return f;
    }
    static QWidget* keyBox(QWidget& form) { return form.findChild<QLineEdit*>("txt_mkqnr"); }
    // As after an add: a new row in work, its key control open.
    static void asAfterAdd(NoNavForm& f) {
        // Only the flag is set and no row is appended; the current row stays Adam's, which is why
        // the save cases look up key 1001.
        f.statusaddnew = true;
        keyBox(f)->setEnabled(true);
    }
};

// Null means that no dialog has been shown yet. Callers that dereference the result must have
// expected at least one dialog before.
const vtest::ShownDialog* lastShown(const vtest::ScriptedDialogs& d) {
    return d.shown().empty() ? nullptr : &d.shown().back();
}

// Each case gives the dialogs in the order they must appear and the state left behind. For cancel:
// Neustadt is typed, the question is answered, no saved message follows, statusaddnew stays on,
// the key box stays open, the store keeps the empty ort and the buffer keeps Neustadt.
TEST_F(EditNoNav, SaveConfirmsOnlyAFinishedCheck) {
    struct Msg {
        const char* text;
        const char* caption;
        Answer answer;
    };
    const Msg ask{"Änderung speichern?", "Speichern", Answer::Yes};
    const Msg saved{"Daten gespeichert.", "Speichern", Answer::Ok};
    const Msg notSaved{"Änderungen konnten nicht gespeichert werden.", "Speichern", Answer::Ok};
    struct {
        const char* name;
        bool inputOk;
        const char* typed; // into ort; nullptr: nothing typed
        std::vector<Msg> dialogs;
        bool done; // the add in work is finished: statusaddnew off, key control closed
        QString ortStored;
        QString ortBuffered;
    } cases[] = {
        {"unchanged", true, nullptr, {saved}, true, "", ""},
        {"yes", true, "Neustadt", {ask, saved}, true, "Neustadt", "Neustadt"},
        // Thrown away, so not confirmed as saved.
        {"no", true, "Neustadt", {{ask.text, ask.caption, Answer::No}}, true, "", ""},
        {"cancel", true, "Neustadt", {{ask.text, ask.caption, Answer::Cancel}}, false, "", "Neustadt"},
        {"failed commit", true, "FEHLER", {ask, notSaved}, false, "", "FEHLER"},
        {"input incomplete", false, "Neustadt", {}, false, "", "Neustadt"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the yes case stored. It runs before makeForm, so the new form's cursor opens
        // on the cleared rows.
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = ''"));
        auto form = makeForm();
        form->inputOk = c.inputOk;
        asAfterAdd(*form);
        if (c.typed)
            type(*form, "txt_ort", c.typed);
        for (const Msg& m : c.dialogs)
            dialogs.expectMessage(m.text, m.caption, m.answer);
        click(*form, "cmdSave");
        dialogs.verifyAllConsumed();
        // The no case is done as well, but its last dialog is the question, so the icon is
        // compared only when the saved message was really the last one.
        if (c.done && lastShown(dialogs)->text == saved.text) {
            EXPECT_EQ(lastShown(dialogs)->icon, ui::Icon::Information);
        }
        EXPECT_EQ(form->statusaddnew, !c.done);
        EXPECT_EQ(keyBox(*form)->isEnabled(), !c.done);
        // In the failed commit case the fixture's trigger refuses FEHLER, so the store stays empty
        // while the buffer still holds the typed text for another try.
        EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1001'"), c.ortStored);
        // With incomplete input checkdata never runs, so the Neustadt expected here must reach the
        // buffer without the writeBindings call in checkdata.
        EXPECT_EQ(form->cursor("mitgl")->value("ort").toText(), c.ortBuffered);
        EXPECT_EQ(form->calls.contains("checkdata"), c.inputOk) << "dataok comes first";
    }
}

TEST_F(EditNoNav, AddProposesTheKeyAndSaveCommitsTheNewRow) {
    auto form = makeForm();
    // Closed beforehand, so that finding it enabled later proves that the add button opened it.
    keyBox(*form)->setEnabled(false);
    click(*form, "cmdAddNew"); // nothing changed: no question
    engine::Cursor* mitgl = form->cursor("mitgl");
    // A negative record number marks a row that exists only in the buffer and has not been
    // committed.
    EXPECT_LT(mitgl->recNo(), 0) << "a new row";
    EXPECT_TRUE(form->statusaddnew);
    EXPECT_TRUE(form->calls.contains("next:txt_mkqnr"));
    EXPECT_TRUE(keyBox(*form)->isEnabled());
    EXPECT_EQ(form->findChild<QLineEdit*>("txt_mkqnr")->text(), "1004") << "the proposal is shown";

    type(*form, "txt_ort", "Neustadt");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Daten gespeichert.", "Speichern");
    click(*form, "cmdSave");
    // Looking the row up by 1004 proves that the proposed key was stored along with the typed ort.
    EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1004'"), "Neustadt");
    EXPECT_FALSE(form->statusaddnew);
    EXPECT_FALSE(keyBox(*form)->isEnabled());
}

// The add depends on whether the check lets the caller proceed, not on whether anything was saved:
// No throws Neustadt away and still appends a row, while Cancel and a failed commit keep the text
// and append none. The flag appended therefore also decides statusaddnew, the key box and the key
// request.
TEST_F(EditNoNav, AddAfterTheCheck) {
    struct {
        const char* name;
        bool inputOk;
        const char* typed;
        std::vector<std::pair<const char*, Answer>> dialogs;
        bool appended;
        QString ortBuffered; // Adam's row in the buffer afterwards
    } cases[] = {
        {"input incomplete: nothing happens", false, "Neustadt", {}, false, "Neustadt"},
        {"cancel", true, "Neustadt", {{"Änderung speichern?", Answer::Cancel}}, false, "Neustadt"},
        {"no", true, "Neustadt", {{"Änderung speichern?", Answer::No}}, true, ""},
        {"failed commit",
         true,
         "FEHLER",
         {{"Änderung speichern?", Answer::Yes}, {"Änderungen konnten nicht gespeichert werden.", Answer::Ok}},
         false,
         "FEHLER"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = makeForm();
        form->inputOk = c.inputOk;
        keyBox(*form)->setEnabled(false);
        type(*form, "txt_ort", c.typed);
        for (auto& [text, answer] : c.dialogs)
            dialogs.expectMessage(text, "Speichern", answer);
        click(*form, "cmdAddNew");
        dialogs.verifyAllConsumed();
        engine::Cursor* mitgl = form->cursor("mitgl");
        EXPECT_EQ(mitgl->recNo() < 0, c.appended);
        EXPECT_EQ(form->statusaddnew, c.appended);
        EXPECT_EQ(keyBox(*form)->isEnabled(), c.appended);
        EXPECT_EQ(form->calls.contains("next:txt_mkqnr"), c.appended);
        EXPECT_EQ(form->calls.contains("checkdata"), c.inputOk);
        // Has to run before goTop, because the boxes belong to the row that is current now.
        form->writeBindings(); // what was typed and not yet written
        // After an append the new row is current, so the cursor must go back to the first row to
        // read Adam's ort.
        ASSERT_OK(mitgl->goTop());
        EXPECT_EQ(mitgl->value("ort").toText(), c.ortBuffered);
    }
}

// The new row is still uncommitted, so the store counts 3 rows for either answer; only the buffer
// differs.
TEST_F(EditNoNav, UndoAsksAndThrowsAwayTheNewRow) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        auto form = makeForm();
        click(*form, "cmdAddNew");
        type(*form, "txt_ort", "Neustadt");
        dialogs.expectMessage("Änderungen verwerfen?", "Löschen", answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNo);
        click(*form, "cmdUndo");
        dialogs.verifyAllConsumed();
        engine::Cursor* mitgl = form->cursor("mitgl");
        const bool yes = answer == Answer::Yes;
        EXPECT_EQ(mitgl->hasChanges(), !yes);
        // Three members from the fixture plus the appended row make 4; Yes takes the appended row
        // away again.
        EXPECT_EQ(mitgl->rowCount(), yes ? 3 : 4);
        EXPECT_EQ(form->statusaddnew, !yes);
        EXPECT_EQ(form->findChild<QLineEdit*>("txt_ort")->text(), yes ? "" : "Neustadt");
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), "3");
    }
}

// The node may go only after the store has accepted the delete. Both No and a refusal must leave
// row, node and open key box as they are, and a refusal adds a second message.
TEST_F(EditNoNav, DeleteRemovesTheRowAndItsNode) {
    struct {
        const char* name;
        Answer answer;
        bool failing; // the store refuses the delete
        bool gone;
    } cases[] = {
        {"no", Answer::No, false, false},
        {"refused by the store", Answer::Yes, true, false},
        {"yes", Answer::Yes, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing)
            ASSERT_OK(db.exec(
                "CREATE TRIGGER area.mitgl_keep BEFORE DELETE ON mitgl BEGIN SELECT RAISE(ABORT, 'x'); END"));
        auto form = makeForm();
        ASSERT_OK(form->cursor("mitgl")->skip(1)); // Berg
        // The cursor was moved directly and not through the form, so the boxes have to be
        // refreshed to show Berg.
        form->Refresh();
        keyBox(*form)->setEnabled(true);
        dialogs.expectMessage("Datensatz löschen?", "Löschen", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNo);
        if (c.failing)
            dialogs.expectMessage("", "Löschen")
                .textContaining("Der Datensatz konnte nicht gelöscht werden.");
        click(*form, "cmdDelete");
        dialogs.verifyAllConsumed();
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl WHERE fname = 'Berg'"), c.gone ? "0" : "1");
        EXPECT_EQ(form->calls.contains("delete_node"), c.gone) << "the tree keeps in step with the table";
        EXPECT_EQ(keyBox(*form)->isEnabled(), !c.gone);
        // Also holds after a refusal: the failed delete must not stay pending in the buffer, where
        // a later save would try it again.
        EXPECT_FALSE(form->cursor("mitgl")->hasChanges());
        // The trigger lives in the shared database; left in place, it would refuse the delete of
        // the yes case that follows.
        if (c.failing)
            ASSERT_OK(db.exec("DROP TRIGGER area.mitgl_keep"));
    }
}

TEST_F(EditNoNav, PrintHandsOnTheCurrentAliasFilter) {
    auto form = makeForm();
    std::vector<std::pair<QString, QString>> printed;
    // Stands in for the printing and records the report name and the filter's SQL of each call.
    form->oPRN = [&](const QString& report, const engine::Filter& f) {
        printed.push_back({report, f.sql()});
        return true;
    };
    form->creportname = "mitgl_kurz";
    click(*form, "cmdPrint");
    // The same filter object goes to the cursor and supplies the expected text, so the test does
    // not depend on how the SQL is spelled.
    const engine::Filter berg = engine::Filter::equals("fname", "Berg");
    ASSERT_OK(form->cursor("mitgl")->setFilter(berg));
    click(*form, "cmdPrint");
    // Stops the test here if a call is missing, since the lines below index both entries.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].first, "mitgl_kurz");
    EXPECT_TRUE(printed[0].second.isEmpty());
    EXPECT_EQ(printed[1].second, berg.sql());
    EXPECT_FALSE(form->calls.contains("checkdata")) << "the short list prints without a check";
}

TEST_F(EditNoNav, TheBarTakesTheFormsWidth) {
    auto form = makeForm();
    form->resize(420, 300);
    form->show();
    forms::edit_no_nav* bar = form->edit_no_nav1;
    auto* frame = bar->findChild<QWidget*>("rahmen_3d1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(bar->width(), 420);
    EXPECT_EQ(frame->width(), bar->width());
    // The second size is set while the form is visible, so bar and frame must follow a resize and
    // not just take their width once.
    form->resize(640, 300);
    EXPECT_EQ(bar->width(), 640);
    EXPECT_EQ(frame->width(), 640);
    EXPECT_EQ(bar->button("cmdPrint")->toolTip(), "Kurzliste drucken...");
}

} // namespace
