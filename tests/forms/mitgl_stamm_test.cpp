// The shipped master sheet: it compiles against the member table, lays every member out on a page
// of its own, renders to an image, and keeps its German text through PostScript and Ghostscript.
#include "datastore/area_schema.h"
#include "forms/forms_fixture.h"
#include "report/Layout.h"
#include "report/Paginator.h"
#include "report/PainterBackend.h"
#include "report/PostScriptWriter.h"

#include <QDate>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Loads the shipped master sheet, feeds it two members and follows the result through pagination,
// image rendering, PostScript and PDF. The fixture takes its columns from the member table's
// schema, fills the rows and only then paginates, so each test starts from a finished document.
// This helper collects the text items of one page, which lets a test check content without
// depending on positions.
QStringList pageTexts(const report::Page& page) {
    QStringList out;
    for (const report::Item& item : page.items)
        if (const auto* t = std::get_if<report::TextItem>(&item))
            out << t->text;
    return out;
}

class MitglStamm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(layout.load(QStringLiteral(VARENO_SHARE_DIR "/reports/mitgl_stamm.json")).ok());
        QStringList columns;
        // Using the schema's own field names ties the layout to the real table instead of to a
        // list kept in the test.
        for (const engine::FieldDef& f : datastore::area_table("mitgl")->fields)
            columns << f.name;
        rows.setColumns(columns);
        add({{"mkqnr", "KQ0001"},
             {"fname", "Müller"},
             {"vname", "Jürgen"},
             {"straße", "Straße 5"},
             {"plz", "50667"},
             {"ort", "Köln"},
             {"geboren", QDate(1970, 3, 4)},
             {"beitrag", 120.5},
             {"bankeinzug", true},
             {"sonstiges", "Größe L – Ärmel kürzen"}});
        // This member leaves out most fields, so the sheet also has to cope with missing values.
        add({{"mkqnr", "KQ0002"},
             {"fname", "Schmitz"},
             {"vname", "Anna"},
             {"ort", "Bonn"},
             {"bankeinzug", false}});
        ASSERT_TRUE(report::paginate(layout, rows, context, document).ok());
    }
    void add(const QVariantMap& values) {
        QVariantList row;
        // Values are placed in column order. A column without an entry gets an invalid QVariant,
        // and a key that is no column is silently dropped, so a misspelt field name shows up only
        // as missing text.
        for (const QString& c : rows.columnNames())
            row << values.value(c);
        rows.appendRow(row);
    }
    report::Layout layout;
    report::TableSource rows;
    report::ReportContext context;
    report::Document document;
};

TEST_F(MitglStamm, EachMemberGetsAPageWithTheirData) {
    // Must be an ASSERT, because the page indexes below would otherwise run past the end.
    ASSERT_EQ(document.pages.size(), 2u);
    const QStringList first = pageTexts(document.pages[0]);
    for (const char* s : {"Mitglieder-Stammblatt", "Müller, Jürgen", "Straße 5", "50667 Köln", "04.03.1970",
                          "120,50", "Ja", "Größe L – Ärmel kürzen", "Seite 1"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(s))) << s;
    const QStringList second = pageTexts(document.pages[1]);
    EXPECT_TRUE(second.contains("Schmitz, Anna"));
    EXPECT_TRUE(second.contains("Nein"));
    EXPECT_TRUE(second.contains("Seite 2"));
    EXPECT_FALSE(second.contains("Müller, Jürgen"));
}

TEST_F(MitglStamm, RendersToAnImageAndThroughPostScriptToPdf) {
    const QImage image = report::renderPage(document, 0, 40);
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    // Counts pixels darker than mid-grey; an empty white page would give 0, so more than 500 shows
    // that something was drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);

    QTemporaryDir dir;
    const QString ps = dir.filePath("stamm.ps");
    const QString pdf = dir.filePath("stamm.pdf");
    ASSERT_TRUE(report::writePostScript(document, ps).ok());
    QProcess gs;
    gs.start("gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps});
    // waitForFinished also returns false when gs cannot be started, so this line covers a missing
    // program as well as one running over 60 seconds.
    ASSERT_TRUE(gs.waitForFinished(60000));
    EXPECT_EQ(ftest::pdfPages(pdf), 2);
    const QString text = ftest::pdfText(pdf);
    for (const char* s : {"Müller, Jürgen", "Straße 5", "Größe L – Ärmel kürzen", "Schmitz, Anna"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

} // namespace
