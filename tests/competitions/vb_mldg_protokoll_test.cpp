// The protocol of a report date: every report of that date whatever its status, as a PDF in the
// lists folder when the PDF printer is ready, else in the preview; a blank or missing date is
// refused.
#include "competitions/frm_vb_mldg.h"
#include "competitions/pdf_text.h"
#include "competitions/texts.h"
#include "competitions/vb_mldg_fixture.h"
#include "forms/nav.h"
#include "platform/Shell.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTimer>

namespace ctest {
namespace {

using competitions::frm_vb_mldg;
namespace text = competitions::text;

class VbMldgProtokollTest : public VbMldgTest {
protected:
    // The base SetUp runs first because it opens the area that the INSERT below writes to.
    void SetUp() override {
        VbMldgTest::SetUp();
        // Anna reported today, Bernd's report overridden today by a leaving, Carl reported before.
        sql("INSERT INTO area.mldg (mid, status, grund, grund_kz, erstellt, gemeldet, vermerk, fname, vname, "
            "mkqnr, geboren) VALUES "
            "(1, 1, 'Neumeldung (KA 41)', 41, '2024-06-01', '2024-06-14', 'heute', 'Adler', 'Anna', "
            "'KQ0000000001', '15.05.1980'), "
            "(2, 9, 'Änderung (KA 43)', 43, '2024-06-02', '2024-06-14', 'ersetzt', 'Berg', 'Bernd', "
            "'KQ0000000002', '28.02.1990'), "
            "(3, 1, 'Änderung (KA 43)', 43, '2024-05-01', '2024-05-02', 'früher', 'Conrad', 'Carl', "
            "'KQ0000000003', '29.02.2008')");
        addReport(3); // still open: the blank entry
    }
    // A date that is not in the list gives findText -1, which clears the selection instead of
    // failing here, so the date must be spelt as the form shows it.
    void choose(frm_vb_mldg* form, const QString& date) {
        form->lstgemeldet->setCurrentIndex(form->lstgemeldet->findText(date));
    }
    // Must be called before the click that prints, since the question comes up and is answered
    // inside that click.
    void expectQuestion(ui::Answer answer) {
        dialogs.expectMessage(text::kProtokollFrage, text::kVerbandsmeldungen, answer)
            .withIcon(ui::Icon::Question);
    }
};

TEST_F(VbMldgProtokollTest, PdfOfEveryReportOfTheChosenDate) {
    app().pdf_printer_treiber_ok = true;
    ASSERT_TRUE(QDir().mkpath(app().c_listen_pfad));
    QStringList opened;
    // Takes the place of the system's viewer and records what would be opened. It writes to
    // `opened`, so that list is declared first and outlives it.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    // Nothing is chosen here: the form itself must start on 14.06.2024, the later of the two
    // reported dates.
    EXPECT_EQ(form->lstgemeldet->currentText(), "14.06.2024");
    expectQuestion(ui::Answer::Ok);
    form->Nav1->click("cmdPrint");
    dialogs.verifyAllConsumed();
    const QString pdf = QDir(app().c_listen_pfad).filePath("vbmldg.pdf");
    ASSERT_EQ(opened, QStringList{pdf});
    const QString t = pdfText(pdf);
    // Both statuses of that date must appear: Adler with status 1 as "gemeldet", Berg with status
    // 9 as "übersteuert".
    for (const char* shown :
         {"Schützengesellschaft Nord e.V.", "14.06.2024", "Adler", "Anna", "Neumeldung (KA 41)", "gemeldet",
          "heute", "Berg", "übersteuert", "ersetzt", "KQ0000000002", "28.02.1990"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("Conrad")) << t.toStdString();
    // "Abbrechen" prints nothing.
    QFile::remove(pdf);
    // With the first PDF removed, a file found after this click could only come from a print that
    // ignored the answer.
    expectQuestion(ui::Answer::Cancel);
    form->Nav1->click("cmdPrint");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(VbMldgProtokollTest, PreviewWithoutThePdfPrinter) {
    app().pdf_printer_treiber_ok = false;
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    choose(form, "02.05.2024");
    expectQuestion(ui::Answer::Ok);
    int pages = 0;
    // The modal preview blocks the click below, so the timer is set beforehand and fires in the
    // preview's own event loop. If no preview is up, `pages` stays 0 and the check fails.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget())) {
            pages = preview->pageCount();
            preview->reject();
        }
    });
    form->Nav1->click("cmdPrint");
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(QFile::exists(QDir(app().c_listen_pfad).filePath("vbmldg.pdf")));
}

TEST_F(VbMldgProtokollTest, TheBlankDateIsRefused) {
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    // The entry of the open report is a single space, not an empty string.
    choose(form, " ");
    dialogs.expectMessage(text::kKeinMeldedatum, text::kFehler).withIcon(ui::Icon::Information);
    form->Nav1->click("cmdPrint");
}

} // namespace
} // namespace ctest
