// frm_Daten's left side: the member list per option, discipline and class, the member check with
// its messages and answer, the result box's rules, the receiving unit and level per area kind, a
// second entry of a member, and a take-over whose write fails.
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_fixture.h"
#include "competitions/wk_uebernahme.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace ctest {
namespace {

namespace text = competitions::text;
namespace wk = competitions::wk;

const QString kBehr = QStringLiteral("KQ0000000201");

// Adds three members who share the disciplines and classes of the first and differ in one trait
// each, so that a list holding one and not another points to the trait that decided.
class FrmDatenAuswahlTest : public WkTest {
protected:
    void SetUp() override {
        WkTest::SetUp();
        // Disabled members' class 90 as main but not chosen class: listed for the marker "3" only
        // while disabled and with competition data.
        Schuetze behr;
        behr.mkqnr = kBehr;
        behr.fname = "Behr";
        behr.vname = "Bodo";
        behr.geboren = "1970-05-05";
        behr.behindert = true;
        behr.dz = {{"2.10"}};
        // The first flag marks the main class, the second the chosen one. 9000M is thus main but
        // not chosen, and 4000B chosen but not main.
        behr.ak = {{"9000M", true, false}, {"4000B", false, true}};
        addSchuetze(behr);
        Schuetze gesund = behr;
        gesund.mkqnr = "KQ0000000202";
        gesund.fname = "Gesund";
        gesund.behindert = false;
        addSchuetze(gesund);
        // Copied from behr and not from gesund, so this member is still disabled and lacks just
        // the competition data. That alone must keep the member out of both 2.10 lists.
        Schuetze ohne = behr;
        ohne.mkqnr = "KQ0000000203";
        ohne.fname = "Ohnewk";
        ohne.mitglwk = false;
        addSchuetze(ohne);
    }
    QStringList names() {
        QStringList out;
        // A list row reads "name|birth date|sex|number", so "Adler, Anna|15.05.1980|W|..." gives
        // "Adler, Anna".
        for (const QString& row : memberList())
            out << row.section(u'|', 0, 0);
        return out;
    }
};

TEST_F(FrmDatenAuswahlTest, MemberListPerOptionDisciplineAndClass) {
    ASSERT_NE(openFromMenu(), nullptr);
    // No option has been chosen yet, so the list starts with every member of the table.
    EXPECT_EQ(memberList().size(), count("SELECT count(*) FROM area.mitgl"));
    EXPECT_EQ(names().first(), "Adler, Anna");
    EXPECT_LT(names().indexOf("Novák, Petr"), names().indexOf("Ohnewk, Bodo")); // German order

    struct Case {
        const char* dz;
        const char* akprim;
        QStringList names;
    };
    // The order matters at the end: the last case has no match and leaves the placeholder row in
    // the list for the checks after the loop.
    const std::vector<Case> cases{
        {"1.10",
         "3000M",
         {"Dupont, Jean", "Fischer, Karl", "Gast, Gerd", "Novák, Petr", "Schmid, Sepp", "Weber, Hans"}},
        {"1.10", "9000M", {"Roth, Rudi"}},
        {"2.10", "9000M", {"Behr, Bodo", "Roth, Rudi"}},   // marker "3": disabled in their main class
        {"2.10", "4000B", {"Behr, Bodo", "Gesund, Bodo"}}, // with competition data only
        {"6.10", "5001B", {"Pfeil, Paula"}},               // bow: any class row of the class
        {"4.1", "1100W", {"Keine Mitglieder"}},
    };
    // The option is switched on before any class is chosen, which raises this message once. Inside
    // the loop the option stays on and the list follows the discipline and class.
    dialogs.expectMessage(text::kKlasseFehlt, "Hinweis");
    chooseAnzeige(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dz) + " " + c.akprim);
        chooseDz(c.dz);
        chooseKlasse(c.akprim);
        EXPECT_EQ(names(), c.names);
    }
    EXPECT_EQ(memberList(), QStringList{"Keine Mitglieder|| |KQ0"});
    // The placeholder row carries the pseudo number KQ0 and can be picked like a member. The
    // button must stay disabled, and even with a result of 280 no entry may be written.
    pick("KQ0");
    EXPECT_FALSE(daten()->cmdMove->isEnabled());
    typeResult(280);
    takeOver();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg"), 0);

    chooseDz("1.10");
    chooseKlasse("3100W");
    // Checks a whole row, including the German date form. The class is now 3100W, so the filter
    // has to replace the placeholder with real members again.
    EXPECT_EQ(memberList().first(), "Adler, Anna|15.05.1980|W|" + vtest::kAnna);
    // "alle Klassen" lists everyone again.
    chooseAnzeige(2);
    EXPECT_EQ(memberList().size(), count("SELECT count(*) FROM area.mitgl"));
}

TEST_F(FrmDatenAuswahlTest, MatchingClassWithoutAClassAsksForIt) {
    ASSERT_NE(openFromMenu(), nullptr);
    chooseDz("1.10");
    // A discipline alone is not enough for this option. The message has to be queued before the
    // click, and the list falls back to the placeholder row instead of showing all members.
    dialogs.expectMessage(text::kKlasseFehlt, "Hinweis").withIcon(ui::Icon::Information);
    chooseAnzeige(1);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(memberList(), QStringList{"Keine Mitglieder|| |KQ0"});
}

TEST_F(FrmDatenAuswahlTest, MemberCheckMessagesAndAnswer) {
    Schuetze jung;
    jung.mkqnr = "KQ0000000301";
    jung.fname = "Jung";
    jung.vname = "Jan";
    jung.geboren = "1985-01-01";
    jung.dz = {{"1.10"}, {"6.10"}};
    jung.ak = {{"2100M"}};
    addSchuetze(jung);
    // Keeps the birth date and disciplines of jung. A different outcome for the two therefore
    // comes from the class decision and the classes, not from age.
    Schuetze wahl = jung;
    wahl.mkqnr = "KQ0000000302";
    wahl.fname = "Wahl";
    wahl.klassenent = true;
    // The first class row is marked as chosen by default, the second is not. With the class
    // decision set, 1.10 finds the chosen 4000B and is accepted, while 6.10 meets the unchosen
    // 5001B and is refused.
    wahl.ak = {{"4000B"}, {"5001B", false, false}};
    addSchuetze(wahl);
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();

    struct Case {
        const char* dz;
        int option;
        const char* akprim; // chosen before the pick ("" none)
        QString mkqnr;
        QString info;
        bool ok;
        const char* listsAfter; // the class lists after the pick
    };
    const QString berechnet30 =
        "Es wurde die Klasse > 30 < berechnet. Keine Übereinstimmung mit der Meldeklasse.";
    const QString berechnet51 =
        "Es wurde die Klasse > 51 < berechnet. Keine Übereinstimmung mit der Meldeklasse.";
    // An info text does not always mean refusal: kBehr gets the no-match text and can still be
    // taken over. jung is registered with 2100M while class 30 is computed, so there the text
    // comes with a disabled button.
    const std::vector<Case> cases{
        {"1.10", 2, "", jung.mkqnr, berechnet30, false, ""},
        {"1.10", 2, "", wahl.mkqnr, "", true, "4000B"},      // class decision, chosen class row
        {"6.10", 2, "", wahl.mkqnr, berechnet51, false, ""}, // class decision, row not chosen
        {"1.10", 2, "", kSchmid, "", true, "3000M"},
        {"1.10", 2, "", kRoth, "", true, "9000M"}, // disabled without class decision
        {"2.10", 1, "9000M", kBehr, text::kKeineUebereinstimmung, true, "9000M"},
        {"1.10", 1, "3000M", kSchmid, "", true, "3000M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mkqnr.toStdString() + " " + c.dz);
        // Back to all classes first, so that the previous case's filter does not act on the new
        // discipline. The class is chosen before option 1 is switched on, since that option
        // without a class raises a message no case expects.
        chooseAnzeige(2);
        chooseDz(c.dz);
        if (*c.akprim)
            chooseKlasse(c.akprim);
        if (c.option == 1)
            chooseAnzeige(1);
        pick(c.mkqnr);
        EXPECT_EQ(form->lb_ak_info->text(), c.info);
        EXPECT_EQ(form->cmdMove->isEnabled(), c.ok);
        // An empty expectation skips the check, so the refused cases say nothing about the class
        // lists. Otherwise both lists must point to the same class row.
        if (*c.listsAfter) {
            EXPECT_EQ(form->lst_AK->currentData().toString(), c.listsAfter);
            EXPECT_EQ(form->lst_akbez->currentData().toString(), c.listsAfter);
        }
    }
}

TEST_F(FrmDatenAuswahlTest, ResultBoxRules) {
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    EXPECT_EQ(form->txt_ergebnis->text(), "0");
    chooseDz("1.10");
    pick(kSchmid);
    ASSERT_TRUE(form->cmdMove->isEnabled());
    // The button is enabled here, so it is the result 0 that stops the take-over; no message is
    // expected for it.
    takeOver(); // result 0
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg"), 0);
    // The box held "0", which the typed digits replace. The fifth digit and the letter are
    // dropped, so "12345x" leaves "1234".
    QTest::keyClicks(form->txt_ergebnis, "12345x");
    EXPECT_EQ(form->txt_ergebnis->text(), "1234"); // four digits
    // Tab in the member list: result 0, and on to the result box.
    QTest::keyClick(form->lst_mitgl, Qt::Key_Tab);
    EXPECT_EQ(form->txt_ergebnis->text(), "0");
}

TEST_F(FrmDatenAuswahlTest, ReceivingUnitAndLevelByAreaKind) {
    struct Case {
        const char* kind;
        int sb;
        int sk;
        const char* mldg_ve;
        int ebene;
    };
    // The expected unit is "0", the district and the two-digit sk, cut to four characters: 3 and 5
    // give "0305", 3 and 0 give "0300". For kind BE it is "1000" whatever the numbers. The level
    // falls from 4 for VE to 1 for LV.
    for (const Case c :
         {Case{"VE", 1, 11, "0111", 4}, Case{"KR", 3, 5, "0305", 3}, Case{"KR", 3, 0, "0300", 3},
          Case{"BE", 3, 5, "1000", 2}, Case{"LV", 1, 11, "0111", 1},
          Case{"VE", 12, 5, "0120", 4}}) { // district 12: "01205" cut to four
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.sb));
        // Works on a copy, so area keeps its kind and each round changes nothing but the kind and
        // the two numbers.
        vtest::Area a = area;
        a.kind = c.kind;
        openArea(a);
        sql("UPDATE area.ve SET sb = ?, sk = ?", {c.sb, c.sk});
        // Asks the function directly first, then makes an entry through the form. If just the
        // later check fails, the fault lies between the form and the stored row and not in the
        // computed unit. The UPDATE above has to come before both.
        auto unit = wk::m_get_mldg_ve(db(), c.kind);
        ASSERT_TRUE(unit.ok());
        EXPECT_EQ(unit->mldg_ve, c.mldg_ve);
        ASSERT_NE(openFromMenu(), nullptr);
        chooseDz("1.10");
        enter(kSchmid);
        EXPECT_EQ(entries("mldg_ve, ebene"), QStringList{QString("%1|%2").arg(c.mldg_ve).arg(c.ebene)});
        EXPECT_EQ(set()->_ebene, c.ebene);
        // Deletes the entry again and closes the set, so that the round leaves no entry behind and
        // the next one can open the set from the menu.
        dialogs.expectMessage("Es werden alle Meldungen gelöscht.\n\nFortfahren?", "Neue Meldedatei",
                              ui::Answer::Ok);
        toolbarButton("cmdNeu");
        toolbarButton("cmdSchliessen");
    }
}

TEST_F(FrmDatenAuswahlTest, SecondEntryOfAMemberForADisciplineIsRefused) {
    ASSERT_NE(openFromMenu(), nullptr);
    chooseDz("1.10");
    enter(kSchmid);
    dialogs.expectMessage(text::kBereitsErfasst, "Hinweis").withIcon(ui::Icon::Information);
    enter(kSchmid, 290);
    dialogs.verifyAllConsumed();
    // Also in another class, and whatever the result.
    auto again = wk::m_move_to_meldungen(db(), {kSchmid, "1.10", "2100M", "1234", "VE", 2024, 250, false});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->ablehnung, text::kBereitsErfasst);
    // Neither the 290 typed in the form nor the 250 in class 21 has touched the first entry. Its
    // key is number plus discipline without the class, so another class still meets the same key.
    EXPECT_EQ(entries("mldgid, ak_mldg, erge_mldg"), QStringList{kSchmid + "1.10|30|280"});
    // Another discipline is another entry.
    chooseDz("2.10");
    enter(kSchmid);
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg WHERE mkqnr = ?", {kSchmid}), 2);
}

TEST_F(FrmDatenAuswahlTest, FailedTakeOverStoresNothingAndKeepsTheResult) {
    ASSERT_NE(openFromMenu(), nullptr);
    chooseDz("1.10");
    // The entry row is written first and succeeds, then the evaluation row fails. The entry must
    // be taken back as well, or it would remain without its evaluation row.
    failWrites("wkausw"); // the evaluation row, written after the entry
    dialogs.expectMessage("", "Fehler").textContaining("abgelehnt");
    enter(kSchmid, 275);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.wkmeldg"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw"), 0);
    EXPECT_EQ(daten()->txt_ergebnis->text(), "275");
    EXPECT_TRUE(treeTexts().isEmpty());
    heal("wkausw");
    // Nothing is picked or typed again: member, discipline and the result 275 have to survive the
    // failure for this second attempt to store the pair of rows.
    takeOver();
    EXPECT_EQ(entries("mldgid, erge_mldg"), QStringList{kSchmid + "1.10|275"});
    EXPECT_EQ(count("SELECT count(*) FROM area.wkausw"), 1);
}

} // namespace
} // namespace ctest
