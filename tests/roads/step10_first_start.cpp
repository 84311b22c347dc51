// The first start on an empty working folder makes area 9999; the secretary makes it the club's
// area with its number, protects it with a password, adds a second user, and the next start asks
// for the login.
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"
#include "app/constants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

ROAD_STEP(10, "first start, club area, users, login") {
    road.dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                               QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(road.start(), app::DB_OK);
    ASSERT_TRUE(QFileInfo(road.areaFile()).isFile());
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_bid, o_nutzer, o_used FROM user")),
              QStringList{QStringLiteral("9999|VE|1")});

    // "Datenbank" > "Bereich bearbeiten": the club's number and name, the password protection.
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Bereich bearbeiten")}));
    QWidget* opt = road.form(QStringLiteral("frmopt"));
    ASSERT_NE(opt, nullptr);
    road.type(opt, QStringLiteral("ebereich"), QStringLiteral("SV Tell Holzhausen"));
    auto* kind = road.child<QComboBox>(opt, QStringLiteral("lstNutzer"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->currentData().toString(), QStringLiteral("VE"));
    road.type(opt, QStringLiteral("eanwNr"), QStringLiteral("1234"));
    road.type(opt, QStringLiteral("eanwVe"), QStringLiteral("SV Tell Holzhausen e.V."));
    road.dialogs.expectMessage(QStringLiteral("Änderungen gespeichert."), QStringLiteral("Speichern"));
    road.click(opt, QStringLiteral("cmdSave"));
    EXPECT_EQ(road.global(QStringLiteral(
                  "SELECT o_bereich, o_nutzer, o_venr, o_vename FROM user WHERE o_bid = 9999")),
              QStringList{QStringLiteral("SV Tell Holzhausen|VE|1234|SV Tell Holzhausen e.V.")});
    road.dialogs.expectMessage(QStringLiteral("Bereich SV Tell Holzhausen eingebunden."),
                               QStringLiteral("Bereich wechseln"));
    road.click(opt, QStringLiteral("cmd_activate"));
    road.click(opt, QStringLiteral("cmdClose"));
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));

    // "Einstellungen" > "Benutzer": a second user beside the one the area got.
    ASSERT_TRUE(road.menu({QStringLiteral("Einstellungen"), QStringLiteral("Benutzer")}));
    QWidget* users = road.form(QStringLiteral("frmBen"));
    ASSERT_NE(users, nullptr);
    road.click(users, QStringLiteral("cmdNeu"));
    road.type(users, QStringLiteral("txtBenutzername"), QStringLiteral("Kassiererin"));
    road.type(users, QStringLiteral("txtKennwort"), QStringLiteral("Schützen1"));
    road.type(users, QStringLiteral("txtBestaetigung"), QStringLiteral("Schützen1"));
    road.click(users, QStringLiteral("cmdSpeichern"));
    road.click(users, QStringLiteral("cmdSchliessen"));
    const QStringList stored = road.global(
        QStringLiteral("SELECT b_name, substr(b_kwort, 1, 14) FROM ben WHERE o_bid = 9999 ORDER BY b_name"));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Kassiererin|pbkdf2-sha256$"),
                                   QStringLiteral("zorv|pbkdf2-sha256$")}));

    // The password protection of the area, switched on in the area's options.
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Bereich bearbeiten")}));
    opt = road.form(QStringLiteral("frmopt"));
    ASSERT_NE(opt, nullptr);
    road.child<QCheckBox>(opt, QStringLiteral("optLOGIN"))->click();
    road.dialogs.expectMessage(QStringLiteral("Änderungen gespeichert."), QStringLiteral("Speichern"));
    road.click(opt, QStringLiteral("cmdSave"));
    road.click(opt, QStringLiteral("cmdClose"));
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_login FROM user WHERE o_bid = 9999")),
              QStringList{QStringLiteral("1")});

    // The restart asks for the login: a wrong password is refused, the right one opens the area.
    road.stop();
    road.whenModal(QStringLiteral("frmLogin"), [&road](QWidget* login) {
        road.type(login, QStringLiteral("txtBenutzer"), QStringLiteral("Kassiererin"), false);
        road.type(login, QStringLiteral("txtKennwort"), QStringLiteral("Schützen2"), false);
        road.dialogs.expectMessage(QStringLiteral("Benutzer oder Kennwort fehlerhaft."),
                                   QStringLiteral("Anmelden"));
        road.click(login, QStringLiteral("cmdOK"));
        road.type(login, QStringLiteral("txtKennwort"), QStringLiteral("Schützen1"), false);
        road.click(login, QStringLiteral("cmdOK"));
    });
    ASSERT_EQ(road.start(), app::DB_OK);
    EXPECT_TRUE(road.app().ilogin);
    EXPECT_EQ(road.app().aktbereich, 9999);
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));
    EXPECT_TRUE(QFileInfo(road.dataFolder() + QStringLiteral("/SysBackup/mv9999.dbc")).isFile());
}
