// The chart of accounts, the VAT rates and the finance settings: the save question on every move,
// the deletion checks, the duplicate account number, the printed chart, and the pending settings row.
#include "dues/fibu_fixture.h"

#include "dues/frm_edit_feinst.h"
#include "dues/frm_edit_konto.h"
#include "dues/frm_edit_steuer.h"
#include "forms/printhook.h"
#include "report/Layout.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QDate>
#include <QKeyEvent>
#include <QTableView>

namespace {

using engine::Value;
using fibu::FibuTest;

// Drives the master data forms as a user would, through their fields, grid and button bar, and
// compares the form's cursor with the stored table after each step. The difference between the two
// is the point of most tests: additions, changes and deletions stay in the cursor until a save.
// Boxes are registered in the order in which they will appear, before the step that raises them.
class FibuMasterDataTest : public FibuTest {
protected:
    // Uses EXPECT because a function that returns a value cannot use ASSERT. A form that is
    // missing or has another class comes back as null, so callers check the pointer themselves.
    template <class Form> Form* open(const char* name) {
        auto* form = qobject_cast<Form*>(ui::FormRegistry::instance().doform(name));
        EXPECT_NE(form, nullptr) << name;
        return form;
    }
    static void clickBar(QWidget* form, const QString& name) { child<QPushButton>(form, name)->click(); }
    // Moves the current row the way a click in the grid does and then lets pending events run, so
    // that the form has reacted before the test looks at it.
    static void selectRow(QTableView* grid, int row) {
        grid->selectionModel()->setCurrentIndex(
            grid->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
    }
};

TEST_F(FibuMasterDataTest, ChartAsksBeforeEveryMoveAndCancelKeepsRowAndChanges) {
    addAccount(1000, "Kasse", "N");
    addAccount(4000, "Beiträge", "E", "USt. voll");
    auto* f = open<dues::FrmEditKonto>("frm_edit_konto");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Kontenrahmen");
    auto* grid = child<QTableView>(f, "grdKonten");
    type(f, "txt_kontobez", "Handkasse");
    leave(f, "txt_kontobez");
    // With Cancel three things must stay together: the cursor on row 0, the grid's current row and
    // the typed text. The stored name must still be the old one.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel)
        .withButtons(ui::Buttons::YesNoCancel);
    selectRow(grid, 1);
    EXPECT_EQ(f->session().cursor("konten")->position(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(child<QLineEdit>(f, "txt_kontobez")->text(), "Handkasse");
    EXPECT_EQ(value("SELECT kontobez FROM area.konten WHERE kontonr = 1000").toText(), "Kasse");

    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    // The same move as before is a real change of row again, since Cancel had put the grid back on
    // row 0. With Yes the change is stored first and then the cursor moves.
    selectRow(grid, 1);
    EXPECT_EQ(f->session().cursor("konten")->position(), 1);
    EXPECT_EQ(child<QLineEdit>(f, "txt_kontobez")->text(), "Beiträge");
    EXPECT_EQ(value("SELECT kontobez FROM area.konten WHERE kontonr = 1000").toText(), "Handkasse");
    // Cancel on closing keeps the form open with its change.
    type(f, "txt_kontobez", "Spenden");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    // close() returns false when the question is cancelled, and the unsaved change is still in the
    // cursor. The same question answered with No then lets the form go.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->session().cursor("konten")->hasChanges());
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    EXPECT_TRUE(f->close());
}

TEST_F(FibuMasterDataTest, ChartRefusesDeletingAnAccountUsedAsCounterAccountInAnEarlierYear) {
    addAccount(1000, "Kasse", "N");
    addAccount(6000, "Porto", "A");
    addAccount(7000, "Frei", "A");
    // One booking covers both ways of using an account: 1000 is its account and 6000 its counter
    // account. The year 2019 shows that the check is not limited to the current booking year.
    sql("INSERT INTO area.buchung (konto, gkonto, buchjahr, buchtyp, buchart) VALUES (1000, 6000, 2019, 0, "
        "'A')");
    auto* f = open<dues::FrmEditKonto>("frm_edit_konto");
    auto* grid = child<QTableView>(f, "grdKonten");
    for (int row : {0, 1}) {
        selectRow(grid, row);
        dialogs.expectMessage("Konto wird in anderer Tabelle benötigt.\nLöschen nicht möglich.", "Konten");
        clickBar(f, "cmdDelete");
        EXPECT_FALSE(f->session().cursor("konten")->isDeleted());
    }
    // Account 7000 is in no booking. Deleting only marks the row in the cursor, so the table still
    // counts three accounts until cmdSave.
    selectRow(grid, 2);
    clickBar(f, "cmdDelete"); // no question, pending
    EXPECT_TRUE(f->session().cursor("konten")->isDeleted());
    EXPECT_EQ(value("SELECT count(*) FROM area.konten").toInt(), 3);
    clickBar(f, "cmdSave");
    EXPECT_EQ(rows("SELECT kontonr FROM area.konten ORDER BY id"), (QStringList{"1000", "6000"}));
}

// The refused record is not thrown away: it stays pending with its number, so the user can correct
// it and save again.
TEST_F(FibuMasterDataTest, ChartRefusesADuplicateNumberAndKeepsTheInput) {
    addAccount(1000, "Kasse", "N");
    auto* f = open<dues::FrmEditKonto>("frm_edit_konto");
    clickBar(f, "cmdAddNew");
    type(f, "txt_kontonr", "1000");
    type(f, "txt_kontobez", "Doppelt");
    dialogs.expectMessage("Kontonummer ist bereits vergeben.", "Konten");
    clickBar(f, "cmdSave");
    EXPECT_EQ(value("SELECT count(*) FROM area.konten").toInt(), 1);
    EXPECT_EQ(child<QLineEdit>(f, "txt_kontonr")->text(), "1000");
    // The question refuses in the same way and stops the close.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    // Two boxes in a row: Yes starts the save, and the save meets the duplicate number again. As
    // it fails, close() returns false.
    dialogs.expectMessage("Kontonummer ist bereits vergeben.", "Konten");
    EXPECT_FALSE(f->close());
    // Number 0 may repeat.
    type(f, "txt_kontonr", "0");
    clickBar(f, "cmdSave");
    clickBar(f, "cmdAddNew");
    type(f, "txt_kontonr", "0");
    clickBar(f, "cmdSave");
    // The first 0 is the refused record with its number changed, the second is the one added after
    // it. That makes three rows with 1000.
    EXPECT_EQ(rows("SELECT kontonr FROM area.konten ORDER BY id"), (QStringList{"1000", "0", "0"}));
}

TEST_F(FibuMasterDataTest, PrintedChartListsMoneyIncomeExpenseByNumber) {
    // Works whether or not the table already has a row: the update names an existing one, and the
    // insert after it adds one only if there is none.
    sql("UPDATE area.ve SET langbez = 'SV Tell'");
    sql("INSERT INTO area.ve (venr, langbez) SELECT '0001', 'SV Tell' WHERE NOT EXISTS (SELECT 1 FROM "
        "area.ve)");
    // The accounts are added out of order so that the printed order cannot come from the order of
    // entry. The account with number 0 must not be printed.
    addAccount(6000, "Porto", "A");
    addAccount(4000, "Beiträge", "E");
    addAccount(0, "Ohne Nummer", "N");
    addAccount(1200, "Bank", "N");
    addAccount(1000, "Kasse", "N");
    addAccount(4100, "Spenden", "E");
    QStringList listed;
    QString report;
    // The hook captures local variables by reference, so it is reset right after the print and
    // must not outlive this test.
    forms::setDefaultPrintHook([&](const QString& name, const engine::Filter& filter) {
        report = name;
        // The form is looked up in the registry because the hook is written before f exists.
        engine::Cursor* c =
            ui::FormRegistry::instance().find("frm_edit_konto")
                ? qobject_cast<dues::FrmEditKonto*>(ui::FormRegistry::instance().find("frm_edit_konto"))
                      ->session()
                      .selected()
                : nullptr;
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(c->alias(), "curKTOR");
        // The report prints the rows that meet its condition.
        EXPECT_TRUE(c->setFilter(filter).ok());
        // The filter has just changed which rows count, so the walk starts again from the first
        // one that meets it.
        EXPECT_TRUE(c->goTop().ok());
        for (; !c->eof(); (void)c->skip())
            listed << c->value("kontobez").toText();
        return true;
    });
    auto* f = open<dues::FrmEditKonto>("frm_edit_konto");
    clickBar(f, "cmdPrint");
    forms::setDefaultPrintHook({});
    EXPECT_EQ(report, "kto_rahmen");
    EXPECT_EQ(listed, (QStringList{"Kasse", "Bank", "Beiträge", "Spenden", "Porto"}));
    EXPECT_EQ(f->_ve, "SV Tell");
    EXPECT_EQ(app()._felder.size(), 5u);
}

TEST_F(FibuMasterDataTest, RatesAppendPastTheLastRowAndKeepRowsInUse) {
    addRate("19", "7", "2007-01-01");
    addRate("16", "5", "2020-07-01");
    // st_id 2 refers to the second rate, so grid row 1 is in use and row 0 is free.
    sql("INSERT INTO area.buchung (buchjahr, buchtyp, st_id) VALUES (2020, 0, 2)");
    auto* f = open<dues::FrmEditSteuer>("frm_edit_steuer");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Steuersätze");
    auto* grid = child<QTableView>(f, "grdSteuer");
    selectRow(grid, 1);
    dialogs.expectMessage("Steuersatz wird in anderer Tabelle benötigt.\nLöschen nicht möglich.",
                          "Steuersatz");
    clickBar(f, "cmdDelete");
    dialogs.expectMessage("Keine Liste verfügbar.", "Steuersatz");
    clickBar(f, "cmdPrint");
    // Down on the last row appends; the new row is edited in the grid.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The refused deletion left the grid on row 1, the last one, which is what makes Down append
    // instead of move.
    QCoreApplication::sendEvent(grid, &down);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Columns 0 and 2 end up in steuer_v and abdat. The rate is stored times 10000, so 20.0
    // becomes 200000, and the date typed in German form is stored as 2030-01-01.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(2, 0), 20.0));
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(2, 2), QStringLiteral("01.01.2030")));
    // No question is expected on leaving the new row here. The one on closing covers both pending
    // changes, the appended rate and the deletion.
    selectRow(grid, 0);
    clickBar(f, "cmdDelete"); // row 1 is not in use
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(rows("SELECT steuer_v, abdat FROM area.steuer ORDER BY id"),
              (QStringList{"160000|2020-07-01", "200000|2030-01-01"}));
}

TEST_F(FibuMasterDataTest, SettingsRowIsPendingUntilSaved) {
    auto* f = open<dues::FrmEditFeinst>("frm_edit_feinst");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Einstellungen Finanzen");
    // The year comes from a new row that exists only in the form; the table is still empty.
    EXPECT_EQ(child<QLineEdit>(f, "txt_buchjahr")->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(value("SELECT count(*) FROM area.feinst").toInt(), 0);
    for (const char* off : {"cmdDelete", "cmdAddNew", "cmdPrint"})
        EXPECT_FALSE(child<QPushButton>(f, off)->isEnabled()) << off;
    // The new row counts as a change even though nothing was typed, so closing asks. No drops it
    // and the table stays empty.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(value("SELECT count(*) FROM area.feinst").toInt(), 0);

    f = open<dues::FrmEditFeinst>("frm_edit_feinst");
    type(f, "txt_buchjahr", "2023");
    clickBar(f, "cmdSave");
    // Only the year was typed; fibutyp 2 comes with the new row.
    EXPECT_EQ(rows("SELECT buchjahr, fibutyp FROM area.feinst"), QStringList{"2023|2"});
    EXPECT_TRUE(f->close());
    // A second opening shows the stored row and appends none.
    f = open<dues::FrmEditFeinst>("frm_edit_feinst");
    EXPECT_EQ(child<QLineEdit>(f, "txt_buchjahr")->text(), "2023");
    EXPECT_TRUE(f->close());
    EXPECT_EQ(value("SELECT count(*) FROM area.feinst").toInt(), 1);
}

} // namespace

// The shipped layouts of the chart and the journal reach the working folder and load.
TEST_F(FibuMasterDataTest, ShippedLayoutsOfChartAndJournalLoad) {
    // Loads the files from the application's report folder, not from the source tree, so a layout
    // that was not copied there fails.
    for (const char* name : {"kto_rahmen", "buch_jour"}) {
        report::Layout layout;
        const report::Status s = layout.load(app().akt_report_dir + "/" + name + ".json");
        EXPECT_TRUE(s.ok()) << name;
        // A file can load without error and still have nothing to print, so at least one field
        // object is required.
        EXPECT_NE(layout.findFirst(report::ObjType::Field, 0), nullptr) << name;
    }
}
