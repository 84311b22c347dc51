// The mail merge of the letter editor over a small member fixture: the order of the letters, the
// placeholders and their values, member data with RTF's special characters, an unknown
// placeholder, a cancelled printer dialog or sort dialog, no marked member, and the letter in the
// editor afterwards. Every print job goes to a PDF file of its own, but for the merge into one PDF file.
#include "lists/editor_fixture.h"
#include "lists/text_merge.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrinter>

namespace ltest {
namespace {

const char* const kLetter =
    "<<name>>, <<VORNAME>> | <<Zusatz>> | <<Strasse>> | <<Eingetreten>> / <<eintritt>> | "
    "<<Beitrag>> | <<Betrag4>> | <<Absender>> | <<PLZ>> <<Ort>>";

class MailMerge : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const char* insert =
            "INSERT INTO area.mitgl (fname, vname, ort, plz, zusatz1, \"straße\", eintritt, beitrag,"
            " betrag4, markiert) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        using engine::Value;
        sql(insert, {"Zander", "Udo", "Aachen", "52062", "{Kasse} C:\\Daten", "Ölweg 1", "2001-03-15",
                     Value(int64_t(1500000)), Value(int64_t(123456700)), Value(true)});
        sql(insert, {"Adler", "Berta", "Zell", "79183", Value(), "Bachstr. 2", Value(), Value(), Value(),
                     Value(true)});
        sql(insert, {"Adler", "Anton", "Berg", "10115", "", "Am Hang 3", "1999-12-31", Value(int64_t(0)),
                     Value(), Value(true)});
        sql(insert, {"Meier", "Max", "Aue", "08280", "", "", "2010-01-01", Value(), Value(), Value(false)});
        previous_ = lists::letterPrintJob();
        lists::letterPrintJob() = [this](QTextDocument& doc, QPrinter& printer) {
            printer.setOutputFileName(homeFile(QStringLiteral("job%1.pdf").arg(jobs_.size() + 1)));
            lists::printLetter(doc, printer);
            jobs_ << pdfText(printer.outputFileName()).simplified();
        };
        newLetter("Serie", "2,00", "2,00", "O'Brien & Söhne");
        type(QString::fromUtf8(kLetter));
    }
    void TearDown() override {
        lists::letterPrintJob() = previous_;
        EditorTest::TearDown();
    }
    // "Seriendruck" with the sort dialog answered by `act`.
    void merge(std::function<void(QWidget*)> act) {
        onModal("frm_sbsort", std::move(act));
        code("17");
    }
    static void standard(QWidget* sort) { click(sort, "cmdStandard"); }

    QStringList jobs_;
    lists::PrintJob previous_;
};

TEST_F(MailMerge, StandardOrderPrintsOneLetterPerMarkedMemberWithItsValues) {
    PdfPrinterDialogs printers;
    printers.expectPrinter("Drucken");
    printers.expectMessage("Druck Serienbrief abgeschlossen.", "Seriendruck");
    merge(standard);
    printers.verifyAllConsumed();
    EXPECT_EQ(printers.lastPrintPages(), ui::PrintPages::All);
    EXPECT_EQ(fs()->sortString(), "FName, VName");
    ASSERT_EQ(jobs_.size(), 3);
    EXPECT_TRUE(jobs_[0].startsWith(
        "Adler, Anton | | Am Hang 3 | 31.12.1999 / 31.12.1999 | 0,00 | | O'Brien & Söhne | "
        "10115 Berg"))
        << jobs_[0].toStdString();
    // Fields without a value give empty texts.
    EXPECT_TRUE(jobs_[1].startsWith("Adler, Berta | | Bachstr. 2 | / | | | O'Brien & Söhne | 79183 Zell"))
        << jobs_[1].toStdString();
    // Braces, backslashes and umlauts of member data print as they are; amounts in the picture.
    EXPECT_TRUE(
        jobs_[2].startsWith("Zander, Udo | {Kasse} C:\\Daten | Ölweg 1 | 15.03.2001 / 15.03.2001 | 150,00 | "
                            "12.345,67 | O'Brien & Söhne | 52062 Aachen"))
        << jobs_[2].toStdString();

    // The editor holds the template again, unchanged flag and all; saving stores the placeholders.
    EXPECT_EQ(text()->toPlainText(), QString::fromUtf8(kLetter));
    EXPECT_TRUE(fs()->textChanged());
    printers.expectMessage("Daten gespeichert.", "Speichern");
    saveButton();
    const QString stored = rows("SELECT rtftext FROM briefe").value(0);
    EXPECT_TRUE(stored.contains("<<name>>, <<VORNAME>>")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Zander"));
}

TEST_F(MailMerge, IndividualOrderFollowsTheArrangedKeys) {
    PdfPrinterDialogs printers;
    printers.expectPrinter("Drucken");
    printers.expectMessage("Druck Serienbrief abgeschlossen.", "Seriendruck");
    merge([](QWidget* sort) {
        auto* list = sort->findChild<QListWidget*>("lstSort");
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->item(5)->text(), "Straße");
        list->insertItem(0, list->takeItem(2)); // "Ort" to the top
        click(sort, "cmdIndividuell");
    });
    EXPECT_EQ(fs()->sortString(), "ORT, FNAME, VNAME, PLZ, ZUSATZ1, STRAßE");
    ASSERT_EQ(jobs_.size(), 3);
    EXPECT_TRUE(jobs_[0].startsWith("Zander, Udo"));
    EXPECT_TRUE(jobs_[1].startsWith("Adler, Anton"));
    EXPECT_TRUE(jobs_[2].startsWith("Adler, Berta"));
}

TEST_F(MailMerge, AnUnknownPlaceholderStopsBeforeAnythingPrints) {
    type(" <<Telefon>>");
    PdfPrinterDialogs printers;
    printers.expectPrinter("Drucken");
    printers.expectMessage("", "Fehler").textContaining("<<Telefon>>");
    merge(standard);
    printers.verifyAllConsumed();
    EXPECT_TRUE(jobs_.isEmpty());
    EXPECT_TRUE(text()->toPlainText().endsWith("<<Ort>> <<Telefon>>"));
}

TEST_F(MailMerge, CancelledDialogsAndNoMarkedMemberPrintNothing) {
    PdfPrinterDialogs printers;
    // The sort dialog's "Abbrechen": no printer dialog.
    merge([](QWidget* sort) { click(sort, "cmdAbbrechen"); });
    EXPECT_EQ(fs()->sortString(), "NoPrint");
    // The printer dialog cancelled: quiet.
    printers.expectPrinter("Drucken", false);
    merge(standard);
    printers.verifyAllConsumed();
    EXPECT_TRUE(jobs_.isEmpty());
    // Only stored marks count; with none the run still reports its end.
    sql("UPDATE area.mitgl SET markiert = 0");
    printers.expectPrinter("Drucken");
    printers.expectMessage("Druck Serienbrief abgeschlossen.", "Seriendruck");
    merge(standard);
    printers.verifyAllConsumed();
    EXPECT_TRUE(jobs_.isEmpty());
    EXPECT_EQ(text()->toPlainText(), QString::fromUtf8(kLetter));
}

TEST_F(MailMerge, IntoAFileOneDocumentHoldsEveryLetterInOrder) {
    // A printer that writes a file would overwrite it with every job: the letters of 30 members
    // go into one document, one letter a page, in the chosen order.
    sql("UPDATE area.mitgl SET markiert = 0");
    for (int i = 30; i >= 1; --i)
        sql("INSERT INTO area.mitgl (fname, vname, ort, plz, markiert) VALUES (?, ?, 'Ort', '12345', 1)",
            {QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Vorname%1").arg(i)});
    lists::letterPrintJob() = previous_;
    const QString file = homeFile(QStringLiteral("serienbrief.pdf"));
    PdfPrinterDialogs printers(file);
    printers.expectPrinter("Drucken");
    printers.expectMessage("Druck Serienbrief abgeschlossen.", "Seriendruck");
    merge(standard);
    printers.verifyAllConsumed();
    QStringList pages = pdfText(file).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 30);
    for (int i = 1; i <= 30; ++i) {
        const QString page = pages[i - 1].simplified();
        const QString name = QStringLiteral("Name%1, Vorname%2 ").arg(i, 2, 10, QLatin1Char('0')).arg(i);
        EXPECT_TRUE(page.startsWith(name)) << i << ": " << page.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("Vorname")), 1) << page.toStdString();
    }
    EXPECT_EQ(text()->toPlainText(), QString::fromUtf8(kLetter));
}

TEST(MergeTemplate, BindsPlaceholdersInAnyCaseAndNamesTheFirstUnknownOne) {
    const struct {
        QByteArray rtf;
        QString unknown; // empty: binds
        size_t placeholders;
    } cases[] = {
        {"{\\rtf1 <<ANREDE>> <<vorname>> <<Betrag5>> <<Geboren>>}", "", 4},
        {"{\\rtf1 ohne Platzhalter << nur >}", "", 0},
        {"{\\rtf1 <<Name>> <<{\\b Ort}>>}", "<<{\\b Ort}>>", 0},
        {"{\\rtf1 <<Mitgliedsnummer>>}", "<<Mitgliedsnummer>>", 0},
    };
    for (const auto& c : cases) {
        const auto bound = lists::bindTemplate(c.rtf);
        if (c.unknown.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<lists::MergeTemplate>(bound)) << c.rtf.toStdString();
            size_t n = 0;
            for (const auto& p : std::get<lists::MergeTemplate>(bound).pieces)
                n += p.column >= 0;
            EXPECT_EQ(n, c.placeholders) << c.rtf.toStdString();
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(bound)) << c.rtf.toStdString();
            EXPECT_EQ(std::get<QString>(bound), c.unknown);
        }
    }
}

} // namespace
} // namespace ltest
