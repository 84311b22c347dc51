// The legacy import from the predecessor's Access databases, called by name as the program wires
// it, over the ODBC stand-in: the transfer of each target for both kinds, the completion, the users,
// the version check, and that every refusal or failure leaves the area as it was.
#include "exchange/legacy_fixture.h"

#include "app/presence.h"
#include "common/OtherProgram.h"
#include "exchange/legacy_import.h"
#include "frame/ben_table.h"
#include "frame/password_hash.h"
#include "platform/Odbc.h"
#include "ui/Status.h"

#include <QFile>

namespace xtest {
namespace {

using engine::Value;

// The status text after a refusal as well as after a failure; the two differ in their dialog, not
// here.
const QString kFehler = QStringLiteral("Ein Fehler ist aufgetreten. Daten nicht importiert...");

// One query and the rows it has to give. The columns of a row are joined by "|": an empty text
// leaves nothing between two bars, while a null shows as NULL.
struct Expect {
    const char* what;
    const char* query;
    QStringList rows;
};

class LegacyImport : public LegacyTest {
protected:
    // The trace puts the case's name on a failure, and EXPECT lets the remaining tables be checked
    // after a wrong one.
    void expectRows(const std::vector<Expect>& cases) {
        for (const Expect& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(rows(QString::fromUtf8(c.query)), c.rows);
        }
    }
    // Has to be called before the import, as the dialog is answered while the import runs.
    void expectImported() {
        dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"))
            .withIcon(ui::Icon::Information);
    }
};

TEST_F(LegacyImport, KindMTransfersEveryTargetAndCompletesTheArea) {
    // The area gets a user "zorv" before the import, so the source's user of that name meets an
    // existing one.
    ASSERT_TRUE(frame::ben_rows::ensureDefaultUser(db(), kBid, QStringLiteral("zorv")).ok());
    expectImported();
    EXPECT_EQ(importAccess(), QVariant(true));
    // The closing text stays in the status bar after the dialog is gone, and it differs from the
    // dialog's by its dots.
    EXPECT_EQ(ui::Status::messageText(), QStringLiteral("Daten importiert..."));

    // The tables are read together because their keys must agree. The member with number 102 is
    // the plainest example: without an association number and with internal number 2 it becomes
    // UB-2, and its contacts and age classes carry UB-2 as well. Not every target is cut down to
    // the imported members: the competition data keep KQ0000000103, which no member has.
    expectRows({
        // Sex in capitals and the salutation from it; a null title or birthplace is empty; the
        // member without association number is numbered from its internal number; the source row
        // without row key gives no member; with the dues option off the source's dues code stays.
        {"members",
         "SELECT mid, mnr, mkqnr, anrede, titel, geschlecht, gebort, beitragid, coalesce(austritt, 'NULL'), "
         "einzdat, einzdat1, status, bankeinzug, blz FROM area.mitgl ORDER BY mid",
         {"1|101|KQ0000000101|Herr|Dr.|M||2|NULL|2009-01-15||1|1|62250030",
          "2|102|UB-2|Frau||W|Öhringen|1|NULL|NULL||1|1|62250030",
          "3|104|KQ0000000104|Frau||||NULL|2008-12-31|NULL||1|0|NULL"}},
        {"competition data",
         "SELECT mkqnr, passnr, wkpass, klassenent, akwahl_j, wk_aktiv FROM area.mitglwk ORDER BY rowid",
         {"KQ0000000101|P-101|1|1|2009|1", "KQ0000000103|NULL|0|0|NULL|0", "KQ0000000104|NULL|0|0|NULL|0"}},
        // The membership whose number belongs to no member is gone, so is the one without key.
        {"memberships",
         "SELECT mkqnr, venr, eindat, status, stve, mibuch, coalesce(ausdat, 'NULL') FROM area.mitglve",
         {"KQ0000000101|0815|1990-01-01|A|1|1|NULL", "KQ0000000104|0816|2001-04-01|P|0|0|2008-12-31"}},
        // Postcodes from the members' triples, each once.
        {"postcodes",
         "SELECT plz, plzort, la FROM area.plz ORDER BY plzid",
         {"6020|Innsbruck|A", "74000|Nirgendwo|D", "74523|Schwäbisch Hall|D"}},
        // Of two names for one bank code the first in order wins.
        {"banks",
         "SELECT blz, bank FROM area.blz ORDER BY rowid",
         {"11111111|Geisterbank", "62250030|Kreissparkasse"}},
        // One contact row per non-blank value and type, for members that were imported.
        {"contacts",
         "SELECT mkqnr, telbez_id, tel_email FROM area.mitgltel ORDER BY id",
         {"KQ0000000101|1|0791 1", "UB-2|1|07941 2", "UB-2|2|07941 22", "KQ0000000101|5|hans@example.org",
          "KQ0000000104|7|0170 4"}},
        // The class decision keeps the chosen class only; the disabled member's own class is added
        // as her only chosen class.
        {"age classes",
         "SELECT mkqnr, akprim, hauptak, wahlak FROM area.mitglak ORDER BY mkqnr, akprim",
         {"KQ0000000101|3000M|1|0", "KQ0000000101|4000M|0|1", "UB-2|4100W|1|0", "UB-2|9000B|0|1"}},
        {"age class table",
         "SELECT ak, akprim, akgrp, akbogen, akent FROM area.ak ORDER BY rowid",
         {"10|1000M|0|0|0", "11|1100W|0|0|0", "30|3000M|0|0|1", "31|3100W|0|0|0", "40|4000M|0|0|0",
          "41|4100W|0|0|0", "90|9000B|0|0|0"}},
        {"honours",
         "SELECT eh, ehbez, vb, ehjahr, coalesce(ehukbez, 'NULL') FROM area.eh ORDER BY rowid",
         {"10|Ehrennadel Silber|ZORV|10|für 10 Jahre Treue", "11|Ehrenkreuz|DSB|25|NULL",
          "12|Verdienstnadel|ZORV|5|NULL"}},
        {"members' honours", "SELECT mkqnr, eh, ehjahr FROM area.mitgleh", {"KQ0000000101|10|2005"}},
        {"offices",
         "SELECT venr, fkt, mkqnr, orgebene, aktiv FROM area.mitglfkt",
         {"0815|1|KQ0000000101|VE|1"}},
        {"office catalogue",
         "SELECT fkt, bez, orgebene FROM area.fkt ORDER BY rowid",
         {"1|Schützenmeister|VE", "2|Kreiskassier|KR"}},
        {"start permissions",
         "SELECT mkqnr, venr, dz, dzpass, dzwk, dzfreigabe FROM area.mitgldz",
         {"KQ0000000101|0815|1.10|1|1|0"}},
        {"leagues",
         "SELECT mkqnr, venr, li, lidz, wkjahr, eintragdat FROM area.mitglli",
         {"KQ0000000101|0815|1|11|2009|2008-10-01"}},
        {"federations", "SELECT vb FROM area.vb", {"ZORV"}},
        {"clubs",
         "SELECT venr, kurzbez1, kurzbez2, ort, sk, sb FROM area.lvve ORDER BY rowid",
         {"0815|SVM|SV Mühlbach|Schwäbisch Hall|12|3", "0816||BSC Öhringen|NULL|NULL|NULL"}},
        {"own club",
         "SELECT venr, kurzbez1, gruend1, blz, bank, bankeinz, eigenst, veap, aendat FROM area.ve",
         {"0815||1921|62250030|Sparkasse Hall|1|1|7|2009-01-02"}},
        {"venues", "SELECT ve, bez, plzid, telefon FROM area.wkort", {"0815|Schießstand Mühlbach|1|0791 5"}},
        {"weapons", "SELECT wid, wart, mid, uid, wanschdat FROM area.wa", {"1|Luftgewehr|1|1|2001-02-03"}},
        {"lenders", "SELECT uid, uname2, uort FROM area.ueb", {"1|Huber|Schwäbisch Hall"}},
        {"status", "SELECT status, statusbez FROM area.status", {"1|Mitglied"}},
        {"contact kinds",
         "SELECT id, bezeichn FROM area.telbez ORDER BY id",
         {"1|Telefon (P)", "2|Telefon (D)", "3|Fax (P)", "4|Fax (D)", "5|EMail (P)", "6|EMail (D)",
          "7|Mobil (P)", "8|Mobil (D)", "9|Internetseite"}},
        {"districts",
         "SELECT sb, sbbez FROM area.sb ORDER BY sb",
         {"1|Bezirk - 1", "2|Bezirk - 2", "3|Bezirk - 3", "4|Bezirk - 4", "5|Bezirk - 5"}},
        {"circles", "SELECT sk, skbez, sb FROM area.sk", {"12|Kreis Hall|3"}},
        {"levels",
         "SELECT orgebene, bez FROM area.org ORDER BY rowid",
         {"VE|Verein", "KR|Kreis", "BE|Bezirk", "LV|Landesverband"}},
        {"groups",
         "SELECT grp_id, grp_bez FROM area.grp ORDER BY grp_id",
         {"1|Verein", "2|Kreis", "3|Bezirk", "4|Landesverband", "5|DSB", "6|BSB", "7|Sonstige"}},
        {"addresses",
         "SELECT adresse, grp_id FROM area.adr ORDER BY adr_id",
         {"<Bearbeite mich>|1", "<Bearbeite mich>|2", "<Bearbeite mich>|3", "<Bearbeite mich>|4",
          "<Bearbeite mich>|5", "<Bearbeite mich>|6", "<Bearbeite mich>|7"}},
        {"no dues rates without the option", "SELECT count(*) FROM area.beitrag", {"0"}},
        {"competition year", "SELECT o_wkjahr FROM main.user WHERE o_bid = 4712", {"2009"}},
        // The transfer views are gone; the data source stays registered.
        {"views", "SELECT count(*) FROM area._remote_views", {"0"}},
    });
    // The year goes to two places, the area's row in `user` and the running program. Both held
    // another year, 2024, before the import.
    EXPECT_EQ(app().nwkjahr, 2009);
    EXPECT_TRUE(platform::Odbc::userDataSourceExists(exchange::kDsnAccess));
    // The second data source belongs to the program database, which is needed only for the dues
    // rates, and that option is off here.
    EXPECT_FALSE(platform::Odbc::userDataSourceExists(exchange::kDsnProgramm));
}

TEST_F(LegacyImport, UsersAreBoundToTheOpenAreaAndKeepOnlyAHashOfTheirPassword) {
    ASSERT_TRUE(frame::ben_rows::ensureDefaultUser(db(), kBid, QStringLiteral("zorv")).ok());
    // Kept for the comparison after the run: an import that replaced the existing user would
    // change the stored hash even if the name stayed.
    const QString before = value("SELECT b_kwort FROM main.ben WHERE b_name = 'zorv'").toText();
    expectImported();
    ASSERT_EQ(importAccess(), QVariant(true));

    // "zorv" (the area has it) and the second "Kassier" are not taken again; the row without key
    // gives no user; none keeps the source's user number.
    EXPECT_EQ(rows("SELECT o_bid, b_name FROM main.ben WHERE o_bid <> 4711 ORDER BY rowid"),
              (QStringList{"4712|zorv", "4712|Kassier"}));
    // The area's own "zorv" keeps the password it had; the source's user of that name does not
    // overwrite it.
    EXPECT_EQ(value("SELECT b_kwort FROM main.ben WHERE b_name = 'zorv'").toText(), before);
    const QString stored = value("SELECT b_kwort FROM main.ben WHERE b_name = 'Kassier'").toText();
    // The source holds the password readable, so both are checked: that the stored text has the
    // form of a hash and that the password is not part of it.
    EXPECT_TRUE(frame::password::isHashed(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("geheim1")));
    // The source has two users named "Kassier". The first one's password opens the login and the
    // second one's does not, which shows whose row was taken.
    for (const auto& [password, ok] : {std::pair{"geheim1", true}, std::pair{"zweites", false}}) {
        auto login =
            frame::ben_rows::login(db(), kBid, QStringLiteral("Kassier"), QString::fromLatin1(password));
        // login.ok() tells that the lookup ran, login->ok that the password was accepted. Without
        // the first check the second would read a result that is not there.
        ASSERT_TRUE(login.ok());
        EXPECT_EQ(login->ok, ok) << password;
    }
}

TEST_F(LegacyImport, DuesRatesComeFromTheProgramDatabaseWhenTheOptionIsOn) {
    expectImported();
    ASSERT_EQ(importAccess({{"optBeitrag", 1}, {"txt_prg_file", source()}}), QVariant(true));
    EXPECT_TRUE(platform::Odbc::userDataSourceExists(exchange::kDsnProgramm));
    // Each member's amounts are looked up by the rate number: UB-2 has rate 1 and gets 255000, the
    // member with rate 2 gets 600000 in both columns. A member without a rate keeps nulls and not
    // zeros.
    expectRows({
        {"rates (a blank name gives none)",
         "SELECT id, bid, bezeichn, betrag FROM area.beitrag ORDER BY id",
         {"1|1|Jugend|255000", "2|2|Erwachsene|600000"}},
        {"members' rates",
         "SELECT mkqnr, beitragid, beitrag, betragges FROM area.mitgl ORDER BY mid",
         {"KQ0000000101|2|600000|600000", "UB-2|1|255000|255000", "KQ0000000104|NULL|NULL|NULL"}},
    });
}

TEST_F(LegacyImport, KindVTransfersTheAssociationsExport) {
    expectImported();
    // The kind is given as a small letter here and as a capital in the version test; both are
    // accepted.
    ASSERT_EQ(importAccess({{"_importtyp", "v"}}), QVariant(true));
    // Differences to kind M that are easy to miss: the association number also serves as the
    // member's own number, office 2 stands at level VE where kind M keeps it at KR, and the
    // competition year 2010 comes with the export information.
    expectRows({
        // The association's entry date is the club entry date; no leaving date, bank data or dues.
        {"members",
         "SELECT mid, mnr, mkqnr, anrede, titel, geschlecht, eintritt, eintrzorv, austritt, bankeinzug, "
         "kontonr, "
         "blz, bankinh, beitragid, zahler, markiert FROM area.mitgl ORDER BY mid",
         {"1|KQ0000000201|KQ0000000201|Frau||W|1999-01-01|1999-01-01||0||||0|0|0",
          "2|KQ0000000202|KQ0000000202|Herr|Prof.|M|2005-03-01|2005-03-01||0||||0|0|1"}},
        {"offices at club level",
         "SELECT venr, fkt, mkqnr, orgebene FROM area.mitglfkt",
         {"0816|2|KQ0000000202|VE"}},
        {"office catalogue", "SELECT fkt, bez, orgebene FROM area.fkt", {"2|Kreiskassier|VE"}},
        {"own clubs", "SELECT venr, veap FROM area.ve ORDER BY rowid", {"0815|0", "0816|0"}},
        {"banks of the clubs", "SELECT blz, bank FROM area.blz", {"62250030|Bank Öhringen"}},
        {"honours without certificate text",
         "SELECT eh, vb, coalesce(ehukbez, 'NULL') FROM area.eh",
         {"10|ZORV|NULL"}},
        {"postcodes", "SELECT plz, plzort, la FROM area.plz", {"74613|Öhringen|D"}},
        {"age classes",
         "SELECT mkqnr, akprim, hauptak, wahlak FROM area.mitglak ORDER BY mkqnr, akprim",
         {"KQ0000000201|3100W|1|1", "KQ0000000202|1000M|1|1"}},
        {"contacts",
         "SELECT mkqnr, telbez_id, tel_email FROM area.mitgltel ORDER BY id",
         {"KQ0000000202|1|07941 8", "KQ0000000201|3|07941 9", "KQ0000000201|5|anna@example.org"}},
        {"memberships",
         "SELECT mkqnr, venr FROM area.mitglve ORDER BY rowid",
         {"KQ0000000201|0816", "KQ0000000202|0816"}},
        {"competition year", "SELECT o_wkjahr FROM main.user WHERE o_bid = 4712", {"2010"}},
    });
}

TEST_F(LegacyImport, AWrongVersionIsRefusedAndLeavesTheAreaAsItWas) {
    // Each case changes the source, runs the import and puts the source back, so the cases share
    // one area and still do not depend on each other's changes.
    struct Case {
        const char* what;
        // "SELECT 1" leaves the source as it is, for the cases where only the chosen option is
        // wrong.
        const char* change; // SQL on the stand-in
        const char* kind;
        // Passed as optImpBereich, the level of the organisation that imports. The export
        // information has to name the same level: with 'VE' in it option 2 is refused, and with
        // 'KR' option 2 passes.
        int option;
        const char* message; // empty: the version passes
    };
    // The two kinds check different tables and have their own wording, so a mix-up of the checks
    // would show in the message.
    const char* wrongM = "Die Daten die importiert werden sollen entsprechen nicht der erwarteten Version.";
    const char* wrongV = "Die Importdaten entsprechen nicht der erwarteten Version.";
    // The case that passes has to be the last. It leaves two members in the area, and an area with
    // members refuses any further import before the version is looked at.
    const Case cases[] = {
        {"an older version", "UPDATE tblVersion SET DtaVersion = '02.11'", "M", 1, wrongM},
        {"an empty version table", "DELETE FROM tblVersion", "M", 1, wrongM},
        {"a circle's export for a club", "SELECT 1", "V", 2, wrongV},
        {"a club's level for a district", "SELECT 1", "V", 3, wrongV},
        {"an empty export information", "DELETE FROM ImportInfo", "V", 1, wrongV},
        {"a circle's export for a circle", "UPDATE ImportInfo SET exportbereich = 'KR'", "V", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside sourceSql() ends only that function. The wrapper stops the test as
        // well, which would otherwise run the case on an unchanged source.
        ASSERT_NO_FATAL_FAILURE(sourceSql(QString::fromUtf8(c.change)));
        // Taken after the source was changed and before the import, so a difference can only come
        // from the run.
        const QStringList before = snapshot();
        if (*c.message)
            dialogs.expectMessage(QString::fromUtf8(c.message), QStringLiteral("Import"))
                .withIcon(ui::Icon::None);
        else
            expectImported();
        // The result is true for a refused version too. It does not tell whether data came in; the
        // dialog and the status text do.
        EXPECT_EQ(importAccess({{"_importtyp", c.kind}, {"optImpBereich", c.option}}), QVariant(true));
        // Checked in each round, so that a dialog that did not appear is reported under its own
        // case and is not carried into the next.
        dialogs.verifyAllConsumed();
        if (*c.message) {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(ui::Status::messageText(), kFehler);
            // The version is read through the data source, so it is registered by the time of the
            // refusal, and it stays.
            EXPECT_TRUE(platform::Odbc::userDataSourceExists(exchange::kDsnAccess));
        } else {
            EXPECT_EQ(value("SELECT count(*) FROM area.mitgl").toInt(), 2);
        }
        // Both tables are emptied and filled again, whichever of them the case had changed.
        // sqlite3_exec() runs all the statements of the text one after another.
        ASSERT_NO_FATAL_FAILURE(
            sourceSql(QStringLiteral("DELETE FROM tblVersion; INSERT INTO tblVersion VALUES "
                                     "('02.12.0003'); DELETE FROM ImportInfo; INSERT INTO "
                                     "ImportInfo VALUES ('VE', 2010)")));
    }
}

TEST_F(LegacyImport, AFailureInTheMiddleOfTheTransferLeavesTheAreaAsItWas) {
    ASSERT_TRUE(frame::ben_rows::ensureDefaultUser(db(), kBid, QStringLiteral("zorv")).ok());
    // The memberships are transferred after the clubs, the users and the members.
    sourceSql("ALTER TABLE Mitgliedschaften DROP COLUMN MTAktuell");
    // Taken after the column was dropped. The user "zorv" is already in it, so changes to `ben`
    // would be noticed as well as those in the area's tables.
    const QStringList before = snapshot();
    // Only the telling part of the message is compared: it has to name the column and its table.
    dialogs.expectMessage({}, QStringLiteral("Fehler"))
        .textContaining(QStringLiteral("Die Spalte MTAktuell fehlt in der Tabelle Mitgliedschaften"));
    EXPECT_EQ(importAccess(), QVariant(true));
    // By the time the memberships fail, other tables have been filled. An equal snapshot shows
    // that those rows are gone again too, including the ones in the main database.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ui::Status::messageText(), kFehler);
    // The year held by the program is not part of the snapshot and is checked on its own; a
    // completed run of this kind sets it to 2009.
    EXPECT_EQ(app().nwkjahr, 2024);
    // The error dialog must not be followed by the success message, so all dialogs shown during
    // the test are searched for it.
    for (const vtest::ShownDialog& shown : dialogs.shown())
        EXPECT_NE(shown.text, QStringLiteral("Daten importiert."));
}

TEST_F(LegacyImport, BadInputIsRefusedWithItsMessageAndChangesNothing) {
    const QString missing = homeFile(QStringLiteral("Altdaten/DATEN07/fehlt.mdb"));
    const QString semicolon = homeFile(QStringLiteral("Altdaten/DATEN07/a;UID=admin.mdb"));
    // The file is copied to the odd path so that it exists. Otherwise the refusal could come from
    // the missing file and would prove nothing about the path.
    ASSERT_TRUE(QFile::copy(source(), semicolon));
    // Both connection errors start with this line and differ in the reason that follows.
    const QString verbindung = QStringLiteral("Verbindung zur Datenbank konnte nicht aufgebaut werden.\n");
    struct Case {
        const char* what;
        QVariantMap values;
        QString message;
        QString caption;
    };
    // The blank path is two spaces, so a path counts as given only if something is left after
    // trimming. In the last case the member database is fine, and the empty program path matters
    // only because the dues option is on.
    const Case cases[] = {
        {"no database", {{"txt_file", "  "}}, "Import-Datenbank nicht angegeben.", "Datenimport"},
        {"a missing file",
         {{"txt_file", missing}},
         verbindung + QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(missing),
         "Import Daten"},
        {"a path that would open another attribute",
         {{"txt_file", semicolon}},
         verbindung +
             QStringLiteral("Der Pfad der Datenbankdatei \"%1\" enthält unzulässige Zeichen.").arg(semicolon),
         "Import Daten"},
        {"dues without the program database",
         {{"optBeitrag", 1}, {"txt_prg_file", ""}},
         "Speicherplatz der Datei PRG_A20.MDB nicht angegeben.",
         "Datenimport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        // The caption is part of the check: incomplete input is reported under "Datenimport", a
        // failed connection under "Import Daten".
        dialogs.expectMessage(c.message, c.caption);
        // True again, as for a wrong version, although nothing was imported.
        EXPECT_EQ(importAccess(c.values), QVariant(true));
        dialogs.verifyAllConsumed();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ui::Status::messageText(), kFehler);
    }
    // In a connection string a semicolon ends one attribute and begins the next, so
    // "a;UID=admin.mdb" would be split into a path and a user name. The registered path must not
    // contain one.
    EXPECT_FALSE(
        platform::Odbc::userDataSourceAttribute(exchange::kDsnAccess, QStringLiteral("DBQ")).contains(u';'));
}

TEST_F(LegacyImport, AnAreaWithMembersIsRefusedBeforeAnything) {
    // One member is enough for the refusal; the other tables of the area play no part in this
    // case.
    sql("INSERT INTO area.mitgl (mkqnr, fname) VALUES ('KQ1', 'Erster')");
    const QStringList before = snapshot();
    dialogs
        .expectMessage(QStringLiteral("Import kann nicht auf vorhandene Daten erfolgen."),
                       QStringLiteral("Import"))
        .withIcon(ui::Icon::None);
    // This refusal returns false, unlike those for a bad version, bad input or another program in
    // the area, which return true.
    EXPECT_EQ(importAccess(), QVariant(false));
    EXPECT_EQ(snapshot(), before);
    // No data source is registered, which shows that the members are counted before the source
    // database is touched.
    EXPECT_FALSE(platform::Odbc::userDataSourceExists(exchange::kDsnAccess));
}

TEST_F(LegacyImport, AnotherProgramInTheAreaRefusesTheImport) {
    vtest::OtherProgram other;
    ASSERT_TRUE(other.ok());
    // The other side is told which presence file belongs to the open area before it enters. Each
    // command is answered with "ok", and waiting for that answer makes sure it is in the area
    // before the import starts.
    ASSERT_EQ(other.send("area " + app::presenceFileOf(app().aktdb)), "ok");
    ASSERT_EQ(other.send("enter"), "ok");
    const QStringList before = snapshot();
    dialogs.expectMessage(QStringLiteral("Import nicht möglich.\n") + app::kBereichAndererArbeitsplatz,
                          QStringLiteral("Import"));
    // A true result here as well; the message and the unchanged snapshot are what show the
    // refusal.
    EXPECT_EQ(importAccess(), QVariant(true));
    EXPECT_EQ(snapshot(), before);
    // The other program is noticed before the connection is set up, so no data source is left
    // behind.
    EXPECT_FALSE(platform::Odbc::userDataSourceExists(exchange::kDsnAccess));

    // Once it has left, the import runs.
    ASSERT_EQ(other.send("leave"), "ok");
    expectImported();
    EXPECT_EQ(importAccess(), QVariant(true));
    // All three members of the kind M source arrive, so the refused attempt left nothing that
    // hinders the next one.
    EXPECT_EQ(value("SELECT count(*) FROM area.mitgl").toInt(), 3);
}

TEST_F(LegacyImport, TheRunAnnouncesEachStepInOrder) {
    QStringList said;
    // The import is called directly with its parameters in place of the call by name, so that a
    // function can be handed over that collects the announcements.
    exchange::LegacyImportParams p;
    p.txt_file = source();
    p.txt_prg_file = source();
    p.optBeitrag = 1;
    p._importtyp = QStringLiteral("M");
    p.driver = odbc.sqliteDriver();
    // The lambda holds a reference to `said`, which therefore has to outlive the run.
    p.txt_aktion = [&said](const QString& text) { said << text; };
    frame::password::ScopedIterations fast(1000);
    expectImported();
    ASSERT_TRUE(exchange::ImportFromAccess20(p));
    // In alphabetical order, which is also the order of the work. The list is used twice below, so
    // a new target needs one entry here and appears in both rounds.
    const QStringList targets{"ak",      "akhg",    "as",       "beitrag", "ben",     "bengrp",  "dz",
                              "eh",      "fkt",     "la",       "li",      "lidz",    "lvve",    "mitgl",
                              "mitgldz", "mitgleh", "mitglfkt", "mitglli", "mitglve", "mitglwk", "plz",
                              "sk",      "ueb",     "user",     "vb",      "ve",      "wa",      "wkort"};
    // The program file is announced because the dues option is on. The version check comes after
    // both connections and before the first table is linked.
    QStringList expected{"Einbinden der Mitgliederdatenbank...", "Einbinden der Programmdatei...",
                         "Prüfe Version der Import-Daten..."};
    // Every table is linked before the data of the first one are transferred, which is why the two
    // rounds stand one after the other and not table by table.
    for (const QString& t : targets)
        expected << QStringLiteral("Einbinden der Tabelle ") + t.toUpper();
    for (const QString& t : targets)
        expected << QStringLiteral("Import der Daten aus Tabelle...") + t.toUpper();
    // The completion runs on the transferred rows, so it follows the last table. With the 3
    // opening texts, 28 targets in two rounds and these 14, the run makes 73 announcements.
    expected << "Setze Status in Tabelle...MITGL"
             << "Import Beitragstabelle..."
             << "Aktualisiere Beitrag in Mitgliedertabelle..."
             << "Altersklassen für Mitglieder berechnen..."
             << "Anfügen der Banken in Tabelle...BLZ"
             << "Standard-Vorbelegung in Tabelle...TELBEZ"
             << "Anfügen von Telefon / EMail... an Tabelle MITGLTEL"
             << "Import der Daten aus Tabelle...Bezirk"
             << "Bereinige Mitgliedschaften..."
             << "Aktualisiere KQ-Mitglieds-Nr..."
             << "Aktualisiere Organisationen-Tabelle..."
             << "Adressgruppen anfügen..."
             << "Vorbelegung von Adressen..."
             << "Daten importiert...";
    // The whole list is compared, so a step that is added, dropped or moved fails the test even if
    // the imported data stay the same.
    EXPECT_EQ(said, expected);
}

} // namespace
} // namespace xtest
