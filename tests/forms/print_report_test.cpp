// The report output dialog "Bericht drucken": opening refusals, the modes and their file name
// controls, save-as presets, the text and control files, the overwrite questions, the PDF refusal,
// and the report run restricted by the row condition in preview, printer and PDF.
#include "forms/forms_fixture.h"
#include "forms/print_report.h"
#include "forms/printout_fixture.h"
#include "forms/printtools.h"
#include "platform/Shell.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using forms::PrintReport;

namespace {

// The path in the text is the argument of the refused printreport call below, with C++ escaping
// giving a single backslash, so the constant and that call have to change together.
const QString kNotFound =
    "Die Berichtsdatei 'reports\\fehlt.frx' ist nicht vorhanden.\n\nSie müssen eine gültige Berichtsdatei "
    "angeben, die in der cReport-Eigenschaft des Formulars gedruckt oder als Parameter übergeben wird.";

// The helpers find the controls by object name (Option1 to Option5, txtFileName, cmdOK). They use
// the pointer from findChild unchecked, so renaming a control in the layout ends the test run in a
// crash instead of a failed expectation.
class PrintReportTest : public ptest::PrintoutTest {
protected:
    // The dialog is shown without its own event loop, so the test goes on and can press buttons
    // while it is visible. The caller owns it, and it must go before the session whose pointer it
    // was given; a local variable in the test body does that, as TearDown runs later.
    std::unique_ptr<PrintReport> open(const engine::Filter& filter = {}) {
        std::unique_ptr<PrintReport> d(
            PrintReport::create(QStringLiteral("reports\\mitgl_stamm.frx"), filter, session.get()));
        // EXPECT and not ASSERT, because the ASSERT macros return void and cannot stand in a
        // function that returns a value.
        EXPECT_NE(d, nullptr);
        if (d)
            d->show();
        return d;
    }
    // The mode number is both the suffix of the radio button's name and the number value() reports
    // afterwards. Clicking instead of setting a value also runs what the dialog attaches to the
    // button, such as enabling the file name box.
    static void choose(PrintReport& d, int mode) {
        d.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(mode))->click();
    }
    static QLineEdit* fileBox(PrintReport& d) { return d.findChild<QLineEdit*>("txtFileName"); }
    static void ok(PrintReport& d) { d.findChild<QPushButton*>("cmdOK")->click(); }
    // Runs `body` on the modal preview as soon as it shows, then closes it.
    static void onPreview(std::function<void(report::ReportPreview&)> body) {
        // The timer fires when an event loop next runs, which is the one inside the modal preview.
        // It therefore has to be set before ok(), and locals that the body captures by reference
        // must still exist then. If no preview is active the body is skipped, so a test has to
        // start its result variable with a value that a real preview would not give.
        QTimer::singleShot(0, [body] {
            auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            body(*preview);
            // Ends the preview's modal loop; without it the click on OK that opened the preview
            // would not return.
            preview->reject();
        });
    }
};

TEST_F(PrintReportTest, RefusesToOpenWithoutAReportOrItsFile) {
    forms::Printtools oPRN(session.get());
    // A null name and one of blanks are both refused with a plain false and no message, unlike the
    // name of a file that does not exist.
    EXPECT_FALSE(oPRN.printreport(QString()));
    EXPECT_FALSE(oPRN.printreport("   "));
    EXPECT_TRUE(dialogs.shown().empty());

    // One call raises two boxes, first the dialog's own text about the file, then the caller's
    // text that no print object came about. Both are announced beforehand because they come up
    // inside the call.
    dialogs.expectMessage(kNotFound, "Drucken").withIcon(ui::Icon::None).withButtons(ui::Buttons::Ok);
    dialogs.expectMessage("Druckobjekt konnte nicht erstellt werden.", "Drucken")
        .withIcon(ui::Icon::Information);
    EXPECT_FALSE(oPRN.printreport("reports\\fehlt.frx"));

    // No argument and an empty one differ: nullopt gives false and no box is announced for it,
    // while an empty string brings the dialog's text and still gives true. The result of
    // showreport therefore does not tell whether a report was opened.
    EXPECT_FALSE(oPRN.showreport(std::nullopt));
    dialogs.expectMessage(forms::noReportText(), "Drucken").withIcon(ui::Icon::None);
    EXPECT_TRUE(oPRN.showreport(QString())); // refused silently after the dialog's own text
    dialogs.verifyAllConsumed();
}

TEST_F(PrintReportTest, OpensModallyOnTheCaseInsensitiveLayoutAndClosesOnCancel) {
    forms::Printtools oPRN(session.get());
    bool seen = false;
    // printreport blocks until the dialog closes, so the checks run from a timer set before the
    // call, and the click on cmdCancel at its end is what lets the call return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<PrintReport*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just the lambda, not the test; seen then stays false and the
        // check after the call reports it.
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->objectName(), "print_report");
        EXPECT_EQ(d->windowTitle(), "Bericht drucken");
        EXPECT_EQ(d->value(), PrintReport::Seitenansicht);
        EXPECT_TRUE(d->findChild<QPushButton*>("cmdOK")->isDefault());
        d->findChild<QPushButton*>("cmdCancel")->click();
    });
    // The name is in capitals while the other tests open the same report in small letters. The
    // result is true although the user cancelled: it says that the dialog opened, not that
    // something was printed.
    EXPECT_TRUE(oPRN.printreport("REPORTS\\MITGL_STAMM.FRX"));
    EXPECT_TRUE(seen);
}

TEST_F(PrintReportTest, FileModesEnableTheFileNameAndKeepItsText) {
    auto d = open();
    QLineEdit* box = fileBox(*d);
    auto* saveAs = d->findChild<QPushButton*>("cmdSaveAs");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
    // One dialog goes through the whole sequence, so the controls are switched on and off
    // repeatedly, and the last step, 5 to 3, changes between two file modes with the controls
    // staying enabled.
    const struct {
        int mode;
        bool enabled;
    } cases[] = {{3, true}, {1, false}, {4, true}, {2, false}, {5, true}, {3, true}};
    // Set while the box is still disabled; the text has to outlast each later change of mode.
    box->setText("liste.txt");
    for (const auto& c : cases) {
        choose(*d, c.mode);
        EXPECT_EQ(d->value(), c.mode);
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(saveAs->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(box->text(), "liste.txt");
    }
}

TEST_F(PrintReportTest, SaveAsPresetsFollowTheModeAndCancelKeepsTheName) {
    const struct {
        int mode;
        QString preset;
    } cases[] = {{3, "*.TXT"}, {4, "*.CSV"}, {5, "*.PDF"}};
    for (const auto& c : cases) {
        auto d = open();
        choose(*d, c.mode);
        fileBox(*d)->setText("alt");
        // mid(1) drops the asterisk of the preset: "*.TXT" becomes ".TXT" and the chosen file
        // "ausgabe.TXT".
        const QString chosen = homeFile("ausgabe" + c.preset.mid(1));
        // Three answers for three clicks: cancelled, the wildcard confirmed unchanged, and a real
        // name. The first two leave "alt" in the box. The third click is again offered the
        // wildcard preset, so the proposal comes from the mode and not from the text in the box.
        dialogs.expectSaveFile("Speichern unter", std::nullopt).withText(home() + "/" + c.preset);
        dialogs.expectSaveFile("Speichern unter", home() + "/" + c.preset); // the wildcard left as it was
        dialogs.expectSaveFile("Speichern unter", chosen).withText(home() + "/" + c.preset);
        auto* saveAs = d->findChild<QPushButton*>("cmdSaveAs");
        saveAs->click();
        EXPECT_EQ(fileBox(*d)->text(), "alt");
        saveAs->click();
        EXPECT_EQ(fileBox(*d)->text(), "alt");
        saveAs->click();
        EXPECT_EQ(fileBox(*d)->text(), QDir::toNativeSeparators(chosen));
        dialogs.verifyAllConsumed();
    }
}

TEST_F(PrintReportTest, TextFileHoldsTheListedFieldsOfAllRowsAndParsesBack) {
    // The order of this list is the order of the columns in the file, which the index checks
    // further down rely on.
    app()._felder = memberFields({"mkqnr", "fname", "vname", "zusatz1", "geboren", "beitrag", "bankeinzug"});
    ASSERT_TRUE(mitgl().skip().ok());                         // on Schmitz
    auto d = open(engine::Filter::equals("mkqnr", "KQ0001")); // ignored by the file outputs
    choose(*d, PrintReport::Datei);
    // A bare name is written to the home folder, where the test reads it back, while the message
    // repeats the name as it was typed.
    fileBox(*d)->setText("mitglieder.txt");
    dialogs.expectMessage("Datei mitglieder.txt erstellt.", "Drucken").withIcon(ui::Icon::Information);
    ok(*d);
    EXPECT_FALSE(d->isVisible());

    const QString path = homeFile("mitglieder.txt");
    const QByteArray raw = bytes(path);
    // Checked as raw bytes because parsing would hide the encoding and the quoting: \xfc is the
    // single Windows-1252 byte for ü. Text stands in quotes even when empty, while date, amount
    // and logical value have none. The stored 1205000 is in ten-thousandths, hence 120,50, and the
    // stored 1 becomes Ja.
    EXPECT_TRUE(raw.startsWith("\"KQ0001\";\"M\xfcller\";\"J\xfcrgen\";\"\";04.03.1970;120,50;Ja\r\n"))
        << raw.toStdString();
    const auto rows = parseCsv(path, ';');
    ASSERT_EQ(rows.size(), 3u); // no header line
    // This row holds the delimiter, quotes and a line break inside its values, so it comes back as
    // one record of seven fields only if the writer quotes the fields and doubles the inner
    // quotes.
    EXPECT_EQ(rows[1], (QStringList{"KQ0002", "Schmitz, \"Jupp\"", "Anna;Lena", "Hof\r\nHinterhaus",
                                    "24.12.1985", "48,00", "Nein"}));
    EXPECT_EQ(rows[2][1], "Zander & <Söhne>");
    EXPECT_EQ(rows[2][4], "");                            // the empty date
    EXPECT_EQ(mitgl().value("mkqnr").toText(), "KQ0002"); // the cursor stays on its row
    EXPECT_TRUE(mitgl().filter().isEmpty());
}

TEST_F(PrintReportTest, ControlFileHasAHeaderLineAndParsesBack) {
    app()._felder = memberFields({"mkqnr", "fname", "vname", "ort"});
    // This filter sits on the cursor itself, unlike the condition handed to the dialog, and the
    // export respects it: two members remain, which with the header line makes the three rows
    // expected below.
    ASSERT_TRUE(mitgl().setFilter(engine::Filter::compare("mkqnr", engine::Filter::Op::Ne, "KQ0003")).ok());
    auto d = open();
    choose(*d, PrintReport::Steuerdatei);
    // A full path is used as it stands and appears in full in the message.
    fileBox(*d)->setText(homeFile("serienbrief.csv"));
    dialogs.expectMessage("Datei " + homeFile("serienbrief.csv") + " erstellt.", "Drucken");
    ok(*d);
    // The delimiter here is the comma, so the value that depends on quoting is now "Schmitz,
    // "Jupp"", and the semicolon in "Anna;Lena" is an ordinary character.
    const auto rows = parseCsv(homeFile("serienbrief.csv"), ',');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"mkqnr", "fname", "vname", "ort"}));
    EXPECT_EQ(rows[1], (QStringList{"KQ0001", "Müller", "Jürgen", "Köln"}));
    EXPECT_EQ(rows[2], (QStringList{"KQ0002", "Schmitz, \"Jupp\"", "Anna;Lena", "Bonn"}));
}

TEST_F(PrintReportTest, ExistingFileIsReplacedOnlyAfterOk) {
    app()._felder = memberFields({"mkqnr"});
    // The two modes word the question differently, "bereits" against "ist bereits", and each is
    // answered once with Cancel and once with OK.
    const struct {
        int mode;
        QString question;
        ui::Answer answer;
        bool replaced;
    } cases[] = {
        {3, "Datei alt.txt bereits vorhanden.\n\nÜberschreiben?", ui::Answer::Cancel, false},
        {3, "Datei alt.txt bereits vorhanden.\n\nÜberschreiben?", ui::Answer::Ok, true},
        {4, "Datei alt.txt ist bereits vorhanden.\n\nÜberschreiben?", ui::Answer::Cancel, false},
        {4, "Datei alt.txt ist bereits vorhanden.\n\nÜberschreiben?", ui::Answer::Ok, true},
    };
    for (const auto& c : cases) {
        // Written anew for each case, since a case answered with OK replaces the content that the
        // next one compares with.
        QFile f(homeFile("alt.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bleibt");
        f.close();
        auto d = open();
        choose(*d, c.mode);
        fileBox(*d)->setText("alt.txt");
        dialogs.expectMessage(c.question, "Drucken", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
        if (c.replaced)
            dialogs.expectMessage("Datei alt.txt erstellt.", "Drucken");
        ok(*d);
        EXPECT_FALSE(d->isVisible()); // closed either way
        // Compares two truth values: the old content must still be there exactly when the case
        // does not replace the file.
        EXPECT_EQ(bytes(homeFile("alt.txt")) == "bleibt", !c.replaced) << c.mode;
        dialogs.verifyAllConsumed();
    }
}

TEST_F(PrintReportTest, EmptyFileNameKeepsTheDialogOpen) {
    for (int mode : {3, 4, 5}) {
        auto d = open();
        choose(*d, mode);
        dialogs.expectMessage("Sie müssen einen Dateinamen eingeben.", "Drucken").withIcon(ui::Icon::None);
        ok(*d);
        EXPECT_TRUE(d->isVisible()) << mode;
        // QDialog::Rejected is 0 too, so the result alone would not tell an open dialog from a
        // cancelled one; the visibility check before it does.
        EXPECT_EQ(d->result(), 0);
        dialogs.verifyAllConsumed();
    }
}

TEST_F(PrintReportTest, WithoutAFieldListNothingIsWritten) {
    app()._felder.clear();
    const struct {
        int mode;
        QString text;
    } cases[] = {{3, "Ausgabe in Textdatei nicht möglich."}, {4, "Ausgabe in Steuerdatei nicht möglich."}};
    for (const auto& c : cases) {
        auto d = open();
        choose(*d, c.mode);
        // A name is filled in so that the refusal for an empty file name cannot come first and
        // hide the one tested here.
        fileBox(*d)->setText("leer.txt");
        dialogs.expectMessage(c.text, "Hinweis").withIcon(ui::Icon::Information);
        ok(*d);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(QFile::exists(homeFile("leer.txt")));
        dialogs.verifyAllConsumed();
    }
}

TEST_F(PrintReportTest, PdfModeRefusesWhileThePdfPrinterIsNotReady) {
    app().pdf_printer_treiber_ok = false;
    auto d = open();
    choose(*d, PrintReport::PdfDokument);
    fileBox(*d)->setText("stamm.pdf");
    dialogs
        .expectMessage("PDF Dokument kann nicht erstellt werden.\nDrucker ZORV-PDF ist nicht oder nicht "
                       "korrekt installiert.",
                       "Hinweis")
        .withIcon(ui::Icon::Information);
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    // The search ignores case because the dialog itself appends the extension in capitals, as the
    // next test shows with "stamm.PDF".
    EXPECT_TRUE(ftest::filesIn(home()).filter(QRegularExpression("(?i)\\.pdf$")).isEmpty());
}

TEST_F(PrintReportTest, PdfModeWritesOnlyTheRowsOfTheCondition) {
    app().pdf_printer_treiber_ok = true;
    QStringList opened;
    // Takes the place of the system's opener while in scope, so no viewer starts, and records
    // which file the dialog wanted to open.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    // The condition selects KQ0001 while the cursor stands on KQ0003. Finding it there afterwards,
    // without a filter, shows that the report run puts back both the row and the filter.
    ASSERT_TRUE(mitgl().goBottom().ok()); // on Zander, outside the condition
    auto d = open(engine::Filter::equals("mkqnr", "KQ0001"));
    choose(*d, PrintReport::PdfDokument);
    // Typed without an extension; the file and the address handed to the opener are expected as
    // "stamm.PDF".
    fileBox(*d)->setText("stamm");
    ok(*d);
    const QString pdf = homeFile("stamm.PDF");
    ASSERT_EQ(opened, QStringList{pdf});
    EXPECT_EQ(ftest::pdfPages(pdf), 1);
    const QString text = ftest::pdfText(pdf);
    EXPECT_TRUE(text.contains("Müller, Jürgen")) << text.toStdString();
    EXPECT_TRUE(text.contains("Straße 5")) << text.toStdString();
    EXPECT_TRUE(text.contains("Größe L")) << text.toStdString();
    EXPECT_FALSE(text.contains("Schmitz"));
    EXPECT_TRUE(mitgl().filter().isEmpty());
    EXPECT_EQ(mitgl().value("mkqnr").toText(), "KQ0003");
}

TEST_F(PrintReportTest, PreviewShowsOnePagePerMemberOfTheCondition) {
    // Without a condition the three members give three pages. The last condition joins Zander, by
    // the first letter, with Müller, by the town Köln, and so gives two.
    const struct {
        engine::Filter filter;
        int pages;
    } cases[] = {{engine::Filter(), 3},
                 {engine::Filter::equals("mkqnr", "KQ0002"), 1},
                 {engine::Filter::startsWith("fname", "Z") || engine::Filter::equals("ort", "Köln"), 2}};
    for (const auto& c : cases) {
        auto d = open(c.filter);
        // No page count can be -1, so the value shows up in the comparison if the preview did not
        // appear.
        int pages = -1;
        onPreview([&](report::ReportPreview& p) { pages = p.pageCount(); });
        ok(*d);
        EXPECT_EQ(pages, c.pages);
        EXPECT_FALSE(d->isVisible());
        // The row count is back at three even after a restricted run, so the condition does not
        // stay on the cursor.
        EXPECT_EQ(mitgl().rowCount(), 3);
    }
}

TEST_F(PrintReportTest, UnknownFieldInTheConditionShowsTheErrorBoxAndPrintsNothing) {
    auto d = open(engine::Filter::equals("gibtsnicht", "1"));
    // Just the name of the unknown field has to occur in the text; the rest of the wording is left
    // open.
    dialogs.expectMessage("", "Fehler").textContaining("gibtsnicht");
    bool previewed = false;
    onPreview([&](report::ReportPreview&) { previewed = true; }); // closes a preview that must not come
    ok(*d);
    EXPECT_FALSE(previewed);
    // Lets the timer from onPreview fire if ok() returned without running an event loop. It must
    // happen here, while the variable that its body refers to still exists.
    QApplication::processEvents();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mitgl().rowCount(), 3);
}

using vtest::PdfPrinterDialogs;

TEST_F(PrintReportTest, PrinterModeAsksForThePrinterAndPrintsTheCondition) {
    const QString pdf = homeFile("drucker.pdf");
    PdfPrinterDialogs printers(pdf);
    // The printer dialog is answered with Cancel first, and no file may exist after that. The
    // second run is accepted and prints to the same path, so the page count below can come only
    // from that run.
    printers.expectPrinter("Drucken", false);
    auto cancelled = open();
    choose(*cancelled, PrintReport::Drucker);
    ok(*cancelled);
    EXPECT_FALSE(QFile::exists(pdf));

    printers.expectPrinter("Drucken", true);
    auto d = open(engine::Filter::equals("mkqnr", "KQ0003"));
    choose(*d, PrintReport::Drucker);
    ok(*d);
    EXPECT_EQ(ftest::pdfPages(pdf), 1);
    EXPECT_TRUE(ftest::pdfText(pdf).contains("Zander & <Söhne>, Udo"));
    printers.verifyAllConsumed();
}

} // namespace
