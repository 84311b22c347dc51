// The first import through its form, reached from the program's menu: a sound package fills the
// area as it says; a faulty one is refused before anything is written; a failure while writing
// leaves the area and `user` as they were.
#include "exchange/exchange_fixture.h"
#include "exchange/package_builder.h"

#include "app/presence.h"
#include "common/OtherProgram.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "exchange/cur_def.h"
#include "exchange/first_import.h"
#include "exchange/frm_import.h"
#include "exchange/imptbl.h"
#include "frame/menu_builder.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using xtest::TestPackage;

// The status after a run that was refused or failed. Cases stopped while the archive is still
// being opened, and the refusal over existing members, expect an empty status instead.
const QString kFehlerStatus = QStringLiteral("Ein Fehler ist aufgetreten. Daten nicht importiert...");

// Offers two ways into the import. openForm, choose and execute go through the form with dialog
// answers queued beforehand, and a successful run stays in the area. importedRows skips the form
// and takes its rows back, which suits tests that compare many packages.
class FirstImport : public xtest::ExchangeTest {
protected:
    // The form as the user opens it: "Datenbank" > "Datenübernahme" > "Bestandsdaten (Landesverband)
    // einlesen".
    exchange::FrmImport* openForm() {
        // The menu has to be loaded before its entry can be looked up. The entry is found by
        // position, so its text is checked as well: after a change of the menu's order, the
        // failure names the wrong entry.
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = frame::menus::barOf(QStringLiteral("uebernahme"), 1);
        // ASSERT_* can be used only in functions returning void, so the null case returns by hand
        // and the callers assert on the form they get.
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        EXPECT_EQ(entry->text(), QStringLiteral("&Bestandsdaten (Landesverband) einlesen"));
        entry->trigger();
        // Lets queued events run before the registry is asked for the form. The cast gives null if
        // no form is registered under the name or if it is of another class.
        QApplication::processEvents();
        return qobject_cast<exchange::FrmImport*>(
            ui::FormRegistry::instance().find(QStringLiteral("frm_import")));
    }
    static QPushButton* button(QWidget* form, const char* name) {
        return form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString status(QWidget* form) {
        return form->findChild<QLineEdit*>(QStringLiteral("txt_aktion"))->text();
    }
    // "Durchsuchen..." answered with `path`, then "Ausführen".
    void choose(QWidget* form, const QString& path) {
        // The answer must be queued before the click, because the dialog is asked for while the
        // click is being handled; the path is already in the field when click() returns.
        dialogs.expectOpenFile(QStringLiteral("Öffnen"), path);
        button(form, "getFile")->click();
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("txt_file"))->text(), path);
        EXPECT_TRUE(button(form, "cmdDo")->isEnabled());
    }
    // The caller queues the expected messages first. A message that was expected but never came
    // fails here and cannot be left over for the next step.
    void execute(QWidget* form) {
        button(form, "cmdDo")->click();
        dialogs.verifyAllConsumed();
    }
    // mkpath also succeeds on an existing folder, so repeated calls with one name give the same
    // path.
    QString folder(const QString& name) {
        QDir(home()).mkpath(name);
        return homeFile(name);
    }
    // The run over the database inside a transaction that is rolled back afterwards, so that
    // one area serves many packages: every area row the run wrote, as text.
    QStringList importedRows(const TestPackage& package, const QString& zipName, QChar separator = u'/') {
        const QString zip = folder(QStringLiteral("t")) + u'/' + zipName;
        EXPECT_TRUE(package.write(zip, separator));
        // The rollback below covers the database alone. The archive and its unpacked files stay in
        // folder t, where the next call writes again.
        const auto unpacked = exchange::m_entpacke_zip(zip);
        EXPECT_TRUE(unpacked);
        if (!unpacked)
            return {};
        // Opened before the run, so that its rows can still be taken back after it reports Done.
        // The snapshot has to be read before the rollback, while those rows are there.
        engine::Transaction outer(db());
        const auto out = exchange::run_first_import(db(), *unpacked, app().venr, {});
        EXPECT_EQ(out.kind, exchange::ImportOutcome::Kind::Done)
            << out.text.toStdString() << out.error.message.toStdString();
        QStringList all = snapshot();
        EXPECT_TRUE(outer.rollback().ok());
        return all;
    }
};

TEST_F(FirstImport, ASoundPackageFillsTheAreaAsItSays) {
    TestPackage package;
    // SetUp left both options at 1. With two different values, a mix-up shows: mnr must be filled
    // and eintritt must stay empty.
    sql(QStringLiteral("UPDATE main.\"user\" SET o_kqnr = 1, o_kqdat = 0 WHERE o_used = 1"));
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_mitglieder.zip");
    ASSERT_TRUE(package.write(zip));
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Datenübernahme von Verbandsdaten"));
    EXPECT_FALSE(button(form, "cmdDo")->isEnabled());
    choose(form, zip);
    dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"))
        .withIcon(ui::Icon::Information);
    execute(form);
    EXPECT_EQ(status(form), QStringLiteral("Daten importiert..."));

    // Every data line is a row, no header line ever is.
    for (const QString& t : package.tables()) {
        // exp_info describes the package itself, such as the club number checked before the
        // import, and is not counted against an area table.
        if (t == QStringLiteral("exp_info"))
            continue;
        SCOPED_TRACE(t.toStdString());
        // lines() includes the header, hence the 1 taken off: mitgl has three lines, one header
        // and two members, and must give two rows.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1").arg(engine::qualified("area", t))).toInt(),
                  package.lines(t).size() - 1);
    }
    // Members: numbered in file order, association number as club number (o_kqnr 1), no club
    // entry date (o_kqdat 0), the capture date from the association entry, sex in capitals.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT mid, mkqnr, mnr, fname, vname, \"straße\", geboren, geschlecht, eintritt, "
                  "eintrzorv, erfdat, titel, status, gebort, dup_fname, dup_vname, bankeinzug, "
                  "beitrag FROM area.mitgl ORDER BY mid")),
              (QStringList{
                  "1|KQ0000000001|KQ0000000001|Müller|Hans|Hauptstraße 1|1970-05-12|M||1990-03-01|1990-03-01|"
                  "NULL|1|Berlin|MLR|HNS|NULL|NULL",
                  "2|KQ0000000002|KQ0000000002|Schäfer|Anna|Ringstraße 5|1985-11-03|W||2001-06-15|2001-06-15|"
                  "Dr.|1|Köln|SFR|ANN|NULL|NULL"}));
    // o_kqdat 0 empties eintritt in mitgl but has no effect on eindat here, which still holds
    // 1990-03-01 and 2001-06-15.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT mkqnr, venr, eindat, ausdat, status, stve, mibuch FROM area.mitglve")),
        (QStringList{"KQ0000000001|9999|1990-03-01|NULL|A|1|0", "KQ0000000002|9999|2001-06-15|NULL|A|1|0"}));
    // An empty field of a field that refuses NULL takes what a new row holds.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT mkqnr, akprim, hauptak, wahlak, dateintr, datwahl, hinweis FROM area.mitglak")),
              (QStringList{"KQ0000000001|1000M|1|0|2025-01-01|NULL|<Hinweis>",
                           "KQ0000000002|1100W|1|0|2025-01-01|NULL|Wahl"}));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT mkqnr, passnr, wkpass, akwahl_j, wk_start_j, wk_aktiv FROM area.mitglwk")),
              QStringList{"KQ0000000001|P123|1|2025|2025|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT id, mkqnr, telbez_id, tel_email FROM area.mitgltel")),
              QStringList{"1|KQ0000000001|1|030 123456"});
    EXPECT_EQ(rows(QStringLiteral("SELECT plzid, plz, plzort, plzbereich, la FROM area.plz")),
              (QStringList{"1|10115|Berlin|NULL|D", "2|80331|München|NULL|D"}));
    // The default package gives no venrdsb, the last column of lvve and ve. A column that is
    // absent ends up as NULL and does not make the line invalid.
    EXPECT_EQ(rows(QStringLiteral("SELECT venr, kurzbez2, sk, sb, internet, venrdsb FROM area.lvve")),
              (QStringList{"9999|Schützenverein Test|5|2|NULL|NULL",
                           "1001|Schützengilde Nord|5|2|www.sg-nord.de|NULL"}));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT venr, langbez, gruend1, eintrag, gericht, telefon, aendat, venrdsb FROM area.ve")),
              QStringList{"9999|Schützenverein Test e.V.|1898|1|AG Berlin|030 1|2024-01-01|NULL"});
    // The address book's seeds: the n-th address in the n-th group.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT grp_id, grp_bez FROM area.grp ORDER BY grp_id")),
        (QStringList{"1|Verein", "2|Kreis", "3|Bezirk", "4|Landesverband", "5|DSB", "6|BSB", "7|Sonstige"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT adr_id, adresse, grp_id FROM area.adr ORDER BY adr_id")),
              (QStringList{"1|<Bearbeite mich>|1", "2|<Bearbeite mich>|2", "3|<Bearbeite mich>|3",
                           "4|<Bearbeite mich>|4", "5|<Bearbeite mich>|5", "6|<Bearbeite mich>|6",
                           "7|<Bearbeite mich>|7"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM area.mitglbh")).toInt(), 0);
    // rows() writes NULL as a word, so the empty part after 2025 means that o_abgldat holds an
    // empty text, not NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT o_wkjahr, o_abgldat FROM main.\"user\" WHERE o_used = 1")),
              QStringList{"2025|"});
    // The year has to reach the running program as well as the user row, or the two would disagree
    // until the area is opened again.
    EXPECT_EQ(app().nwkjahr, 2025);
    // No association reports, no computed age classes beyond the package's.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM area.mldg")).toInt(), 0);
    // The unpacked files stay beside the archive.
    EXPECT_TRUE(QFile::exists(homeFile(QStringLiteral("paket/downloads/_9999/mitgl.txt"))));

    // A second run is refused by the emptiness check and changes nothing.
    const QStringList before = snapshot();
    dialogs
        .expectMessage(QStringLiteral("Import kann nicht auf vorhandene Daten erfolgen."),
                       QStringLiteral("Import"))
        .withIcon(ui::Icon::None);
    // The button stays enabled and the path stays chosen after a finished run, so the same archive
    // is executed again without a new choice.
    execute(form);
    EXPECT_EQ(snapshot(), before);
}

// Shows that the two options act independently: o_kqnr decides whether mnr takes the association
// number, o_kqdat whether eintritt takes the association entry date. erfdat gets that date in all
// four combinations.
TEST_F(FirstImport, MemberRulesFollowTheAreaOptions) {
    struct Case {
        int kqnr, kqdat;
        QStringList members; // mid|mnr|eintritt|erfdat
    };
    for (const Case& c :
         {Case{1, 1, {"1|KQ0000000001|1990-03-01|1990-03-01", "2|KQ0000000002|2001-06-15|2001-06-15"}},
          Case{1, 0, {"1|KQ0000000001||1990-03-01", "2|KQ0000000002||2001-06-15"}},
          Case{0, 1, {"1||1990-03-01|1990-03-01", "2||2001-06-15|2001-06-15"}},
          Case{0, 0, {"1|||1990-03-01", "2|||2001-06-15"}}}) {
        SCOPED_TRACE(QStringLiteral("o_kqnr %1, o_kqdat %2").arg(c.kqnr).arg(c.kqdat).toStdString());
        // Changes the row but not the program's copies, which still hold 1 and 1 from SetUp. The
        // cases with a 0 therefore pass only if the run reads its options from the row.
        sql(QStringLiteral("UPDATE main.\"user\" SET o_kqnr = ?, o_kqdat = ? WHERE o_used = 1"),
            {c.kqnr, c.kqdat});
        const QStringList all = importedRows(TestPackage(), QStringLiteral("p.zip"));
        EXPECT_EQ(all.filter(QStringLiteral("mitgl:")).size(), 2);
        QStringList members;
        // The anchor and the colon keep out mitglve:, mitglak: and the other tables whose names
        // begin with mitgl.
        for (const QString& r : all.filter(QRegularExpression(QStringLiteral("^mitgl:")))) {
            // mid(6) cuts off the six characters of "mitgl:". The indices below are column
            // positions of SELECT *, so a column added to or moved within area.mitgl shifts them.
            const QStringList f = r.mid(6).split(u'|');
            members << QStringList{f[0], f[1], f[16], f[52]}.join(u'|'); // mid, mnr, eintritt, erfdat
        }
        EXPECT_EQ(members, c.members);
    }
}

// Line ends, character sets, every logical and date form, backslash names and a club directory
// with or without its last column: each gives the same rows.
TEST_F(FirstImport, ToleratedFormsGiveTheSameRows) {
    // The untouched package gives the rows each variant is measured against. importedRows returns
    // an empty list when unpacking fails, so the test stops there and does not compare against
    // nothing.
    const QStringList expected = importedRows(TestPackage(), QStringLiteral("a.zip"));
    ASSERT_FALSE(expected.isEmpty());
    // The driver table tells which columns are logical or dates. The rewriting follows it, so the
    // test keeps no column list of its own.
    auto defs = exchange::read_imptbl(db(), true);
    ASSERT_TRUE(defs.ok());
    // Each field of a logical or date column of every table rewritten with `logical`/`date`.
    auto rewritten = [&](const std::function<QString(bool)>& logical,
                         const std::function<QString(const QString&)>& date) {
        TestPackage p;
        for (const auto& row : *defs) {
            const auto def = exchange::parse_cur_def(row.cur_def, row.dtable);
            if (!def || !p.tables().contains(row.dtable))
                continue;
            // A reference into the package: what is assigned to a line below changes p itself.
            QStringList& lines = p.lines(row.dtable);
            for (int n = 1; n < lines.size(); ++n) {
                QStringList f = lines[n].split(u';');
                for (int c = 0; c < f.size(); ++c) {
                    // Field c is taken to belong to column c of the definition. A line must not
                    // have more fields than the definition has columns, or the index runs past the
                    // end.
                    const auto type = def->columns[size_t(c)].field.type;
                    // An empty field stays empty, since it means "no value given". Turned into a 0
                    // or N it would state a false that the original package does not, and the rows
                    // could differ. T is the package's true; other text counts as false.
                    if (type == engine::FieldType::Logical && !f[c].isEmpty())
                        f[c] = logical(f[c] == QStringLiteral("T"));
                    if (type == engine::FieldType::Date && !f[c].isEmpty())
                        f[c] = date(f[c]);
                }
                lines[n] = f.join(u';');
            }
        }
        return p;
    };
    // The package writes dates as dd.mm.yyyy: characters 6 to 9 are the year, 3 and 4 the month,
    // the first two the day. 12.05.1970 becomes 1970-05-12 here.
    auto iso = [](const QString& d) { return d.mid(6, 4) + u'-' + d.mid(3, 2) + u'-' + d.left(2); };
    // The same parts without a separator: 12.05.1970 becomes 19700512.
    auto compact = [](const QString& d) { return d.mid(6, 4) + d.mid(3, 2) + d.left(2); };
    // Going through toInt drops leading zeros: 03.11.1985 becomes 3.11.1985, so neither day nor
    // month has a fixed width and the reader has to split at the dots.
    auto shortGerman = [](const QString& d) {
        return QString::number(d.left(2).toInt()) + u'.' + QString::number(d.mid(3, 2).toInt()) + u'.' +
               d.mid(6);
    };
    struct Case {
        const char* what;
        TestPackage package;
        QChar separator = u'/';
    };
    std::vector<Case> cases;
    {
        // setRaw takes finished bytes, so line ends and character set are settled here. join puts
        // a line feed between lines but none after the last one.
        TestPackage lf;
        for (const QString& t : lf.tables())
            lf.setRaw(t, platform::codepage::toWindows1252(lf.lines(t).join(u'\n')));
        cases.push_back({"LF line ends, no line end at the end", lf});
    }
    // Without the mark the reader has to recognise UTF-8 from the bytes alone. Read as
    // Windows-1252, the two bytes of the ü in Müller would become two characters, and the rows
    // would differ from the expected ones.
    for (const bool bom : {false, true}) {
        TestPackage utf8;
        for (const QString& t : utf8.tables())
            utf8.setRaw(t, (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                               (utf8.lines(t).join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        cases.push_back({bom ? "UTF-8 with BOM" : "UTF-8 without BOM", utf8});
    }
    // Each spelling of the logicals is paired with a date form, so these five cases also cover the
    // three date forms. The mixed capitals, J with n and true with FALSE, show that case does not
    // matter.
    cases.push_back({"logicals 1/0", rewritten([](bool b) { return b ? "1" : "0"; }, iso)});
    cases.push_back({"logicals -1/0", rewritten([](bool b) { return b ? "-1" : "0"; }, compact)});
    cases.push_back({"logicals J/N", rewritten([](bool b) { return b ? "J" : "n"; }, shortGerman)});
    cases.push_back({"logicals true/false", rewritten([](bool b) { return b ? "true" : "FALSE"; }, iso)});
    cases.push_back({"logicals t/f", rewritten([](bool b) { return b ? "t" : "f"; }, compact)});
    cases.push_back({"backslash names", TestPackage(), u'\\'});
    {
        // The extra semicolon adds one empty field at the end of each data line, while the header
        // keeps its columns. An empty venrdsb has to give the same NULL as an absent one.
        TestPackage withVenrdsb;
        for (const char* t : {"lvve", "ve"}) {
            QStringList& lines = withVenrdsb.lines(QString::fromLatin1(t));
            for (int n = 1; n < lines.size(); ++n)
                lines[n] += u';';
        }
        cases.push_back({"an empty venrdsb given", withVenrdsb});
    }
    // Each run meets the same area because importedRows undoes the one before. The comparison
    // covers the complete snapshot, including the user row and the counters, not just the tables
    // the variant touches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(importedRows(c.package, QStringLiteral("b.zip"), c.separator), expected);
    }
}

// Each case builds one bad archive, runs it through the form and expects its message and status.
// Afterwards nothing may have changed: not the database, the program's year, nor files outside the
// case's folder, and no temporary table may be left.
TEST_F(FirstImport, AFaultyPackageIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        // Gets the folder besides the archive's path, because some cases need something lying next
        // to the archive before the run.
        std::function<void(const QString& folder, const QString& zip)> make;
        QString text;
        QString status; // the status text afterwards
        QString zipName = QStringLiteral("9999_MITGLIEDER.ZIP");
    };
    // Starts from a sound package and changes one thing, so the message can be due to that change
    // alone. The change is captured by value, as the returned function is called long after with()
    // has ended.
    auto with = [](std::function<void(TestPackage&)> change) {
        return [change](const QString&, const QString& zip) {
            TestPackage p;
            change(p);
            ASSERT_TRUE(p.write(zip));
        };
    };
    // For archives that are no package at all: one without entries, or one whose entry names lead
    // out of the target folder.
    auto zipOf = [](xtest::ZipEntries entries) {
        return [entries](const QString&, const QString& zip) {
            ASSERT_TRUE(xtest::writeFile(zip, xtest::storedZip(entries)));
        };
    };
    const std::vector<Case> cases{
        {"an empty archive", zipOf({}), "Das Archiv enthält keine Daten für Verein 9999.", kFehlerStatus},
        {"another club's archive",
         [](const QString&, const QString& zip) { ASSERT_TRUE(TestPackage("1001").write(zip)); },
         "Das Archiv enthält keine Daten für Verein 9999.", kFehlerStatus},
        {"another club's archive beside an earlier one of this club",
         [](const QString& folder, const QString& zip) {
             // The earlier archive is unpacked first and leaves this club's files beside the new
             // one. They must not be taken for content of the new archive, which belongs to club
             // 1001.
             ASSERT_TRUE(TestPackage().write(folder + "/9999_alt.zip"));
             ASSERT_TRUE(exchange::m_entpacke_zip(folder + "/9999_alt.zip"));
             ASSERT_TRUE(TestPackage("1001").write(zip));
         },
         "Das Archiv enthält keine Daten für Verein 9999.", kFehlerStatus},
        {"a file missing", with([](TestPackage& p) { p.remove("mitglve"); }),
         "Die Importdaten sind unvollständig: Datei mitglve.txt fehlt.", kFehlerStatus},
        {"a file missing that an earlier package left",
         [](const QString& folder, const QString& zip) {
             // The same leftover with a single gap: plz.txt from the earlier package is still
             // there, and filling the gap with it would mix two packages.
             ASSERT_TRUE(TestPackage().write(folder + "/9999_alt.zip"));
             ASSERT_TRUE(exchange::m_entpacke_zip(folder + "/9999_alt.zip"));
             TestPackage p;
             p.remove("plz");
             ASSERT_TRUE(p.write(zip));
         },
         "Die Importdaten sind unvollständig: Datei plz.txt fehlt.", kFehlerStatus},
        {"a line with a field too few",
         with([](TestPackage& p) { p.lines("mitgl")[2] = p.lines("mitgl")[2].section(u';', 0, 20); }),
         "Datei mitgl.txt, Zeile 3: 21 Felder statt 22.", kFehlerStatus},
        {"a value that is no date",
         with([](TestPackage& p) { p.lines("mitgl")[1].replace("12.05.1970", "31.02.1970"); }),
         "Datei mitgl.txt, Zeile 2, Feld geboren: Wert ungültig.", kFehlerStatus},
        {"a value too wide", with([](TestPackage& p) { p.lines("mitglli")[1].replace(";2025;", ";20255;"); }),
         "Datei mitglli.txt, Zeile 2, Feld wkjahr: Wert ungültig.", kFehlerStatus},
        {"a file in UTF-16", with([](TestPackage& p) {
             // size() counts 16-bit units, so the byte length is twice that. The bytes FF FE in
             // front mark little-endian UTF-16, the order in which the string lies in memory on
             // such a machine.
             const QString text = p.lines("sk").join("\r\n");
             p.setRaw("sk", QByteArray("\xFF\xFE") +
                                QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
         }),
         "Datei sk.txt: Zeichensatz nicht lesbar (erwartet Windows-1252).", kFehlerStatus},
        {"a member file without data lines",
         with([](TestPackage& p) { p.lines("mitgl") = p.lines("mitgl").mid(0, 1); }),
         "Die Importdaten enthalten keine Mitglieder.", kFehlerStatus},
        {"an info file holding only its header",
         with([](TestPackage& p) { p.lines("exp_info") = p.lines("exp_info").mid(0, 1); }),
         "keine Importinformationen in gefunden!", kFehlerStatus},
        {"an info file of another club",
         with([](TestPackage& p) { p.lines("exp_info")[1].replace("9999;", "1001;"); }),
         "Importdaten sind ungültig!\nVereinsnummer aktueller Bereich: 9999\nVereinsnummer der Importdaten  "
         ": 1001",
         kFehlerStatus},
        {"a wrong extension",
         [](const QString&, const QString& zip) { ASSERT_TRUE(TestPackage().write(zip)); },
         "Das gewählte Dateiformat ist nicht erlaubt.", "", QStringLiteral("9999_MITGLIEDER.ZIP.rar")},
        {"an entry ../x", zipOf({{"../x", "x"}}), "Unzulässiger Pfad im Archiv.\n../x", ""},
        {"an entry ..\\x", zipOf({{"..\\x", "x"}}), "Unzulässiger Pfad im Archiv.\n../x", ""},
        {"an absolute entry", zipOf({{"/tmp/x01_import_probe", "x"}}),
         "Unzulässiger Pfad im Archiv.\n/tmp/x01_import_probe", ""},
        {"a 0-byte archive",
         [](const QString&, const QString& zip) { ASSERT_TRUE(xtest::writeFile(zip, {})); },
         "Das Archiv ist beschädigt.", ""},
        {"an unpack target that cannot be made",
         [](const QString& folder, const QString& zip) {
             // A plain file takes the name of the folder to unpack into, so that folder cannot be
             // created.
             ASSERT_TRUE(xtest::writeFile(folder + "/downloads", "kein Ordner"));
             ASSERT_TRUE(TestPackage().write(zip));
         },
         "Ordner kann nicht angelegt werden.", ""},
    };
    // One form serves all the cases, which also shows that a refusal leaves it usable for the next
    // choice.
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, fall1, fall2 and so on, keeps the files unpacked in one case
        // away from the next.
        const QString dir = folder(QStringLiteral("fall%1").arg(++n));
        const QString zip = dir + u'/' + c.zipName;
        c.make(dir, zip);
        // Taken after make(), which writes files and may unpack an archive itself, so that the
        // comparison covers the run alone.
        const QStringList before = snapshot();
        // The pattern leaves out paths that begin with fall, since unpacking inside a case folder
        // is expected. The rest of the home folder must stay the same.
        const QStringList filesBefore = filesBelow(home()).filter(QRegularExpression("^(?!fall)"));
        const int year = app().nwkjahr;
        choose(form, zip);
        auto& expected = dialogs.expectMessage(c.text, QStringLiteral("Hinweis"));
        // These two messages may hold more than the text given, so it is enough that they contain
        // it. The others are compared as they stand.
        if (c.text.startsWith("Das Archiv ist") || c.text.startsWith("Ordner kann"))
            expected.textContaining(c.text);
        execute(form);
        EXPECT_EQ(status(form), c.status);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(app().nwkjahr, year);
        EXPECT_EQ(filesBelow(home()).filter(QRegularExpression("^(?!fall)")), filesBefore);
        // The absolute entry points outside the home folder, where filesBelow does not look, so it
        // is checked on its own.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x01_import_probe")));
        // Temporary tables live as long as the connection, which stays open from case to case, so
        // a leftover would still be there in the next run.
        EXPECT_EQ(value("SELECT count(*) FROM temp.sqlite_master").toInt(), 0); // no staging table left
    }
}

// Lets the database fail in the middle of writing. The members are already inserted by then, so an
// unchanged snapshot proves that they were taken back, and the rerun proves that nothing of the
// failed run stands in its way.
TEST_F(FirstImport, AFailureWhileWritingLeavesEverythingAsBeforeAndARerunSucceeds) {
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_MITGLIEDER.ZIP");
    ASSERT_TRUE(TestPackage().write(zip));
    // The writer of a late step fails: the league entries come after the members.
    sql(QStringLiteral("CREATE TEMP TRIGGER x01_fail BEFORE INSERT ON area.mitglli BEGIN "
                       "SELECT RAISE(ABORT, 'Platte voll'); END"));
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    const int year = app().nwkjahr;
    // Keeps the later check meaningful: if the year were 2025 already, an unchanged year would not
    // show whether the failed run had set it.
    ASSERT_NE(year, 2025);
    choose(form, zip);
    // A database error comes under the title "Fehler", while a refused package uses "Hinweis". The
    // trigger's own text has to reach the user within the message.
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("Platte voll"));
    execute(form);
    EXPECT_EQ(status(form), kFehlerStatus);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(app().nwkjahr, year);

    // With the cause gone the same button is clicked again; form and path have survived the
    // failure.
    sql(QStringLiteral("DROP TRIGGER temp.x01_fail"));
    dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    execute(form);
    EXPECT_EQ(status(form), QStringLiteral("Daten importiert..."));
    // The numbers start at 1 again, so the failed run has used up none of them.
    EXPECT_EQ(rows(QStringLiteral("SELECT mid FROM area.mitgl ORDER BY mid")), (QStringList{"1", "2"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM area.mitglli")).toInt(), 1);
    EXPECT_EQ(app().nwkjahr, 2025);
}

// The run is refused while a second program is in the same area and goes through once it has left.
// The file is chosen before the other one enters, so the refusal comes from executing and not from
// choosing.
TEST_F(FirstImport, AnotherProgramInTheAreaRefusesTheRunUntilItLeaves) {
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_MITGLIEDER.ZIP");
    ASSERT_TRUE(TestPackage().write(zip));
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, zip);
    const QStringList before = snapshot();
    {
        // Each command is answered with "ok" before the test goes on, so the other program is
        // surely in the area when the button is clicked. It must be told the area before it can
        // enter it.
        vtest::OtherProgram other;
        ASSERT_TRUE(other.ok());
        ASSERT_EQ(other.send("area " + app::presenceFileOf(app().aktdb)), "ok");
        ASSERT_EQ(other.send("enter"), "ok");
        dialogs
            .expectMessage(QStringLiteral("Der Bereich wird an einem anderen Arbeitsplatz verwendet."),
                           QStringLiteral("Hinweis"))
            .withIcon(ui::Icon::Information);
        execute(form);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(other.send("leave"), "ok");
    }
    // Leaving is enough: the refusal is not remembered, and the second click checks again.
    dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    execute(form);
    EXPECT_EQ(rows(QStringLiteral("SELECT mid FROM area.mitgl ORDER BY mid")), (QStringList{"1", "2"}));
}

// One member is enough to refuse the import, even though the package is sound and the other tables
// are empty.
TEST_F(FirstImport, MembersPresentRefuseTheImportDeletedOnesDoNot) {
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_MITGLIEDER.ZIP");
    ASSERT_TRUE(TestPackage().write(zip));
    sql(QStringLiteral("INSERT INTO area.mitgl (mkqnr, fname) VALUES ('KQ1', 'Vorhanden')"));
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    choose(form, zip);
    const QStringList before = snapshot();
    dialogs
        .expectMessage(QStringLiteral("Import kann nicht auf vorhandene Daten erfolgen."),
                       QStringLiteral("Import"))
        .withIcon(ui::Icon::None);
    execute(form);
    EXPECT_EQ(snapshot(), before);
    // The status stays empty here: this refusal is told by its message alone, without the error
    // status that a faulty package sets.
    EXPECT_EQ(status(form), QString());

    // A member marked deleted (moved to the shadow table) does not count.
    sql(QStringLiteral("INSERT INTO area.mitgl__del SELECT * FROM area.mitgl"));
    // Only after the copy, since the row has to be in the shadow table before it leaves
    // area.mitgl.
    sql(QStringLiteral("DELETE FROM area.mitgl"));
    dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    execute(form);
    EXPECT_EQ(rows(QStringLiteral("SELECT fname FROM area.mitgl ORDER BY mid")),
              (QStringList{"Müller", "Schäfer"}));
}

// The definitions in sys.imptbl decide how each file is read, so an unusable one has to stop the
// run just as a bad package does. The archive is sound throughout; the table alone is at fault.
TEST_F(FirstImport, AFaultyDriverTableRefusesTheRun) {
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_MITGLIEDER.ZIP");
    ASSERT_TRUE(TestPackage().write(zip));
    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    // change breaks one row and undo puts back a working definition. The cases share one database,
    // so a missing undo would make the following ones fail for the wrong reason.
    struct Case {
        const char* what;
        const char* change;
        const char* undo;
        QString text;
    };
    // The first case hides a second statement behind the definition; the snapshot shows that the
    // user row survives it. The width case sits right at the edge: bank C(30) is accepted after
    // the undo, C(31) is refused.
    for (const Case& c : {
             Case{"a definition that is refused",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_plz (plz C(5)); DELETE FROM user' WHERE "
                  "dtable = 'plz'",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_plz (plz C(5), plzort C(50), la C(3))' "
                  "WHERE dtable = 'plz'",
                  "Fehler beim Import der Tabelle plz."},
             Case{"a definition without a column the import takes",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_blz (blz C(8))' WHERE dtable = 'blz'",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_blz (blz C(8), bank C(30))' WHERE dtable "
                  "= 'blz'",
                  "Fehler beim Import der Tabelle blz."},
             Case{"a column wider than its destination",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_blz (blz C(8), bank C(31))' WHERE dtable "
                  "= 'blz'",
                  "UPDATE sys.imptbl SET cur_def = 'CREATE CURSOR r_blz (blz C(8), bank C(30))' WHERE dtable "
                  "= 'blz'",
                  "Fehler beim Import der Tabelle blz."},
             Case{"no row exp_info", "UPDATE sys.imptbl SET imp_inet = 0 WHERE dtable = 'exp_info'",
                  "UPDATE sys.imptbl SET imp_inet = 1 WHERE dtable = 'exp_info'",
                  "Importinformationen konnten nicht geprüft werden.\nFalsche Tabelle imptbl.dbf!"},
         }) {
        SCOPED_TRACE(c.what);
        sql(QString::fromUtf8(c.change));
        choose(form, zip);
        dialogs.expectMessage(c.text, QStringLiteral("Hinweis"));
        execute(form);
        EXPECT_EQ(status(form), kFehlerStatus);
        EXPECT_EQ(snapshot(), before);
        // EXPECT_* lets the loop go on after a mismatch, so the definition is restored even when a
        // check above has failed.
        sql(QString::fromUtf8(c.undo));
    }
    // A full import at the end succeeds only if all four changes were undone.
    dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    execute(form);
}

// Covers what happens around the run: the two reasons not to open the form, the hint for each
// source, and a cancelled file choice. No import is executed.
TEST_F(FirstImport, TheFormsOpeningHintsAndFileChoice) {
    auto& forms = ui::FormRegistry::instance();
    dialogs.expectMessage(QStringLiteral("Parameter fehlt."), QStringLiteral("Import Mitglieder"));
    EXPECT_EQ(app().doform(QStringLiteral("frm_import")), nullptr);
    // Without a row in use there is no current area. The call below passes a parameter, so it gets
    // past the first check and meets this one.
    sql(QStringLiteral("UPDATE main.\"user\" SET o_used = 0"));
    dialogs.expectMessage(QStringLiteral("Kein aktueller Bereich. Import nicht möglich."),
                          QStringLiteral("Hinweis"));
    EXPECT_EQ(app().doform(QStringLiteral("frm_import"), {QStringLiteral("V")}), nullptr);
    sql(QStringLiteral("UPDATE main.\"user\" SET o_used = 1"));
    // execute(), which otherwise checks that the expected messages came, is not used in this test,
    // so it is checked here. The registry must be empty too, since a refused form may not stay
    // registered.
    dialogs.verifyAllConsumed();
    EXPECT_EQ(forms.find(QStringLiteral("frm_import")), nullptr);

    auto* form = openForm();
    ASSERT_NE(form, nullptr);
    auto* hint = form->findChild<QLabel*>(QStringLiteral("lbl1"));
    EXPECT_EQ(hint->text(), QStringLiteral("Import aus"));
    EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("optImpBereich1"))->isChecked());
    // The first option is already checked while the hint still reads "Import aus". It is therefore
    // clicked last, after the other two, when the click is a real change of choice.
    for (const auto& [option, text] :
         std::vector<std::pair<const char*, const char*>>{{"optImpBereich2", "(krnr)_MITGLIEDER.ZIP"},
                                                          {"optImpBereich3", "(benr)_MITGLIEDER.ZIP"},
                                                          {"optImpBereich1", "(venr)_MITGLIEDER.ZIP"}}) {
        form->findChild<QRadioButton*>(QString::fromLatin1(option))->click();
        EXPECT_EQ(hint->text(), QString::fromLatin1(text));
    }
    const QString zip = folder(QStringLiteral("paket")) + QStringLiteral("/9999_MITGLIEDER.ZIP");
    choose(form, zip);
    // Cancelling the choice keeps the path, disables "Ausführen" and clears the status.
    form->findChild<QLineEdit*>(QStringLiteral("txt_aktion"))->setText(QStringLiteral("alt"));
    // std::nullopt stands for a cancelled dialog. The status was given a text beforehand because
    // it is empty at this point anyway, and its clearing would not be seen.
    dialogs.expectOpenFile(QStringLiteral("Öffnen"), std::nullopt);
    button(form, "getFile")->click();
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("txt_file"))->text(), zip);
    EXPECT_FALSE(button(form, "cmdDo")->isEnabled());
    EXPECT_EQ(status(form), QString());
}

} // namespace
