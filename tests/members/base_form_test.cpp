// The member base form around its save: the bank gate, the duplicate refusal, the first
// membership, the stored default order, the move buttons, and the member account form.
#include "datastore/mv_update.h"
#include "members/members_fixture.h"
#include "members/test_mitgl_form.h"
#include "members/texts.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>

namespace mtest {
namespace {

using engine::Value;
using ui::Answer;

class BaseFormTest : public MembersTest {
protected:
    // Register the question before the action that raises it; the answer given here is what the
    // form then receives.
    void expectSave(Answer a = Answer::Yes) { dialogs.expectMessage("Änderung speichern?", "Speichern", a); }
    // Outside a running event loop a deferred deletion stays queued. Sending it here lets a
    // QPointer show at once whether the form went or refused to close.
    void closeNow(QWidget* w) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(BaseFormTest, IncompleteBankDataRefusesMovingAndClosingFirst) {
    struct Case {
        bool bankeinzug;
        int zahler;
        const char* blz;
        const char* kontonr;
        bool refused;
    };
    // The gate applies with bankeinzug set and zahler 0, and then both numbers are needed; two
    // blanks count as missing. With zahler 2, or without bankeinzug, empty bank data pass.
    const Case cases[] = {
        {true, 0, "", "123456", true},     {true, 0, "70050000", "", true},
        {true, 0, "70050000", "  ", true}, {true, 0, "70050000", "123456", false},
        {true, 2, "", "", false},          {false, 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bankeinzug) + c.blz + "/" + c.kontonr);
        // Written before the form is built, so the values are stored data to it and no pending
        // change.
        sql("UPDATE area.mitgl SET bankeinzug = ?, zahler = ?, blz = ?, kontonr = ? WHERE mid = 2",
            {Value(c.bankeinzug), Value(c.zahler), Value(c.blz), Value(c.kontonr)});
        // On the heap because closing deletes it; the QPointer tells whether that happened.
        auto* form = new TestMitglForm(db());
        QPointer<TestMitglForm> alive(form);
        form->show();
        form->gotoMember(kBernd);
        // Nothing pending: the gate alone decides.
        if (c.refused)
            dialogs.expectMessage("Fehlende Angaben für Bankeinzugsverfahren.", "Hinweis")
                .withIcon(ui::Icon::Information);
        EXPECT_EQ(form->checkdata(), !c.refused);
        if (c.refused) {
            // Closing runs the gate again, so the notice is expected a second time.
            dialogs.expectMessage("Fehlende Angaben für Bankeinzugsverfahren.", "Hinweis");
            closeNow(form);
            ASSERT_FALSE(alive.isNull());
            EXPECT_TRUE(form->isVisible());
            // Completing the data in the form lets it go.
            form->type("blz", "70050000");
            form->type("kontonr", "987654");
            // The typed numbers satisfy the gate but are now pending changes, so closing asks
            // about saving. No discards them and lets the form go.
            expectSave(Answer::No);
        }
        // For a refused case this is the second attempt, for the others the first.
        closeNow(form);
        // Checked in each round, so a dialog that did not appear is reported under its own case.
        dialogs.verifyAllConsumed();
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(BaseFormTest, ARefusedDuplicateDropsTheNewMemberWithItsContactsAndShowsTheOldOne) {
    KontoStub* konto = nullptr;
    // The pointer is filled when the registry creates the form, so registering has to come before
    // doform.
    KontoStub::registerForm(&konto);
    TestMitglForm form(db());
    ASSERT_NE(ui::FormRegistry::instance().doform(members::text::kKontoForm, {1, "Anna", "Adler"}), nullptr);
    // Counted before anything is entered, so equal counts afterwards mean that neither the new
    // member nor the contact stayed in the tables.
    const int members = count("SELECT count(*) FROM area.mitgl");
    const int contacts = count("SELECT count(*) FROM area.mitgltel");
    // A bank change that does not belong to the member stays pending.
    ASSERT_TRUE(form.c("BLZ").goTop().ok());
    ASSERT_TRUE(form.c("BLZ").set("bank", Value("Landesbank Süd")).ok());
    form.addMember("Berg", "Bernd", "28.02.1990", "M");
    form.addContact("bernd@example.org");
    form.duplicateOf = 2;
    // The user agrees to save and the duplicate notice follows, so checkdata is false despite the
    // Yes.
    expectSave();
    dialogs.expectMessage("Mitglied bereits vorhanden.", "Mitglied").withIcon(ui::Icon::Information);
    EXPECT_FALSE(form.checkdata());
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl"), members);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel"), contacts);
    // A refused member must not leave an open entry in mldg either.
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE status = 0"), 0);
    EXPECT_FALSE(form.c("MITGL").hasChanges());
    EXPECT_FALSE(form.c("MITGLTEL").hasChanges());
    // Undoing the new member covers its own tables; the bank edit made earlier must survive it.
    EXPECT_TRUE(form.c("BLZ").hasChanges());
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kBernd);
    EXPECT_EQ(form._aenderung_status, 0);
    EXPECT_FALSE(form.StatusAddNew);
    ASSERT_NE(konto, nullptr);
    // The last target is number, first name, surname, while addMember takes the surname first.
    EXPECT_EQ(konto->targets.back(), (QVariantList{2, "Bernd", "Berg"}));
}

TEST_F(BaseFormTest, FirstMembershipGoesIntoTheAreasClubWhenItIsListed) {
    struct Case {
        const char* kind;
        const char* venr;
        bool existing;
        const char* notice;
        const char* caption;
        int memberships;
    };
    // The club number decides whether a membership is made: 1234 is listed, 9999 and an empty
    // number are not. The last case already has its membership, so the count stays at 1 and no
    // second row is added.
    const Case cases[] = {
        {"KR", "1234", false, "Mitgliedschaft hinzugefügt.", "Mitglied", 1},
        {"VE", "9999", false, "Kein Verein in Tabelle verfügbar.", "Mitgliedschaft", 0},
        {"VE", "", false, "Kein Verein in Tabelle verfügbar.", "Mitgliedschaft", 0},
        {"VE", "1234", true, "Mitgliedschaft bereits vorhanden.", "Mitgliedschaft", 1},
    };
    // Each case enters a member of its own: the same one again would be refused as a duplicate.
    const char* firstNames[] = {"Dora", "Greta", "Paula", "Emma"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.venr);
        // Opened before the form is built, so the form starts on this area.
        openArea(Area{.kind = QLatin1String(c.kind), .venr = QLatin1String(c.venr)});
        TestMitglForm form(db());
        form.addMember("Dorn", firstNames[n++], "02.03.1990", "W");
        // The key is there before the save, which is what lets the next step store a membership
        // under it first.
        const QString mkqnr = form.c("MITGL").value("mkqnr").toText();
        if (c.existing)
            sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '1234', 'L')", {Value(mkqnr)});
        expectSave();
        // This message is expected for kind VE alone and before the membership notice, even where
        // no club is found.
        if (QLatin1String(c.kind) == u"VE")
            dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Neumeldung (KA 41) <\n\nerstellt.",
                                  "Mitglied");
        dialogs.expectMessage(QString::fromUtf8(c.notice), QString::fromUtf8(c.caption));
        // A membership that could not be added does not fail the save, so the result is true in
        // all four cases.
        EXPECT_TRUE(form.checkdata());
        dialogs.verifyAllConsumed();
        // The save completes either way: the member, its competition row and classes are written.
        EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE mkqnr = ?", {Value(mkqnr)}), 1);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitglwk WHERE mkqnr = ?", {Value(mkqnr)}), 1);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitglak WHERE mkqnr = ?", {Value(mkqnr)}), 3);
        EXPECT_EQ(count("SELECT count(*) FROM area.mitglve WHERE mkqnr = ?", {Value(mkqnr)}), c.memberships);
    }
}

TEST_F(BaseFormTest, StoredDefaultOrderAppliesOnlyWithATagTheTableHas) {
    // Stored before either form exists, since the order is looked at when a form is built.
    sql("INSERT INTO area.\"order\" (calias, ctag) VALUES ('MITGL', 'geschlecht')");
    {
        // A new area's member table has no tag on the sex yet: the order stays.
        TestMitglForm form(db());
        // The stored tag is ignored without a message and the form stays on mkqnr, with Anna
        // first.
        EXPECT_EQ(form.c("MITGL").order(), "mkqnr");
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kAnna);
        EXPECT_EQ(form.selectnumber, "MITGL");
    }
    // The first form is gone by now, so none is open on the table while its tags are added.
    ASSERT_TRUE(datastore::add_mitgl_extra_tags(db(), engine::kAreaSchema).ok());
    TestMitglForm form(db());
    EXPECT_EQ(form.c("MITGL").order(), "geschlecht");
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kBernd); // "M" before "W", first row
}

TEST_F(BaseFormTest, MoveButtonsFollowThePositionAndADiscardedMemberGivesTheFirstBack) {
    TestMitglForm form(db());
    // One digit per button in the order top, previous, next, bottom: "0011" is the first record,
    // "1100" the last.
    auto states = [&] {
        QString s;
        for (const char* b : {"cmdTop", "cmdPrev", "cmdNext", "cmdBot"})
            s += form.button(QLatin1String(b))->isEnabled() ? u'1' : u'0';
        return s;
    };
    struct Case {
        const QString& member;
        const char* states;
    };
    for (const Case& c : {Case{kAnna, "0011"}, Case{kBernd, "1111"}, Case{kCarl, "1100"}}) {
        form.gotoMember(c.member);
        // The test calls this after each move, before it reads the buttons.
        form.checkrecord();
        EXPECT_EQ(states(), QLatin1String(c.states)) << c.member.toStdString();
    }
    KontoStub::registerForm();
    // Opened on Carl, so that a later target of Anna can only come from the discard.
    ASSERT_NE(ui::FormRegistry::instance().doform(members::text::kKontoForm, {3, "Carl", "Conrad"}), nullptr);
    auto* konto = qobject_cast<KontoStub*>(app()._omitglkonto.data());
    ASSERT_NE(konto, nullptr);
    // While a new member is entered the bar is off; discarding it brings the first member back.
    form.addMember("Dorn", "Dora", "02.03.1990", "W");
    // Switched off by hand, so finding it enabled further down proves that the form turned it back
    // on.
    form.button("cmdSave")->setEnabled(false);
    // Answering No is a successful way out: checkdata returns true and the new member is dropped.
    expectSave(Answer::No);
    EXPECT_TRUE(form.checkdata());
    form.checkrecord();
    EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), kAnna);
    EXPECT_EQ(states(), "0011");
    EXPECT_TRUE(form.button("cmdSave")->isEnabled());
    EXPECT_EQ(konto->targets.back(), (QVariantList{1, "Anna", "Adler"}));
    // Alone in its filter a member has no move.
    ASSERT_TRUE(form.c("MITGL").setFilter(engine::Filter::equals("mkqnr", Value(kBernd))).ok());
    ASSERT_TRUE(form.c("MITGL").goTop().ok());
    form.checkrecord();
    EXPECT_EQ(states(), "0000");
}

TEST_F(BaseFormTest, ClosingTakesTheMemberAccountFormAlong) {
    KontoStub::registerForm();
    auto* form = new TestMitglForm(db());
    QPointer<TestMitglForm> alive(form);
    form->show();
    QPointer<QWidget> konto =
        ui::FormRegistry::instance().doform(members::text::kKontoForm, {1, "Anna", "Adler"});
    ASSERT_FALSE(konto.isNull());
    form->type("ort", "Kolbermoor");
    // Cancel keeps both forms open, so the account form must not be closed before the question is
    // answered.
    expectSave(Answer::Cancel);
    closeNow(form);
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(konto.isNull());
    // No discards the typed town, which is why the table still holds Rosenheim at the end.
    expectSave(Answer::No);
    closeNow(form);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(konto.isNull());
    // The application's own pointer must be empty too, or later code would take the account form
    // for open.
    EXPECT_EQ(app()._omitglkonto, nullptr);
    EXPECT_EQ(value("SELECT ort FROM area.mitgl WHERE mid = 1").toText(), "Rosenheim");
}

} // namespace
} // namespace mtest
