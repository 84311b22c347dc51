// The save question: its answers against nothing pending, a changed member and a changed sub-table.
#include "members/members_fixture.h"
#include "members/test_mitgl_form.h"

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// Runs checkdata with each answer to the save question and compares its result, the stored rows
// and the pending kind with a table of expectations. Yes stores the changes, No drops them, and
// Cancel keeps them pending and returns false. Each case first resets Anna's rows and builds a new
// form, so the cases do not depend on their order. The second test answers No for a member that
// was never stored.
class SaveQuestionTest : public MembersTest {};

TEST_F(SaveQuestionTest, AnswersAgainstWhatIsPending) {
    enum class Pending { Nothing, Member, SubTable };
    struct Case {
        Pending pending;
        std::optional<Answer> answer; // none: no question
        bool result;
        const char* aendat; // stored afterwards
        const char* ort;    // stored afterwards
        int contacts;       // Anna's stored contacts afterwards
        int kindAfter;
    };
    // The kind follows changes to the member's own row only: Cancel leaves 43 for Member but 0 for
    // SubTable. Saving just a contact still dates the member, so aendat is filled in both Yes
    // rows.
    const Case cases[] = {
        {Pending::Nothing, {}, true, "", "Rosenheim", 1, 0},
        {Pending::Member, Answer::Yes, true, "2024-06-14", "Kolbermoor", 1, 0},
        {Pending::Member, Answer::No, true, "", "Rosenheim", 1, 0},
        {Pending::Member, Answer::Cancel, false, "", "Rosenheim", 1, 43},
        {Pending::SubTable, Answer::Yes, true, "2024-06-14", "Rosenheim", 2, 0},
        {Pending::SubTable, Answer::No, true, "", "Rosenheim", 1, 0},
        {Pending::SubTable, Answer::Cancel, false, "", "Rosenheim", 1, 0},
    };
    for (const Case& c : cases) {
        // Folds both enums into one number for the trace, so SubTable cases show 20 plus the value
        // of the answer.
        SCOPED_TRACE(int(c.pending) * 10 + int(c.answer.value_or(Answer::None)));
        sql("UPDATE area.mitgl SET aendat = '', ort = 'Rosenheim' WHERE mid = 1");
        // Spares the one contact Anna starts with, which is why the expected counts are 1, or 2
        // after a saved addition.
        sql("DELETE FROM area.mitgltel WHERE mkqnr = ? AND tel_email <> '08031 1234'", {Value(kAnna)});
        sql("DELETE FROM area.mldg WHERE mid = 1 AND status = 0");
        TestMitglForm form(db());
        form.gotoMember(kBernd);
        form.gotoMember(kAnna);
        if (c.pending == Pending::Member)
            form.type("ort", "Kolbermoor");
        if (c.pending == Pending::SubTable)
            form.addContact("anna@example.org");
        if (c.answer)
            dialogs.expectMessage("Änderung speichern?", "Speichern", *c.answer)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNoCancel);
        // Only a saved change of the member itself announces a report; a contact is stored without
        // a message.
        if (c.answer == Answer::Yes && c.pending == Pending::Member)
            dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Änderung (KA 43) <\n\nerstellt.",
                                  "Mitglied");
        EXPECT_EQ(form.checkdata(), c.result);
        dialogs.verifyAllConsumed();
        EXPECT_EQ(value("SELECT aendat FROM area.mitgl WHERE mid = 1").toText(), QLatin1String(c.aendat));
        EXPECT_EQ(value("SELECT ort FROM area.mitgl WHERE mid = 1").toText(), QLatin1String(c.ort));
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel WHERE mkqnr = ?", {Value(kAnna)}), c.contacts);
        EXPECT_EQ(form._aenderung_status, c.kindAfter);
        // The member stays current; after Cancel with its changes still pending.
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kAnna);
        const bool pendingAfter = c.answer == Answer::Cancel;
        // Both tables are asked because the pending row sits in MITGL or MITGLTEL, depending on
        // the case.
        EXPECT_EQ(form.c("MITGL").hasChanges() || form.c("MITGLTEL").hasChanges(), pendingAfter);
        if (c.answer == Answer::Cancel && c.pending == Pending::Member) {
            EXPECT_EQ(form.c("MITGL").value("ort").toText(), "Kolbermoor");
        }
        // A later save raises the kind recorded before Cancel.
        if (c.answer == Answer::Cancel) {
            // Cancel kept the changes, so the question comes again; No now clears them before the
            // form goes away.
            dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No);
            EXPECT_TRUE(form.checkdata());
        }
    }
}

TEST_F(SaveQuestionTest, NoDiscardsEveryListedTableAndANewMember) {
    TestMitglForm form(db());
    // Taken before the member is added, so an equal count at the end shows that No stored nothing.
    const int members = count("SELECT count(*) FROM area.mitgl");
    form.addMember("Dorn", "Dora", "02.03.1990", "W");
    form.addContact("dora@example.org");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::No);
    EXPECT_TRUE(form.checkdata());
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), members);
    EXPECT_FALSE(form.c("MITGL").hasChanges());
    EXPECT_FALSE(form.c("MITGLTEL").hasChanges());
    EXPECT_FALSE(form.StatusAddNew);
    EXPECT_EQ(form._aenderung_status, 0);
    // No member current: checkrecord makes the first one current.
    EXPECT_TRUE(form.c("MITGL").eof());
    form.checkrecord();
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kAnna);
    // Neither the discarded member nor the move to the first one may raise a report.
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE status = 0"), 0);
}

} // namespace
} // namespace mtest
