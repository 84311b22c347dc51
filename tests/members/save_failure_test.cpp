// A save whose writes fail: nothing of it stays written, the user's changes and the kind stay
// pending, no success is announced, and the retry raises one report and one membership.
#include "members/members_fixture.h"
#include "members/test_mitgl_form.h"

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

// Makes writes to one table fail, answers the save question with Yes and checks what checkdata
// leaves in the database and on the form. Two tests then heal the table and save again on the same
// form, so the retry works with what the failed attempt left pending. Messages are queued before
// the call that raises them, and verifyAllConsumed shows afterwards that none is outstanding. The
// last test covers mitglve, whose failure does not stop the save.
class SaveFailureTest : public MembersTest {
protected:
    void expectSave() { dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes); }
    void expectNotSaved() {
        dialogs.expectMessage("Änderung konnte nicht gespeichert werden.", "Speichern")
            .withIcon(ui::Icon::Information);
    }
    // Table and field are pasted into the statement, so they must be plain identifiers; the key is
    // bound as a parameter. The default field suits the tables keyed by member number, while mldg
    // is counted by mid.
    int stored(const char* table, const QString& key, const char* field = "mkqnr") {
        return count(QStringLiteral("SELECT count(*) FROM area.%1 WHERE %2 = ?")
                         .arg(QLatin1String(table), QLatin1String(field)),
                     {Value(key)});
    }
};

TEST_F(SaveFailureTest, NewMemberWhoseWriteFailsIsKeptAndTheRetryRaisesEachStepOnce) {
    // Each case enters another member: the duplicate check refuses one that is already stored.
    const std::pair<const char*, const char*> cases[] = {{"mitgl", "Dorn"},
                                                         {"mitglwk", "Ebert"},
                                                         {"mitgltel", "Fuchs"},
                                                         {"mitglak", "Graf"},
                                                         {"mldg", "Huber"}};
    // mitglve is not among the cases because its failure leaves the rest of the save standing.
    for (const auto& [failing, name] : cases) {
        SCOPED_TRACE(failing);
        TestMitglForm form(db());
        form.addMember(name, "Dora", "02.03.1990", "W");
        form.addContact("dora@example.org");
        // The decimal text of mid serves as the new member's mkqnr, before and after the save, so
        // both keys come from this one value.
        const int64_t mid = form.c("MITGL").value("mid").toInt();
        const QString mkqnr = QString::number(mid);
        // Armed only after the entry is complete, so the failure hits the save and not the filling
        // of the form.
        failWrites(QLatin1String(failing));
        expectSave();
        expectNotSaved();
        EXPECT_FALSE(form.checkdata());
        dialogs.verifyAllConsumed();
        // Every table is counted, not just the failing one: when mldg fails, rows of the other
        // tables must be gone too.
        for (const char* table : {"mitgl", "mitglwk", "mitglve", "mitgltel", "mitglak"})
            EXPECT_EQ(stored(table, mkqnr), 0) << table;
        EXPECT_EQ(stored("mldg", QString::number(mid), "mid"), 0);
        // What the user entered is still there, on the new member, with its kind.
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), mid);
        EXPECT_EQ(form.c("MITGL").value("fname").toText(), QString::fromUtf8(name));
        EXPECT_TRUE(form.c("MITGL").hasChanges());
        EXPECT_EQ(form.c("MITGLTEL").value("tel_email").toText(), "dora@example.org");
        // 41 is the kind the retry reports as Neumeldung. It falls to 0 only once a save has
        // succeeded.
        EXPECT_EQ(form._aenderung_status, 41);
        EXPECT_TRUE(form.StatusAddNew);

        heal(QLatin1String(failing));
        expectSave();
        dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Neumeldung (KA 41) <\n\nerstellt.",
                              "Mitglied");
        dialogs.expectMessage("Mitgliedschaft hinzugefügt.", "Mitglied");
        EXPECT_TRUE(form.checkdata());
        dialogs.verifyAllConsumed();
        EXPECT_EQ(stored("mitgl", mkqnr), 1);
        // Exactly one: a report surviving from the failed attempt would make it two.
        EXPECT_EQ(stored("mldg", QString::number(mid), "mid"), 1);
        EXPECT_EQ(stored("mitglve", mkqnr), 1);
        EXPECT_EQ(stored("mitglwk", mkqnr), 1);
        EXPECT_EQ(stored("mitgltel", mkqnr), 1);
        EXPECT_EQ(rows("SELECT akprim FROM area.mitglak WHERE mkqnr = ? ORDER BY akprim", {Value(mkqnr)}),
                  (QStringList{"3100W", "4100W", "4200W"}));
        EXPECT_FALSE(form.c("MITGL").hasChanges());
        EXPECT_EQ(form._aenderung_status, 0);
    }
}

TEST_F(SaveFailureTest, StoredMemberWhoseWriteFailsKeepsItsChangesAndKind) {
    // The changed row, the new contact and the report fail in turn, and each failure must take the
    // other two back.
    for (const char* failing : {"mitgl", "mitgltel", "mldg"}) {
        SCOPED_TRACE(failing);
        // The previous round ended with a stored report, which would spoil the counts of 0 and 1
        // below.
        sql("DELETE FROM area.mldg WHERE mid = 2");
        TestMitglForm form(db());
        form.gotoMember(kBernd);
        form.type("straße", "Neuer Weg 5");
        form.addContact("bernd@example.org");
        failWrites(QLatin1String(failing));
        expectSave();
        expectNotSaved();
        EXPECT_FALSE(form.checkdata());
        dialogs.verifyAllConsumed();
        EXPECT_EQ(value("SELECT \"straße\" FROM area.mitgl WHERE mid = 2").toText(), "Talweg 2");
        EXPECT_EQ(value("SELECT aendat FROM area.mitgl WHERE mid = 2").toText(), "");
        EXPECT_EQ(stored("mitgltel", kBernd), 0);
        EXPECT_EQ(stored("mldg", "2", "mid"), 0);
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kBernd);
        EXPECT_EQ(form.c("MITGL").value("straße").toText(), "Neuer Weg 5");
        // Editing a stored member gives 43, and the contact added afterwards leaves that kind as
        // it is.
        EXPECT_EQ(form._aenderung_status, 43);

        heal(QLatin1String(failing));
        expectSave();
        dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Änderung (KA 43) <\n\nerstellt.",
                              "Mitglied");
        EXPECT_TRUE(form.checkdata());
        dialogs.verifyAllConsumed();
        EXPECT_EQ(value("SELECT \"straße\" FROM area.mitgl WHERE mid = 2").toText(), "Neuer Weg 5");
        EXPECT_EQ(stored("mitgltel", kBernd), 1);
        EXPECT_EQ(rows("SELECT grund_kz, status FROM area.mldg WHERE mid = 2"), QStringList{"43|0"});
        // Restores the street, the empty aendat and the missing contact that the next round
        // expects to start from.
        sql("UPDATE area.mitgl SET \"straße\" = 'Talweg 2', aendat = '' WHERE mid = 2");
        sql("DELETE FROM area.mitgltel WHERE mkqnr = ?", {Value(kBernd)});
    }
}

// A failed membership does not undo the save: checkdata returns true, the report is announced and
// the member's row stays. Only the closing message changes, asking the user to enter the
// membership by hand.
TEST_F(SaveFailureTest, ARefusedMembershipIsToldAndTheSaveGoesOn) {
    failWrites("mitglve");
    TestMitglForm form(db());
    form.addMember("Dorn", "Dora", "02.03.1990", "W");
    const QString mkqnr = form.c("MITGL").value("mkqnr").toText();
    expectSave();
    dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Neumeldung (KA 41) <\n\nerstellt.",
                          "Mitglied");
    dialogs.expectMessage("Mitgliedschaft konnte nicht hinzugefügt werden.\nBitte händisch erfassen.",
                          "Mitglied");
    EXPECT_TRUE(form.checkdata());
    EXPECT_EQ(stored("mitgl", mkqnr), 1);
    EXPECT_EQ(stored("mitglve", mkqnr), 0);
    EXPECT_EQ(stored("mitglwk", mkqnr), 1);
}

} // namespace
} // namespace mtest
