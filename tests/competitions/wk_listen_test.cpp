// The seven entry and result lists: their rows and order in tmpRpt, their titles and the club line
// among the run's report values, the empty-list messages, and each layout printed to PDF through
// the print dialog and read back.
#include "competitions/auswertung.h"
#include "competitions/ergebnis_fixture.h"
#include "competitions/pdf_text.h"
#include "competitions/texts.h"
#include "competitions/wk_listen.h"
#include "engine/DataSession.h"
#include "forms/env.h"
#include "forms/print_report.h"
#include "forms/printtools.h"
#include "forms/report_direct.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace ctest {
namespace {

using competitions::kTmpRpt;
using competitions::m_create_tmprpt;
namespace text = competitions::text;

// The rows of a cursor, the named columns joined by "|".
QStringList cursorRows(const engine::Cursor& c, const QStringList& columns) {
    // The values come in the order of `columns`, not of the table, so the expected strings must
    // follow the column list given. An empty cursor gives an empty list.
    QStringList out;
    for (int i = 0; i < c.size(); ++i) {
        QStringList values;
        for (const QString& col : columns)
            values << c.valueAt(i, c.fieldIndex(col)).toText();
        out << values.join(u'|');
    }
    return out;
}

class Listen : public ErgebnisTest {
protected:
    void SetUp() override {
        ErgebnisTest::SetUp();
        session = std::make_unique<engine::DataSession>(db());
        prn = std::make_unique<forms::Printtools>(session.get());
        app().pdf_printer_treiber_ok = true;
    }

    // Twelve entries chosen so that each list has something to leave out. The team totals are the
    // sums of their members: 280 + 275 + 270 = 825 for team 1 and 260 + 250 + 240 = 750 for team
    // 2. The scoring code joins discipline and class code, so "1.10" and "3000M" give "1.1030".
    // This also fills the names whose umlauts test the sorting.
    void addAll() {
        const QString mueller = member(10, "Müller", "Max"), mayer = member(11, "Mayer", "Moritz"),
                      muster = member(12, "Muster", "Paul"), zander = member(13, "Zander", "Zoe"),
                      oeztuerk = member(14, "Öztürk", "Ömer"), bogner = member(15, "Bogner", "Bea"),
                      pfeil = member(16, "Pfeil", "Pia"), sehne = member(17, "Sehne", "Sam"),
                      ohne = member(18, "Ohne", "Otto");
        // Team 1 reported, team 2 (with a woman of the class code 30) not.
        add({mueller, "1.10", "3000M", 280, true, 1, "_T00000001", 825, "1.1030", true});
        add({mayer, "1.10", "3000M", 275, true, 1, "_T00000001", 825, "1.1030", true});
        add({muster, "1.10", "3000M", 270, true, 1, "_T00000001", 825, "1.1030", true});
        // The last value false keeps team 2 out of list 3, yet it still takes second place in the
        // team results of list 5.
        add({zander, "1.10", "3000M", 260, true, 2, "_T00000002", 750, "1.1030", false});
        add({oeztuerk, "1.10", "3000M", 250, true, 2, "_T00000002", 750, "1.1030", false});
        // 3000W shares the code 30 with 3000M. List 1 therefore shows Adler under "Damenklasse",
        // while list 4 ranks her sixth within "Klasse 30".
        add({vtest::kAnna, "1.10", "3000W", 240, true, 2, "_T00000002", 750, "1.1030", false});
        // The only team of its class, with result 0.
        add({sehne, "1.20", "2100M", 0, true, 3, "_T00000003", 0, "1.2021", true});
        // Bernd has no team, which makes him the only row of list 2.
        add({vtest::kBernd, "1.20", "2100M", 290});
        // The false keeps Carl out of lists 1 to 3, but his result still counts: list 4 ranks him
        // first in class 10.
        add({vtest::kCarl, "1.10", "1000M", 265, false});
        // A scoring class the class table does not know.
        add({ohne, "1.10", "7700M", 200});
        // Two bow teams with equal results.
        add({bogner, "6.10", "5001B", 600, true, 5, "_T00000005", 600, "6.1050", true});
        add({pfeil, "6.10", "5001B", 600, true, 6, "_T00000006", 600, "6.1050", true});
        // Runs after the last entry, because places come from comparing the entries with each
        // other. A failure here leaves only addAll, and the calling test continues.
        ASSERT_TRUE(competitions::auswerten(db()));
    }

    // Prints list `code` through the print dialog into a PDF; `seen` gets tmpRpt's rows while
    // the dialog is open.
    QString print(const QString& code, const QStringList& columns, QStringList* seen) {
        const QString pdf = QDir(home()).filePath(QStringLiteral("liste%1.pdf").arg(code));
        bool shown = false;
        // The call that opens the dialog blocks until it closes, so the timer has to be set before
        // it and fires inside the dialog's event loop. If another window is active or none,
        // `shown` stays false and the check after the call fails.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<forms::PrintReport*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shown = true;
            // This is the only chance to read the rows: tmpRpt is closed again by the time
            // m_create_tmprpt returns, as checked below.
            if (engine::Cursor* c = session->cursor(kTmpRpt))
                *seen = cursorRows(*c, columns);
            // The button's object name is built from the enum value, so the numbers of
            // PrintReport's options and the names in the dialog must stay in step.
            d->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(int(forms::PrintReport::PdfDokument)))
                ->click();
            d->findChild<QLineEdit*>(QStringLiteral("txtFileName"))->setText(pdf);
            d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        m_create_tmprpt(*session, *prn, code, QStringLiteral("2024"));
        EXPECT_TRUE(shown) << code.toStdString();
        EXPECT_FALSE(session->isOpen(kTmpRpt));
        return pdfText(pdf);
    }

    // `prn` holds a pointer to the session. Members are destroyed in reverse order, so it must
    // stay declared after `session`.
    std::unique_ptr<engine::DataSession> session;
    std::unique_ptr<forms::Printtools> prn;
    // Answers every request to open a file with success, so no viewer starts while the tests
    // print.
    platform::ScopedOpenHandler viewer{[](const QUrl&) { return true; }};
};

// `rows` holds the values of `columns` joined by "|", in the exact order of tmpRpt, so a wrong
// sort order fails just as a missing row does.
struct ListCase {
    const char* code;
    QStringList columns;
    QStringList rows;
    const char* title;
    QStringList shown; // besides the title, the club and the page number
};

TEST_F(Listen, EachListItsRowsOrderTitleAndPdf) {
    addAll();
    const QString ve = QStringLiteral("1234 - Schützengesellschaft Nord e.V.");
    // List 1 has 10 of the 12 entries, without Conrad and Ohne. Umlauts sort with their base
    // letters: Müller stands before Muster and Öztürk before Zander, where a comparison by
    // character code would put both after. Places restart with each scoring class, so in list 5
    // Sehne's team is first in 1.2021 although its result is 0. Bow entries are left out of lists
    // 4 and 5 and make up lists 6 and 7, where the two teams with 600 share place 1.
    const ListCase cases[] = {
        {"1",
         {"fname", "dz_mldg", "akbez", "man_nr"},
         {"Adler|1.10|Damenklasse|2", "Mayer|1.10|Klasse 30|1", "Müller|1.10|Klasse 30|1",
          "Muster|1.10|Klasse 30|1", "Öztürk|1.10|Klasse 30|2", "Zander|1.10|Klasse 30|2",
          "Berg|1.20|Klasse 21|0", "Sehne|1.20|Klasse 21|3", "Bogner|6.10|Klasse 50|5",
          "Pfeil|6.10|Klasse 50|6"},
         "Meldeliste kpl. - 2024",
         {"Luftgewehr", "Damenklasse", "Öztürk", "Ömer", "280"}},
        {"2",
         {"fname", "dzbez", "erge_mldg"},
         {"Berg|Luftpistole|290"},
         "Meldeliste (Einzelstarter) - 2024",
         {"Berg", "Bernd", "290"}},
        {"3",
         {"fname", "man_nr", "ergm_mldg", "erge_mldg"},
         {"Mayer|1|825|275", "Müller|1|825|280", "Muster|1|825|270", "Sehne|3|0|0", "Bogner|5|600|600",
          "Pfeil|6|600|600"},
         "Meldeliste (Mannschaftsstarter) - 2024",
         {"Mayer", "825", "Recurvebogen"}},
        {"4",
         {"dz", "ak", "fname", "platz_e", "akbez"},
         {"1.10|10|Conrad|1|Klasse 10", "1.10|30|Müller|1|Klasse 30", "1.10|30|Mayer|2|Klasse 30",
          "1.10|30|Muster|3|Klasse 30", "1.10|30|Zander|4|Klasse 30", "1.10|30|Öztürk|5|Klasse 30",
          "1.10|30|Adler|6|Klasse 30", "1.20|21|Berg|1|Klasse 21", "1.20|21|Sehne|2|Klasse 21"},
         "Einzelergebnisse - 2024",
         {"Luftgewehr - Klasse 30", "Conrad", "Öztürk", "265"}},
        {"5",
         {"Platz", "man_nr", "fname", "dzak_st_m"},
         {"1|1|Mayer|1.1030", "1|1|Müller|1.1030", "1|1|Muster|1.1030", "2|2|Adler|1.1030",
          "2|2|Öztürk|1.1030", "2|2|Zander|1.1030", "1|3|Sehne|1.2021"},
         "Mannschaftsergebnisse - 2024",
         {"Wertung 1.1030", "Wertung 1.2021", "825", "750", "Zander"}},
        {"6",
         {"dz", "fname", "platz_e"},
         {"6.10|Bogner|1", "6.10|Pfeil|1"},
         "Einzelergebnisse - 2024",
         {"Recurvebogen - Klasse 50", "Pfeil", "600"}},
        {"7",
         {"Platz", "man_nr", "fname"},
         {"1|5|Bogner", "1|6|Pfeil"},
         "Mannschaftsergebnisse - 2024",
         {"Wertung 6.1050", "Bogner", "600"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Filled by the timer inside print(); if the dialog never came up, it stays empty and the
        // comparison with the rows fails.
        QStringList seen;
        const QString t = print(QString::fromLatin1(c.code), c.columns, &seen);
        EXPECT_EQ(seen, c.rows);
        // The report values belong to the application and not to the session, so they can still be
        // read after the print has ended.
        EXPECT_EQ(app().reportvars.value("_ListTitel").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(app().reportvars.value("_ve").toString(), ve);
        QStringList shown = c.shown;
        shown << QString::fromUtf8(c.title) << ve << QStringLiteral("Seite 1");
        for (const QString& s : shown)
            EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    }
    dialogs.verifyAllConsumed();
}

TEST_F(Listen, EmptyListsSayWhyAndPrintNothing) {
    // addAll is not called, so there are no entries. The two lists of individual results, 4 and 6,
    // have a message of their own; the other five share one.
    const std::pair<const char*, QString> cases[] = {
        {"1", text::kKeineDatensaetze},   {"2", text::kKeineDatensaetze}, {"3", text::kKeineDatensaetze},
        {"4", text::kKeineErgebnisdaten}, {"5", text::kKeineDatensaetze}, {"6", text::kKeineErgebnisdaten},
        {"7", text::kKeineDatensaetze}};
    for (const auto& [code, message] : cases) {
        dialogs.expectMessage(message, text::kHinweis).withIcon(ui::Icon::Information);
        m_create_tmprpt(*session, *prn, QString::fromLatin1(code), QStringLiteral("2024"));
        EXPECT_FALSE(session->isOpen(kTmpRpt)) << code;
    }
    // No list chosen, or any other code: nothing at all.
    for (const char* code : {"", "8", "0"})
        m_create_tmprpt(*session, *prn, QString::fromLatin1(code), QStringLiteral("2024"));
    // The codes without a list had no message queued, so this confirms only that the seven
    // expected ones came.
    dialogs.verifyAllConsumed();
}

TEST_F(Listen, ManyPagesAreNumbered) {
    // The numbers 20 to 98 make 79 entries. All have two digits, so their order as text is also
    // their order as numbers, and "Schütze98" comes last.
    for (int i = 20; i < 99; ++i)
        add({member(i, QStringLiteral("Schütze%1").arg(i), "Hans"), "1.10", "3000M", 200 + i});
    QStringList seen;
    const QString t = print(QStringLiteral("1"), {"fname"}, &seen);
    EXPECT_EQ(seen.size(), 79);
    EXPECT_TRUE(t.contains("Seite 2")) << t.toStdString();
    EXPECT_TRUE(t.contains("Schütze98"));
}

TEST_F(Listen, RunValuesReachEveryPrintUnderTheFormsOwn) {
    addAll();
    // Without the bow entries list 7 is empty while list 1 still has rows to print further down.
    sql("DELETE FROM area.wkmeldg WHERE dz_mldg = '6.10'");
    dialogs.expectMessage(text::kKeineDatensaetze, text::kHinweis);
    m_create_tmprpt(*session, *prn, QStringLiteral("7"),
                    QStringLiteral("2025")); // sets the values, prints nothing
    dialogs.verifyAllConsumed();
    // Another session long after: its own _ve lies over the run's, the run's title stays.
    engine::DataSession other(db());
    // Builds the rows of list 1 directly and not through m_create_tmprpt, which would set the
    // title anew. The title left by list 7 must therefore appear over list 1's rows and layout.
    ASSERT_TRUE(competitions::buildTmpRpt(other, *competitions::competitionList("1")).ok());
    forms::Env env(&other);
    // The value of the form's context wins over the run's value of the same name, so the club line
    // must be missing from the PDF.
    env.context.setValue("_ve", "Eigene Zeile");
    const QString pdf = QDir(home()).filePath("env.pdf");
    ASSERT_TRUE(env.printpdf(QStringLiteral("wkmeldg_einzel"), pdf));
    const QString t = pdfText(pdf);
    EXPECT_TRUE(t.contains("Mannschaftsergebnisse - 2025")) << t.toStdString();
    EXPECT_TRUE(t.contains("Eigene Zeile"));
    EXPECT_FALSE(t.contains("Schützengesellschaft Nord"));

    // The same two values are checked on the preview path, where the hook receives the finished
    // document and its text items are collected from every page.
    QStringList previewed;
    forms::setDirectPreviewHook([&](const QString&, const report::Document& doc) {
        for (const report::Page& page : doc.pages)
            for (const report::Item& item : page.items)
                if (const auto* ti = std::get_if<report::TextItem>(&item))
                    previewed << ti->text;
    });
    EXPECT_TRUE(forms::previewReport(QStringLiteral("wkmeldg_einzel"), *other.cursor(kTmpRpt), env.context));
    // The hook refers to the local list `previewed`, so it is taken out before the test ends.
    forms::setDirectPreviewHook({});
    EXPECT_TRUE(previewed.contains("Mannschaftsergebnisse - 2025"));
    EXPECT_TRUE(previewed.contains("Eigene Zeile"));
}

} // namespace
} // namespace ctest
