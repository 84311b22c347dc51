// Thirty members through the member editor: personal data with the postcode look-up (the first
// postcode is added to the table, the others found), the dues rate and the direct debit; each save
// raises the new member's association report and writes his age classes.
#include "roads/member_editor.h"
#include "roads/readers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The title of the postcode question, the report message and the membership message. Titles are
// compared exactly, so it must match the program's text.
const QString kMitglied = QStringLiteral("Mitglied");

// Enters and saves one member, from the new record to the last message. An ASSERT_ in here leaves
// only this function, so the caller has to check for failures before it goes on to the next
// member.
void enterMember(road::Road& road, QWidget* editor, const road::Member& m, bool firstPostcode) {
    road.click(editor, QStringLiteral("cmdAddNew"));
    ASSERT_TRUE(
        road::memberPage(road, {QStringLiteral("Einzelansicht"), QStringLiteral("Adresse, pers. Daten")}));
    road.type(editor, QStringLiteral("txtAnrede"), QString::fromUtf8(m.anrede));
    road.type(editor, QStringLiteral("txtVname"), QString::fromUtf8(m.vname));
    road.type(editor, QStringLiteral("txtFname"), QString::fromUtf8(m.fname));
    road.type(editor, QStringLiteral("txtStrasse"), QString::fromUtf8(m.strasse));
    // Only the first member meets an empty postcode table. The program then asks whether to add
    // the postcode, next for the country code and last for the place, and the script follows that
    // order. D is the country entered in step 20.
    if (firstPostcode) {
        road.dialogs
            .expectMessage(
                QStringLiteral("Postleitzahl nicht in Tabelle verfügbar.\nSoll sie aufgenommen werden?"),
                kMitglied, ui::Answer::Yes)
            .withButtons(ui::Buttons::YesNo);
        road.dialogs.expectInput(QStringLiteral("Geben Sie den Landescode ein."),
                                 QStringLiteral("Postleitzahl aufnehmen"), QStringLiteral("D"));
        road.dialogs.expectInput(QStringLiteral("Geben Sie den Ortsname ein."),
                                 QStringLiteral("Postleitzahl aufnehmen"), QStringLiteral("Holzhausen"));
    }
    // Leaving the box with Tab starts the look-up, so its answers are scripted above. For later
    // members nothing is scripted, and the place must still fill in by itself.
    road.type(editor, QStringLiteral("txtPlz"), QStringLiteral("35041"));
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(road.child<QLineEdit>(editor, QStringLiteral("txtOrt"))->text(), QStringLiteral("Holzhausen"));
    // Only 'M' selects Männlich; any other value of geschlecht is entered as Weiblich.
    road::choose(road, road.child<QComboBox>(editor, QStringLiteral("cboGeschlecht")),
                 m.geschlecht == 'M' ? QStringLiteral("Männlich") : QStringLiteral("Weiblich"));
    road.type(editor, QStringLiteral("txtGeboren"), QString::fromUtf8(m.geboren));
    road::choose(road, road.child<QComboBox>(editor, QStringLiteral("cboNation")),
                 QStringLiteral("Deutschland"));
    // Only the digits are typed, as the box places the dots itself: 01012020 stands for
    // 01.01.2020.
    road.type(editor, QStringLiteral("txtEintritt"), QStringLiteral("01012020"));

    ASSERT_TRUE(
        road::memberPage(road, {QStringLiteral("Einzelansicht"), QStringLiteral("Mitgliedsbeitrag")}));
    road::choose(road, road.child<QComboBox>(editor, QStringLiteral("cboBeitrag")),
                 QString::fromUtf8(m.rate));
    // A null payer means that no other member pays. Otherwise the payer must already be saved to
    // be found in the selection, so clubMembers() has to list him before those he pays for.
    if (m.payer) {
        const QString payer = QString::fromUtf8(m.payer);
        // The name is split at its first space and handed over surname first: "Josef Huber"
        // becomes "Huber", "Josef". A payer's first name must therefore be a single word. The pick
        // is prepared before the click that opens the selection window.
        road::pickNext(road, QStringLiteral("frm_sel_mitgl"),
                       {payer.section(u' ', 1), payer.section(u' ', 0, 0)});
        road.click(editor, QStringLiteral("cmdZahler"));
        EXPECT_EQ(road.child<QLineEdit>(editor, QStringLiteral("txtZahler"))->text(), payer);
    }
    // Unlike the payer, a missing account is an empty string, never null, since the pointer is
    // read here. Without an account the direct debit stays off and the bank boxes stay empty.
    if (*m.konto) {
        road.child<QCheckBox>(editor, QStringLiteral("chkBankeinzug"))->click();
        road.type(editor, QStringLiteral("txtBlz"), QStringLiteral("70050000"));
        road.type(editor, QStringLiteral("txtKontonr"), QString::fromUtf8(m.konto));
        road.type(editor, QStringLiteral("txtBankinh"),
                  QString::fromUtf8(m.vname) + u' ' + QString::fromUtf8(m.fname));
    }

    // One click on cmdSave raises three dialogs in a row: the question, the report and the
    // membership message. All are scripted first, in that order.
    road.dialogs
        .expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), ui::Answer::Yes)
        .withButtons(ui::Buttons::YesNoCancel);
    road.dialogs.expectMessage(
        QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> Neumeldung (KA 41) <\n\nerstellt."),
        kMitglied);
    // The first membership goes into the area's club once the club is in the club table.
    if (road.memo.count(QStringLiteral("club")))
        road.dialogs.expectMessage(QStringLiteral("Mitgliedschaft hinzugefügt."), kMitglied);
    else
        road.dialogs.expectMessage(QStringLiteral("Kein Verein in Tabelle verfügbar."),
                                   QStringLiteral("Mitgliedschaft"));
    road.click(editor, QStringLiteral("cmdSave"));
    // Checking after each member ties a dialog that did not appear to the member who missed it,
    // instead of leaving its answer for the next one.
    road.dialogs.verifyAllConsumed();
}

} // namespace

ROAD_STEP(30, "thirty members through the member editor") {
    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);
    bool first = true;
    for (const road::Member& m : road::clubMembers()) {
        SCOPED_TRACE(std::string(m.vname) + " " + m.fname);
        enterMember(road, editor, m, first);
        if (testing::Test::HasFailure())
            return;
        // Cleared only after a member went through, since by then the postcode is in the table.
        first = false;
    }
    road.click(editor, QStringLiteral("Command3")); // "Formular schließen"
    EXPECT_EQ(road.form(QStringLiteral("frm_edit_mitgl")), nullptr);

    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl")), QStringLiteral("30"));
    // A single row shows that the other 29 members found the postcode and did not add it again.
    EXPECT_EQ(road.area(QStringLiteral("SELECT plz, plzort, la FROM plz")),
              QStringList{QStringLiteral("35041|Holzhausen|D")});
    // Every member as typed, with his rate, his payer and his bank data.
    EXPECT_EQ(
        road.area(QStringLiteral(
            "SELECT m.vname, m.fname, m.plz, m.ort, m.geschlecht, m.geboren, m.nation, b.bezeichn, "
            "m.beitrag, m.betragges, coalesce(z.vname || ' ' || z.fname, ''), coalesce(m.bankeinzug, 0), "
            "coalesce(m.blz, ''), coalesce(m.kontonr, '') FROM mitgl m JOIN beitrag b ON b.id = m.beitragid "
            "LEFT JOIN mitgl z ON z.mid = m.zahler AND m.zahler <> m.mid "
            "WHERE m.fname = 'Huber' ORDER BY m.mid")),
        (QStringList{
            QStringLiteral(
                "Josef|Huber|35041|Holzhausen|M|1975-03-12|D|Erwachsene|1200000|1200000||1|70050000|1000001"),
            QStringLiteral("Lena|Huber|35041|Holzhausen|W|2014-05-04|D|Jugend|600000|600000|Josef Huber|0||"),
            QStringLiteral(
                "Max|Huber|35041|Holzhausen|M|2016-09-23|D|Jugend|600000|600000|Josef Huber|0||")}));
    // Five of the thirty members have no account of their own, Lena and Max Huber among them,
    // which leaves 25 with direct debit.
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl WHERE bankeinzug = 1 AND blz = '70050000' "
                                      "AND kontonr <> ''")),
        QStringLiteral("25"));
    // Each new member raised his report "Neumeldung" and got his membership in the club, his
    // competition row and his age classes.
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(DISTINCT mid) FROM mldg WHERE grund_kz = 41 AND "
                                            "status = 0")),
              QStringLiteral("30"));
    // The expected number follows the same memo entry as the message in enterMember: 30
    // memberships when step 25 has left the club, none when it has not run.
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT count(*) FROM mitglve WHERE venr = '1234' AND status = 'A'")),
        road.memo.count(QStringLiteral("club")) ? QStringLiteral("30") : QStringLiteral("0"));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitglwk")), QStringLiteral("30"));
    // Sorted by first name, Anna comes first with 2000B and Carl second with 3000B. Changing their
    // birth dates or the age limits of step 20 can change this result.
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT k.akprim FROM mitglak k JOIN mitgl m ON m.mkqnr = k.mkqnr "
                                 "WHERE m.vname IN ('Anna', 'Carl') AND k.hauptak = 1 ORDER BY m.vname")),
        (QStringList{QStringLiteral("2000B"), QStringLiteral("3000B")}));
}
