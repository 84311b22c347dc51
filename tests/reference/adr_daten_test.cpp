// The layout adr_daten over the address book: one page for the entry of the row condition, with
// its group's and its club's names, its address, and no text of the other entries.
#include "RefFixture.h"

#include "engine/DataSession.h"
#include "forms/print_report.h"
#include "reference/adr_print.h"
#include "report/PainterBackend.h"

#include <QImage>

namespace {

// Keeps the text items in page order and skips other kinds of item. Each item stays a separate
// string, so callers compare whole texts, not fragments.
QStringList pageTexts(const report::Page& page) {
    QStringList out;
    for (const report::Item& item : page.items)
        if (const auto* t = std::get_if<report::TextItem>(&item))
            out << t->text;
    return out;
}

// Holds a session whose adr cursor stands on entry 7. build() takes both the row condition and the
// looked-up names from that current row, so moving the cursor changes what is printed.
class AdrDaten : public rtest::RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        sql("INSERT INTO area.grp (grp_id, grp_bez) VALUES (3, 'Sponsoren')");
        sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, langbez) VALUES ('2101', 'SV', 'Tell', "
            "'Schützenverein Tell Öhringen')");
        sql("INSERT INTO area.adr (adr_id, adresse, grp_id, anrede, titel, vname, fname, zusatz1, straße, "
            "land, plz, ort, venr) VALUES (7, 'Getränke Süß', 3, 'Herr', 'Dr.', 'Jürgen', 'Süßmann', "
            "'Hinterhaus', 'Hauptstraße 12', 'D', '74613', 'Öhringen', '2101')");
        // Entry 8 shares group 3 with entry 7, so a condition on the group alone would let it
        // through.
        sql("INSERT INTO area.adr (adr_id, adresse, grp_id, fname, ort) VALUES (8, 'Andere', 3, 'Meier', "
            "'Bonn')");
        session = std::make_unique<engine::DataSession>(db());
        auto adr = session->openTable(engine::kAreaSchema, "adr");
        ASSERT_TRUE(adr.ok());
        // locate() moves the cursor. ok() tells that the search ran, and the value behind it that
        // a row was found; both are needed.
        auto found = (*adr)->locate(engine::Filter::equals("adr_id", 7));
        ASSERT_TRUE(found.ok() && *found);
    }
    // Valid only after SetUp has opened the table in the session.
    engine::Cursor& adr() { return *session->cursor("adr"); }

    // Builds the document without showing the print dialog. If the dialog cannot be created, the
    // test is marked as failed and an empty document comes back, which the page count check then
    // catches.
    report::Document build() {
        report::Document doc;
        // The row stores only numbers; the context supplies their names, here "Sponsoren" for
        // group 3 and the long club name for 2101.
        const report::ReportContext context =
            reference::adrDatenContext(db(), adr().value("grp_id"), adr().value("venr"));
        // The dialog is owned here and deleted on return; the document is handed back by value.
        std::unique_ptr<forms::PrintReport> dialog(forms::PrintReport::create(
            QStringLiteral("adr_daten"), reference::adrDatenFilter(adr()), session.get(), context));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->buildDocument(doc).ok());
        }
        return doc;
    }
    std::unique_ptr<engine::DataSession> session;
};

TEST_F(AdrDaten, PrintsTheEntryOfTheConditionWithItsGroupAddressAndClub) {
    const report::Document doc = build();
    // One page means one entry was printed. The check is fatal because pages[0] is read next.
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList texts = pageTexts(doc.pages[0]);
    // Each text must equal a complete item, which also checks how fields are joined: anrede 'Herr'
    // and titel 'Dr.' give "Herr Dr.", plz and ort give "74613 Öhringen".
    for (const char* s : {"Adresse",
                          "Bezeichnung:",
                          "Getränke Süß",
                          "Gruppe:",
                          "Sponsoren",
                          "Anrede / Titel:",
                          "Herr Dr.",
                          "Vorname / Name:",
                          "Jürgen Süßmann",
                          "Zusatz 1:",
                          "Hinterhaus",
                          "Straße / Nr:",
                          "Hauptstraße 12",
                          "PLZ / Ort:",
                          "74613 Öhringen",
                          "Land:",
                          "D",
                          "Zum Verein:",
                          "2101 Schützenverein Tell Öhringen",
                          "Seite 1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("Meier"));
    // Checks that the page can be painted at all, not how it looks.
    EXPECT_FALSE(report::renderPage(doc, 0, 40).isNull());
}

TEST_F(AdrDaten, ClubNameFallsBackToTheOwnClubTableAndUnknownNumbersPrintNothing) {
    // Number 0815 exists in ve alone and 2101 in lvve alone, so each of the first two cases can be
    // answered by one table only.
    sql("INSERT INTO area.ve (venr, langbez) VALUES ('0815', 'Eigener Verein')");
    const struct {
        engine::Value grp, venr;
        QString group, club;
    } cases[] = {{3, "2101", "Sponsoren", QString::fromUtf8("Schützenverein Tell Öhringen")},
                 {3, "0815", "Sponsoren", "Eigener Verein"},
                 {99, "9999", "", ""},
                 {engine::Value(), engine::Value(), "", ""}};
    for (const auto& c : cases) {
        const report::ReportContext ctx = reference::adrDatenContext(db(), c.grp, c.venr);
        EXPECT_EQ(ctx.value("_grp").toString(), c.group);
        EXPECT_EQ(ctx.value("_verein").toString(), c.club);
    }
}

} // namespace
