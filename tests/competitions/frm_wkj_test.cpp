// The change of competition year through its form, opened by name as the program registers it:
// the new age-class rows of every active member, the reset competition data, the protocol in its
// order, the area's year; the options and their keep marks; every way the run stops before or
// during its work (cancelled, invalid year, failed backup, another program, a failing write)
// leaving the area, `user` and the year as they were.
#include "app/mainwindow.h"
#include "app/presence.h"
#include "app/user_table.h"
#include "common/AreaTest.h"
#include "common/OtherProgram.h"
#include "common/ProgramWiring.h"
#include "competitions/frm_wkj.h"
#include "datastore/system_tables.h"
#include "forms/report_direct.h"
#include "forms/tbl_prot.h"
#include "frame/menu_builder.h"
#include "report/Document.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace ctest {
namespace {

using competitions::frm_wkj;
using engine::Value;
using vtest::kAnna;
using vtest::kBernd;
using vtest::kCarl;

// The tests seed an area with members, queue the message boxes they expect, press the form's
// button or trigger its menu entry, and then compare table rows as joined text. Messages are
// queued before the action because the run shows them one after another while the click is still
// being handled. A successful run is checked against literal rows. A refused or failed run is
// checked against a snapshot taken beforehand, together with the year held in memory, which the
// snapshot does not contain.
const QString kWechsel = QStringLiteral("Wechsel Wettkampfjahr");
const QString kFrage = QStringLiteral("Soll das Wettkampfjahr 2024 wirklich abgeschlossen werden?");
const QString kErfolg =
    QStringLiteral("Wechsel des Wettkampfjahres erfolgreich abgeschlossen.\nBitte lesen Sie das Protokoll.");
const QString kAbgebrochen = QStringLiteral("Wechsel des Wettkampfjahre wurde abgebrochen.");

class FrmWkj : public vtest::AreaTest {
protected:
    // The system tables and the protocol table must exist before the form runs, because the run
    // writes its lines to `sys.tbl_prot` and the year to `user`. The members added here each stand
    // for one branch of the class change.
    void SetUp() override {
        AreaTest::SetUp();
        vtest::wireProgram();
        ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
        ASSERT_TRUE(forms::ensure_tbl_prot(db()).ok());
        // The area's row in `user`, which the run moves to the new year.
        if (!app::user_rows::tableExists(db())) {
            ASSERT_TRUE(app::user_rows::create(db()).ok());
        }
        // The row carries the id of the open area, since the tests look up the new year by
        // `aktbereich`. Its year starts at the area's own year, so that form, row and memory agree
        // before the run.
        app::Bereich b;
        b.o_bid = app().aktbereich;
        b.o_nutzer = area.kind;
        b.o_venr = area.venr;
        b.o_datendir = QFileInfo(app().aktdb).absolutePath();
        b.o_used = 1;
        b.o_wkjahr = area.nwkjahr;
        ASSERT_TRUE(app::user_rows::append(db(), b).ok());
        // A neighbouring area with the next id and the same year. It is part of the snapshot, so a
        // refused or failed run that touched another area's year would show up.
        sql("INSERT INTO main.user (o_bid, o_wkjahr) VALUES (?, 2024)", {Value(app().aktbereich + 1)});
        // Marks of the season that the run resets or keeps.
        sql("UPDATE area.mitglwk SET klassenent = 1, wk_liga = 1, startber = 1, wk_start = 1, "
            "wk_start_j = '2024', akwahl_j = 2024, passstatus = 'X' WHERE mkqnr = ?",
            {Value(kAnna)});
        // A member who has left (class rows of both kinds), one whose only main class is a class
        // for members with a disability, and one without a birth date (no class fits).
        sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, geboren, geschlecht, austritt) VALUES "
            "(4, 'KQ0000000004', 'Dorn', 'Dora', '1970-01-01', 'W', '2023-12-31'), "
            "(5, 'KQ0000000005', 'Eck', 'Emil', '1985-07-01', 'M', NULL), "
            "(6, 'KQ0000000006', 'Fink', 'Fritz', NULL, 'M', '')");
        // These rows give neither `dateintr` nor `hinweis`, so they appear later as NULL and
        // "<Hinweis>". That tells a kept row from one the run has written, which carries the day
        // and the hint.
        sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES "
            "('KQ0000000004', '3100W', 1, 1), ('KQ0000000004', '9000W', 0, 0), "
            "('KQ0000000005', '9100M', 1, 1)");
        // Emil is active without a class decision, Fritz is inactive with one. Emil therefore gets
        // no decision line because there is nothing to reset, and Fritz gets none because he is
        // not active. Dora has no row here at all.
        sql("INSERT INTO area.mitglwk (mkqnr, wk_aktiv, klassenent) VALUES ('KQ0000000005', 1, 0), "
            "('KQ0000000006', 0, 1)");
    }

    // Gives null when the registry opens nothing or a form of another type, so callers assert on
    // the result before they use it.
    frm_wkj* open() {
        QWidget* w = ui::FormRegistry::instance().doform(QStringLiteral("frm_wkj"));
        return qobject_cast<frm_wkj*>(w);
    }

    // "Ausführen" through OK, the backup and the run.
    void runThrough(frm_wkj* form, const QString& outcome = kErfolg) {
        // The order of these expectations is the order of the run: the question, the backup's
        // report, an error if there is one, and last the outcome.
        dialogs.expectMessage(kFrage, kWechsel, ui::Answer::Ok).withButtons(ui::Buttons::OkCancel);
        dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
        if (outcome == kAbgebrochen)
            dialogs.expectMessage(QString(), QStringLiteral("Fehler"))
                .textContaining(QStringLiteral("Fehler Nr.: "));
        dialogs.expectMessage(outcome, kWechsel).withIcon(ui::Icon::Information);
        // The whole run takes place inside this click, so callers may read the tables as soon as
        // the method returns.
        form->cmdAusfuehren->click();
    }

    // Main classes come first for a member and the class code breaks ties. Emil's rows thus read
    // 3000M, 9100M, then 4000M, although 4000M sorts between the other two by code.
    QStringList mitglak() {
        return rows(
            "SELECT mkqnr, akprim, hauptak, wahlak, coalesce(dateintr, 'NULL'), hinweis FROM area.mitglak "
            "ORDER BY mkqnr, hauptak DESC, akprim");
    }
    // Sorting by rowid gives the lines in the order they were written, which is part of what the
    // tests check.
    QStringList protokoll() {
        return rows("SELECT mkqnr, fname, vname, oldwkj, ptext FROM sys.tbl_prot ORDER BY rowid");
    }
    // Everything a failed or refused run must leave alone.
    QStringList snapshot() {
        // All queries go into one flat list, so a single comparison covers classes, competition
        // data, leagues, permissions and years. The protocol is left out because a failed run does
        // change it.
        QStringList all = mitglak();
        for (const char* q :
             {"SELECT * FROM area.mitglwk ORDER BY rowid", "SELECT * FROM area.mitglli",
              "SELECT * FROM area.mitgldz", "SELECT o_bid, o_wkjahr FROM main.user ORDER BY o_bid"})
            all << rows(QString::fromLatin1(q));
        return all;
    }
};

// Runs with the options as the form opens, so leagues and permissions stay while classes and
// season marks change.
TEST_F(FrmWkj, ClosesTheYearWithNewClassesResetsAndTheProtocolInOrder) {
    frm_wkj* form = open();
    ASSERT_NE(form, nullptr);
    // The form is registered as `frm_wkj` but carries another object name, so a lookup by object
    // name needs this one.
    EXPECT_EQ(form->objectName(), QStringLiteral("FRM_START"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wechsel des Wettkampfjahres"));
    EXPECT_EQ(form->txt_aktWKJ->text(), QStringLiteral("2024"));
    // The form proposes the year after the current one: 2024 gives 2025. The user can overwrite
    // it.
    EXPECT_EQ(form->txt_NewWKJ->text(), QStringLiteral("2025"));
    EXPECT_TRUE(form->optAK->isChecked());
    // Checked and locked: the change of age classes is the one part of the run that cannot be
    // switched off here.
    EXPECT_FALSE(form->optAK->isEnabled());
    EXPECT_TRUE(form->optKZKlassenEntscheid->isChecked());
    EXPECT_FALSE(form->optDZ->isChecked());
    EXPECT_FALSE(form->optLiga->isChecked());

    runThrough(form);

    // New class rows carry the day of the run, so this expectation holds as long as the program
    // takes this date as today.
    const QString today = QStringLiteral("2024-06-14");
    const QString hint = QStringLiteral("Altersklassen nach SpO");
    // Classes go by the age reached in the new year. Emil, born in July 1985, counts as 2025 -
    // 1985 = 40 and gets 3000M with 4000M. Fritz has no birth date and so no row.
    EXPECT_EQ(mitglak(), (QStringList{
                             // 45 in 2025: class 31 with its decision classes 41 and 42 (not "0").
                             kAnna + "|3100W|1|1|" + today + "|" + hint,
                             kAnna + "|4100W|0|0|" + today + "|" + hint,
                             kAnna + "|4200W|0|0|" + today + "|" + hint,
                             kAnna + "|9000W|0|0|NULL|<Hinweis>",
                             // 35: class 30 with the decision class 40 (its "0" does not count).
                             kBernd + "|3000M|1|1|" + today + "|" + hint,
                             kBernd + "|4000M|0|0|" + today + "|" + hint,
                             // 17: the member's own sex before the class for both.
                             kCarl + "|2100M|1|1|" + today + "|" + hint,
                             // Left: only the class for members with a disability stays.
                             "KQ0000000004|9000W|0|0|NULL|<Hinweis>",
                             // The disability class stays; the new main class comes beside it.
                             "KQ0000000005|3000M|1|1|" + today + "|" + hint,
                             "KQ0000000005|9100M|1|1|NULL|<Hinweis>",
                             "KQ0000000005|4000M|0|0|" + today + "|" + hint,
                         }));
    // Competition data: the season's marks reset, the kept marks as they were; Bernd has none.
    EXPECT_EQ(rows("SELECT mkqnr, wk_start, wk_start_j, akwahl_j, passstatus, klassenent, wk_liga, startber "
                   "FROM area.mitglwk ORDER BY mkqnr"),
              (QStringList{kAnna + "|0||0|A|1|1|1", kCarl + "|0||0|A|NULL|NULL|NULL",
                           "KQ0000000005|0||0|A|0|NULL|NULL", "KQ0000000006|0||0|A|1|NULL|NULL"}));
    // Lines only for members active in competitions; Anna's class stays 31, the disabled member's
    // change is not one; Fritz is not active.
    EXPECT_EQ(protokoll(), (QStringList{kAnna + "|Adler|Anna|2024|Klassenentscheid zurückgesetzt.",
                                        kCarl + "|Conrad|Carl|2024|Altersklasse geändert."}));
    // The year is kept twice, in the area's `user` row and in memory. Both must move together, or
    // the program would go on with the old year until the area is read again.
    EXPECT_EQ(value("SELECT o_wkjahr FROM main.user WHERE o_bid = ?", {Value(app().aktbereich)}).toInt(),
              2025);
    EXPECT_EQ(app().nwkjahr, 2025);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglli"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgldz"), 1);
    // All six members are counted, including Dora, who has left, and Fritz, for whom no class is
    // found. Both fields reach the same number when the loop has gone through everybody.
    EXPECT_EQ(form->txt_gesamt->text(), QStringLiteral("6"));
    EXPECT_EQ(form->txt_bearbeitet->text(), QStringLiteral("6"));
    // The button stays off after a finished run, so a second click cannot close another year from
    // the same form.
    EXPECT_FALSE(form->cmdAusfuehren->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(app().aktdb).absolutePath() + "/Backup1"));
}

// One choice of options with what it must leave behind. The "Keep" flags matter for leagues and
// permissions when the matching "Del" flag is set; without deletion the mark stays 1 even if the
// flag is off, as "NothingKept" shows with "0|1|1".
struct Optionen {
    const char* name;
    bool keepEntscheid, ligaDel, ligaKeep, dzDel, dzKeep;
    const char* annaMarks; // klassenent|wk_liga|startber after the run
    int mitglli, mitgldz;
    QStringList annaLines;
};

class FrmWkjOptionen : public FrmWkj, public ::testing::WithParamInterface<Optionen> {};

TEST_P(FrmWkjOptionen, MarksLeaguesAndPermissionsFollowTheChoices) {
    const Optionen& o = GetParam();
    frm_wkj* form = open();
    ASSERT_NE(form, nullptr);
    // All five boxes are set explicitly, so a case does not depend on the state in which the form
    // opens.
    form->optKZKlassenEntscheid->setChecked(o.keepEntscheid);
    form->optLiga->setChecked(o.ligaDel);
    form->optKZLiga->setChecked(o.ligaKeep);
    form->optDZ->setChecked(o.dzDel);
    form->optStartberechtigung->setChecked(o.dzKeep);
    runThrough(form);
    EXPECT_EQ(
        value("SELECT klassenent || '|' || wk_liga || '|' || startber FROM area.mitglwk WHERE mkqnr = ?",
              {Value(kAnna)})
            .toText(),
        QString::fromLatin1(o.annaMarks));
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglli"), o.mitglli);
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgldz"), o.mitgldz);
    EXPECT_EQ(rows("SELECT ptext FROM sys.tbl_prot WHERE mkqnr = ? ORDER BY rowid", {Value(kAnna)}),
              o.annaLines);
    // Every active member with competition data gets the league and permission lines.
    const int extra = int(o.ligaDel) + int(o.dzDel);
    // Emil has neither a decision to reset nor a reported class change, so his lines are just the
    // deletions. Carl has one more for his new class: with leagues and permissions both deleted,
    // Emil has 2 lines and Carl 3.
    EXPECT_EQ(count("SELECT count(*) FROM sys.tbl_prot WHERE mkqnr = 'KQ0000000005'"), extra);
    EXPECT_EQ(count("SELECT count(*) FROM sys.tbl_prot WHERE mkqnr = ?", {Value(kCarl)}), 1 + extra);
    // Deleted rows are kept among the deleted ones until the next pack.
    EXPECT_EQ(count("SELECT count(*) FROM area.mitglli__del"), o.ligaDel ? 1 : 0);
}

// The three texts stand in the order in which the run writes them for a member.
const QString kEntscheid = QStringLiteral("Klassenentscheid zurückgesetzt.");
const QString kLiga = QStringLiteral("Liga-Einträge gelöscht.");
const QString kDz = QStringLiteral("Startberechtigungen gelöscht.");

// The name in front becomes the test's name, so it must be unique and made of letters and digits.
// In "OnlyLeagues" the league entries go and their mark is not kept, giving "1|0|1", no league row
// and one permission row.
INSTANTIATE_TEST_SUITE_P(
    Choices, FrmWkjOptionen,
    ::testing::Values(
        Optionen{"AsOpened", true, false, true, false, true, "1|1|1", 1, 1, {kEntscheid}},
        Optionen{"NothingKept", false, false, false, false, false, "0|1|1", 1, 1, {kEntscheid}},
        Optionen{"DeletedMarksKept", true, true, true, true, true, "1|1|1", 0, 0, {kEntscheid, kLiga, kDz}},
        Optionen{
            "DeletedMarksCleared", false, true, false, true, false, "0|0|0", 0, 0, {kEntscheid, kLiga, kDz}},
        Optionen{"OnlyLeagues", true, true, false, false, false, "1|0|1", 0, 1, {kEntscheid, kLiga}}),
    [](const auto& info) { return std::string(info.param.name); });

// One form goes through every refusal in turn, so each must leave it usable for the next.
TEST_F(FrmWkj, RefusalsBeforeTheRunChangeNothingAndMakeNoBackup) {
    frm_wkj* form = open();
    ASSERT_NE(form, nullptr);
    const QStringList before = snapshot();
    const QString backup = QFileInfo(app().aktdb).absolutePath() + "/Backup1";

    // A letter among the digits, three digits, five digits and no input. The year is checked
    // before the question is asked, which is why no question is queued here.
    for (const char* year : {"20x5", "205", "20255", ""}) {
        form->txt_NewWKJ->setText(QString::fromLatin1(year));
        dialogs.expectMessage(QStringLiteral("Neues Wettkampfjahr ungültig."), kWechsel);
        form->cmdAusfuehren->click();
    }
    // A valid year is needed again, or the following cases would stop at the year check and never
    // reach the question.
    form->txt_NewWKJ->setText(QStringLiteral("2025"));
    dialogs.expectMessage(kFrage, kWechsel, ui::Answer::Cancel);
    form->cmdAusfuehren->click();

    {
        // The second program must stay alive through both refusals, because its presence in the
        // area and its lease are what block the run.
        vtest::OtherProgram other;
        ASSERT_TRUE(other.ok());
        ASSERT_EQ(other.send("area " + app::presenceFileOf(app().aktdb)), "ok");
        ASSERT_EQ(other.send("enter"), "ok");
        dialogs.expectMessage(kFrage, kWechsel);
        dialogs.expectMessage(app::kBereichAndererArbeitsplatz, kWechsel);
        form->cmdAusfuehren->click();
        // It leaves the area first, so that the next refusal can come from the protocol's lease
        // alone. The text sent with that lease is the one the user then sees.
        ASSERT_EQ(other.send("leave"), "ok");
        // Another program's run holds the installation's protocol.
        ASSERT_EQ(other.send("installation " + app::installationPresenceFile(app().akt_tblsys)), "ok");
        ASSERT_EQ(other.send("lease sys.tbl_prot exclusive abgleich Protokoll in Arbeit"), "ok");
        dialogs.expectMessage(kFrage, kWechsel);
        dialogs.expectMessage(QStringLiteral("Protokoll in Arbeit"), kWechsel);
        form->cmdAusfuehren->click();
    }

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(backup));
    // After a refusal the button stays enabled and the user can try again, unlike after a run that
    // has started.
    EXPECT_TRUE(form->cmdAusfuehren->isEnabled());
    EXPECT_EQ(app().nwkjahr, 2024);

    // A backup that fails stops the run.
    QFile damaged(app().akt_tblglb + "/kaputt.db");
    // The file starts like an SQLite database and goes on with bytes that are none, so the backup
    // finds it and fails on it. The length 16 is given because the header's last byte is a zero,
    // at which a plain C string would end.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\x7f'));
    damaged.close();
    // The backup reports its own error and its own failure before the form adds that the backup
    // did not succeed. All four messages must come in this order.
    dialogs.expectMessage(kFrage, kWechsel);
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("Fehler Nr.: "));
    dialogs.expectMessage(QStringLiteral("Fehler beim Sichern aufgetreten."), QStringLiteral("Sichern"));
    dialogs.expectMessage(QStringLiteral("Sicherung ist fehlgeschlagen."), kWechsel);
    form->cmdAusfuehren->click();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(app().nwkjahr, 2024);
}

TEST_F(FrmWkj, AFailingWriteInTheLoopLeavesEverythingAndTheYearAsBefore) {
    // An old line shows that the run empties the protocol before it starts.
    sql("INSERT INTO sys.tbl_prot (mkqnr, ptext) VALUES ('KQ1', 'alte Zeile')");
    frm_wkj* form = open();
    ASSERT_NE(form, nullptr);
    // Deleting leagues and permissions is switched on so that the snapshot also proves those
    // tables whole after the failure.
    form->optLiga->setChecked(true);
    form->optDZ->setChecked(true);
    const QStringList before = snapshot();
    // Set after the form is open and the snapshot is taken, so that the failure hits the run
    // itself and not the preparation.
    failWrites(QStringLiteral("mitglwk"));
    runThrough(form, kAbgebrochen);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(app().nwkjahr, 2024);
    // The protocol does not come back with the rest: the old line is gone and no line of the
    // failed run remains.
    EXPECT_TRUE(protokoll().isEmpty());
    EXPECT_FALSE(form->cmdAusfuehren->isEnabled());
}

TEST_F(FrmWkj, ALowerYearIsTakenAndTheMenuBarReachesTheForm) {
    // The toolbar may be missing, so its visibility is checked further down just when there is
    // one.
    QToolBar* toolbar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
    frm_wkj* form = open();
    ASSERT_NE(form, nullptr);
    if (toolbar) {
        EXPECT_FALSE(toolbar->isVisible());
    }
    form->txt_NewWKJ->setText(QStringLiteral("2020"));
    // The menu entry is there while the form is open. After closing, the same lookup gives null,
    // which the last line checks.
    QAction* close = frame::menus::barOf(QStringLiteral("wkjahr"), 1);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text().remove(u'&'), QStringLiteral("Wettkampfjahr abschließen"));
    // The messages are queued by hand because `runThrough` presses the button, while here the menu
    // entry must start the run.
    dialogs.expectMessage(kFrage, kWechsel);
    dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    dialogs.expectMessage(kErfolg, kWechsel);
    close->trigger();
    QApplication::processEvents();
    EXPECT_EQ(app().nwkjahr, 2020);
    EXPECT_EQ(value("SELECT o_wkjahr FROM main.user WHERE o_bid = ?", {Value(app().aktbereich)}).toInt(),
              2020);

    // "Protkoll anzeigen" shows the lines of that run.
    std::vector<QString> texts;
    // The hook receives the finished document in place of a preview. It holds a reference to
    // `texts`, so it is taken off again before that list goes out of scope.
    forms::setDirectPreviewHook([&](const QString&, const report::Document& doc) {
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (const auto* text = std::get_if<report::TextItem>(&item))
                    texts.push_back(text->text);
    });
    QAction* print = frame::menus::barOf(QStringLiteral("wkjahr"), 2);
    ASSERT_NE(print, nullptr);
    print->trigger();
    QApplication::processEvents();
    forms::setDirectPreviewHook({});
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Altersklasse geändert.")), texts.end());

    // Number 4 is outside the functions the form knows and brings a message. Number 3, used next,
    // closes the form.
    dialogs.expectMessage(QStringLiteral("Unbekannter Funktionsparameter."), QStringLiteral("Do_Funktion"));
    form->_do_function(4);

    // Closing may delete the form, and the guarded pointer then turns null. A plain pointer could
    // not be asked whether the form is still visible.
    QPointer<frm_wkj> guard(form);
    form->_do_function(3);
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    if (toolbar) {
        EXPECT_TRUE(toolbar->isVisible());
    }
    EXPECT_EQ(frame::menus::barOf(QStringLiteral("wkjahr"), 1), nullptr);
}

} // namespace
} // namespace ctest
