// The synchronisation through its form, reached from the program's menu: a later package brings
// the first-imported area in line, keeps what the area owns and protocols every difference.
#include "exchange/abgleich_fixture.h"

#include "app/presence.h"
#include "common/OtherProgram.h"
#include "exchange/frm_abgleich.h"
#include "forms/tbl_prot.h"
#include "platform/IniFile.h"

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

namespace {

using xtest::AbgleichTest;
using xtest::TestPackage;

class Abgleich : public AbgleichTest {
protected:
    // The area of the fixture before the later package: first import, then what the club did
    // locally.
    void prepare() {
        importFirst(xtest::firstPackage());
        // Two members entered in the club: one the association now knows, one it does not.
        sql("INSERT INTO area.mitgl (mid, mkqnr, mnr, fname, vname, geboren, geschlecht, \"straße\", plz, "
            "ort, land) "
            "VALUES (3, '3', '3', 'Neu', 'Nina', '2000-02-01', 'W', 'Neuweg 3', '10115', 'Berlin', 'D'), "
            "(4, '4', '4', 'Lokal', 'Lars', '1999-09-09', 'M', 'Dorfweg 4', '10115', 'Berlin', 'D')");
        sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, status, stve) VALUES ('3', '9999', '2020-01-01', "
            "'A', 1), "
            "('4', '9999', '2021-01-01', 'A', 1), ('KQ0000000001', '1001', '1980-01-01', 'P', 0)");
        sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email) VALUES ('3', 1, '030 3')");
        sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('WBK-3', '3')");
        sql("INSERT INTO area.mitglak (mkqnr, akprim) VALUES ('4', '1000M')");
        // A club honour and a blocked discipline of the club, the chair and treasurer.
        sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES ('KQ0000000001', 300, 2015)");
        sql("INSERT INTO area.mitgldz (mkqnr, venr, dz, dzfreigabe) VALUES ('KQ0000000002', '9999', '1.11', "
            "1)");
        sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, aktiv) VALUES ('9999', 20, 'KQ0000000001', 1)");
        // The contact of a club in the directory, and a second row in the own club's table.
        sql("UPDATE area.lvve SET anrede = 'Herr', fname = 'Kontakt', vname = 'Karl', zusatz2 = 'z2', land = "
            "'D', "
            "titel = 'Dr.', internet = 'www.kontakt.de' WHERE venr = '1001'");
        sql("UPDATE area.ve SET anrede = 'Frau', sonstig = 'Notiz', absender = 'Absender' WHERE venr = "
            "'9999'");
        sql("INSERT INTO area.ve (venr, langbez) VALUES ('1234', 'Fremder Verein')");
        sql("INSERT INTO area.la (la, labez) VALUES ('A', 'Österreich')");
    }
};

TEST_F(Abgleich, ALaterPackageBringsTheAreaInLineAndProtocolsEveryDifference) {
    prepare();
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Datenabgleich..."));
    EXPECT_EQ(text(form, "txt_bereich"), QStringLiteral("4711 / VE / 9999"));
    EXPECT_EQ(text(form, "txt_abgldat"), QString());
    EXPECT_FALSE(button(form, "cmdAbgleich")->isEnabled());
    choose(form, write(xtest::laterPackage()));
    EXPECT_EQ(text(form, "txt_datenbestand"), QStringLiteral("20.06.2024"));
    ASSERT_TRUE(button(form, "cmdAbgleich")->isEnabled());
    runToEnd(form);

    const QString pad45 = QString(39, u' '), pad30 = QString(24, u' ');
    const QStringList lines{
        // Step 22: the local member the package knows gets its number, the other is reported.
        "KQ0000000003|Neu|Nina|ZORV-Mitgliedsnummer gesetzt.",
        "4|Lokal|Lars|Mitglied nicht in Abgleichdaten gefunden - Verbandsmeldung!",
        // Step 23: each difference with both values in the width of their fields.
        "KQ0000000001|Möller|Hans|Schreibweise von Name...: Müller" + pad45 + "/Möller",
        "KQ0000000001|Möller|Hans|Unterschiedlicher Ort...: D   10115 Berlin" + pad30 + "/D   10117 Berlin",
        "KQ0000000001|Möller|Hans|Unterschiedlicher Geburtsort...: Berlin" + pad45 + "/Potsdam",
        "KQ0000000002|Schäfer|Anna|Unterschiedliche Nation.....: D  /A",
        "KQ0000000005|Fremd|Frida|Mitglied wird hinzugefügt.",
        "4|Lokal|Lars|Mitglied nicht in ZORV-Datenbestand gefunden.",
        // Step 24: memberships changed, new, kept in the own club, deleted in another.
        "KQ0000000001|Möller|Hans|9999 - Geänderte Mitgliedschaft.",
        "KQ0000000002|Schäfer|Anna|1001 - Neue Mitgliedschaft.",
        "KQ0000000005|Fremd|Frida|9999 - Neue Mitgliedschaft.",
        "4|Lokal|Lars|9999 - Mitglied nicht im LV-Bestand gefunden.",
        "KQ0000000001|Möller|Hans|10019999 - Mitgliedschaft gelöscht.",
        // Step 25: competition data.
        "KQ0000000001|Möller|Hans|Geänderte Startberechtigung",
        "KQ0000000003|Neu|Nina|Wettkampfdaten des Mitglieds wurden hinzugefügt.",
        "KQ0000000009|||Nicht in Tabelle Mitglieder",
        // Step 26: a new discipline, a blocked one (a release writes no line).
        "KQ0000000001|Möller|Hans|1.20      Disziplin wurde aufgenommen",
        "KQ0000000002|Schäfer|Anna|1..11      Disziplin gepserrt!",
        // Step 29: an honour new to the member.
        "KQ0000000002|Schäfer|Anna|102 Ehrung wurde aufgenommen.",
        // Step 31: the club's offices compared, the chair's difference from both sides.
        "KQ9999999999|9999|10|Funktion nicht in Datenbestand gefunden.",
        "KQ9999999999|9999|20|Funktion - Unterschiedliche Mitglieder.",
        "KQ9999999999|9999|20|Funktion - Unterschiedliche Mitglieder.",
    };
    EXPECT_EQ(protocol(), lines);
    // The protocol printed at the end, in written order, with the club and the title.
    EXPECT_EQ(prints, 1);
    ASSERT_GE(printed.size(), 3);
    EXPECT_EQ(printed.mid(0, 3).join(u'|'), QStringLiteral("Schützenverein Test e.V.|") +
                                                QDate::currentDate().toString("dd.MM.yyyy") +
                                                "|Abgleichprotokoll - Echtlauf");
    QStringList texts;
    for (const QString& l : lines)
        texts << l.section(u'|', 3);
    QStringList printedTexts;
    for (const QString& t : printed)
        if (texts.contains(t))
            printedTexts << t;
    EXPECT_EQ(printedTexts, texts);

    // Members: the package's data taken over (the birthplace stays), the local member renumbered
    // with every row of hers, the unknown one kept, the new member added.
    EXPECT_EQ(
        rows("SELECT mid, mkqnr, mnr, fname, plz, geschlecht, gebort, nation, eintritt, eintrzorv, eintrdsb, "
             "titel, anrede, status, austritt FROM area.mitgl ORDER BY mid"),
        (QStringList{
            "1|KQ0000000001|KQ0000000001|Möller|10117|M|Berlin|D|1990-03-01|1990-03-01|NULL|NULL|Herr|1|NULL",
            "2|KQ0000000002|KQ0000000002|Schäfer|80331|W|Köln|A|2001-06-15|2001-06-15|NULL|Dr.|Frau|1|NULL",
            "3|KQ0000000003|KQ0000000003|Neu|10115|W|NULL|NULL|2020-01-01|2020-01-01|NULL|NULL|NULL|NULL|"
            "NULL",
            "4|4|4|Lokal|10115|M|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
            "5|KQ0000000005|KQ0000000005|Fremd|10115|W|Bonn|D|1981-01-01|1981-01-01|1980-01-01|Prof.|Frau|"
            "1|"}));
    EXPECT_EQ(rows("SELECT mkqnr, venr, eindat, status, stve FROM area.mitglve ORDER BY rowid"),
              (QStringList{"KQ0000000001|9999|1990-03-01|P|1", "KQ0000000002|9999|2001-06-15|A|1",
                           "KQ0000000003|9999|2020-01-01|A|1", "4|9999|2021-01-01|A|1",
                           "KQ0000000002|1001|2024-01-01|A|0", "KQ0000000005|9999|2024-01-01|A|1"}));
    EXPECT_EQ(rows("SELECT mkqnr, passnr, startber FROM area.mitglwk ORDER BY rowid"),
              (QStringList{"KQ0000000001|P123|0", "KQ0000000003|P300|1"}));
    EXPECT_EQ(rows("SELECT mkqnr, dz, dzfreigabe FROM area.mitgldz ORDER BY rowid"),
              (QStringList{"KQ0000000001|1.10|1", "KQ0000000002|1.11|0", "KQ0000000001|1.20|1"}));
    EXPECT_EQ(rows("SELECT mkqnr, eh, ehjahr FROM area.mitgleh ORDER BY rowid"),
              (QStringList{"KQ0000000001|300|2015", "KQ0000000001|101|2021", "KQ0000000002|102|2024"}));
    EXPECT_EQ(rows("SELECT venr, fkt, mkqnr, orgebene FROM area.mitglfkt ORDER BY rowid"),
              (QStringList{"9999|1|KQ0000000001|VE", "9999|20|KQ0000000001|VE"}));
    EXPECT_EQ(
        rows("SELECT mkqnr, akprim, wahlak FROM area.mitglak ORDER BY rowid"),
        (QStringList{"KQ0000000002|1100W|0", "4|1000M|0", "KQ0000000001|1100W|1", "KQ0000000003|1100W|0"}));
    EXPECT_EQ(rows("SELECT * FROM area.mitglbh"), QStringList{"KQ0000000002|Gewehr|SG1|stehend"});
    EXPECT_EQ(rows("SELECT mkqnr, li, wkjahr FROM area.mitglli"), QStringList{"KQ0000000003|1|2026"});
    EXPECT_EQ(rows("SELECT mkqnr, tel_email FROM area.mitgltel ORDER BY rowid"),
              (QStringList{"KQ0000000001|030 123456", "KQ0000000003|030 3"}));
    EXPECT_EQ(rows("SELECT mkqnr_venr FROM area.wbk"), QStringList{"KQ0000000003"});

    // Reference rows reloaded; the countries of a file without data lines kept.
    EXPECT_EQ(rows("SELECT akprim, akbez FROM area.ak ORDER BY rowid"),
              (QStringList{"1000M|Herrenklasse", "1100W|Damenklasse"}));
    EXPECT_EQ(rows("SELECT dz FROM area.dz ORDER BY rowid"), (QStringList{"1.10", "1.20"}));
    EXPECT_EQ(rows("SELECT la FROM area.la ORDER BY la"), (QStringList{"A", "D"}));
    // The clubs: renamed with the contact the user keeps, added, dissolved.
    EXPECT_EQ(
        rows("SELECT venr, langbez, anrede, titel, fname, vname, zusatz2, land, internet FROM area.lvve "
             "ORDER BY venr"),
        (QStringList{"1001|Schützengilde Nord 1850 e.V.|Herr|Dr.|Kontakt|Karl|z2|D|www.kontakt.de",
                     "1002|Schützengilde Neu 2024|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                     "9999|Schützenverein Test e.V.|NULL|NULL|NULL|NULL|NULL|D|NULL"}));
    EXPECT_EQ(rows("SELECT venr, langbez, anrede, sonstig, absender, veap FROM area.ve"),
              QStringList{"9999|Schützenverein Test e.V.|Frau|Notiz|Absender|0"});
    // Honours of the associations by number; another federation's honour is not taken.
    EXPECT_EQ(rows("SELECT eh, ehbez, vb FROM area.eh ORDER BY eh"),
              (QStringList{"101|Ehrennadel|LV", "102|Ehrennadel Silber|ZORV"}));
    // The competition year and the date of the synchronisation.
    EXPECT_EQ(rows("SELECT o_wkjahr, o_abgldat FROM main.user"), QStringList{"2026|2024-06-14"});
    EXPECT_EQ(app().nwkjahr, 2026);
    EXPECT_EQ(app().abgldatum.toGerman(), QStringLiteral("14.06.2024"));
    EXPECT_EQ(text(form, "txt_aktion"), QString());
    EXPECT_TRUE(button(form, "cmdAbgleich")->isEnabled());
    EXPECT_FALSE(form->findChild<QProgressBar*>("oPBakt")->isVisible());
}

} // namespace

namespace {

TEST_F(Abgleich, AFailingLateStepLeavesEverythingAsBeforeTheBackupHoldsIt) {
    prepare();
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    ASSERT_TRUE(forms::WriteProtokoll(db(), "KQ1", "Alt", "Zeile", QStringLiteral("vom letzten Lauf")).ok());
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, write(xtest::laterPackage()));
    ASSERT_TRUE(button(form, "cmdAbgleich")->isEnabled());
    // The contact kinds are reloaded by the last step, long after the emptying.
    sql("CREATE TEMP TRIGGER x02_fail BEFORE INSERT ON area.telbez BEGIN SELECT RAISE(ABORT, 'Platte voll'); "
        "END");
    const QStringList before = snapshot();
    const QStringList protocolBefore = protocol();
    const int year = app().nwkjahr;
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("Platte voll"));
    dialogs.expectMessage(QStringLiteral("Abgleich fehlerhaft, bitte Funktion Wiederherstellen ausführen."),
                          QStringLiteral("Datenabgleich"));
    button(form, "cmdAbgleich")->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(protocol(), protocolBefore);
    EXPECT_EQ(app().nwkjahr, year);
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(value("SELECT count(*) FROM temp.sqlite_master WHERE substr(name, 1, 2) = 'r_'").toInt(), 0);

    // The backup made before the run holds the same rows.
    const QString data = QFileInfo(app().aktdb).absolutePath();
    const platform::IniFile ini(data + QStringLiteral("/MV.INI"));
    EXPECT_EQ(ini.read(QStringLiteral("BackUp1"), QStringLiteral("BackUpGrund")),
              QStringLiteral("Vor Datenabgleich"));
    ASSERT_TRUE(db().attachFile(data + QStringLiteral("/Backup1/mv4711.dbc"), QStringLiteral("bak")).ok());
    for (const char* t : {"mitgl", "mitglve", "mitgleh", "ak", "lvve", "telbez"})
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM bak.%1 ORDER BY rowid").arg(QLatin1String(t))),
                  rows(QStringLiteral("SELECT * FROM area.%1 ORDER BY rowid").arg(QLatin1String(t))))
            << t;
    ASSERT_TRUE(db().detachFile(QStringLiteral("bak")).ok());

    // Healed, the same package runs through.
    sql("DROP TRIGGER temp.x02_fail");
    runToEnd(form);
    EXPECT_EQ(app().nwkjahr, 2026);
}

TEST_F(Abgleich, AnotherWindowOrAnotherProgramRefusesTheRunBeforeAnythingIsWritten) {
    prepare();
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, write(xtest::laterPackage()));
    const QStringList before = snapshot();
    const QString data = QFileInfo(app().aktdb).absolutePath();
    ASSERT_NE(app().doform(QStringLiteral("frm_import"), {QStringLiteral("V")}), nullptr);
    dialogs.expectMessage(QStringLiteral("Bitte alle Fenster schließen."), QStringLiteral("Datenabgleich"))
        .withIcon(ui::Icon::Information);
    button(form, "cmdAbgleich")->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Backup1")));
    ASSERT_TRUE(app().closeform(QStringLiteral("frm_import")));
    {
        vtest::OtherProgram other;
        ASSERT_TRUE(other.ok());
        ASSERT_EQ(other.send("area " + app::presenceFileOf(app().aktdb)), "ok");
        ASSERT_EQ(other.send("enter"), "ok");
        dialogs.expectMessage(QStringLiteral("Bitte alle Fenster schließen.\n") +
                                  app::kBereichAndererArbeitsplatz,
                              QStringLiteral("Datenabgleich"));
        button(form, "cmdAbgleich")->click();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Backup1")));
        EXPECT_EQ(other.send("leave"), "ok");
    }
    runToEnd(form);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Backup1")));
}

} // namespace
