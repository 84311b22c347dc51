// The journal form: its opening refusals, the save checks, the tax fields, the next voucher
// number, the user filter, the booking-text picker, the printed journal and how the bookkeeping
// toolbar reaches it.
#include "dues/fibu_fixture.h"

#include "app/mainwindow.h"
#include "forms/controls.h"
#include "forms/filter_dialog.h"
#include "forms/printhook.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QBrush>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using dues::FrmBuchen;
using engine::Value;
using fibu::FibuTest;

// f stays null until a test calls openJournal(), because the form refuses to open before the
// master data is in place. text() therefore needs an opened form. The fixture's TearDown deletes
// the form.
class FibuJournalFormTest : public FibuTest {
protected:
    QString text(const char* name) { return child<QLineEdit>(f, name)->text(); }
    FrmBuchen* f = nullptr;
};

// The cases fill the three tables one after the other, so the message moves on by one table each
// time. With all three empty only the accounts are reported, which fixes the order of the checks.
TEST_F(FibuJournalFormTest, RefusesToOpenWhileAMasterTableIsEmpty) {
    struct Case {
        bool accounts, rates, year;
        const char* message;
    };
    for (const Case c : {Case{false, false, false, "Noch keine Konten angelegt."},
                         Case{true, false, false, "Steuersätze fehlen."},
                         Case{true, true, false, "Buchungsjahr noch nicht festgelegt."}}) {
        SCOPED_TRACE(c.message);
        // Each case starts from three empty tables, so nothing carries over from the case before.
        sql("DELETE FROM area.konten");
        sql("DELETE FROM area.steuer");
        sql("DELETE FROM area.feinst");
        if (c.accounts)
            addAccount(1000, "Kasse", "N");
        if (c.rates)
            addRate("19", "7", "");
        if (c.year)
            setYear(2024);
        dialogs
            .expectMessage(QStringLiteral("Buchen nicht möglich.\n") + QString::fromUtf8(c.message), "Buchen")
            .withIcon(ui::Icon::Information);
        EXPECT_EQ(ui::FormRegistry::instance().doform("frm_buchen"), nullptr);
    }
    // The last case left accounts and rates in place, so the year is all that was lacking. The
    // title must show the year stored here.
    setYear(2025);
    f = openJournal();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Buchen im Buchungsjahr: 2025");
}

// Several entries break more than one rule, and the message shows which check comes first. The
// entry dated 31.12.2023 also lacks a voucher number and both accounts, yet the date is what gets
// reported.
TEST_F(FibuJournalFormTest, SaveChecksInTheirOrderWriteNothing) {
    standardMasterData();
    f = openJournal();
    struct Case {
        Entry entry;
        const char* message;
    };
    // The inner braces follow the member order of Entry: kind, date, voucher number, account,
    // counter account, amount, tax kind. A voucher number of "0" counts as missing for an income,
    // while a transfer with "0" gets as far as the account checks.
    const std::vector<Case> cases = {
        {{"E", "", "1", 1000, 4000, "10,00", ""}, "Belegdatum fehlt oder nicht im aktuellen Buchungsjahr."},
        {{"E", "31.12.2023", "0", 0, 0, "10,00", ""},
         "Belegdatum fehlt oder nicht im aktuellen Buchungsjahr."},
        {{"E", "31.13.2024", "0", 0, 0, "10,00", ""},
         "Belegdatum fehlt oder nicht im aktuellen Buchungsjahr."},
        {{"E", "02.01.2024", "0", 0, 0, "10,00", ""}, "Belegnummer fehlt."},
        {{"V", "02.01.2024", "", 1000, 0, "10,00", ""}, "Belegnummer fehlt."},
        {{"T", "02.01.2024", "0", 0, 1200, "10,00", ""}, "Konto nicht angegeben."},
        {{"A", "02.01.2024", "5", 1000, 0, "10,00", ""}, "Gegenkonto nicht angegeben."},
        {{"T", "02.01.2024", "0", 1000, 0, "10,00", ""}, "Gegenkonto nicht angegeben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // One form serves all cases. fill() skips accounts of 0, so the later cases rely on the
        // choice of kind emptying what the case before had selected: the transfer without an
        // account follows a carry-forward that had chosen 1000.
        fill(f, c.entry);
        dialogs.expectMessage(QString::fromUtf8(c.message), "Buchen").withIcon(ui::Icon::Information);
        click(f, "cmdBuchen");
        EXPECT_EQ(value("SELECT count(*) FROM area.buchung").toInt(), 0);
        EXPECT_EQ(text("txt_belegdat"), c.entry.belegdat) << "the fields stay";
    }
    // The amount is not checked on saving; leaving the field with 0 is refused.
    fill(f, {"E", "02.01.2024", "1", 1000, 4000, "1,00", ""});
    // fill() has already left the field with 1,00, so the 0 is typed over it and the field is left
    // a second time. The message does not block the booking that follows.
    type(f, "txt_betrag", "0");
    dialogs.expectMessage("Betrag fehlt.", "Hinweis");
    leave(f, "txt_betrag");
    dialogs.expectMessage("Buchung ausgeführt", "Buchen");
    click(f, "cmdBuchen");
    // One booking writes two rows, the entry and its counter entry, and both carry the amount 0
    // here.
    EXPECT_EQ(rows("SELECT betrag FROM area.buchung"), (QStringList{"0", "0"}));
    // After a booking the fields are cleared, the kind and the accounts stay.
    EXPECT_EQ(text("txt_belegdat"), "");
    EXPECT_EQ(text("txt_belegnr"), "0");
    EXPECT_EQ(text("txt_betrag"), "0,00");
    EXPECT_EQ(child<QComboBox>(f, "lst_BuchArt")->currentData().toString(), "E");
    // The account was chosen in cbo_konto_nr, so this also shows that the box listing accounts by
    // name follows it.
    EXPECT_EQ(child<QComboBox>(f, "cbo_konto_bez")->currentText(), "Kasse 1000");
}

TEST_F(FibuJournalFormTest, TaxFieldsFollowTheCounterAccountAndTheChosenKind) {
    standardMasterData();
    // With the rate of 2007 from the master data there are now three periods. The latest one
    // starting on or before the voucher date applies: 02.03.2024 takes the row of 2021, 01.08.2020
    // the row of July 2020.
    addRate("16", "5", "2020-07-01");
    addRate("19", "7", "2021-01-01");
    f = openJournal();
    auto* steuerart = child<QComboBox>(f, "lst_steuerart");
    fill(f, {"A", "02.03.2024", "1", 1000, 6100, "10,00", ""}); // "Ohne"
    EXPECT_EQ(steuerart->currentText(), "Ohne");
    EXPECT_FALSE(steuerart->isEnabled());
    EXPECT_EQ(text("txt_stsatz"), "0,00");
    EXPECT_EQ(text("txt_stbetrag"), "0,00");

    choose(child<QComboBox>(f, "cbo_gkonto_nr"), qlonglong(6000)); // "VSt. voll"
    EXPECT_EQ(steuerart->currentText(), "VSt. voll");
    EXPECT_TRUE(steuerart->isEnabled());
    EXPECT_EQ(text("txt_stsatz"), "19,00");
    EXPECT_EQ(text("txt_stbetrag"), "0,00") << "not recomputed by the account";
    leave(f, "txt_betrag");
    EXPECT_EQ(text("txt_stbetrag"), "1,60"); // 10 / 119 × 19 = 1.596…
    // Unlike a change of the account, choosing the tax kind recomputes the tax at once, without
    // leaving the amount field.
    chooseText(steuerart, "VSt. ermäßigt");
    EXPECT_EQ(text("txt_stsatz"), "7,00");
    EXPECT_EQ(text("txt_stbetrag"), "0,65"); // 10 / 107 × 7 = 0.654…

    // "B" takes the amount as net.
    type(f, "txt_betrag", "100");
    // The rate is still the 7 % chosen above, so 100 net gives 7,00 tax and the amount field
    // changes to 107,00 gross.
    click(f, "cmdBrutto");
    EXPECT_EQ(text("txt_stbetrag"), "7,00");
    EXPECT_EQ(text("txt_betrag"), "107,00");
    dialogs.expectMessage("Buchung ausgeführt", "Buchen");
    click(f, "cmdBuchen");
    // The rows of 2007 and 2021 hold the same percentages, so only the id stored in st_id can tell
    // which period was used.
    const Value rateRow = value("SELECT id FROM area.steuer WHERE abdat = '2021-01-01'");
    // Amounts and rates are stored in ten-thousandths, and an expense is negative: 107,00 becomes
    // -1070000 and 7 % becomes 70000. buchtyp 0 picks the entry itself and leaves out its counter
    // entry.
    EXPECT_EQ(rows("SELECT betrag, stbetrag, stsatz, steuerart, st_id FROM area.buchung WHERE buchtyp = 0"),
              QStringList{QString("-1070000|-70000|70000|VSt. ermäßigt|%1").arg(rateRow.toInt())});

    // A voucher dated in the second half of 2020 takes that period's rate (in the 2020 journal).
    setYear(2020);
    // The open journal belongs to 2024 and would refuse a date of 2020. Deleting it makes the next
    // opening build a new form that reads the changed year, and f must be assigned again.
    delete f;
    f = openJournal();
    fill(f, {"E", "01.08.2020", "2", 1000, 4000, "116,00", ""});
    EXPECT_EQ(text("txt_stsatz"), "16,00");
    EXPECT_EQ(text("txt_stbetrag"), "16,00");
    // Transfers and carry-forwards take no "B".
    choose(child<QComboBox>(f, "lst_BuchArt"), "T");
    EXPECT_FALSE(child<QPushButton>(f, "cmdBrutto")->isEnabled());
    EXPECT_EQ(child<QLabel>(f, "lbl_buchart")->text(), "Transferbuchung");
    choose(child<QComboBox>(f, "lst_BuchArt"), "V");
    // A carry-forward has no counter account, so that box is locked as well.
    EXPECT_FALSE(child<QComboBox>(f, "cbo_gkonto_nr")->isEnabled());
    EXPECT_EQ(child<QLabel>(f, "lbl_buchart")->text(), "Vortragsbuchung");
}

TEST_F(FibuJournalFormTest, AccountsChosenByTypingAndReadBackWithoutSigns) {
    standardMasterData();
    f = openJournal();
    choose(child<QComboBox>(f, "lst_BuchArt"), "A");
    auto* byNumber = child<QComboBox>(f, "cbo_konto_nr");
    byNumber->setEditText("1200");
    // setEditText() changes the text but does not emit editingFinished(). The signal makes the
    // form look up the account for the typed number and bring the name box into line.
    emit byNumber->lineEdit()->editingFinished();
    EXPECT_EQ(child<QComboBox>(f, "cbo_konto_bez")->currentText(), "Bank 1200");
    auto* counterByName = child<QComboBox>(f, "cbo_gkonto_bez");
    // The beginning of a name is enough: "Por" must lead to account 6000.
    counterByName->setEditText("Por");
    emit counterByName->lineEdit()->editingFinished();
    EXPECT_EQ(child<QComboBox>(f, "cbo_gkonto_nr")->currentText(), "6000 Porto");
    EXPECT_EQ(child<QComboBox>(f, "lst_steuerart")->currentText(), "VSt. voll")
        << "typing counts as choosing";
    type(f, "txt_belegdat", "03.01.2024");
    type(f, "txt_belegnr", "9");
    type(f, "txt_betrag", "119");
    leave(f, "txt_betrag");
    dialogs.expectMessage("Buchung ausgeführt", "Buchen");
    click(f, "cmdBuchen");
    // The two rows mirror each other: account and counter account change places, and amount and
    // tax change sign. The tax is 119 / 119 × 19 = 19,00, stored as 190000.
    EXPECT_EQ(rows("SELECT konto, gkonto, betrag, stbetrag FROM area.buchung ORDER BY id"),
              (QStringList{"1200|6000|-1190000|-190000", "6000|1200|1190000|190000"}));

    // The booking cleared the fields, so the values checked next were read back from the table.
    // The stored -1190000 must appear as 119,00, because the kind already says that it is an
    // expense.
    click(f, "cmdEdit");
    EXPECT_TRUE(f->editMode());
    EXPECT_EQ(text("txt_betrag"), "119,00");
    EXPECT_EQ(text("txt_stbetrag"), "19,00");
    EXPECT_EQ(text("txt_belegdat"), "03.01.2024");
    EXPECT_EQ(child<QLabel>(f, "lbl_buchart")->text(), "Ausgabe buchen");
    click(f, "cmdVerwerfen");
    EXPECT_FALSE(f->editMode());
}

// The suggestion is the highest number of all years plus one. With 57 and 12 stored under 2023 it
// is 58, although the journal of 2024 is empty.
TEST_F(FibuJournalFormTest, NextVoucherNumberLooksAtEveryYear) {
    standardMasterData();
    sql("INSERT INTO area.buchung (buchjahr, belegnr, buchtyp, buchart) VALUES (2023, 57, 0, 'E'), "
        "(2023, 12, 1, 'E')");
    f = openJournal();
    EXPECT_EQ(child<QTableView>(f, "grdBuchung")->model()->rowCount(), 0) << "last year is not shown";
    click(f, "cmdGetBelegNr");
    EXPECT_EQ(text("txt_belegnr"), "58");
}

TEST_F(FibuJournalFormTest, UserFilterNarrowsTheGridAndDeletingDropsIt) {
    standardMasterData();
    f = openJournal();
    book(f, {"E", "02.01.2024", "1", 1000, 4000, "10,00", ""});
    book(f, {"A", "03.01.2024", "2", 1000, 6000, "20,00", ""});
    book(f, {"E", "04.01.2024", "3", 1200, 4000, "30,00", ""});
    auto* grid = child<QTableView>(f, "grdBuchung");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Through the filter dialog: konto = 1000.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<forms::_filterdialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const int field = d->lstFields->findText("konto", Qt::MatchStartsWith);
        ASSERT_GE(field, 0);
        d->lstFields->setCurrentIndex(field);
        d->lstOP->setCurrentIndex(d->lstOP->findText("gleich"));
        // As with choose(), setting the index alone does not emit activated(), so it is sent by
        // hand for the operator list.
        emit d->lstOP->activated(d->lstOP->currentIndex());
        d->FilterValue->setText("1000");
        d->cmdAdd->click();
        d->Command1->click();
    });
    click(f, "cmdFilter");
    // Vouchers 1 and 2 are booked on 1000, voucher 3 on 1200. Counter entries are not listed, so
    // three bookings had made three rows.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // A condition that finds nothing leaves the standard filter.
    dialogs.expectMessage("Kein entsprechender Datensatz gefunden.\n\nniemand", "Filter anwenden");
    // The display text set here is what the message repeats below its first line. The filter
    // chosen in the dialog is gone too, hence three rows afterwards instead of two.
    f->SetFilter(engine::Filter::equals("buchtext", Value("niemand")).setDisplay("niemand"));
    EXPECT_EQ(grid->model()->rowCount(), 3);
    f->SetFilter(engine::Filter::equals("konto", Value(1000)));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    dialogs.expectMessage("Aktuelle Buchung löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage("Buchung gelöscht.", "Löschen");
    click(f, "cmdDelete");
    EXPECT_EQ(grid->model()->rowCount(), 2) << "the user filter is dropped";
    // The count is 2 before and after the deletion, so it needs this second look. Voucher 1 was
    // deleted, and vouchers 2 and 3 remain; with the filter still on, only voucher 2 would be
    // listed.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "2");
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
}

TEST_F(FibuJournalFormTest, BookingTextPickerWritesTheChosenText) {
    standardMasterData();
    // "Zinsen" is stored twice, in different years and with different buchtyp, but must be offered
    // once. The expected order sorts "Ä" with "A", where a plain comparison of character codes
    // would put it after "Z".
    sql("INSERT INTO area.buchung (buchjahr, buchtext, buchtyp) VALUES (2020, 'Zinsen', 0), (2024, 'Ärzte', "
        "0), "
        "(2024, 'Zinsen', 1), (2024, 'Beitrag', 0)");
    f = openJournal();
    QStringList offered;
    // Scheduled before the click because the picker is modal. Capturing offered by reference is
    // sound, since click() returns only after the dialog has closed.
    QTimer::singleShot(0, [&offered] {
        auto* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Buchungstext wählen...");
        auto* list = d->findChild<QListWidget*>("lstAuswahl");
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // Row 1 counts from 0, so this is "Beitrag", the text expected in the field afterwards.
        list->setCurrentRow(1);
        d->findChild<QPushButton*>("cmdDo")->click();
    });
    click(f, "cmdSelText");
    EXPECT_EQ(offered, (QStringList{"Ärzte", "Beitrag", "Zinsen"}));
    EXPECT_EQ(text("txt_buchtext"), "Beitrag");
    // Without a calling form the picker does not open.
    dialogs.expectMessage("Formularobjekt nicht übergeben.", "Fehler");
    // The first argument stands for the calling form. An empty QVariant there brings the error
    // message and the result false.
    EXPECT_FALSE(ui::FormRegistry::instance().doformreturnvalue("frm_sel_divers", {QVariant(), "Buchtext"}));
}

TEST_F(FibuJournalFormTest, JournalPrintsTheShownRowsInEitherOrder) {
    standardMasterData();
    // The update covers an existing row and the insert below adds one only if the table is empty,
    // so the name is 'SV Tell' in both cases.
    sql("UPDATE area.ve SET langbez = 'SV Tell'");
    sql("INSERT INTO area.ve (venr, langbez) SELECT '0001', 'SV Tell' WHERE NOT EXISTS (SELECT 1 FROM "
        "area.ve)");
    addAccount(1000, "Zweitkasse", "N"); // old data: a second account of one number
    QString printed;
    engine::Filter handed;
    std::vector<QStringList> seen;
    // The hook takes the place of the printout and records what a report would get. It runs inside
    // the click on cmdPrint, while the journal's cursor is selected, and reads f at that moment,
    // so it may be set before the form is opened.
    forms::setDefaultPrintHook([&](const QString& report, const engine::Filter& filter) {
        printed = report;
        handed = filter;
        QStringList lines;
        engine::Cursor* c = f->session().selected();
        EXPECT_EQ(c->alias(), "curBJ");
        EXPECT_TRUE(c->goTop().ok());
        for (; !c->eof(); (void)c->skip())
            lines << QString("%1 %2 %3")
                         .arg(c->value("belegnr").toInt())
                         .arg(c->value("kontobez").toText(), c->value("belegdat").toDate().toGerman());
        seen.push_back(lines);
        return true;
    });
    f = openJournal();
    // With no rows the form reports this and must not call the hook, so seen stays empty.
    dialogs.expectMessage("Keine Daten verfügbar.", "Buchen");
    click(f, "cmdPrint");
    EXPECT_TRUE(seen.empty());
    book(f, {"E", "05.01.2024", "1", 1000, 4000, "10,00", ""});
    book(f, {"A", "02.01.2024", "3", 1200, 6000, "10,00", ""});
    book(f, {"T", "03.01.2024", "0", 1200, 1000, "10,00", ""});
    // Written directly because fill() could not choose an account that does not exist. The row
    // belongs to 2024 but is expected in neither printout.
    sql("INSERT INTO area.buchung (konto, buchjahr, belegnr, belegdat, buchtyp, buchart) "
        "VALUES (9999, 2024, 4, '2024-01-01', 0, 'E')"); // names no account
    click(f, "cmdPrint");
    child<QRadioButton>(f, "optBelegnr")->setChecked(true);
    click(f, "cmdPrint");
    ASSERT_EQ(seen.size(), 2u);
    // The default order is by date, and the radio button switches it to voucher number. Account
    // 1000 exists twice, yet voucher 1 must appear once, with the first name "Kasse", so looking
    // up the name may not multiply rows.
    EXPECT_EQ(seen[0], (QStringList{"3 Bank 02.01.2024", "0 Bank 03.01.2024", "1 Kasse 05.01.2024"}));
    EXPECT_EQ(seen[1], (QStringList{"0 Bank 03.01.2024", "1 Kasse 05.01.2024", "3 Bank 02.01.2024"}));
    EXPECT_EQ(printed, "buch_jour");
    // The rows reach the report through the selected cursor, so no filter goes with them.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(f->_ve, "SV Tell");
    QStringList fields;
    for (const auto& fd : app()._felder)
        fields << fd.name;
    EXPECT_EQ(fields, (QStringList{"id", "konto", "kontobez", "gkonto", "buchjahr", "belegdat", "buchtyp",
                                   "belegnr", "buchtext", "betrag", "stbetrag", "buchart"}));
    // During the hook curBJ was selected. Printing must select the journal's own table again, or
    // later work would run on the wrong cursor.
    EXPECT_EQ(f->session().selectedAlias(), "buchung");
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    forms::setDefaultPrintHook({});
}

TEST_F(FibuJournalFormTest, BookkeepingToolbarBringsAnOpenJournalToTheFront) {
    standardMasterData();
    app().add_toolbar("tlb_fibu");
    QToolBar* bar = app().m_is_toolbar_loaded("tlb_fibu");
    ASSERT_NE(bar, nullptr);
    // Triggers the first action with this caption and returns false if there is none. Pending
    // events are processed before returning, so that work queued by the action is done when the
    // test looks at the registry.
    auto press = [bar](const QString& caption) {
        for (QAction* a : bar->actions())
            if (a->text() == caption) {
                a->trigger();
                QCoreApplication::processEvents();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(press("Buchen"));
    QWidget* journal = ui::FormRegistry::instance().find("frm_buchen");
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(press("Buchen"));
    // Counted before the other two forms are opened, so exactly one form may exist after pressing
    // "Buchen" twice.
    EXPECT_EQ(ui::FormRegistry::instance().openForms().size(), 1) << "no second journal";
    ASSERT_TRUE(press("Kontenrahmen"));
    ASSERT_TRUE(press("Steuersätze"));
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_konto"), nullptr);
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_steuer"), nullptr);
    // The menu bar of the mode opens the settings.
    QAction* settings = nullptr;
    // Searches the entries of each top-level menu. The "&" that marks a shortcut letter is removed
    // from a copy of the text, so the comparison does not depend on its position.
    for (QAction* pad : app().window()->menuBar()->actions())
        if (pad->menu())
            for (QAction* a : pad->menu()->actions())
                if (a->text().remove('&') == "Einstellungen")
                    settings = a;
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_feinst"), nullptr);
}

} // namespace
