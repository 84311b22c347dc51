// The club's cash book: the chart of accounts, the VAT rates and the booking year through the
// bookkeeping toolbar, an income and an expense with VAT booked in the journal (each with its
// counter entry), the account viewer's balance of the cash account and an evaluation of the year.
#include "roads/member_editor.h"
#include "roads/readers.h"

#include "forms/tree_nodes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

// One row of the chart of accounts as it is typed into the form. Both captions are what the combo
// boxes show, not what the table holds: the query after the loop finds "Neutral", "Einnahmen" and
// "Ausgaben" stored as N, E and A, while the tax caption is stored unchanged.
struct Account {
    const char* nr;
    const char* name;
    const char* kind; // caption of "Finanzbereich"
    const char* tax;  // caption of "Umsatzsteuer"
};

// One entry of the journal. The two account numbers are looked up as item data of the combo boxes,
// and the amount is text with a decimal comma, as a user would type it. The kind, number and
// amount are read as Latin-1, so they must stay plain ASCII; only the text may hold umlauts.
struct Booking {
    const char* kind; // data of "lst_BuchArt"
    int month, day;
    const char* nr;
    int konto, gkonto;
    const char* amount;
    const char* text;
};

// Reads the clock on every call, so the booking year and the booking dates agree as long as the
// step runs within one calendar year.
QString year() {
    return QString::number(QDate::currentDate().year());
}

// Finds the entry by its data and hands its caption on, because road::choose picks by the text
// shown. A failed assertion leaves only this helper: the step goes on with the failure recorded,
// and the caller's trace tells which booking it was.
void chooseData(road::Road& road, QComboBox* box, const QVariant& data) {
    ASSERT_NE(box, nullptr);
    const int at = box->findData(data);
    ASSERT_GE(at, 0) << box->objectName().toStdString() << " " << data.toString().toStdString();
    road::choose(road, box, box->itemText(at));
}

} // namespace

ROAD_STEP(50, "cash book: accounts, VAT rates, bookings, balance, evaluation") {
    ASSERT_TRUE(road.toolbar(QStringLiteral("E/A Verw.")));

    // "Kontenrahmen": cash, bank, dues income with VAT, postage with input tax.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Kontenrahmen")));
    QWidget* chart = road.form(QStringLiteral("frm_edit_konto"));
    ASSERT_NE(chart, nullptr);
    // The entries below use 1000, 4000 and 6000, so these numbers must match the ones in the
    // bookings. 1200 is only created and checked.
    const Account accounts[] = {{"1000", "Kasse", "Neutral", "Ohne"},
                                {"1200", "Bank", "Neutral", "Ohne"},
                                {"4000", "Spenden", "Einnahmen", "USt. voll"},
                                {"6000", "Porto", "Ausgaben", "VSt. voll"}};
    for (const Account& a : accounts) {
        // Names the account in any failure of this pass, since every pass runs the same lines.
        SCOPED_TRACE(a.nr);
        road.click(chart, QStringLiteral("cmdAddNew"));
        road.type(chart, QStringLiteral("txt_kontonr"), QString::fromUtf8(a.nr));
        road.type(chart, QStringLiteral("txt_kontobez"), QString::fromUtf8(a.name));
        road::choose(road, road.child<QComboBox>(chart, QStringLiteral("cbo_kontoart")),
                     QString::fromUtf8(a.kind));
        road::choose(road, road.child<QComboBox>(chart, QStringLiteral("cbo_steuerart")),
                     QString::fromUtf8(a.tax));
        road.click(chart, QStringLiteral("cmdSave"));
        road.dialogs.verifyAllConsumed();
    }
    road.click(chart, QStringLiteral("cmdClose"));
    EXPECT_EQ(
        road.area(
            QStringLiteral("SELECT kontonr, kontobez, kontoart, steuerart FROM konten ORDER BY kontonr")),
        (QStringList{QStringLiteral("1000|Kasse|N|Ohne"), QStringLiteral("1200|Bank|N|Ohne"),
                     QStringLiteral("4000|Spenden|E|USt. voll"), QStringLiteral("6000|Porto|A|VSt. voll")}));

    // "Steuersätze": 19 % and 7 % since 2007, typed into the grid's new row.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Steuersätze")));
    QWidget* rates = road.form(QStringLiteral("frm_edit_steuer"));
    ASSERT_NE(rates, nullptr);
    road.click(rates, QStringLiteral("cmdAddNew"));
    auto* grid = road.child<QTableView>(rates, QStringLiteral("grdSteuer"));
    ASSERT_NE(grid, nullptr);
    // Exactly one row proves that the table was empty before, so row 0 in the lines below is the
    // new one.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The values go straight into the model, without a cell editor; a false result means the model
    // refused them. The columns are the full rate, the reduced rate and the date from which both
    // apply.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 0), 19.0));
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), 7.0));
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("01.01.2007")));
    // Queued before the click because the question comes up while the form closes. No save button
    // is pressed here: the answer Yes is what writes the row.
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    road.click(rates, QStringLiteral("cmdClose"));
    road.dialogs.verifyAllConsumed();
    // Rates are stored in ten-thousandths like the amounts, so 19 % reads 190000 and 7 % reads
    // 70000.
    EXPECT_EQ(road.area(QStringLiteral("SELECT steuer_v, steuer_e, abdat FROM steuer")),
              QStringList{QStringLiteral("190000|70000|2007-01-01")});

    // "Daten" > "Einstellungen": the booking year.
    ASSERT_TRUE(road.menu({QStringLiteral("Daten"), QStringLiteral("Einstellungen")}));
    QWidget* settings = road.form(QStringLiteral("frm_edit_feinst"));
    ASSERT_NE(settings, nullptr);
    // Set to the year that the bookings below are dated in.
    road.type(settings, QStringLiteral("txt_buchjahr"), year());
    road.click(settings, QStringLiteral("cmdSave"));
    road.click(settings, QStringLiteral("cmdClose"));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT buchjahr FROM feinst")), year());

    // "Buchen": a donation of 119,00 into the cash, postage of 11,90 paid from it.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Buchen")));
    QWidget* journal = road.form(QStringLiteral("frm_buchen"));
    ASSERT_NE(journal, nullptr);
    // Both amounts are gross at 19 %: 119,00 contains 19,00 of tax and 11,90 contains 1,90, stored
    // as 190000 and 19000. The March dates lie after 01.01.2007, so the rate entered above covers
    // them.
    const Booking bookings[] = {{"E", 3, 15, "1", 1000, 4000, "119,00", "Spende"},
                                {"A", 3, 20, "2", 1000, 6000, "11,90", "Porto"}};
    for (const Booking& b : bookings) {
        SCOPED_TRACE(b.text);
        chooseData(road, road.child<QComboBox>(journal, QStringLiteral("lst_BuchArt")),
                   QString::fromLatin1(b.kind));
        road.typeDate(journal, QStringLiteral("txt_belegdat"),
                      QDate(QDate::currentDate().year(), b.month, b.day));
        road.type(journal, QStringLiteral("txt_belegnr"), QString::fromLatin1(b.nr));
        road.type(journal, QStringLiteral("txt_buchtext"), QString::fromUtf8(b.text));
        chooseData(road, road.child<QComboBox>(journal, QStringLiteral("cbo_konto_nr")), qlonglong(b.konto));
        chooseData(road, road.child<QComboBox>(journal, QStringLiteral("cbo_gkonto_nr")),
                   qlonglong(b.gkonto));
        road.type(journal, QStringLiteral("txt_betrag"), QString::fromLatin1(b.amount));
        // Queued anew in each pass, so every booking has to report its own success before the next
        // one is typed.
        road.dialogs.expectMessage(QStringLiteral("Buchung ausgeführt"), QStringLiteral("Buchen"));
        road.click(journal, QStringLiteral("cmdBuchen"));
        road.dialogs.verifyAllConsumed();
    }
    road.click(journal, QStringLiteral("cmdClose"));
    // Each booking and its counter entry, the tax taken out of the gross amount; on the cash
    // account an expense counts negative.
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT belegnr, konto, gkonto, betrag, steuerart, stsatz, stbetrag FROM "
                                 "buchung ORDER BY belegnr, konto")),
        (QStringList{QStringLiteral("1|1000|4000|1190000|USt. voll|190000|190000"),
                     QStringLiteral("1|4000|1000|1190000|USt. voll|190000|190000"),
                     QStringLiteral("2|1000|6000|-119000|VSt. voll|190000|-19000"),
                     QStringLiteral("2|6000|1000|119000|VSt. voll|190000|19000")}));

    // "Kontenanzeige": the cash account holds 119,00 - 11,90.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Kontenanzeige")));
    QWidget* viewer = road.form(QStringLiteral("frm_finanzen"));
    ASSERT_NE(viewer, nullptr);
    auto* tree = road.child<QTreeWidget>(viewer, QStringLiteral("oTree"));
    ASSERT_NE(tree, nullptr);
    // The key is made of the account kind N and the number 1000 padded to eight digits, closed by
    // an underscore. Another kind or number for the cash account would need another key.
    QTreeWidgetItem* cash = forms::findNode(tree, QStringLiteral("N00001000_"));
    ASSERT_NE(cash, nullptr);
    tree->setCurrentItem(cash);
    // Making an item current does not emit itemClicked, so the signal is sent by hand; settling
    // lets the form finish before the sum is read.
    emit tree->itemClicked(cash, 0);
    road.settle();
    EXPECT_EQ(road.child<QLineEdit>(viewer, QStringLiteral("txtSumme"))->text(), QStringLiteral("107,10"));
    road.closeWindow(viewer);

    // "Listen": the year's incomes and expenses by account, as a PDF document.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Listen")));
    QWidget* lists = road.form(QStringLiteral("frm_fibu_listen"));
    ASSERT_NE(lists, nullptr);
    auto* types = road.child<QListWidget>(lists, QStringLiteral("lstListTyp"));
    ASSERT_NE(types, nullptr);
    const auto sums = types->findItems(QStringLiteral("Einnahmen/Ausgaben - Kontensummen"), Qt::MatchExactly);
    // Checked before front(), which is undefined on an empty list.
    ASSERT_FALSE(sums.isEmpty());
    types->setCurrentItem(sums.front());
    const QString pdf = road.dataFolder() + QStringLiteral("/Listen/auswertung.pdf");
    // Registered before the button is clicked, as the modal dialog runs inside that click. The
    // path is captured by value, and the same path is read back afterwards.
    road.whenModal(QStringLiteral("print_report"), [&road, pdf](QWidget* output) {
        road.child<QAbstractButton>(output, QStringLiteral("Option5"))->click();
        road.type(output, QStringLiteral("txtFileName"), pdf, false);
        road.click(output, QStringLiteral("cmdOK"));
    });
    road.click(lists, QStringLiteral("cmdListe"));
    road.dialogs.verifyAllConsumed();
    road.click(lists, QStringLiteral("cmdClose"));
    const QString text = road::readers::pdfText(pdf);
    // Looks only for the account names and the gross amounts somewhere in the text, not for their
    // order, sign or layout. On a miss the whole extracted text is printed.
    for (const char* part : {"Spenden", "Porto", "119,00", "11,90"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    ASSERT_TRUE(road.toolbar(QStringLiteral("Schließen")));
}
