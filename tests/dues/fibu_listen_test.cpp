// The evaluations of the booking year: one table over the ten list types (rows, account choice,
// order, title), the VAT values, the account list per type, the refusals, the printed
// "Kontensummen" list, and how the bookkeeping toolbar reaches the form.
#include "fibu_year_fixture.h"

#include "dues/frm_fibu_listen.h"
#include "forms/print_report.h"
#include "forms/printhook.h"
#include "platform/Shell.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using dues::FrmFibuListen;
using fibu::FibuYearTest;

// Runs the lists through the real form but stops them at the print hook. The hook copies what the
// form hands over into printed while the list's cursor is still selected, and the tests compare
// these copies after cmdListe returns. A test first calls open, then picks a type, then an account
// if it needs one, because a change of type rebuilds the account list. The PDF and toolbar tests
// skip open and so run without the recording hook. The fixture keeps the form, the records and the
// column names that hook and tests share.
class FibuListenTest : public FibuYearTest {
protected:
    // One call of the print hook, held as plain values so that it can still be compared once the
    // form has moved on to another list.
    struct Printed {
        QString report, title, alias;
        QStringList rows;
        QStringList felder;
    };

    // The hook set in open captures this fixture, so it is replaced by an empty one before the
    // base class tears down.
    void TearDown() override {
        forms::setDefaultPrintHook({});
        FibuYearTest::TearDown();
    }

    // Opens the form with a print hook that records what each list hands over.
    void open(const QStringList& fields) {
        // The hook reads fields_ each time it is called, not once here, so a test can set other
        // columns between two lists without opening the form again.
        fields_ = fields;
        // The hook takes the rows from the form's selected cursor. The form passes an empty
        // filter, so its cursor must already hold exactly the rows to be printed.
        forms::setDefaultPrintHook([this](const QString& report, const engine::Filter& filter) {
            EXPECT_TRUE(filter.isEmpty());
            Printed p;
            p.report = report;
            p.title = f->_rptitel;
            engine::Cursor* c = f->session().selected();
            p.alias = c ? c->alias() : QString();
            p.rows = dump(c, fields_);
            // Records the names and order of the field list that the form leaves in the
            // application object for the report, apart from the columns dumped into rows.
            for (const auto& fd : app()._felder)
                p.felder << fd.name;
            printed.push_back(p);
            return true;
        });
        // The hook is set before f has its value. That works because it uses f only when a list
        // runs, which is after this assignment.
        f = qobject_cast<FrmFibuListen*>(ui::FormRegistry::instance().doform("frm_fibu_listen"));
        ASSERT_NE(f, nullptr);
    }
    // Types count from 1 and list rows from 0, so type 10 is row 9.
    void chooseType(int number) {
        auto* list = child<QListWidget>(f, "lstListTyp");
        list->setCurrentRow(number - 1);
    }
    // Number and name of each entry, joined by a blank as in "1000 Kasse", in the order shown.
    QStringList accounts() {
        QStringList out;
        auto* tree = child<QTreeWidget>(f, "lstKonten");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0) + " " + tree->topLevelItem(i)->text(1);
        return out;
    }
    // Looks only at the number and does not stop at the first match. Where a number is listed
    // twice, as 4000 is for type 4, the last entry becomes current. A number that is not in the
    // list leaves the selection where it was, and the check at the end reports that.
    void chooseAccount(const QString& nr) {
        auto* tree = child<QTreeWidget>(f, "lstKonten");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == nr)
                tree->setCurrentItem(tree->topLevelItem(i));
        ASSERT_EQ(tree->currentItem()->text(0), nr);
    }

    FrmFibuListen* f = nullptr;
    std::vector<Printed> printed;
    QStringList fields_;
};

// The year's postings are the same for all cases, so the cases can be read against each other.
// Voucher 3 is -119,00 on the bank account in type 1 and 119,00 on account 6000 in type 2: the
// expense lists show the amount without the minus sign.
TEST_F(FibuListenTest, EachListTypeHandsItsRowsInItsOrderToItsReport) {
    const QStringList rowFields = {"belegnr", "konto", "kontobez", "betrag"};
    open(rowFields);
    EXPECT_EQ(f->windowTitle(), "Auswertungen Buchungsjahr: 2024");
    struct Case {
        int type;
        const char* konto; // account chosen
        bool byNumber;
        const char* report;
        const char* title;
        QStringList rows; // "belegnr|konto|kontobez|betrag"
    };
    // The two orders differ because voucher 12 belongs to November and voucher 11 to December. By
    // date 12 comes before 11, by number after it. New postings in the year fixture need such a
    // pair to keep the option tested.
    const Case cases[] = {
        {1,
         "000000",
         false,
         "fibu_liste",
         "Finanzen",
         {"1|1000|Kasse|500,00", "2|1000|Kasse|119,00", "0|1000|Kasse|-100,00", "0|1000|Kasse|30,00",
          "4|1000|Kasse|50,00", "6|1000|Kasse|-21,40", "7|1000|Kasse|-30,00", "10|1000|Kasse|238,00",
          "11|1000|Kasse|-11,90", "3|1200|Bank|-119,00", "0|1200|Bank|100,00", "0|1200|Bank|-30,00",
          "5|1200|Bank|107,00", "8|1200|Bank|-12,00", "9|1200|Bank|5,00", "12|1200|Bank|-20,00"}},
        // the transfer into the bank account shows as its counter entry; by voucher number
        {1,
         "1200",
         true,
         "fibu_liste",
         "Finanzen",
         {"0|1200|Bank|100,00", "0|1200|Bank|-30,00", "3|1200|Bank|-119,00", "5|1200|Bank|107,00",
          "8|1200|Bank|-12,00", "9|1200|Bank|5,00", "12|1200|Bank|-20,00"}},
        {2,
         "000000",
         false,
         "ea_liste",
         "Ausgaben",
         {"3|6000|Porto|119,00", "6|6200|Material|21,40", "7|6100|Bücher|30,00", "8|6300|Gebühren|12,00",
          "12|6100|Bücher|20,00", "11|6000|Porto|11,90"}},
        {2,
         "000000",
         true,
         "ea_liste",
         "Ausgaben",
         {"3|6000|Porto|119,00", "6|6200|Material|21,40", "7|6100|Bücher|30,00", "8|6300|Gebühren|12,00",
          "11|6000|Porto|11,90", "12|6100|Bücher|20,00"}},
        {2, "6100", false, "ea_liste", "Ausgaben", {"7|6100|Bücher|30,00", "12|6100|Bücher|20,00"}},
        // the option orders only types 1, 2 and 4
        {3,
         "000000",
         true,
         "ea_liste_kto",
         "Ausgaben - Kontensummen",
         {"3|6000|Porto|119,00", "11|6000|Porto|11,90", "7|6100|Bücher|30,00", "12|6100|Bücher|20,00",
          "6|6200|Material|21,40", "8|6300|Gebühren|12,00"}},
        {3, "6300", false, "ea_liste_kto", "Ausgaben - Kontensummen", {"8|6300|Gebühren|12,00"}},
        // each posting once, with the name of the first account of its number
        {4,
         "000000",
         false,
         "ea_liste",
         "Einnahmen",
         {"2|4000|Beiträge|119,00", "4|4100|Spenden|50,00", "5|4200|Verkauf|107,00", "9|4300|Zinsen|5,00",
          "10|4000|Beiträge|238,00"}},
        {5,
         "000000",
         false,
         "ea_liste_kto",
         "Einnahmen - Kontensummen",
         {"2|4000|Beiträge|119,00", "10|4000|Beiträge|238,00", "4|4100|Spenden|50,00",
          "5|4200|Verkauf|107,00", "9|4300|Zinsen|5,00"}},
        {6,
         "000000",
         true,
         "ea_liste_ges",
         "Einnahmen/Ausgaben - Kontensummen",
         {"3|6000|Porto|119,00", "11|6000|Porto|11,90", "7|6100|Bücher|30,00", "12|6100|Bücher|20,00",
          "6|6200|Material|21,40", "8|6300|Gebühren|12,00", "2|4000|Beiträge|119,00",
          "10|4000|Beiträge|238,00", "4|4100|Spenden|50,00", "5|4200|Verkauf|107,00", "9|4300|Zinsen|5,00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.konto << " " << c.byNumber);
        // The type has to be chosen before the account, since each change of type puts the account
        // back to "000000".
        chooseType(c.type);
        chooseAccount(QString::fromLatin1(c.konto));
        // Set in every case, because the radio buttons keep their state from the case before.
        child<QRadioButton>(f, c.byNumber ? "optBelegnr" : "optBelegdat")->setChecked(true);
        // The hook only appends, so without this the size check below would count the earlier
        // cases too.
        printed.clear();
        EXPECT_TRUE(f->cmdListe());
        // Stops the test here if nothing was printed, as the lines below read the first element.
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].report, c.report);
        EXPECT_EQ(printed[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(printed[0].alias, "curBJ");
        EXPECT_EQ(printed[0].rows, c.rows);
        // All six row list types in this table hand over the same eleven fields, whichever report
        // they go to.
        EXPECT_EQ(printed[0].felder, (QStringList{"id", "konto", "kontobez", "gkonto", "buchjahr", "belegdat",
                                                  "belegnr", "buchtext", "betrag", "stbetrag", "buchart"}));
    }
    EXPECT_EQ(f->_ve, "SV Tell");
}

// Starts without columns, because each case sets its own before its list runs.
TEST_F(FibuListenTest, VatListsAndMonthListsCarryTheirSums) {
    open({});
    struct Case {
        int type;
        const char* report;
        const char* title;
        const char* alias;
        QStringList fields;
        QStringList rows;
    };
    // In both tax lists net and tax add up to the gross amount: 21,40 at 7 % is 20,00 plus 1,40.
    // The rows are grouped by tax kind in alphabetical order, so the reduced kind comes first and
    // the full one last.
    const QStringList vatFields = {"belegnr", "kontobez", "steuerart", "betrag", "nBetrag", "stbetrag"};
    // The month sums can be checked by hand. In May 107,00 income less 21,40 expense gives 85,60.
    // October shows 241,00 although voucher 10 brings only 238,00; the other 3,00 is the posting
    // whose number names no account. The tax evaluation counts it as well: 202,52 net and 38,48
    // tax make 241,00.
    const Case cases[] = {
        // "USt. ohne" is listed with tax 0; "Ohne" and the entry without account stay out
        {8,
         "ust_liste",
         "Umsatzsteuerliste",
         "curBJ",
         vatFields,
         {"5|Verkauf|USt. ermäßigt|107,00|100,00|7,00", "4|Spenden|USt. ohne|50,00|50,00|0,00",
          "2|Beiträge|USt. voll|119,00|100,00|19,00", "10|Beiträge|USt. voll|238,00|200,00|38,00"}},
        {9,
         "ust_liste",
         "Vorsteuerliste",
         "curBJ",
         vatFields,
         {"6|Material|VSt. ermäßigt|21,40|20,00|1,40", "8|Gebühren|VSt. ohne|12,00|12,00|0,00",
          "3|Porto|VSt. voll|119,00|100,00|19,00", "11|Porto|VSt. voll|11,90|10,00|1,90"}},
        // every posting of the month counts, also one on a number that names no account
        {7,
         "ea_liste_monat",
         "Einnahmen/Ausgaben - Monatssummen - 2024",
         "curBJ",
         {"monatbez", "betrag_e", "betrag_a", "betrag_s"},
         {"Januar|119,00|0,00|119,00", "Februar|0,00|119,00|-119,00", "März|0,00|0,00|0,00",
          "April|50,00|0,00|50,00", "Mai|107,00|21,40|85,60", "Juni|0,00|30,00|-30,00",
          "Juli|5,00|12,00|-7,00", "August|0,00|0,00|0,00", "September|0,00|0,00|0,00",
          "Oktober|241,00|0,00|241,00", "November|0,00|20,00|-20,00", "Dezember|0,00|11,90|-11,90"}},
        // net and tax by exact kind (blanks around it aside); the kinds without rate in no sum
        {10,
         "ust_liste_ausw",
         "Umsatzsteuerauswertung - 2024",
         "curBU",
         {"monatbez", "betrag_v", "betrag_stv", "betrag_e", "betrag_ste", "betrag_vst"},
         {"Januar|100,00|19,00|0,00|0,00|0,00", "Februar|0,00|0,00|0,00|0,00|19,00",
          "März|0,00|0,00|0,00|0,00|0,00", "April|0,00|0,00|0,00|0,00|0,00", "Mai|0,00|0,00|100,00|7,00|1,40",
          "Juni|0,00|0,00|0,00|0,00|0,00", "Juli|0,00|0,00|0,00|0,00|0,00", "August|0,00|0,00|0,00|0,00|0,00",
          "September|0,00|0,00|0,00|0,00|0,00", "Oktober|202,52|38,48|0,00|0,00|0,00",
          "November|0,00|0,00|0,00|0,00|0,00", "Dezember|0,00|0,00|0,00|0,00|1,90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Must be set before cmdListe, which calls the hook that reads it.
        fields_ = c.fields;
        // No account is chosen in this test; the change of type leaves "000000" selected, so the
        // lists cover all accounts.
        chooseType(c.type);
        printed.clear();
        EXPECT_TRUE(f->cmdListe());
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].report, c.report);
        EXPECT_EQ(printed[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(printed[0].alias, c.alias);
        EXPECT_EQ(printed[0].rows, c.rows);
    }
    // printed still holds the last case, type 10. The field list names both net columns before
    // their taxes, while the case above dumps each net column next to its tax.
    EXPECT_EQ(printed[0].felder,
              (QStringList{"monatbez", "betrag_v", "betrag_e", "betrag_stv", "betrag_ste", "betrag_vst"}));
}

// Checks the reset of the account choice as well as the contents of the list: another type and one
// of its accounts are chosen first, so that a leftover selection would be seen.
TEST_F(FibuListenTest, AccountListFollowsTheTypeAndEmptyListsPrintNothing) {
    open({"belegnr"});
    EXPECT_EQ(accounts(), (QStringList{"000000 Alle Konten"}));
    // Expected boxes are registered before the action, because the box comes up while the click is
    // still running.
    dialogs.expectMessage("Keine Liste gewählt.", "Auswertung").withIcon(ui::Icon::Information);
    click(f, "cmdListe");
    struct Case {
        int type;
        QStringList accounts;
    };
    for (const Case& c :
         {Case{1, {"000000 Alle Konten", "1000 Kasse", "1200 Bank"}},
          Case{2, {"000000 Alle Konten", "6000 Porto", "6100 Bücher", "6200 Material", "6300 Gebühren"}},
          Case{4,
               {"000000 Alle Konten", "4000 Beiträge", "4100 Spenden", "4200 Verkauf", "4300 Zinsen",
                "4000 Beiträge alt"}},
          Case{6, {"000000 Alle Konten"}}, Case{7, {"000000 Alle Konten"}},
          Case{10, {"000000 Alle Konten"}}}) {
        SCOPED_TRACE(c.type);
        // Any type but the one under test, so that the second choice really changes the row. Type
        // 1 is used except for type 1 itself, which is reached from type 2.
        const int other = c.type == 1 ? 2 : 1;
        chooseType(other);
        // The account must exist in the list of the other type: 1000 belongs to type 1 and 6000 to
        // type 2.
        chooseAccount(other == 1 ? "1000" : "6000");
        chooseType(c.type);
        EXPECT_EQ(accounts(), c.accounts);
        EXPECT_EQ(child<QTreeWidget>(f, "lstKonten")->currentItem()->text(0), "000000");
    }
    // A row list without rows says so and prints nothing; the month lists always print.
    sql("UPDATE area.feinst SET buchjahr = 2025");
    // The form is opened anew after the year has changed, and the title checked at the end then
    // carries 2025. f points to a deleted form until open sets it again.
    delete f;
    open({"monatbez"});
    for (int type : {1, 2, 3, 4, 5, 6, 8, 9}) {
        SCOPED_TRACE(type);
        chooseType(type);
        dialogs.expectMessage("Keine Daten verfügbar.", "Buchen").withIcon(ui::Icon::Information);
        EXPECT_FALSE(f->cmdListe());
    }
    // printed is not cleared in this test, so this also covers the click without a chosen type at
    // the start.
    EXPECT_TRUE(printed.empty());
    for (int type : {7, 10}) {
        chooseType(type);
        EXPECT_TRUE(f->cmdListe());
    }
    // Index 0 is type 7 and index 1 type 10, in the order of the loop. Both have twelve rows
    // although the year has no postings, one for each month.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].rows.size(), 12);
    EXPECT_EQ(printed[1].rows.size(), 12);
    EXPECT_EQ(printed[1].title, "Umsatzsteuerauswertung - 2025");
}

// The table is renamed after the form is open, so the failure comes when the list is built and not
// on opening. Types 1, 7 and 10 stand for a row list, the month sums and the VAT evaluation; each
// must return false and name the same place in its error box.
TEST_F(FibuListenTest, ABrokenTableShowsTheErrorBoxAndPrintsNothing) {
    open({"belegnr"});
    sql("ALTER TABLE area.buchung RENAME TO buchung_weg");
    for (int type : {1, 7, 10}) {
        SCOPED_TRACE(type);
        chooseType(type);
        dialogs.expectMessage("", "Fehler").textContaining("in Programm: frm_fibu_listen.Liste");
        EXPECT_FALSE(f->cmdListe());
    }
    EXPECT_TRUE(printed.empty());
    sql("ALTER TABLE area.buchung_weg RENAME TO buchung");
}

// Goes the whole way from the list through the print dialog to a PDF file, and reads the sums back
// from the text of that file. open is not used here, since its hook would take the list before the
// dialog appears.
TEST_F(FibuListenTest, AccountSumsPrintATotalPerAccountAndAGrandTotal) {
    app().pdf_printer_treiber_ok = true;
    f = qobject_cast<FrmFibuListen*>(ui::FormRegistry::instance().doform("frm_fibu_listen"));
    ASSERT_NE(f, nullptr);
    const QString pdf = QDir(home()).filePath("kontensummen.pdf");
    bool shown = false;
    // No PDF viewer here: the program says where the file went.
    platform::ScopedOpenHandler noViewer([](const QUrl&) { return false; });
    dialogs.expectMessage("Die Datei " + QDir::toNativeSeparators(pdf) + " wurde erstellt.",
                          "Create PDF-Dokument");
    // The click on cmdListe does not return while the modal dialog is open. The timer is therefore
    // set beforehand and fires inside the dialog's own event loop, where it fills in the dialog
    // and confirms it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<forms::PrintReport*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Tells a dialog that was operated from a timer that found none; the test checks it before
        // it looks for the file.
        shown = true;
        // The option buttons are named by number, so the name is built from the enum value.
        d->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(int(forms::PrintReport::PdfDokument)))
            ->click();
        d->findChild<QLineEdit*>("txtFileName")->setText(pdf);
        d->findChild<QPushButton*>("cmdOK")->click();
    });
    chooseType(3);
    click(f, "cmdListe");
    ASSERT_TRUE(shown);
    QProcess p;
    // "-layout" keeps the columns of a row on one text line, and the last "-" sends the text to
    // standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Ausgaben - Kontensummen")) << text.toStdString();
    EXPECT_TRUE(text.contains("SV Tell")) << text.toStdString();
    QStringList totals;
    // Only the sum lines are kept. simplified() reduces the runs of blanks between the columns to
    // one, so the comparison does not depend on column widths.
    for (const QString& line : text.split('\n'))
        if (line.contains("Summe Konto") || line.contains("Gesamtsumme"))
            totals << line.simplified();
    // Account 6000 has vouchers 3 and 11: 119,00 + 11,90 = 130,90, with tax 19,00 + 1,90 = 20,90.
    // The grand total adds the four accounts: 130,90 + 50,00 + 21,40 + 12,00 = 214,30, and 20,90 +
    // 1,40 = 22,30 tax.
    EXPECT_EQ(totals,
              (QStringList{"6000 Porto Summe Konto 130,90 20,90", "6100 Bücher Summe Konto 50,00 0,00",
                           "6200 Material Summe Konto 21,40 1,40", "6300 Gebühren Summe Konto 12,00 0,00",
                           "Gesamtsumme 214,30 22,30"}))
        << text.toStdString();
}

TEST_F(FibuListenTest, BookkeepingToolbarOpensTheListsAndTheViewerOnce) {
    app().add_toolbar("tlb_fibu");
    QToolBar* bar = app().m_is_toolbar_loaded("tlb_fibu");
    ASSERT_NE(bar, nullptr);
    // Finds the action by its caption and returns false if the bar has none, so a renamed button
    // fails the test with its caption.
    auto press = [bar](const QString& caption) {
        for (QAction* a : bar->actions())
            if (a->text() == caption) {
                a->trigger();
                QCoreApplication::processEvents();
                return true;
            }
        return false;
    };
    // Each caption is pressed twice. The second press must find the form already open, which is
    // why two forms are expected and not four.
    for (const char* caption : {"Listen", "Kontenanzeige", "Listen", "Kontenanzeige"})
        ASSERT_TRUE(press(caption)) << caption;
    EXPECT_EQ(ui::FormRegistry::instance().openForms().size(), 2);
    auto* lists = qobject_cast<FrmFibuListen*>(ui::FormRegistry::instance().find("frm_fibu_listen"));
    ASSERT_NE(lists, nullptr);
    ASSERT_NE(ui::FormRegistry::instance().find("frm_finanzen"), nullptr);
    // Closing gives the mode toolbar back, enabled.
    bar->setEnabled(false);
    // The bar was disabled just before, so finding it enabled afterwards can only come from the
    // closing.
    click(lists, "cmdClose");
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_fibu_listen"), nullptr);
}

} // namespace
