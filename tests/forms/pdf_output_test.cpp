// PDF output: a report through the PostScript back end and Ghostscript into a PDF, read back with
// pdfinfo and pdftotext; the messages of printpdf; failures of Ghostscript; temporary files.
#include "common/AppTest.h"
#include "forms/forms_fixture.h"
#include "forms/pdf_output.h"
#include "platform/Shell.h"
#include "report/Paginator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// Drives reports through layout, PostScript and Ghostscript into a PDF and reads the file back.
// Most tests call run, which passes the fixture's rows and settings to printpdf; others use
// PDFListener directly or put a shell script in Ghostscript's place. The open handler records
// which files would be shown to the user. Besides the PDF itself, the tests watch two folders: the
// target's, where the PDF is first written under a temporary name, and the Ghostscript folder,
// which must be empty after a run.
class PdfOutputTest : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(homeFile("reports")));
        ASSERT_TRUE(QDir().mkpath(homeFile("Listen")));
        settings.reportsFolder = homeFile("reports");
        settings.gsFolder = homeFile("GS");
        ASSERT_TRUE(ftest::saveListLayout(homeFile("reports/mitgl.json"),
                                          QStringLiteral("Mitgliederliste Übersicht")));
        rows.setColumns({QStringLiteral("name")});
        // A hundred rows make the list run over more than one page, which the page count tests
        // need.
        for (int i = 1; i <= 100; ++i)
            rows.appendRow({QStringLiteral("Müller-Lüdenscheidt Jürgen %1 Straße").arg(i)});
    }

    bool run(const std::optional<QString>& report, const QString& pdf) {
        return forms::printpdf(report, pdf, false, rows, context, settings);
    }

    report::TableSource rows;
    report::ReportContext context;
    forms::PdfSettings settings;
    QStringList opened;
    // The handler writes to opened, which is declared before it and therefore outlives it.
    // Answering true reports the file as opened.
    platform::ScopedOpenHandler openHandler{[this](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    }};
};

TEST_F(PdfOutputTest, ReportBecomesPdfWithAllPagesAndGermanTextAndIsOpened) {
    // A folder name with a blank and a percent sign, a target without extension.
    ASSERT_TRUE(QDir().mkpath(homeFile("Listen 100%")));
    const QString target = homeFile("Listen 100%/mitgl");
    EXPECT_TRUE(run(QStringLiteral("mitgl"), target));

    // A target without extension gets ".PDF" in capitals; the targets that already end in ".pdf"
    // keep their name.
    const QString pdf = target + ".PDF";
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(opened, QStringList{pdf});

    report::Layout layout;
    ASSERT_TRUE(layout.load(homeFile("reports/mitgl.json")).ok());
    report::Document pages;
    ASSERT_TRUE(report::paginate(layout, rows, context, pages).ok());
    // The expected number of pages comes from a separate pagination, and it must be at least two
    // for the comparison to say anything about later pages.
    ASSERT_GE(pages.pages.size(), 2u);
    EXPECT_EQ(ftest::pdfPages(pdf), int(pages.pages.size()));

    const QString text = ftest::pdfText(pdf);
    EXPECT_THAT(text.toStdString(), HasSubstr("Mitgliederliste Übersicht"));
    // The blank after the number matters: "Jürgen 1 Straße" cannot be matched by row 10 or 100, so
    // the first and the last row are each proved present.
    EXPECT_THAT(text.toStdString(), HasSubstr("Müller-Lüdenscheidt Jürgen 1 Straße"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Müller-Lüdenscheidt Jürgen 100 Straße"));
}

// Two queued reports, one laid out by the run and one already laid out, stream into one PDF that
// replaces an older one: the pages of both, in queue order, with their text.
TEST_F(PdfOutputTest, QueuedReportsBecomeOnePdfInPlaceOfTheOlderOne) {
    const QString target = homeFile("Listen/beide.pdf");
    {
        // The inner block closes the file, so the old content is on disk before the run replaces
        // it.
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("%PDF-1.4 alt");
    }
    report::Layout layout;
    ASSERT_TRUE(layout.load(homeFile("reports/mitgl.json")).ok());
    report::Document first;
    ASSERT_TRUE(report::paginate(layout, rows, context, first).ok());
    report::TableSource other({QStringLiteral("name")});
    other.appendRow({QStringLiteral("Zweiter Bericht: Größe ändern")});
    forms::PDFListener listener;
    listener.setGslocation(settings.gsFolder);
    listener.targetFileName = target;
    // AddReport takes a layout file with its data, to be laid out during the run, whereas
    // AddDocument below takes pages that are already finished.
    listener.AddReport(homeFile("reports/mitgl.json"), rows, context);
    report::Document second;
    ASSERT_TRUE(report::paginate(layout, other, context, second).ok());
    listener.AddDocument(second);
    EXPECT_TRUE(listener.RunReports());
    EXPECT_EQ(listener.lastErrorText(), "");
    EXPECT_EQ(ftest::pdfPages(target), int(first.pages.size() + second.pages.size()));
    const QString text = ftest::pdfText(target);
    EXPECT_THAT(text.toStdString(), HasSubstr("Müller-Lüdenscheidt Jürgen 100 Straße"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Zweiter Bericht: Größe ändern"));
    // Both texts were found above, so neither index is -1 and the comparison really tells the
    // order.
    EXPECT_LT(text.indexOf("Jürgen 100 Straße"), text.indexOf("Zweiter Bericht"));
    EXPECT_EQ(ftest::filesIn(homeFile("Listen")), QStringList{"beide.pdf"});
    EXPECT_TRUE(ftest::filesIn(settings.gsFolder).isEmpty());
}

TEST_F(PdfOutputTest, NoTemporaryFileRemainsAfterTwoRuns) {
    EXPECT_TRUE(run(QStringLiteral("mitgl"), homeFile("Listen/a.pdf")));
    // Checked after each run, so leftovers of the first cannot be hidden by the second.
    EXPECT_TRUE(ftest::filesIn(settings.gsFolder).isEmpty())
        << ftest::filesIn(settings.gsFolder).join(' ').toStdString();
    EXPECT_TRUE(run(QStringLiteral("mitgl"), homeFile("Listen/b.pdf")));
    EXPECT_TRUE(ftest::filesIn(settings.gsFolder).isEmpty())
        << ftest::filesIn(settings.gsFolder).join(' ').toStdString();
    EXPECT_EQ(ftest::filesIn(homeFile("Listen")), (QStringList{"a.pdf", "b.pdf"}));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(PdfOutputTest, UniqueNamesDifferAndHaveTheirForm) {
    QSet<QString> names;
    for (int i = 0; i < 5000; ++i) {
        const QString name = forms::uniqueName();
        ASSERT_EQ(name.size(), 10);
        ASSERT_TRUE(name.startsWith('_'));
        names.insert(name);
    }
    // The set swallows duplicates, so 5000 entries mean that no name came twice.
    EXPECT_EQ(names.size(), 5000);
}

TEST_F(PdfOutputTest, RefusesBeforeTheRunWithItsMessages) {
    const QString missing = homeFile("reports/fehlt.json");
    // No value at all, an empty or blank name, and a name without a file are told apart. The last
    // message gives the full path with the .json that the run adds to the name.
    const struct {
        std::optional<QString> report;
        QString message;
    } cases[] = {
        {std::nullopt, "Keine Parameter übergeben."},
        {QString(), "Name der Berichtstabelle fehlt."},
        {QStringLiteral("  "), "Name der Berichtstabelle fehlt."},
        {QStringLiteral("fehlt"),
         "Berichtstabelle\n" + QDir::toNativeSeparators(missing) + "\nkonnte nicht gefunden werden."},
    };
    for (const auto& c : cases) {
        dialogs.expectMessage(c.message, "Create PDF-Dokument").withIcon(ui::Icon::Information);
        // These refusals answer false, unlike a failed conversion, which shows its message and
        // still answers true.
        EXPECT_FALSE(run(c.report, homeFile("Listen/x.pdf")));
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(homeFile("Listen/x.pdf")));
}

TEST_F(PdfOutputTest, LayoutNameIsFoundIgnoringCase) {
    // The file on disk is mitgl.json, so on a case-sensitive file system an exact lookup would
    // miss it.
    EXPECT_TRUE(run(QStringLiteral("MITGL"), homeFile("Listen/m.pdf")));
    EXPECT_TRUE(QFileInfo::exists(homeFile("Listen/m.pdf")));
}

TEST_F(PdfOutputTest, MissingGhostscriptIsReportedAndNothingOpened) {
    ASSERT_TRUE(QDir().mkpath(homeFile("leer")));
    ftest::NoGhostscript none(homeFile("leer"));
    dialogs.expectMessage("", "ZORV Mitgliederverwaltung")
        .textContaining("Ghostscript wurde nicht gefunden.");
    // The answer is true although no PDF exists; a caller cannot tell from it that the conversion
    // worked.
    EXPECT_TRUE(run(QStringLiteral("mitgl"), homeFile("Listen/x.pdf")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(homeFile("Listen/x.pdf")));
}

TEST_F(PdfOutputTest, FailedOrHangingConversionLeavesNoPdfAndNoTemporaryFiles) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "stand-in programs are shell scripts";
#endif
    // The stand-in reads the output file from the command file; it writes a PDF and then fails,
    // or it never ends.
    const QByteArray writeAndFail = "f=\"${2#@}\"\n"
                                    "out=$(sed -n 's/.*-sOutputFile=\"\\([^\"]*\\)\".*/\\1/p' \"$f\")\n"
                                    "printf '%%PDF-1.4\\n' > \"$out\"\n"
                                    "exit 1";
    // Or it reads all its input and ends well, but leaves an empty file or a PDF cut off before its end.
    const QByteArray readAll = "f=\"${2#@}\"\n"
                               "out=$(sed -n 's/.*-sOutputFile=\"\\([^\"]*\\)\".*/\\1/p' \"$f\")\n"
                               "cat > /dev/null\n";
    // Four of the five cases do not depend on a bad exit code alone: ending with 0 is not accepted
    // as success unless a complete PDF is there. In the last one exec replaces the shell, so
    // stopping the process stops the sleep itself.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"exit code 1 after writing", writeAndFail},
        {"ends well, leaving an empty file", readAll + ": > \"$out\"\nexit 0"},
        {"ends well, leaving a cut-off PDF", readAll + "printf '%%PDF-1.4\\n1 0 obj' > \"$out\"\nexit 0"},
        {"ends without reading its input", "exit 0"},
        {"time limit", "exec sleep 30"}};
    for (const auto& c : cases) {
        // Without an older PDF of that name, and with one that must stay as it was.
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (older ? ", older PDF" : ""));
            const QString fake = homeFile("fake-gs");
            QFile::remove(fake);
            ASSERT_TRUE(ftest::writeScript(fake, c.body));
            ftest::ScopedEnv gs("GS", fake.toLocal8Bit());
            // Far below the 30 seconds of the sleeping script, so that case ends through the time
            // limit.
            settings.timeoutMs = 1500;
            const QString target = homeFile("Listen/fehler.pdf");
            // Removes what the round before left, so that each round starts with exactly the state
            // older asks for.
            QFile::remove(target);
            if (older) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("%PDF-1.4 alt");
            }
            dialogs.expectMessage("", "ZORV Mitgliederverwaltung")
                .textContaining("Konnte PDF Datei nicht erstellen. " + target);
            EXPECT_TRUE(run(QStringLiteral("mitgl"), target));
            if (older) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                // The older PDF survives because the new one is written under another name beside
                // it and takes its place only after success.
                EXPECT_EQ(file.readAll(), "%PDF-1.4 alt");
            } else {
                EXPECT_FALSE(QFileInfo::exists(target));
            }
            // Apart from the older PDF the folder must be empty, which also rules out a leftover
            // temporary file next to the target.
            EXPECT_EQ(ftest::filesIn(homeFile("Listen")), older ? QStringList{"fehler.pdf"} : QStringList());
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(ftest::filesIn(settings.gsFolder).isEmpty());
        }
    }
}

TEST_F(PdfOutputTest, GhostscriptGetsSaferAndTheCommandFile) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "stand-in programs are shell scripts";
#endif
    const QString fake = homeFile("fake-gs");
    const QString log = homeFile("args.txt");
    // The script logs one argument per line, then its working directory, then the content of the
    // command file. That gives lines[0] and lines[1] for the arguments, lines[2] for the folder
    // and lines[3] for the command line.
    ASSERT_TRUE(ftest::writeScript(fake, "for a in \"$@\"; do echo \"$a\" >> '" + log.toLocal8Bit() +
                                             "'; done\npwd >> '" + log.toLocal8Bit() +
                                             "'\ncat \"${2#@}\" >> '" + log.toLocal8Bit() + "'\nexit 0"));
    ftest::ScopedEnv gs("GS", fake.toLocal8Bit());
    const QString target = homeFile("Listen/x.pdf");
    // The script ends with 0 but writes no PDF, so the failure message is due here too; the run
    // serves only to fill the log.
    dialogs.expectMessage("", "ZORV Mitgliederverwaltung")
        .textContaining("Konnte PDF Datei nicht erstellen.");
    run(QStringLiteral("mitgl"), target);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return of the command file at the end of
    // lines[3], and the last pattern asks for it.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "-dSAFER");
    // The name has no folder in front, so it is found only because the process runs in the
    // Ghostscript folder, which the next check confirms.
    EXPECT_TRUE(QRegularExpression("^@C_[0-9A-Z]{9}\\.TXT$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    // Both sides are made canonical, since pwd may spell the same folder differently when links
    // are involved.
    EXPECT_EQ(QDir(lines[2]).canonicalPath(), QDir(settings.gsFolder).canonicalPath());
    // The PDF is written beside the target, the PostScript comes through standard input.
    EXPECT_TRUE(QRegularExpression("^ -q -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=\"" +
                                   QRegularExpression::escape(target) +
                                   "_[0-9A-Z]{9}\\.tmp\" -dBATCH   \"-_\" \r$")
                    .match(lines[3])
                    .hasMatch())
        << lines[3].toStdString();
}

TEST_F(PdfOutputTest, CommandLineQuotesPathsAndDoublesPercent) {
    // Ghostscript reads a percent sign in the output name as a page number format, so "100%" has
    // to be passed as "100%%".
    EXPECT_EQ(forms::PDFListener::commandLine("/tmp/a b/100% ä.pdf", {"PS_1.PS", "PS_2.PS"}),
              QString(" -q -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=\"/tmp/a b/100%% ä.pdf\" -dBATCH  "
                      " \"PS_1.PS\"  \"PS_2.PS\" "));
    // A quote inside the path would end the quoted name early, so no command line is made at all.
    EXPECT_EQ(forms::PDFListener::commandLine("/tmp/a\"b.pdf", {"PS_1.PS"}), std::nullopt);
}

TEST_F(PdfOutputTest, BrokenLayoutShowsTheErrorBoxAndAnswersFalse) {
    QFile file(homeFile("reports/kaputt.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ nicht json");
    // Closed before the run so that the broken text is on disk. The file exists, so the run gets
    // past the search for the layout and fails while reading it.
    file.close();
    dialogs.expectMessage("", "Fehler").textContaining("Berichtsdatei kaputt.json ist fehlerhaft.");
    EXPECT_FALSE(run(QStringLiteral("kaputt"), homeFile("Listen/k.pdf")));
    EXPECT_TRUE(opened.isEmpty());
    // The layout is rejected without leaving PostScript or a command file behind.
    EXPECT_TRUE(ftest::filesIn(settings.gsFolder).isEmpty());
}

} // namespace
