// The team form: moving entries in and out with their messages, the save rules of championship
// and round competition, the team fields in the entries and evaluation rows, the tree of teams
// with its pictures, loading a team, "Melden", dissolving a team and the team ids.
#include "competitions/ergebnis_fixture.h"
#include "competitions/frm_mann.h"
#include "competitions/mannschaft.h"
#include "competitions/texts.h"
#include "engine/DataSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace ctest {
namespace {

using competitions::frm_mann;
namespace text = competitions::text;

// Six entries lie in the database before the form opens on them. The tests work the form through
// its widgets, then check both its lists and the stored rows of area.wkmeldg and area.wkausw,
// because a save has to change all of these together.
class FrmMann : public ErgebnisTest {
protected:
    void SetUp() override {
        ErgebnisTest::SetUp();
        // Names and results run in parallel: Müller 280, Mayer 275, Muster 270, Zander 260, Öztürk
        // 250. The team totals expected further down are sums of these, so Müller, Mayer and
        // Zander give 280 + 275 + 260 = 815.
        const char* names[] = {"Müller", "Mayer", "Muster", "Zander", "Öztürk"};
        const int results[] = {280, 275, 270, 260, 250};
        for (int i = 0; i < 5; ++i) {
            m[i] = member(10 + i, QString::fromUtf8(names[i]), QStringLiteral("V%1").arg(i));
            // Muster alone is in class 21, the others are in class 30. That gives 1.1021 against
            // 1.1030 as ranking code and lets a test see whose class a team took.
            add({m[i], "1.10", i == 2 ? "2100M" : "3000M", results[i]});
        }
        // An entry in a second discipline, so that 1.20 can be chosen and the form can be switched
        // away from 1.10 and back.
        add({member(20, "Pistole", "P"), "1.20", "3000M", 99});
        session = std::make_unique<engine::DataSession>(db());
        // The host callbacks capture the fixture, not a copy of the flag: a test may set round
        // after the form is built and the form sees the new value when it next asks.
        form = std::make_unique<frm_mann>(
            *session, frm_mann::Host{[this] { return round; }, [this] { ++changes; }, {}});
        form->show();
    }
    // Chooses by the code stored with the entry, not by its label. A code that is not in the box
    // gives index -1, which leaves it without a choice.
    void chooseDz(const QString& dz) { form->lst_dz->setCurrentIndex(form->lst_dz->findData(dz)); }
    QTreeWidgetItem* row(QTreeWidget* list, const QString& fname) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == fname)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Each name is looked up again just before its click, since the click takes rows out of the
    // list and an item pointer kept from before could dangle. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    void moveIn(const QStringList& fnames) {
        for (const QString& f : fnames) {
            QTreeWidgetItem* item = row(form->lst_mldg, f);
            ASSERT_NE(item, nullptr) << f.toStdString();
            form->lst_mldg->setCurrentItem(item);
            form->cmdMoveTo->click();
        }
    }
    // A name that is not in the team makes row() return null, and the click then runs with no
    // current member.
    void moveOut(const QString& fname) {
        form->lst_mann->setCurrentItem(row(form->lst_mann, fname));
        form->cmdMoveFrom->click();
    }
    // Keeps the order of the list, so a comparison with its result checks the order as well as the
    // names.
    QStringList listed(QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Call it before the click that brings up the message; several calls stand for several
    // messages in that order.
    void expect(const QString& message) {
        dialogs.expectMessage(message, text::kHinweis).withIcon(ui::Icon::Information);
    }
    // A number of 0 is typed in as "0" and counts as no team number in the save rules.
    void save(int number) {
        form->txt_mannnr->setText(QString::number(number));
        form->cmdSave->click();
    }
    // Fetches the node afresh at each call, so that no test holds a pointer into a tree that a
    // save may have refilled. Null when there is no such team.
    QTreeWidgetItem* teamNode(int i = 0) { return form->lst_mann_kpl->topLevelItem(i); }

    // The keys from member() in the order of the names: m[0] is Müller, m[2] Muster, m[3] Zander.
    QString m[5];
    // False stands for the championship, true for the round competition.
    bool round = false;
    int changes = 0;
    std::unique_ptr<engine::DataSession> session;
    // Declared after session and therefore destroyed before it; the form was given a reference to
    // that session.
    std::unique_ptr<frm_mann> form;
};

// The championship takes exactly three members, the round competition three or more. The
// championship reports a wrong size and a missing number together, while the round competition
// stops at the missing number: two members without a number give two messages in the first and one
// in the second.
TEST_F(FrmMann, SaveRulesOfChampionshipAndRoundCompetition) {
    const QString zuWenig = text::kZuWenigSchuetzen, zuViele = text::kZuVieleSchuetzen,
                  nummer = text::kMannschaftsnummer;
    // An empty team without a number is saved silently in the championship, which is how a team is
    // dissolved, but is refused in the round competition. Four members with number 5 store nothing
    // in the first and four entries in the second.
    const struct {
        bool round;
        int members;
        int number;
        QStringList messages;
        int stored; // entries in a team afterwards
    } cases[] = {
        {false, 0, 0, {}, 0},        {false, 1, 0, {zuWenig, nummer}, 0},
        {false, 2, 5, {zuWenig}, 0}, {false, 3, 0, {nummer}, 0},
        {false, 3, 5, {}, 3},        {false, 4, 0, {zuViele, nummer}, 0},
        {false, 4, 5, {zuViele}, 0}, {true, 0, 0, {nummer}, 0},
        {true, 0, 5, {zuWenig}, 0},  {true, 2, 0, {nummer}, 0},
        {true, 2, 5, {zuWenig}, 0},  {true, 3, 5, {}, 3},
        {true, 4, 5, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("Runde %1, %2 Schützen, Nr. %3")
                         .arg(c.round)
                         .arg(c.members)
                         .arg(c.number)
                         .toStdString());
        // Frees the entries of the case before. Members of a saved team are not offered, so moveIn
        // would not find them, and the count at the end would include the old team.
        sql("UPDATE area.wkmeldg SET man_nr = 0, man_mldg = 0, wkbid = '', ergm_mldg = 0, man_chk = 0");
        round = c.round;
        form->cmd_new->click();
        chooseDz("1.10");
        // The first c.members names in this order; for 0 the list is empty and nothing is moved.
        moveIn(QStringList{"Müller", "Mayer", "Muster", "Zander"}.mid(0, c.members));
        for (const QString& message : c.messages)
            expect(message);
        save(c.number);
        // Checked within the loop, so a message that did not come is reported under the trace of
        // its own case.
        dialogs.verifyAllConsumed();
        EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE man_mldg <> 0"), c.stored);
    }
}

TEST_F(FrmMann, ASavedTeamInTheEntriesTheEvaluationRowsAndTheTree) {
    chooseDz("1.10");
    moveIn({"Müller", "Mayer", "Zander"});
    EXPECT_EQ(listed(form->lst_mann), (QStringList{"Müller", "Mayer", "Zander"}));
    // The id is there before the first save, as soon as the form holds a team, and the save must
    // write this very id into the entries.
    const QString id = form->txt_wkbid->text();
    EXPECT_TRUE(QRegularExpression("^_[0-9A-Z]{9}$").match(id).hasMatch()) << id.toStdString();
    save(2);
    EXPECT_GT(changes, 0);
    // 815 is the team result, and 1.1030 is the discipline 1.10 followed by class 30. Muster and
    // Öztürk do not appear because their man_mldg stays 0.
    EXPECT_EQ(rows("SELECT mkqnr, man_nr, man_mldg, wkbid, ergm_mldg, man_chk, dzak_st_m FROM area.wkmeldg "
                   "WHERE man_mldg <> 0 ORDER BY mkqnr"),
              (QStringList{m[0] + "|2|1|" + id + "|815|1|1.1030", m[1] + "|2|1|" + id + "|815|1|1.1030",
                           m[3] + "|2|1|" + id + "|815|1|1.1030"}));
    // Results are stored in ten-thousandths, so 8150000 reads as 815. DISTINCT gives a single row
    // only if all rows of the team agree. The place is still 0 because saving does not rank.
    EXPECT_EQ(
        rows("SELECT DISTINCT man_nr, dzak_m, ergebnis_m / 10000, platz_m FROM area.wkausw WHERE man_nr > 0"),
        QStringList{"2|1.1030|815|0"});
    ASSERT_EQ(form->lst_mann_kpl->topLevelItemCount(), 1);
    EXPECT_EQ(teamNode()->text(0), "2 - Luftgewehr (Erg: 815)");
    EXPECT_EQ(frm_mann::pictureOf(teamNode()), 1);
    ASSERT_EQ(teamNode()->childCount(), 3);
    // Mayer stands first although Müller was moved in first: the tree does not keep the order of
    // moving in.
    EXPECT_EQ(teamNode()->child(0)->text(0), "Mayer, V1 (AK: 30)");
    // Saved members are no longer offered.
    EXPECT_EQ(listed(form->lst_mldg), (QStringList{"Muster", "Öztürk"}));
}

// Müller and Mayer stay the same and only Zander changes. One member who does not qualify takes
// man_chk from the whole team, but whether "Melden" can be switched is a separate question: only a
// foreigner with neither flag blocks it.
TEST_F(FrmMann, ReportableByTheMembersMix) {
    const struct {
        const char* who;
        const char* wkstand;
        bool chk1, chk2, valid;
        int manChk, teamPicture, memberPicture;
        bool meldenPossible;
    } cases[] = {
        {"German", "D", false, false, true, 1, 1, 1, true},
        {"foreigner with full right", "A", false, true, true, 1, 1, 1, true},
        {"out of competition only", "A", true, false, true, 0, 2, 2, true},
        {"neither flag", "A", false, false, true, 0, 2, 2, false},
        {"entry not reported", "D", false, false, false, 0, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Puts everyone back to the state of the first case; the second statement then changes
        // Zander alone. Without the reset his flags and the saved team would carry over into the
        // next case.
        sql("UPDATE area.wkmeldg SET man_nr = 0, man_mldg = 0, wkbid = '', ergm_mldg = 0, man_chk = 0, "
            "wkstand = 'D', mldg_chk1 = 0, mldg_chk2 = 0, mldg_valid = 1");
        sql("UPDATE area.wkmeldg SET wkstand = ?, mldg_chk1 = ?, mldg_chk2 = ?, mldg_valid = ? WHERE mkqnr = "
            "?",
            {c.wkstand, c.chk1, c.chk2, c.valid, m[3]});
        form->cmd_new->click();
        chooseDz("1.10");
        moveIn({"Müller", "Mayer", "Zander"});
        save(1);
        // A single value is expected for three rows: Zander's state decides man_chk for Müller and
        // Mayer too.
        EXPECT_EQ(rows("SELECT DISTINCT man_chk FROM area.wkmeldg WHERE man_mldg <> 0"),
                  QStringList{QString::number(c.manChk)});
        ASSERT_NE(teamNode(), nullptr);
        EXPECT_EQ(frm_mann::pictureOf(teamNode()), c.teamPicture);
        // The third child is Zander. His text is printed on failure to show which node was really
        // looked at.
        EXPECT_EQ(frm_mann::pictureOf(teamNode()->child(2)), c.memberPicture)
            << teamNode()->child(2)->text(0).toStdString();
        form->m_get_mannschaftsmitglieder(teamNode());
        EXPECT_EQ(form->co_mann->isEnabled(), c.meldenPossible);
        EXPECT_EQ(form->opt_melden->text(), c.meldenPossible ? "Melden" : "Melden nicht möglich!");
        // The tick follows the stored man_chk, not the enabled state: "out of competition only"
        // gives a box that can be used but is not ticked.
        EXPECT_EQ(form->opt_melden->isChecked(), c.teamPicture == 1);
    }
}

TEST_F(FrmMann, LoadingMeldenAndDissolving) {
    chooseDz("1.10");
    moveIn({"Müller", "Mayer", "Zander"});
    save(4);
    // Leaves the form on another discipline, so that loading the team must bring 1.10 back by
    // itself.
    chooseDz("1.20");
    form->m_get_mannschaftsmitglieder(teamNode()->child(0)); // a member node: nothing
    EXPECT_TRUE(form->lst_mann->topLevelItemCount() == 3);
    form->cmd_new->click();
    EXPECT_EQ(form->lst_mann->topLevelItemCount(), 0);
    form->m_get_mannschaftsmitglieder(teamNode());
    EXPECT_EQ(listed(form->lst_mann), (QStringList{"Müller", "Mayer", "Zander"}));
    EXPECT_EQ(form->txt_mannnr->text(), "4");
    EXPECT_EQ(form->chosenDz(), "1.10");
    EXPECT_EQ(form->lst_dzbez->currentData().toString(), "1.10");
    EXPECT_EQ(form->txt_mannschaft->text(), "4 - Luftgewehr (Erg: 815)");
    const QString id = form->co_mann_wkbid->text();
    EXPECT_EQ(id, form->txt_wkbid->text());

    // "Melden" off and on again: three rows qualify, so it is stored.
    form->opt_melden->click();
    // The click reaches all three rows of the team, not just one, and the picture in the tree
    // changes from 1 to 2 with it.
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE wkbid = ? AND man_chk = 0", {id}), 3);
    EXPECT_EQ(frm_mann::pictureOf(teamNode()), 2);
    form->opt_melden->click();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE wkbid = ? AND man_chk = 1", {id}), 3);

    // All members out and saved: the team is gone, its entries offered again.
    for (const char* f : {"Müller", "Mayer", "Zander"})
        moveOut(QString::fromUtf8(f));
    // No message is expected here: an empty championship team with number 0 passes the save rules.
    save(0);
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE man_mldg <> 0 OR wkbid <> '' OR man_nr <> 0"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw WHERE man_nr <> 0 OR dzak_m <> '' OR ergebnis_m <> 0"),
              0);
    EXPECT_EQ(form->lst_mann_kpl->topLevelItemCount(), 0);
    // The three stand behind the two who were never picked, in the order they were moved out.
    EXPECT_EQ(listed(form->lst_mldg), (QStringList{"Muster", "Öztürk", "Müller", "Mayer", "Zander"}));
}

TEST_F(FrmMann, ARoundTeamOfFourCannotBeSwitched) {
    round = true;
    chooseDz("1.10");
    moveIn({"Müller", "Mayer", "Zander", "Öztürk"});
    save(1);
    form->m_get_mannschaftsmitglieder(teamNode());
    ASSERT_TRUE(form->opt_melden->isChecked());
    // Four rows qualify here, not three, so the click is not stored and the tick comes back.
    form->opt_melden->click();
    EXPECT_TRUE(form->opt_melden->isChecked());
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE man_chk = 1"), 4);
}

TEST_F(FrmMann, TheFirstMemberGivesTheRankingCode) {
    chooseDz("1.10");
    moveIn({"Muster", "Müller", "Mayer"}); // Muster is in class 21
    save(1);
    EXPECT_EQ(rows("SELECT DISTINCT dzak_st_m FROM area.wkmeldg WHERE man_mldg <> 0"), QStringList{"1.1021"});
    form->m_get_mannschaftsmitglieder(teamNode());
    EXPECT_EQ(listed(form->lst_mann).first(), "Muster"); // loaded with its ranking member first
    // Out and in again puts Muster at the end. A class 30 shooter is then first, and the code goes
    // from 1.1021 to 1.1030 with the same three members.
    moveOut("Muster");
    moveIn({"Muster"});
    save(1);
    EXPECT_EQ(rows("SELECT DISTINCT dzak_st_m FROM area.wkmeldg WHERE man_mldg <> 0"), QStringList{"1.1030"});
    EXPECT_EQ(rows("SELECT DISTINCT dzak_m FROM area.wkausw WHERE man_nr > 0"), QStringList{"1.1030"});
}

// The messages come in the order of the checks: first the discipline, then whether the list holds
// anybody, then whether somebody in it is chosen.
TEST_F(FrmMann, MovingInAndOutAndWhatIsOffered) {
    expect(text::kDisziplinNichtGewaehlt);
    form->cmdMoveTo->click();
    chooseDz("1.10");
    expect(text::kKeinMitgliedZurUebernahme);
    form->cmdMoveTo->click();
    expect(text::kKeineInMannschaft);
    form->cmdMoveFrom->click();
    moveIn({"Müller"});
    // The team holds Müller now, so taking away the current row reaches the message about the
    // choice instead of the one about an empty team.
    form->lst_mann->setCurrentItem(nullptr);
    expect(text::kKeinMitgliedZumEntfernen);
    form->cmdMoveFrom->click();
    // Rebuilt on a discipline choice or an activation, the list does not offer Müller again.
    chooseDz("1.20");
    // Away and back again, because a combo box signals no change when the same index is set once
    // more.
    chooseDz("1.10");
    form->m_refresh_lst_mann_mldg();
    EXPECT_EQ(listed(form->lst_mldg), (QStringList{"Mayer", "Muster", "Zander", "Öztürk"}));
    EXPECT_EQ(listed(form->lst_mann), QStringList{"Müller"});
    moveIn({"Mayer", "Muster", "Zander", "Öztürk"});
    expect(text::kKeineInAuswahl);
    form->cmdMoveTo->click();
    dialogs.verifyAllConsumed();
    // The close box is ignored.
    QCloseEvent close;
    QApplication::sendEvent(form.get(), &close);
    // A close event starts out accepted, so false shows that the form refused it. sendEvent
    // delivers at once, which allows an event on the stack and a check right after it.
    EXPECT_FALSE(close.isAccepted());
}

TEST_F(FrmMann, AFailedSaveKeepsTheTeamAndChangesNothing) {
    chooseDz("1.10");
    moveIn({"Müller", "Mayer", "Zander"});
    // Only writes to the evaluation rows fail. The entries must stay free as well, so both tables
    // have to be written as one step.
    failWrites(QStringLiteral("wkausw"));
    dialogs.expectMessage({}, text::kFehler).textContaining("Fehler Nr.: ");
    save(3);
    dialogs.verifyAllConsumed();
    heal(QStringLiteral("wkausw"));
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE man_mldg <> 0"), 0);
    EXPECT_EQ(listed(form->lst_mann), (QStringList{"Müller", "Mayer", "Zander"}));
}

TEST_F(FrmMann, ATeamIdAlreadyStoredIsNotHandedOut) {
    const QString first = competitions::newTeamId(db());
    // The next name of the run stored already (by an earlier run): it is passed over.
    bool ok = false;
    // Counts one up in base 36: _00000000Z is 35, plus one is 36, which gives _000000010. Upper
    // case and the zeros on the left restore the form of an id, since QString::number gives lower
    // case without padding.
    const QString next =
        u'_' + QString::number(first.mid(1).toULongLong(&ok, 36) + 1, 36).toUpper().rightJustified(9, u'0');
    ASSERT_TRUE(ok);
    sql("UPDATE area.wkmeldg SET wkbid = ? WHERE mkqnr = ?", {next, m[0]});
    const QString id = competitions::newTeamId(db());
    EXPECT_NE(id, next);
    EXPECT_TRUE(QRegularExpression("^_[0-9A-Z]{9}$").match(id).hasMatch()) << id.toStdString();
}

} // namespace
} // namespace ctest
