// Passwords in their stored form, the login against the users table, and the login form.
#include "AreaUsersFixture.h"

#include "frame/frm_login.h"
#include "platform/IniFile.h"
#include "ui/FormRegistry.h"

#include <QRegularExpression>
#include <QTimer>

using namespace frame;
using namespace app;

namespace {

// Tests the password functions, the login against the table, and the real login form opened by the
// application under its registered name.
class Login : public vtest::AreaUsersTest {
protected:
    void SetUp() override {
        AreaUsersTest::SetUp();
        firstStart();
        // doformreturnvalue opens forms by name, so the real form has to be registered under the
        // name that the tests ask for.
        ui::FormRegistry::instance().registerForm(QStringLiteral("frmLogin"), make_frmLogin);
    }
    // Runs the login form of the area through the registry; `attempts` are typed in turn, each
    // followed by "OK"; without a matching one the form is cancelled.
    std::optional<QVariant> runLogin(int bid, const std::vector<std::pair<QString, QString>>& attempts,
                                     QString* caption = nullptr) {
        // doformreturnvalue does not return until the form has ended, so the typing is scheduled
        // first and runs once the event loop of the form is running. The attempts are captured by
        // copy; caption points to a variable of the caller, which outlives the call.
        QTimer::singleShot(0, [=] {
            auto* form =
                qobject_cast<FrmLogin*>(ui::FormRegistry::instance().find(QStringLiteral("frmLogin")));
            ASSERT_NE(form, nullptr);
            if (caption)
                *caption = form->windowTitle();
            for (const auto& [name, pw] : attempts) {
                type(form, "txtBenutzer", name);
                type(form, "txtKennwort", pw);
                click(form, "cmdOK");
                // An accepted login hides the form, and the remaining attempts are skipped.
                if (!form->isVisible())
                    return;
            }
            // Without this the call would go on waiting for the form after the last wrong attempt.
            click(form, "cmdAbbrechen");
        });
        return app().doformreturnvalue(QStringLiteral("frmLogin"), {bid});
    }
};

TEST_F(Login, StoredFormIsSaltedSelfDescribingPbkdf2WithTheFullCount) {
    // Sets the full iteration count for the scope of this test, as the stored text has to show
    // 200000.
    password::ScopedIterations real(password::kDefaultIterations);
    const QString stored = password::hash(QStringLiteral("Geheim1"));
    // Four parts separated by dollar signs: method, count, salt and hash. The 32 bytes of a
    // SHA-256 result take 44 characters in Base64.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^pbkdf2-sha256\\$200000\\$[A-Za-z0-9+/=]{24}\\$[A-Za-z0-9+/=]{44}$"))
                    .match(stored)
                    .hasMatch())
        << stored.toStdString();
    EXPECT_GE(password::iterationsOf(stored), 200000);
    EXPECT_TRUE(password::matches(QStringLiteral("Geheim1"), stored));
    // Same password, other salt; the stored count decides how a value is checked.
    const QString other = password::hash(QStringLiteral("Geheim1"), 1000);
    // Section 2, counted from zero, is the salt. It has to differ although the password is the
    // same.
    EXPECT_NE(other.section('$', 2, 2), stored.section('$', 2, 2));
    EXPECT_FALSE(password::matches(QStringLiteral("Geheim2"), other));
    // A plain value is no hash, neither is a damaged one.
    EXPECT_FALSE(password::isHashed(QStringLiteral("Geheim1")));
    // With four characters cut off, the last part has 40 instead of 44, so the value is no longer
    // taken for a hash.
    EXPECT_FALSE(password::isHashed(other.left(other.size() - 4)));
    EXPECT_FALSE(password::matches(QString(), other));
}

TEST_F(Login, NamesAndPasswordsMatchExactlyCaseSensitivelyAndTrimmed) {
    addUser(12, "Anna", "Geheim1");
    addUser(12, "anna", "klein");
    addUser(12, "Bert", "Klartext", true);
    addUser(13, "Carl", "Fremd1");
    // Outer blanks are ignored, but case and length count. "Anna" and "anna" are two users with
    // their own passwords, so one must not get in with that of the other.
    const struct {
        const char* name;
        const char* pw;
        bool ok;
    } cases[] = {
        {"Anna", "Geheim1", true},  {"  Anna ", " Geheim1  ", true}, {"anna", "klein", true},
        {"anna", "Geheim1", false}, {"ANNA", "Geheim1", false},      {"Anna", "geheim1", false},
        {"Ann", "Geheim1", false},  {"Anna", "Geheim", false},       {"Anna", "", false},
        {"", "Geheim1", false},     {"Bert", "Klartext", true},      {"Bert", "Klar", false},
        {"Carl", "Fremd1", false}, // a user of another area
    };
    for (const auto& c : cases) {
        auto r = ben_rows::login(db(), 12, QString::fromUtf8(c.name), QString::fromUtf8(c.pw));
        // The outer ok tells whether the query worked, the inner one whether the pair was
        // accepted. A wrong password is a normal answer, not an error.
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->ok, c.ok) << c.name << " / " << c.pw;
    }
}

TEST_F(Login, PlainPasswordLogsInOnceAndIsReplacedByItsHash) {
    addUser(12, "Bert", "Klartext", true);
    auto wrong = ben_rows::login(db(), 12, "Bert", "klartext");
    ASSERT_TRUE(wrong.ok());
    EXPECT_FALSE(wrong->ok);
    // A failed attempt must leave the plain value alone; otherwise a wrong entry could become the
    // password.
    EXPECT_EQ(storedPassword(12, "Bert"), "Klartext");

    auto first = ben_rows::login(db(), 12, "Bert", "Klartext");
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first->ok);
    EXPECT_TRUE(first->rehashed);
    const QString stored = storedPassword(12, "Bert");
    EXPECT_TRUE(password::isHashed(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Klartext"));

    auto second = ben_rows::login(db(), 12, "Bert", "Klartext");
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second->ok);
    EXPECT_FALSE(second->rehashed);
    // The second login must not hash again: a new salt would change the stored text.
    EXPECT_EQ(storedPassword(12, "Bert"), stored);
}

TEST_F(Login, FormRefusesAWrongPairStaysOpenAndAnswersTrueForTheRightOne) {
    addUser(12, "Anna", "Geheim1");
    // Two messages for the two wrong pairs. The third pair is accepted in spite of the blank after
    // "Anna".
    dialogs.expectMessage("Benutzer oder Kennwort fehlerhaft.", "Anmelden").withIcon(ui::Icon::Information);
    dialogs.expectMessage("Benutzer oder Kennwort fehlerhaft.", "Anmelden");
    QString caption;
    const auto answer =
        runLogin(12, {{"Anna", "geheim1"}, {"Ann", "Geheim1"}, {"Anna ", "Geheim1"}}, &caption);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QVariant(true));
    EXPECT_EQ(caption, "Anmelden für Bereich 12");
}

TEST_F(Login, FormCancelledAnswersFalseAndEscapeDoesNotEndIt) {
    addUser(12, "Anna", "Geheim1");
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<FrmLogin*>(ui::FormRegistry::instance().find(QStringLiteral("frmLogin")));
        ASSERT_NE(form, nullptr);
        // Neither Escape nor the window system may end the form; the cancel button does, and it
        // gives false rather than no answer.
        form->reject(); // Escape
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->close()); // the window system
        click(form, "cmdAbbrechen");
    });
    const auto answer = app().doformreturnvalue(QStringLiteral("frmLogin"), {12});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QVariant(false));
}

TEST_F(Login, AreaWithoutUsersGetsTheDefaultUserWithTheInitialPasswordSetting) {
    // Default setting.
    EXPECT_EQ(runLogin(14, {{"zorv", "zorv"}}), QVariant(true));
    EXPECT_EQ(userCount(14), 1);
    EXPECT_TRUE(password::isHashed(storedPassword(14, "zorv")));

    // The installation's setting, also in the stored form.
    platform::IniFile ini(homeFile(kSettingsFile));
    ASSERT_TRUE(ini.write(kSettingsSection, kInitialPasswordKey, QStringLiteral("Start!2024")));
    // Uses a fresh area each time, because the setting is read when the default user is created;
    // area 14 already has one.
    EXPECT_EQ(runLogin(15, {{"zorv", "Start!2024"}}), QVariant(true));
    // A setting that is already a hash is taken over as it is. Hashed a second time, it would not
    // match "Gehasht9".
    ASSERT_TRUE(ini.write(kSettingsSection, kInitialPasswordKey, password::hash(QStringLiteral("Gehasht9"))));
    EXPECT_EQ(runLogin(16, {{"zorv", "Gehasht9"}}), QVariant(true));

    // An area with a user gets no default user.
    addUser(17, "Anna", "Geheim1");
    dialogs.expectMessage("Benutzer oder Kennwort fehlerhaft.", "Anmelden");
    // The password fits the setting, but area 17 has a user of its own, so no zorv was created;
    // the form refuses the pair and is then cancelled.
    EXPECT_EQ(runLogin(17, {{"zorv", "Gehasht9"}}), QVariant(false));
    EXPECT_EQ(userCount(17), 1);
}

} // namespace
