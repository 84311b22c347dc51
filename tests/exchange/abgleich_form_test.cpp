// The synchronisation form: the info file checked against the area when a package is chosen,
// faulty packages refused before anything is written, local members renumbered only on a unique
// match, a circle area's offices and leaving dates, and the protocol as a PDF file.
#include "exchange/abgleich_fixture.h"

#include "exchange/frm_abgleich.h"
#include "forms/tbl_prot.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QUrl>

namespace {

using xtest::AbgleichTest;
using xtest::TestPackage;

class AbgleichForm : public AbgleichTest {
protected:
    // The first backup slot lies beside the area's database, so its absence shows that a run was
    // refused before the backup was made.
    QString backupFolder() { return QFileInfo(app().aktdb).absolutePath() + QStringLiteral("/Backup1"); }
    // Lists the temporary tables whose names begin with r_, the ones a package is staged in. The
    // prefix is compared with substr because an underscore in LIKE would match any character.
    QStringList staged() {
        return rows("SELECT name FROM temp.sqlite_master WHERE type = 'table' AND substr(name, 1, 2) = 'r_'");
    }
};

// The export date may equal the stored date but not lie before it, and an empty stored date lets
// any package pass. With 2024-06-14 stored, 14.06.2024 is accepted and 13.06.2024 refused.
TEST_F(AbgleichForm, TheInfoFilesDateAgainstTheLastSynchronisation) {
    importFirst(xtest::firstPackage());
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* what;
        const char* abgldat; // o_abgldat before the choice
        const char* exported;
        bool accepted;
    };
    const Case cases[] = {
        {"never synchronised, an old package", "", "01.01.2000", true},
        {"exported on the day of the last synchronisation", "2024-06-14", "14.06.2024", true},
        {"exported after it", "2024-06-14", "15.06.2024", true},
        {"exported before it", "2024-06-14", "13.06.2024", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the table is changed while the form stays open, so the check has to see the stored
        // date at the time of each choice, not one kept from the opening.
        sql("UPDATE main.\"user\" SET o_abgldat = ?", {QString::fromLatin1(c.abgldat)});
        TestPackage p = xtest::firstPackage();
        p.lines("exp_info")[1] = QStringLiteral("9999;2025;") + QLatin1String(c.exported);
        // Each case gets its own archive, p1.zip to p4.zip; the refused p4.zip is chosen again
        // after the reset.
        const QString zip = write(p, QStringLiteral("p%1.zip").arg(++n));
        choose(form, zip,
               c.accepted ? QString() : QStringLiteral("Importdaten sind älter als letztes Abglechdatum!"));
        // Path and export date are shown for a refused package too; only the run button tells the
        // two outcomes apart.
        EXPECT_EQ(text(form, "txt_file"), zip);
        EXPECT_EQ(text(form, "txt_datenbestand"), QLatin1String(c.exported));
        EXPECT_EQ(button(form, "cmdAbgleich")->isEnabled(), c.accepted);
        EXPECT_EQ(text(form, "txt_aktion"), QString());
        EXPECT_TRUE(staged().isEmpty());
    }
    // "zurücksetzen..." forgets the date without a question: the old package passes then.
    app().abgldatum = engine::Date::of(2024, 6, 14);
    // The reset has to clear the date in three places: the box, the application object and the
    // table. The application's copy was set by hand just before, since the SQL updates above
    // touched only the table and an empty copy would prove nothing.
    button(form, "cmdReset")->click();
    EXPECT_EQ(text(form, "txt_abgldat"), QString());
    EXPECT_TRUE(app().abgldatum.isEmpty());
    EXPECT_EQ(rows("SELECT o_abgldat FROM main.\"user\""), QStringList{""});
    // This is the package of 13.06.2024 that the last case refused; nothing but the forgotten date
    // has changed.
    choose(form, homeFile("abgleich/p4.zip"));
    EXPECT_TRUE(button(form, "cmdAbgleich")->isEnabled());

    // A cancelled choice: the message, "*.MDB" in the file box, the button as it was.
    dialogs.expectOpenFile(QStringLiteral("Mitglieder"), std::nullopt);
    dialogs.expectMessage(QStringLiteral("Keine Datei gewählt!"), QStringLiteral("Datenabgleich"))
        .withIcon(ui::Icon::Information);
    button(form, "getFile")->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(text(form, "txt_file"), QStringLiteral("*.MDB"));
    EXPECT_TRUE(button(form, "cmdAbgleich")->isEnabled());
    dialogs.expectMessage(QStringLiteral("Das gewählte Dateiformat ist nicht erlaubt."),
                          QStringLiteral("Hinweis"));
    // The button is still enabled from p4.zip, but the box now holds "*.MDB". The run therefore
    // has to check the extension itself and can't rely on the choice having done so.
    button(form, "cmdAbgleich")->click();
    dialogs.verifyAllConsumed();
}

// Each fault is caught either when the package is chosen or when the run starts. Both ways must
// leave the area, the old protocol, the backup folder and the staging tables as they were.
TEST_F(AbgleichForm, AFaultyPackageIsRefusedAndNothingIsWritten) {
    importFirst(xtest::firstPackage());
    // The protocol of an earlier run stays.
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    // Without an earlier line, comparing the protocol before and after could not show that a
    // refused run leaves it alone.
    ASSERT_TRUE(forms::WriteProtokoll(db(), "KQ1", "Alt", "Zeile", QStringLiteral("vom letzten Lauf")).ok());
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* what;
        std::function<void(TestPackage&)> change;
        QString text;
        bool atChoice; // refused by the check of the choice ("Abgleichen" disabled), else by the run
        QString zipName = QStringLiteral("9999_MITGLIEDER.ZIP");
    };
    // Line numbers in the messages count the header, so the first data line is "Zeile 2". Keeping
    // sections 0 to 20 of the competition line leaves 21 fields where 25 are expected. 31.02.1970
    // has the form of a date but names a day that does not exist.
    const std::vector<Case> cases{
        {"another club's archive", {}, "Das Archiv enthält keine Daten für Verein 9999.", true},
        {"an info file of another club",
         [](TestPackage& p) { p.lines("exp_info")[1].replace("9999;", "1001;"); },
         "Importdaten sind ungültig!\nVereinsnummer aktueller Bereich: 9999\nVereinsnummer der Importdaten  "
         ": 1001",
         true},
        {"an info file holding only its header",
         [](TestPackage& p) { p.lines("exp_info") = p.lines("exp_info").mid(0, 1); },
         "keine Importinformationen in gefunden!", true},
        {"a file missing", [](TestPackage& p) { p.remove("mitglve"); },
         "Die Importdaten sind unvollständig: Datei mitglve.txt fehlt.", false},
        {"the disabilities missing", [](TestPackage& p) { p.remove("mitglbh"); },
         "Die Importdaten sind unvollständig: Datei mitglbh.txt fehlt.", false},
        {"a value that is no date",
         [](TestPackage& p) { p.lines("mitgl")[1].replace("12.05.1970", "31.02.1970"); },
         "Datei mitgl.txt, Zeile 2, Feld geboren: Wert ungültig.", false},
        {"a line with a field too few",
         [](TestPackage& p) { p.lines("mitglwk")[1] = p.lines("mitglwk")[1].section(u';', 0, 20); },
         "Datei mitglwk.txt, Zeile 2: 21 Felder statt 25.", false},
        {"a member file without data lines",
         [](TestPackage& p) { p.lines("mitgl") = p.lines("mitgl").mid(0, 1); },
         "Die Importdaten enthalten keine Mitglieder.", false},
        {"a wrong extension", [](TestPackage&) {}, "Das gewählte Dateiformat ist nicht erlaubt.", false,
         QStringLiteral("9999_MITGLIEDER.ZIP.rar")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        const QStringList protocolBefore = protocol();
        // An empty function stands for the foreign archive, a package made for club 1001. The case
        // of the wrong extension therefore passes a lambda that does nothing, so that it still
        // gets the valid package of 9999.
        TestPackage p = c.change ? xtest::firstPackage() : TestPackage(QStringLiteral("1001"));
        if (c.change)
            c.change(p);
        // A folder for each case lets the archives keep the same file name without overwriting
        // each other.
        const QString dir = QStringLiteral("fall%1").arg(++n);
        QDir(home()).mkpath(dir);
        const QString zip = homeFile(dir + u'/' + c.zipName);
        ASSERT_TRUE(p.write(zip));
        // Faults found only by the run must pass the choice without a message, so an empty refusal
        // is given for them.
        choose(form, zip, c.atChoice ? c.text : QString());
        EXPECT_EQ(button(form, "cmdAbgleich")->isEnabled(), !c.atChoice);
        if (!c.atChoice) {
            dialogs.expectMessage(c.text, QStringLiteral("Hinweis")).withIcon(ui::Icon::Information);
            button(form, "cmdAbgleich")->click();
            dialogs.verifyAllConsumed();
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(protocol(), protocolBefore);
        EXPECT_FALSE(QFileInfo::exists(backupFolder())); // no backup slot spent
        EXPECT_TRUE(staged().isEmpty());
        EXPECT_EQ(prints, 0);
    }
}

// A local member takes over a package number only if name and birth date fit exactly one package
// member whose number is still free. Otherwise the local number stays and the protocol asks for a
// check.
TEST_F(AbgleichForm, LocalMembersGetANumberOnlyFromAUniqueMatch) {
    importFirst(xtest::firstPackage());
    // Local members: one unique match (with rows in the sub-tables), one matching two package
    // members, one matching a member the area holds, two matching the same package member, one
    // whose number begins with a small "kq".
    sql("INSERT INTO area.mitgl (mid, mkqnr, mnr, fname, vname, geboren) VALUES "
        "(11, '11', '11', 'Ader', 'Alma', '1990-01-01'), (12, '12', '12', 'Zwei', 'Zora', '1992-02-02'), "
        "(13, '13', '13', 'Schäfer', 'Anna', '1985-11-03'), (14, '14', '14', 'Doppel', 'Dora', "
        "'1994-04-04'), "
        "(15, '15', '15', 'Doppel', 'Dora', '1994-04-04'), (16, 'kq16', 'kq16', 'Klein', 'Kai', "
        "'1996-06-06')");
    // Member 11 gets a row in each of these tables, so that one left out of the renumbering shows
    // up as a remaining '11'.
    for (const char* t :
         {"mitgldz", "mitgleh", "mitglfkt", "mitglli", "mitgltel", "mitglve", "mitglwk", "mitglbh"})
        sql(QStringLiteral("INSERT INTO area.%1 (mkqnr) VALUES ('11')").arg(QLatin1String(t)));
    // Here the member number sits in mkqnr_venr, not in mkqnr, so the renumbering has to treat
    // this table separately.
    sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('W11', '11')");
    sql("INSERT INTO area.mitglak (mkqnr, akprim) VALUES ('11', '1000M')");
    TestPackage p = xtest::firstPackage();
    p.lines("exp_info")[1] = QStringLiteral("9999;2025;20.06.2024");
    // Numbers 12 and 13 carry the same name and birth date, which leaves local member 12 with two
    // candidates. Schäfer, Anna needs no line here: her match KQ0000000002 is already in the
    // package and in the area.
    for (const char* line : {"KQ0000000011;Frau;Ader;Alma;;D;;;;;01.01.1990;W;;D;;;;;1;;;",
                             "KQ0000000012;Frau;Zwei;Zora;;D;;;;;02.02.1992;W;;D;;;;;1;;;",
                             "KQ0000000013;Frau;Zwei;Zora;;D;;;;;02.02.1992;W;;D;;;;;1;;;",
                             "KQ0000000014;Frau;Doppel;Dora;;D;;;;;04.04.1994;W;;D;;;;;1;;;",
                             "KQ0000000016;Herr;Klein;Kai;;D;;;;;06.06.1996;M;;D;;;;;1;;;"})
        p.lines("mitgl") << QString::fromUtf8(line);
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, write(p));
    runToEnd(form);
    const QString ambiguous = QStringLiteral("Mitglied mehrdeutig in Abgleichdaten - bitte prüfen.");
    // The lines follow the order of the local members. Of the two called Doppel, 14 comes first
    // and takes KQ0000000014; 15 then finds it taken and is reported as ambiguous. The small "kq"
    // of kq16 does not count as an association number, so that member is matched like the others.
    EXPECT_EQ(
        protocol().mid(0, 6),
        (QStringList{"KQ0000000011|Ader|Alma|ZORV-Mitgliedsnummer gesetzt.", "12|Zwei|Zora|" + ambiguous,
                     "13|Schäfer|Anna|" + ambiguous, "KQ0000000014|Doppel|Dora|ZORV-Mitgliedsnummer gesetzt.",
                     "15|Doppel|Dora|" + ambiguous, "KQ0000000016|Klein|Kai|ZORV-Mitgliedsnummer gesetzt."}));
    // The package members nobody took are added.
    EXPECT_EQ(rows("SELECT mid, mkqnr, mnr FROM area.mitgl WHERE mid > 10 ORDER BY mid"),
              (QStringList{"11|KQ0000000011|KQ0000000011", "12|12|12", "13|13|13",
                           "14|KQ0000000014|KQ0000000014", "15|15|15", "16|KQ0000000016|KQ0000000016",
                           "17|KQ0000000012|KQ0000000012", "18|KQ0000000013|KQ0000000013"}));
    // Every row of the renumbered member follows; the age classes are the package's business.
    for (const char* t :
         {"mitgldz", "mitgleh", "mitglfkt", "mitglli", "mitgltel", "mitglve", "mitglwk", "mitglbh"})
        EXPECT_EQ(
            value(QStringLiteral("SELECT count(*) FROM area.%1 WHERE mkqnr = '11'").arg(QLatin1String(t)))
                .toInt(),
            0)
            << t;
    EXPECT_EQ(rows("SELECT mkqnr_venr FROM area.wbk"), QStringList{"KQ0000000011"});
    // The age class row keeps the old '11', unlike the tables checked above.
    EXPECT_EQ(rows("SELECT mkqnr FROM area.mitglak WHERE mkqnr IN ('11', 'KQ0000000011')"),
              QStringList{"11"});
    // An ambiguous member is reported twice: by the matching and again by the later comparison of
    // members, which does not find number 15 in the package.
    EXPECT_TRUE(protocol().contains("15|Doppel|Dora|Mitglied nicht in ZORV-Datenbestand gefunden."));
}

class AbgleichKreis : public AbgleichTest {
protected:
    void SetUp() override {
        // The kind must be set before the base SetUp runs, so that everything prepared there
        // already sees a circle area.
        area.kind = QStringLiteral("KR");
        AbgleichTest::SetUp();
    }
};

// In a circle area the package's offices replace the stored ones, and a member's leaving date
// depends on whether an active membership is left.
TEST_F(AbgleichKreis, OfficesAreReloadedAndLeavingDatesFollowTheActiveMemberships) {
    importFirst(xtest::firstPackage());
    // Leaving dates: a member without an active membership, one set before, one active again.
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, austritt) VALUES (3, 'KQ0000000003', 'Passiv', ''), "
        "(4, 'KQ0000000004', 'Frueher', '2020-12-31')");
    // Member 1 is still active through the first import, so this leaving date contradicts the
    // memberships and has to be cleared by the run.
    sql("UPDATE area.mitgl SET austritt = '2023-01-01' WHERE mid = 1");
    sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES ('KQ0000000003', '9999', 'P'), "
        "('KQ0000000004', '9999', 'P')");
    // The package does not hold office 30, so this row survives only if the offices are merely
    // compared and not reloaded.
    sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, aktiv) VALUES ('9999', 30, 'KQ0000000002', "
        "'2010-01-01', 0)");
    TestPackage p = xtest::firstPackage();
    p.lines("exp_info")[1] = QStringLiteral("9999;2025;20.06.2024");
    // The two lines for office 10 differ only in their starting date, 2020 and 2021, and must end
    // up as one row.
    p.set("mitglfkt", {"venr;fkt;mkqnr;vondat;bisdat;orgebene;aktiv", "9999;10;KQ0000000001;01.01.2020;;KR;F",
                       "9999;10;KQ0000000001;01.01.2021;;KR;F", "1001;60;KQ0000000002;;;KR;F"});
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    auto* optnewfkt = form->findChild<QCheckBox*>(QStringLiteral("optnewfkt"));
    // The option is ticked, locked and hidden: the user can't turn off the reloading of offices
    // here.
    EXPECT_TRUE(optnewfkt->isChecked());
    EXPECT_FALSE(optnewfkt->isEnabled());
    EXPECT_FALSE(optnewfkt->isVisible());
    choose(form, write(p));
    runToEnd(form);
    // The package's starting dates are not taken over, and both rows come out active although
    // their lines say F.
    EXPECT_EQ(rows("SELECT venr, fkt, mkqnr, vondat, orgebene, aktiv FROM area.mitglfkt ORDER BY rowid"),
              (QStringList{"9999|10|KQ0000000001|NULL|VE|1", "1001|60|KQ0000000002|NULL|NULL|1"}));
    // Member 1 loses the date because of the active membership. Member 3 has only a passive one
    // and gets 2024-06-14, which is not the package's export date of 20.06.2024. Member 4 has none
    // active either but keeps the earlier 2020-12-31.
    EXPECT_EQ(rows("SELECT mid, austritt FROM area.mitgl WHERE mid <= 4 ORDER BY mid"),
              (QStringList{"1|", "2|", "3|2024-06-14", "4|2020-12-31"}));
    // No office lines outside club areas.
    EXPECT_TRUE(protocol().filter("KQ9999999999").isEmpty());
}

TEST_F(AbgleichForm, TheProtocolAsAPdfFileAndThePrintBeforeAnyRun) {
    importFirst(xtest::firstPackage());
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    // Before any run the protocol prints as it lies on disk, by member number.
    ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
    // KQ2 is written before KQ1 so that printing by member number gives another order than
    // printing as written.
    ASSERT_TRUE(forms::WriteProtokoll(db(), "KQ2", "Zwei", "Z", QStringLiteral("zweite Zeile")).ok());
    ASSERT_TRUE(forms::WriteProtokoll(db(), "KQ1", "Eins", "E", QStringLiteral("erste Zeile")).ok());
    button(form, "cmdProtokoll")->click();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(printed.filter("Zeile"), (QStringList{"erste Zeile", "zweite Zeile"}));

    // With this flag set, the protocol of the next run goes to a PDF file that is then opened,
    // instead of to the preview.
    app().pdf_printer_treiber_ok = true;
    QStringList opened;
    // The handler catches the opened file and reports success, so no viewer starts. It stays in
    // place until the test ends.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    choose(form, write(xtest::laterPackage()));
    runToEnd(form);
    const QString pdf = QDir(app().c_listen_pfad).filePath(QStringLiteral("abgl_prot.pdf"));
    ASSERT_EQ(opened, QStringList{pdf});
    // This local variable hides the fixture's text function for the rest of the test. The tool
    // pdftotext has to be installed: if it can't start, waitForFinished returns false and the test
    // stops here. The final "-" sends the text to standard output.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* shown : {"Schützenverein Test e.V.", "Abgleichprotokoll - Echtlauf", "Möller", "Schäfer",
                              "Geänderte Startberechtigung", "Mitglied wird hinzugefügt.", "Seite 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << "\n" << t.toStdString();
    EXPECT_EQ(prints, 1); // no preview besides the file
}

// After a run the button stays usable and the chosen path stays in the form, so the second run
// starts without another file choice.
TEST_F(AbgleichForm, ASecondRunOfTheSamePackageRunsAgainWithoutTheCheck) {
    importFirst(xtest::firstPackage());
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, write(xtest::laterPackage()));
    runToEnd(form);
    const QStringList first = protocol();
    ASSERT_FALSE(first.isEmpty());
    // The area changed since; the same package runs again and the protocol holds this run only:
    // the change, and what every run finds again (the birthplace the area keeps, the title and
    // birthplace a new member got without the package's leading blank, the stranger's
    // competition data, the offices a club area only compares).
    sql("UPDATE area.mitgl SET fname = 'Meier' WHERE mkqnr = 'KQ0000000002'");
    // No file dialog is queued for this run, so one that opened anyway would not be expected.
    runToEnd(form);
    // The first value is padded to the width of its field: 45 for names and birthplaces, 30 for
    // titles. "Meier" takes 5 and 40 blanks, "Bonn" 4 and 41, and "Prof." 5 and 25. The package's
    // " Prof." has 6 characters with its leading blank and so gets 24.
    EXPECT_EQ(
        protocol(),
        (QStringList{
            "KQ0000000001|Möller|Hans|Unterschiedlicher Geburtsort...: Berlin" + QString(39, u' ') +
                "/Potsdam",
            "KQ0000000002|Schäfer|Anna|Schreibweise von Name...: Meier" + QString(40, u' ') + "/Schäfer",
            "KQ0000000005|Fremd|Frida|Unterschiedliche Titel...: Prof." + QString(25, u' ') + "/ Prof." +
                QString(24, u' ') + " meldepflichtig!",
            "KQ0000000005|Fremd|Frida|Unterschiedlicher Geburtsort...: Bonn" + QString(41, u' ') + "/ Bonn",
            "KQ0000000009|||Nicht in Tabelle Mitglieder",
            "KQ9999999999|9999|10|Funktion nicht in Datenbestand gefunden.",
            "KQ9999999999|9999|20|Funktion nicht in Datenbestand gefunden."}));
    // Each run prints its protocol once, even when the package is the same.
    EXPECT_EQ(prints, 2);
}

} // namespace
