// The users form: new users, password changes with the old password, deletion, closing.
#include "AreaUsersFixture.h"

#include "frame/frm_ben.h"

#include <QTableView>

using namespace frame;
using namespace app;

namespace {

// Title expected on the messages and refusals of this form. The question asked on closing carries
// "Speichern" instead, so those tests spell their title out.
const QString kVerwalten = QStringLiteral("Benutzer verwalten");

// Each test starts with the form open on area 9999, which holds Anna in row 0 and Bert in row 1.
// Tests then work through the named widgets and check the outcome in the users table through
// userCount, storedPassword or a login, so a message alone does not count as proof that something
// was or was not saved.
class UsersForm : public vtest::AreaUsersTest {
protected:
    void SetUp() override {
        AreaUsersTest::SetUp();
        firstStart();
        addUser(9999, "Anna", "Geheim1");
        // The last argument stores the password as plain text instead of a hash; the test of the
        // plain old password depends on it.
        addUser(9999, "Bert", "Klartext", true);
        // Carl belongs to area 12. He must not appear in the list of 9999, and he must outlive a
        // deletion there.
        addUser(12, "Carl", "Fremd1");
        form = std::make_unique<FrmBen>(db(), 9999);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // form that failed to load.
        ASSERT_TRUE(form->ok());
        form->show();
    }
    // The form was built on db(), so it is destroyed before the base fixture is taken down.
    void TearDown() override {
        form.reset();
        AreaUsersTest::TearDown();
    }
    void select(int row) {
        auto* list = child<QTableView>(form.get(), "lstBenutzer");
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    // A null name or old password leaves that field as it is, while an empty one is typed and
    // clears it. The password and its confirmation are typed in either case. QString() is null,
    // but a QString made from the literal "" is empty and not null, which the table of refused
    // changes uses.
    void typeAll(const QString& name, const QString& pw, const QString& confirm, const QString& old = {}) {
        if (!name.isNull())
            type(form.get(), "txtBenutzername", name);
        type(form.get(), "txtKennwort", pw);
        type(form.get(), "txtBestaetigung", confirm);
        if (!old.isNull())
            type(form.get(), "txtAltesKennwort", old);
    }
    std::unique_ptr<FrmBen> form;
};

TEST_F(UsersForm, ListsOnlyTheAreasUsers) {
    auto* list = child<QTableView>(form.get(), "lstBenutzer");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Benutzer");
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Anna");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtBenutzername")->text(), "Anna");
    // The old password is locked while nothing has been changed; typing a new password unlocks it,
    // as the test of changes shows.
    EXPECT_FALSE(child<QLineEdit>(form.get(), "txtAltesKennwort")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtKennwort")->echoMode(), QLineEdit::Password);
}

TEST_F(UsersForm, NewUserNeedsCompleteDataAndAMatchingConfirmationAndIsStoredHashed) {
    click(form.get(), "cmdNeu");
    EXPECT_TRUE(form->newUserMode());
    // Right after "Neu" the fields are still incomplete, so the first save must stop at the
    // completeness check.
    dialogs.expectMessage("Angaben nicht vollständig.", kVerwalten).withIcon(ui::Icon::Information);
    click(form.get(), "cmdSpeichern");

    typeAll("Dörte", "Wörter1", "Wörter2");
    dialogs.expectMessage("Kennwortbestätigung falsch.", kVerwalten)
        .withIcon(ui::Icon::None)
        .withButtons(ui::Buttons::Ok);
    click(form.get(), "cmdSpeichern");
    EXPECT_EQ(userCount(9999), 2);

    // The name is null here, so "Dörte" from the refused attempt stays in its field. The two
    // entries differ just in their outer blanks: both trim to "Wörter1", so they count as equal,
    // and the trimmed text is what gets hashed.
    typeAll(QString(), " Wörter1", "Wörter1 ");
    click(form.get(), "cmdSpeichern");
    EXPECT_FALSE(form->newUserMode());
    EXPECT_EQ(userCount(9999), 3);
    const QString stored = storedPassword(9999, "Dörte");
    EXPECT_TRUE(password::isHashed(stored));
    EXPECT_TRUE(password::matches("Wörter1", stored));
    EXPECT_FALSE(child<QLineEdit>(form.get(), "txtAltesKennwort")->isEnabled());
}

TEST_F(UsersForm, ChangingAUserNeedsTheOldPassword) {
    // Kept to show after each refusal that the stored value is the same, character for character.
    const QString before = storedPassword(9999, "Anna");
    type(form.get(), "txtKennwort", "Neu2");
    EXPECT_TRUE(form->changedFlag());
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txtAltesKennwort")->isEnabled());
    // Each row breaks one rule: confirmation missing, old password missing, confirmation
    // different, old password in the wrong case. The two missing entries are reported with the
    // information icon, the two wrong ones without an icon.
    const struct {
        const char* pw;
        const char* confirm;
        const char* old;
        const char* message;
        ui::Icon icon;
    } refused[] = {
        {"Neu2", "", "Geheim1", "Angaben nicht vollständig.", ui::Icon::Information},
        {"Neu2", "Neu2", "", "Altes Kennwort nicht angegeben.", ui::Icon::Information},
        {"Neu2", "Neu3", "Geheim1", "Kennwortbestätigung falsch.", ui::Icon::None},
        {"Neu2", "Neu2", "geheim1", "Altes Kennwort falsch.", ui::Icon::None},
    };
    for (const auto& c : refused) {
        // Fields keep their text between rounds, so each round overwrites the three password
        // fields. In the second row the old password is "", which wipes the "Geheim1" typed in the
        // first.
        typeAll(QString(), c.pw, c.confirm, c.old);
        dialogs.expectMessage(c.message, kVerwalten).withIcon(c.icon);
        click(form.get(), "cmdSpeichern");
        EXPECT_EQ(storedPassword(9999, "Anna"), before) << c.message;
    }
    typeAll(QString(), "Neu2", "Neu2", "Geheim1");
    click(form.get(), "cmdSpeichern");
    EXPECT_FALSE(form->changedFlag());
    EXPECT_TRUE(ben_rows::login(db(), 9999, "Anna", "Neu2")->ok);
    // The former password has to fail as well, otherwise the new one could have been accepted
    // without replacing it.
    EXPECT_FALSE(ben_rows::login(db(), 9999, "Anna", "Geheim1")->ok);

    // A new name also needs the password, its confirmation and the old password.
    type(form.get(), "txtBenutzername", "Anne");
    dialogs.expectMessage("Angaben nicht vollständig.", kVerwalten);
    click(form.get(), "cmdSpeichern");
    EXPECT_EQ(userCount(9999), 2);
    // storedPassword gives an empty string for a user who does not exist, as the deletion test
    // shows. A value under "Anna" therefore means that the rename was not stored.
    EXPECT_FALSE(storedPassword(9999, "Anna").isEmpty());
}

TEST_F(UsersForm, PlainPasswordIsCheckedAsOldPasswordAndReplacedByAHash) {
    select(1);
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtBenutzername")->text(), "Bert");
    typeAll(QString(), "Sicher3", "Sicher3", "Klartext");
    click(form.get(), "cmdSpeichern");
    const QString stored = storedPassword(9999, "Bert");
    EXPECT_TRUE(password::isHashed(stored));
    EXPECT_TRUE(password::matches("Sicher3", stored));
}

TEST_F(UsersForm, DeleteAsksAndRemovesOnlyOnOk) {
    // The third argument is the answer given to the question. After Cancel no second message is
    // expected and both users must remain.
    dialogs.expectMessage("Benutzer wirklich löschen?", kVerwalten, ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    click(form.get(), "cmdLoeschen");
    EXPECT_EQ(userCount(9999), 2);

    dialogs.expectMessage("Benutzer wirklich löschen?", kVerwalten, ui::Answer::Ok);
    dialogs.expectMessage("Benutzer gelöscht.", kVerwalten).withIcon(ui::Icon::Information);
    click(form.get(), "cmdLoeschen");
    EXPECT_EQ(userCount(9999), 1);
    // Anna was the current row when the form opened, so she is the one deleted; Bert is the one
    // left in the count.
    EXPECT_EQ(storedPassword(9999, "Anna"), QString());
    EXPECT_EQ(userCount(12), 1);
}

TEST_F(UsersForm, CloseAsksForAChangedRow) {
    // A complete and valid change that is left unsaved, so that a later Yes can store it without a
    // further message.
    typeAll(QString(), "Neu2", "Neu2", "Geheim1");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
    click(form.get(), "cmdSchliessen");
    EXPECT_FALSE(form->released());

    // The end of the run closes forms through the same check.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    // close() reports whether the widget was closed. False shows that Cancel holds the form open
    // on this path too, not just behind the button.
    EXPECT_FALSE(form->close());

    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    click(form.get(), "cmdSchliessen");
    EXPECT_TRUE(form->released());
    EXPECT_TRUE(ben_rows::login(db(), 9999, "Anna", "Neu2")->ok);
}

TEST_F(UsersForm, EmptiedFieldsCountAsUnchangedAndClosingCanAlwaysDiscard) {
    const QString before = storedPassword(9999, "Anna");
    // Typed into and emptied again: the form closes without a question or a password check.
    type(form.get(), "txtKennwort", "x");
    type(form.get(), "txtBestaetigung", "x");
    type(form.get(), "txtKennwort", "");
    type(form.get(), "txtBestaetigung", "");
    // The name is changed and typed back. No question is expected afterwards, so a row that ends
    // up equal to its stored state counts as unchanged, however much was typed in between.
    type(form.get(), "txtBenutzername", "Annika");
    type(form.get(), "txtBenutzername", "Anna");
    click(form.get(), "cmdSchliessen");
    EXPECT_TRUE(form->released());
    EXPECT_EQ(storedPassword(9999, "Anna"), before);

    // An incomplete change: the question comes first; Yes runs the check and keeps the form open,
    // No throws the change away and closes.
    FrmBen again(db(), 9999);
    ASSERT_TRUE(again.ok());
    again.show();
    type(&again, "txtBenutzername", "Anne");
    type(&again, "txtKennwort", "Neu2");
    // Two messages for one click: Yes starts the save, and the save is refused because the
    // confirmation and the old password are missing. The form must then stay open with the change
    // still pending, which the No below discards.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Angaben nicht vollständig.", kVerwalten);
    click(&again, "cmdSchliessen");
    EXPECT_FALSE(again.released());
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    click(&again, "cmdSchliessen");
    EXPECT_TRUE(again.released());
    EXPECT_EQ(storedPassword(9999, "Anna"), before);
    EXPECT_EQ(userCount(9999), 2);
}

} // namespace
