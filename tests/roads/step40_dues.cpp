// The year's dues: "Sollstellung" charges every member's rate onto his payer's account, then
// "Lastschrift" collects what the payers with a mandate owe into the DTAUS file, whose count and
// sums are the postings'; the collected postings are closed. A member who pays in cash pays at the
// club's desk: his account, opened from the member editor, takes the payment.
#include "roads/member_editor.h"
#include "roads/readers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString kSoll = QStringLiteral("Sollstellung");
const QString kLast = QStringLiteral("Lastschrift");

QString year() {
    return QString::number(QDate::currentDate().year());
}

} // namespace

ROAD_STEP(40, "charging run, direct debit, a payment by hand") {
    // "Beitrag" > "Sollstellung": the dues of the year, due on the first of March.
    ASSERT_TRUE(road.menu({QStringLiteral("Beitrag"), kSoll}));
    QWidget* soll = road.form(QStringLiteral("frm_beitrag_soll"));
    ASSERT_NE(soll, nullptr);
    road.type(soll, QStringLiteral("txt_BuchJahr"), year());
    road.typeDate(soll, QStringLiteral("txt_SollDat"), QDate(QDate::currentDate().year(), 3, 1));
    road.child<QCheckBox>(soll, QStringLiteral("chkB1"))->click();
    // Everyone is charged, not only the members with a mandate of their own ("Nur Bankabbucher").
    auto* onlyDebit = road.child<QCheckBox>(soll, QStringLiteral("chkBankeinzug"));
    ASSERT_NE(onlyDebit, nullptr);
    EXPECT_TRUE(onlyDebit->isChecked());
    onlyDebit->click();
    // 28 adults at 120,00 and two children at 60,00.
    road.dialogs
        .expectMessage(
            QStringLiteral("Es sind > 30 < Buchungen mit einem Gesamtbetrag von >  3.480,00 < Euro "
                           "auszuführen.\n\nSollstellung durchführen?"),
            kSoll, ui::Answer::Ok)
        .withButtons(ui::Buttons::OkCancel);
    road.dialogs.expectMessage(QStringLiteral("Sollstellung durchgeführt."), kSoll);
    road.click(soll, QStringLiteral("cmdDo"));
    road.dialogs.verifyAllConsumed();
    road.click(soll, QStringLiteral("cmdClose"));
    // Every posting on the payer's account, open and not stopped; the children's on their father's.
    EXPECT_EQ(road.area(QStringLiteral("SELECT count(*), sum(betrag_s), sum(offen), sum(stoplast = 0), "
                                       "sum(fuer_mid <> 0) FROM mitglbu")),
              QStringList{QStringLiteral("30|34800000|30|30|2")});
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT p.vname, c.vname, b.betrag_s FROM mitglbu b JOIN mitgl p ON p.mid = "
                                 "b.mid JOIN mitgl c ON c.mid = b.fuer_mid ORDER BY c.vname")),
        (QStringList{QStringLiteral("Josef|Lena|600000"), QStringLiteral("Josef|Max|600000")}));

    // "Beitrag" > "Lastschrift": the club's house bank, the purpose, the children's debits put
    // together with their father's.
    ASSERT_TRUE(road.menu({QStringLiteral("Beitrag"), kLast}));
    QWidget* last = road.form(QStringLiteral("frm_lastschrift"));
    ASSERT_NE(last, nullptr);
    road.type(last, QStringLiteral("txt_konto"), QStringLiteral("4711"));
    road.type(last, QStringLiteral("txt_blz"), QStringLiteral("70050000"));
    road.type(last, QStringLiteral("txt_bank"), QStringLiteral("Landesbank Süd"));
    road.type(last, QStringLiteral("txt_empfaenger"), QStringLiteral("SV Tell Holzhausen"));
    road.type(last, QStringLiteral("txt_vw1"), QStringLiteral("Beitrag ") + year());
    road.typeDate(last, QStringLiteral("txt_ZahlDat"), QDate(QDate::currentDate().year(), 3, 15));
    road::choose(road, road.child<QComboBox>(last, QStringLiteral("lstBetragArt")),
                 QStringLiteral("Mitgliedsbeitrag"));
    road.child<QCheckBox>(last, QStringLiteral("chkzusammen"))->click();
    const QString file = road.child<QLineEdit>(last, QStringLiteral("txt_ausgabedatei"))->text();
    // 25 payers with a mandate: 24 adults and the father, who pays 120,00 for his two children too.
    road.dialogs
        .expectMessage(
            QStringLiteral("Es sind > 25 < Buchungen mit einem Gesamtbetrag von >  3.120,00 < Euro "
                           "auszuführen.\n\nLastschrift durchführen?"),
            kLast, ui::Answer::Ok)
        .withButtons(ui::Buttons::OkCancel);
    road.dialogs.expectMessage(QStringLiteral("Lastschrift durchgeführt."), kLast);
    road.click(last, QStringLiteral("cmdDo"));
    road.dialogs.verifyAllConsumed();
    road.click(last, QStringLiteral("cmdClose"));

    // The file as the bank reads it: one debit per payer, the trailer's sums those of the debits
    // and of the collected postings.
    const road::readers::Dtaus dtaus = road::readers::readDtaus(file);
    ASSERT_TRUE(dtaus.ok) << dtaus.error.toStdString();
    EXPECT_EQ(dtaus.kind, QStringLiteral("LK"));
    EXPECT_EQ(dtaus.senderBlz, QStringLiteral("70050000"));
    ASSERT_EQ(dtaus.c.size(), 25u);
    int64_t cents = 0, kontoSum = 0, blzSum = 0;
    for (const road::readers::DtausC& c : dtaus.c) {
        cents += c.cents;
        kontoSum += c.konto.toLongLong();
        blzSum += c.blz.toLongLong();
        EXPECT_EQ(c.key, QStringLiteral("05000"));
    }
    EXPECT_EQ(dtaus.eCount, 25);
    EXPECT_EQ(dtaus.eSumCents, cents);
    EXPECT_EQ(dtaus.eSumKonto, kontoSum);
    EXPECT_EQ(dtaus.eSumBlz, blzSum);
    const QStringList collected =
        road.area(QStringLiteral("SELECT count(*), sum(betrag_s) / 100, sum(offen) FROM "
                                 "mitglbu WHERE einzug = 1"));
    EXPECT_EQ(collected, QStringList{QStringLiteral("27|%1|0").arg(cents)});
    auto father = std::find_if(dtaus.c.begin(), dtaus.c.end(), [](const road::readers::DtausC& c) {
        return c.name.contains(QStringLiteral("HUBER"));
    });
    ASSERT_NE(father, dtaus.c.end());
    EXPECT_EQ(father->cents, 24000);
    road.memo[QStringLiteral("dtaus")] = file;

    // Jana Jäger pays in cash at the club's desk: her account from the member bar's
    // "Mitgliedskonto",
    // her open dues settled in full on the page "Zahlung".
    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Jäger"), QStringLiteral("Jana")));
    road.click(editor, QStringLiteral("Command1")); // "Mitgliedskonto"
    QWidget* account = road.form(QStringLiteral("frm_edit_mitgl_kto"));
    ASSERT_NE(account, nullptr);
    road.child<QTabWidget>(account, QStringLiteral("pgf"))->setCurrentIndex(1);
    road.click(account, QStringLiteral("cmdNeu2"));
    road.type(account, QStringLiteral("txtArt2"), QStringLiteral("Bar"));
    road.type(account, QStringLiteral("txtBetrag2"), QStringLiteral("120,00"));
    road.type(account, QStringLiteral("txtJahr2"), year());
    road.click(account, QStringLiteral("cmdSave2"));
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(road.child<QLineEdit>(account, QStringLiteral("txtSaldo"))->text().trimmed(),
              QStringLiteral("0,00"));
    road.closeWindow(account);
    road.click(editor, QStringLiteral("Command3"));
    // The payment stands beside the charge, which it closes.
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT b.betragsart, b.betrag_s, b.betrag_h, b.offen FROM mitglbu b JOIN "
                                 "mitgl m ON m.mid = b.mid WHERE m.vname = 'Jana' ORDER BY b.id")),
        (QStringList{QStringLiteral("Mitgliedsbeitrag|1200000|0|0"), QStringLiteral("Bar|0|1200000|0")}));
}
