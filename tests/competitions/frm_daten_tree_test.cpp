// frm_Daten's right side: the entries tree (filter, node text and key), the entry details with
// "Melden", result and place, and the removals with the teams they dissolve; a failure inside
// each of these actions stores nothing of it.
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_fixture.h"
#include "competitions/wk_uebernahme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace ctest {
namespace {

namespace text = competitions::text;
namespace wk = competitions::wk;

// Drives the entries side of frm_daten against a real area database: entries come from the
// take-over function, team data is written over them by SQL, then the form is opened and its
// widgets are operated. Each test compares table rows, tree nodes and detail fields with fixed
// values. Entries and teams have to exist before openFromMenu in these tests, since the tree is
// read from what the tables hold then. Expected dialogs are queued before the click or key that
// raises them, and failures come from SQLite triggers that refuse one kind of write.
class FrmDatenTreeTest : public WkTest {
protected:
    // An entry made as the take-over makes it.
    void make(const QString& mkqnr, const QString& dz, const QString& akprim, int result = 280) {
        // A database error and a refusal arrive separately: ok() covers the first, gemacht the
        // second with its reason in ablehnung. A fatal assertion here leaves only this helper, so
        // the calling test still runs on without the entry.
        auto made = wk::m_move_to_meldungen(db(), {mkqnr, dz, akprim, "1234", "VE", 2024, result, false});
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(made->gemacht) << made->ablehnung.toStdString();
    }
    // A team of the entries of `members` in 1.10, with its data in the entry and evaluation rows.
    void team(const QString& wkbid, int man_nr, const QStringList& members, int ergm) {
        // The rows are only updated, so make() must have run for each member in 1.10 first; a
        // member without an entry there is passed over silently. The same member's entries in
        // other disciplines are left alone.
        for (const QString& m : members) {
            sql("UPDATE area.wkmeldg SET wkbid = ?, man_nr = ?, man_mldg = 1, man_chk = 1, ergm_mldg = ?, "
                "dzak_st_m = '1.1030' WHERE mkqnr = ? AND dz_mldg = '1.10'",
                {wkbid, man_nr, ergm, m});
            sql("UPDATE area.wkausw SET man_nr = ?, dzak_m = '1.1030', ergebnis_m = ?, platz_m = 2 WHERE "
                "mkqnr = ? "
                "AND dz = '1.10'",
                {man_nr, engine::Money::fromWhole(ergm), m});
        }
    }
    // Makes the next write of that kind fail inside the action.
    void refuse(const QString& when) {
        // The argument supplies timing, event and table, and the counter gives each trigger its
        // own name. RAISE(ABORT) undoes just the refused statement; earlier writes of the same
        // action disappear only if the action rolls its transaction back, which is what the
        // failure test relies on.
        sql(QStringLiteral("CREATE TRIGGER area.refuse_%1 %2 BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END")
                .arg(++refusals_)
                .arg(when));
    }
    // Drops from the highest number down and ends with the counter at zero, so the next refuse()
    // can start again at refuse_1 without a name clash.
    void allow() {
        for (; refusals_ > 0; --refusals_)
            sql(QStringLiteral("DROP TRIGGER area.refuse_%1").arg(refusals_));
    }
    // Queue this after the question the action asks first, because the error can only follow the
    // answer.
    void expectFailure() { dialogs.expectMessage("", "Fehler").textContaining("abgelehnt"); }
    // A NULL wkbid is read as empty text, so an entry whose team was dissolved gives its number
    // followed by ||0|0|0|0. Ordering by rowid keeps the rows in the order in which they were
    // made.
    QStringList teamRows() {
        return rows(
            "SELECT mkqnr, ifnull(wkbid, ''), man_nr, man_mldg, man_chk, ergm_mldg FROM area.wkmeldg WHERE "
            "dz_mldg = '1.10' ORDER BY rowid");
    }
    QStringList teamEvaluation() {
        return rows(
            "SELECT mkqnr, man_nr, dzak_m, ergebnis_m, platz_m FROM area.wkausw WHERE dz = '1.10' ORDER BY "
            "rowid");
    }
    // The cast entered in 1.10 with two teams: T1 of three Germans, T2 of two Germans and two
    // foreigners without a full start right.
    void twoTeams() {
        // The order of these calls fixes the rowid order that the expected lists follow: Schmid,
        // Weber, Fischer, Maier, Lokal, Novak, Dupont. Each has the default 280, which gives the
        // team results 840 for three and 1120 for four.
        for (const QString& m : {kSchmid, kWeber, kFischer})
            make(m, "1.10", "3000M");
        make(kMaier, "1.10", "3100W");
        make(kLokal, "1.10", "3100W");
        make(kNovak, "1.10", "3000M");
        make(kDupont, "1.10", "3000M");
        team("T1", 1, {kSchmid, kWeber, kFischer}, 840);
        team("T2", 2, {kMaier, kLokal, kNovak, kDupont}, 1120);
    }
    // Number of refusing triggers now in place, and also the suffix of the newest one.
    int refusals_ = 0;
};

TEST_F(FrmDatenTreeTest, TreeShowsTheEntriesOfTheChosenDisciplineAndClass) {
    make(kSchmid, "1.10", "3000M");
    make(kMaier, "1.10", "3100W");
    make(kSchmid, "2.10", "3000M");
    make(kKlein, "1.10", "1000M");
    ASSERT_NE(openFromMenu(), nullptr);
    const QString s110 = kSchmid + "1.10", m110 = kMaier + "1.10", s210 = kSchmid + "2.10",
                  k110 = kKlein + "1.10";
    auto ids = [this] {
        // Strips the closing mark and the padding from each key, leaving member number plus
        // discipline.
        QStringList out;
        for (const QString& key : treeKeys())
            out << key.chopped(1).trimmed();
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{s110, m110, s210, k110})); // nothing chosen: every entry, as made
    dialogs.expectMessage(text::kKlasseFehlt, "Hinweis");
    // Display 1 filters by class, so asking for it with no class chosen brings the hint. The class
    // picked next takes effect at once, without choosing the display again.
    chooseAnzeige(1);
    chooseKlasse("3000M"); // a class but no discipline: the entries of the class
    EXPECT_EQ(ids(), (QStringList{s110, s210}));
    chooseDz("1.10");
    chooseKlasse("3000M");
    EXPECT_EQ(ids(), QStringList{s110});
    // Display 2 ignores the class that is still chosen and filters by discipline alone, so Maier
    // and Klein come back beside Schmid.
    chooseAnzeige(2);
    EXPECT_EQ(ids(), (QStringList{s110, m110, k110}));
    chooseDz("2.10");
    chooseAnzeige(2);
    EXPECT_EQ(ids(), QStringList{s210});
    // Rebuilt, the details are cleared and disabled.
    EXPECT_FALSE(daten()->co_mitgl->isEnabled());
    EXPECT_TRUE(daten()->txt_info_mitgl->toPlainText().isEmpty());
}

// A local short number through the tree, details, place and removal, as a full one.
TEST_F(FrmDatenTreeTest, LocalShortNumberThroughNodeDetailsPlaceAndRemoval) {
    make(kLokal, "1.10", "3100W", 285);
    make(kSchmid, "1.10", "3000M", 280);
    // This sets the team place to 2, while the next statement sets the individual place to 3. The
    // 3 later read from txt_platz therefore shows that the field holds platz_e and not platz_m.
    team("T9", 7, {kLokal, kSchmid}, 565);
    sql("UPDATE area.wkausw SET platz_e = 3 WHERE auswid = '47111.1031'");
    ASSERT_NE(openFromMenu(), nullptr);
    ASSERT_EQ(treeKeys().size(), 2);
    // The entry id is padded to sixteen characters before the closing mark. A twelve-character
    // member number with 1.10 fills that width by itself; the four-digit 4711 needs eight blanks.
    EXPECT_EQ(treeKeys()[0], "47111.10        _");
    const QString node = treeTexts()[0];
    // The columns are 45 for the name, 10 for discipline and class, 6 for the result, 10 for the
    // team result and 4 for the team number, together 75.
    ASSERT_EQ(node.size(), 75);
    EXPECT_EQ(node, QString("Lokal, Lisa").leftJustified(45) + QString("1.10.31").leftJustified(10) +
                        "285   " + "565       " + "7   ");
    EXPECT_EQ(treeTexts()[1].mid(45), QString("1.10.30").leftJustified(10) + "280   565       7   ");
    // The columns are aligned by blanks alone, so a proportional font would push them out of line.
    EXPECT_TRUE(QFontInfo(daten()->lst_mldg->font()).fixedPitch());

    clickNode("47111.10");
    competitions::frm_daten* form = daten();
    EXPECT_EQ(form->txt_mldgid->text(), "47111.10");
    EXPECT_EQ(form->txt_fname->text(), "Lokal");
    EXPECT_EQ(form->txt_ak->text(), "31");
    EXPECT_EQ(form->txt_erg->text(), "285");
    EXPECT_EQ(form->txt_wkstand->text(), "D");
    EXPECT_EQ(form->txt_platz->text(), "3");

    // A new place, asked first.
    form->txt_platz->clear();
    QTest::keyClicks(form->txt_platz, "2");
    dialogs.expectMessage(text::kAenderungSpeichern, "Platzierung", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    // Cancel leaves the stored 3 but also the typed 2 in the field, which is why the second Return
    // below can save it without typing again.
    QTest::keyClick(form->txt_platz, Qt::Key_Return);
    EXPECT_EQ(value("SELECT platz_e FROM area.wkausw WHERE auswid = '47111.1031'").toInt(), 3);
    dialogs.expectMessage(text::kAenderungSpeichern, "Platzierung", ui::Answer::Ok);
    QTest::keyClick(form->txt_platz, Qt::Key_Return);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT platz_e FROM area.wkausw WHERE auswid = '47111.1031'").toInt(), 2);

    // Removed with its evaluation row; its team is dissolved.
    dialogs.expectMessage("Mitglied: Lokal, Lisa\nKennzahl :1.10.31\nlöschen?", "Löschen", ui::Answer::Ok)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    form->cmdReMove->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE mkqnr = '4711'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw WHERE mkqnr = '4711'"), 0);
    // Schmid's own entry survives the removal of the other member; only the team columns are
    // reset, here and in the evaluation row.
    EXPECT_EQ(teamRows(), QStringList{kSchmid + "||0|0|0|0"});
    EXPECT_EQ(teamEvaluation(), QStringList{kSchmid + "|0||0|0"});
    EXPECT_EQ(treeKeys().size(), 1);
}

TEST_F(FrmDatenTreeTest, PlaceWithoutEvaluationRowWritesNothing) {
    make(kSchmid, "1.10", "3000M");
    // The entry stays but has nothing to hold a place, so the field falls back to 0. Confirming a
    // new place then changes no row, creates none and reports no error.
    sql("DELETE FROM area.wkausw");
    ASSERT_NE(openFromMenu(), nullptr);
    clickNode(kSchmid + "1.10");
    EXPECT_EQ(daten()->txt_platz->text(), "0");
    daten()->txt_platz->setText("4");
    dialogs.expectMessage(text::kAenderungSpeichern, "Platzierung", ui::Answer::Ok);
    QTest::keyClick(daten()->txt_platz, Qt::Key_Return);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw"), 0);
}

TEST_F(FrmDatenTreeTest, MeldenOnTeamMembers) {
    twoTeams();
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    auto teamFlags = [this](const char* wkbid) {
        return rows("SELECT mldg_valid, man_chk FROM area.wkmeldg WHERE wkbid = ? ORDER BY rowid", {wkbid});
    };
    clickNode(kSchmid + "1.10");
    ASSERT_TRUE(form->opt_melden->isEnabled());
    ASSERT_TRUE(form->opt_melden->isChecked());
    // Only the clicked entry loses mldg_valid, but man_chk is cleared for each member of its team.
    // The node's stored picture number follows, from 1 to 2.
    form->opt_melden->click(); // off: the whole team may no longer be passed on
    EXPECT_EQ(teamFlags("T1"), (QStringList{"0|0", "1|0", "1|0"}));
    EXPECT_EQ(node(kSchmid + "1.10")->data(0, Qt::UserRole + 1).toInt(), 2);
    // The node is clicked again so that the details are loaded from the changed entry before the
    // box is switched back.
    clickNode(kSchmid + "1.10");
    EXPECT_FALSE(form->opt_melden->isChecked());
    form->opt_melden->click(); // on: exactly three qualify
    EXPECT_EQ(teamFlags("T1"), (QStringList{"1|1", "1|1", "1|1"}));
    EXPECT_EQ(node(kSchmid + "1.10")->data(0, Qt::UserRole + 1).toInt(), 1);

    clickNode(kMaier + "1.10");
    form->opt_melden->click();
    EXPECT_EQ(teamFlags("T2"), (QStringList{"0|0", "1|0", "0|0", "1|0"}));
    clickNode(kMaier + "1.10");
    // Maier, Lokal and Dupont are valid again, yet man_chk stays 0: Dupont's entry is valid
    // without counting towards the three, as he lacks the full start right. Counting mldg_valid
    // alone would wrongly release this team.
    form->opt_melden->click(); // two of four qualify: the team stays held back
    EXPECT_EQ(teamFlags("T2"), (QStringList{"1|0", "1|0", "0|0", "1|0"}));
}

TEST_F(FrmDatenTreeTest, ResultChangeMovesTheTeamResult) {
    twoTeams();
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    clickNode(kWeber + "1.10");
    form->txt_erg->clear();
    QTest::keyClicks(form->txt_erg, "290");
    dialogs.expectMessage(text::kAenderungSpeichern, "Ergebnis", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    QTest::keyClick(form->txt_erg, Qt::Key_Return);
    EXPECT_EQ(value("SELECT erge_mldg FROM area.wkmeldg WHERE mkqnr = ?", {kWeber}).toInt(), 280);
    dialogs.expectMessage(text::kAenderungSpeichern, "Ergebnis", ui::Answer::Ok);
    QTest::keyClick(form->txt_erg, Qt::Key_Return);
    dialogs.verifyAllConsumed();
    // The team result moves by the difference, 840 - 280 + 290 = 850, and is written to all three
    // members, while the individual columns change for Weber alone.
    EXPECT_EQ(
        rows("SELECT mkqnr, erge_mldg, ergs_mldg, ergm_mldg FROM area.wkmeldg WHERE wkbid = 'T1' ORDER BY "
             "rowid"),
        (QStringList{kSchmid + "|280|280|850", kWeber + "|290|290|850", kFischer + "|280|280|850"}));
    // The evaluation row keeps the result from the take-over: amounts are stored in
    // ten-thousandths, so 2800000 is still 280.
    EXPECT_EQ(rows("SELECT ergebnis_e FROM area.wkausw WHERE mkqnr = ?", {kWeber}), QStringList{"2800000"});
    // Skipping 55 characters passes over the name and the discipline with class, leaving result,
    // team result and team number.
    EXPECT_EQ(node(kWeber + "1.10")->text(0).mid(55), "290   850       1   ");
}

TEST_F(FrmDatenTreeTest, RemovalsDissolveTheirTeams) {
    twoTeams();
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    // No node selected: nothing, and nothing asked.
    form->lst_mldg->setCurrentItem(nullptr);
    form->cmdReMove->click();
    clickNode(kFischer + "1.10");
    dialogs.expectMessage("Mitglied: Fischer, Karl\nKennzahl :1.10.30\nlöschen?", "Löschen",
                          ui::Answer::Cancel);
    form->cmdReMove->click();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg"), 7);
    dialogs.expectMessage("Mitglied: Fischer, Karl\nKennzahl :1.10.30\nlöschen?", "Löschen", ui::Answer::Ok);
    form->cmdReMove->click();
    dialogs.verifyAllConsumed();
    // Removing Fischer dissolves T1 only; T2 keeps its number, its check flag and its 1120.
    EXPECT_EQ(teamRows(), (QStringList{kSchmid + "||0|0|0|0", kWeber + "||0|0|0|0", kMaier + "|T2|2|1|1|1120",
                                       kLokal + "|T2|2|1|1|1120", kNovak + "|T2|2|1|1|1120",
                                       kDupont + "|T2|2|1|1|1120"}));
    EXPECT_EQ(teamEvaluation().mid(0, 2), (QStringList{kSchmid + "|0||0|0", kWeber + "|0||0|0"}));
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw WHERE mkqnr = ?", {kFischer}), 0);

    // "Liste entfernen" takes exactly the shown entries (class 31 in 1.10) and dissolves T2.
    chooseDz("1.10");
    // With discipline, class and display 1 set, the list holds just Maier and Lokal. The button
    // works on that list, so Novak and Dupont keep their entries, but they lose their team data
    // because two of its members are gone.
    chooseKlasse("3100W");
    chooseAnzeige(1);
    ASSERT_EQ(treeKeys().size(), 2);
    dialogs.expectMessage(text::kListeLoeschen, "Löschen", ui::Answer::Ok)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    form->cmdDelListe->click();
    dialogs.verifyAllConsumed();
    EXPECT_TRUE(treeKeys().isEmpty());
    EXPECT_EQ(teamRows(), (QStringList{kSchmid + "||0|0|0|0", kWeber + "||0|0|0|0", kNovak + "||0|0|0|0",
                                       kDupont + "||0|0|0|0"}));
    EXPECT_EQ(teamEvaluation(), (QStringList{kSchmid + "|0||0|0", kWeber + "|0||0|0", kNovak + "|0||0|0",
                                             kDupont + "|0||0|0"}));
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg__del"), 0);
}

// A failure inside an action stores nothing of it: the team data stay, the typed value stays.
TEST_F(FrmDatenTreeTest, FailureInsideEachActionChangesNothing) {
    twoTeams();
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    // Both snapshots are taken before the first action and serve every step below, so each step
    // must leave the tables exactly as it found them.
    const QStringList teams = teamRows();
    const QStringList evaluation = teamEvaluation();
    auto unchanged = [&] {
        EXPECT_EQ(teamRows(), teams);
        EXPECT_EQ(teamEvaluation(), evaluation);
        // Flags are counted separately because teamRows does not read mldg_valid; a half-stored
        // "Melden" would give five here.
        EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE mldg_valid"), 6); // all but Novák
    };

    // "Melden" off: the entry's flag is written, then the team's fails.
    refuse("BEFORE UPDATE OF man_chk ON wkmeldg");
    clickNode(kSchmid + "1.10");
    expectFailure();
    form->opt_melden->click();
    dialogs.verifyAllConsumed();
    unchanged();
    // Each trigger goes before the next is set, so that a step fails only at the write it is meant
    // to test.
    allow();

    // A result: the team result moves first, then the entry's write fails.
    refuse("BEFORE UPDATE OF erge_mldg ON wkmeldg");
    // The trigger names only erge_mldg, so the earlier update of ergm_mldg passes. Had it stayed,
    // the team would read 860 instead of 840.
    clickNode(kWeber + "1.10");
    form->txt_erg->clear();
    QTest::keyClicks(form->txt_erg, "300");
    dialogs.expectMessage(text::kAenderungSpeichern, "Ergebnis", ui::Answer::Ok);
    expectFailure();
    QTest::keyClick(form->txt_erg, Qt::Key_Return);
    dialogs.verifyAllConsumed();
    unchanged();
    EXPECT_EQ(form->txt_erg->text(), "300");
    allow();

    // A place.
    refuse("BEFORE UPDATE OF platz_e ON wkausw");
    clickNode(kWeber + "1.10");
    form->txt_platz->setText("5");
    dialogs.expectMessage(text::kAenderungSpeichern, "Platzierung", ui::Answer::Ok);
    expectFailure();
    QTest::keyClick(form->txt_platz, Qt::Key_Return);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(form->txt_platz->text(), "5");
    // The team snapshot reads platz_m only, so the individual place needs its own check.
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw WHERE platz_e <> 0"), 0);
    allow();

    // Removals: the team is dissolved and the entry deleted, then the evaluation row's delete fails.
    refuse("BEFORE DELETE ON wkausw");
    clickNode(kFischer + "1.10");
    dialogs.expectMessage("Mitglied: Fischer, Karl\nKennzahl :1.10.30\nlöschen?", "Löschen", ui::Answer::Ok);
    expectFailure();
    form->cmdReMove->click();
    dialogs.verifyAllConsumed();
    unchanged();
    // The same trigger still stands and now meets the list removal. No filter is chosen, so all
    // seven entries are at stake, and all seven must still be in the tree afterwards.
    dialogs.expectMessage(text::kListeLoeschen, "Löschen", ui::Answer::Ok);
    expectFailure();
    form->cmdDelListe->click();
    dialogs.verifyAllConsumed();
    unchanged();
    EXPECT_EQ(treeKeys().size(), 7);
    allow();
}

} // namespace
} // namespace ctest
