// The HTML table of a cursor, the page around it and the file written from it.
#include "engine/Database.h"
#include "forms/cursotohtml.h"
#include "forms/printout_fixture.h"
#include "platform/codepage.h"

#include <QFile>

namespace {

// Adds a small two-field cursor to the session of the print-out fixture, so that a test sets the
// exact rows itself and can compare the whole HTML text.
class CursotohtmlTest : public ptest::PrintoutTest {
protected:
    // A cursor "kurz" with the fields fname and aus_feld and the given rows, selected.
    void openShort(const std::vector<std::pair<QString, QString>>& rows) {
        using namespace engine;
        TableDef t;
        t.name = "kurz";
        t.fields = {C("fname", 30), C("aus_feld", 30)};
        ASSERT_TRUE(app().db().createTable(kAreaSchema, t).ok());
        for (const auto& [a, b] : rows)
            ASSERT_TRUE(
                app().db().exec("INSERT INTO area.kurz (fname, aus_feld) VALUES (?, ?)", {a, b}).ok());
        // Opening also selects the new cursor. An ASSERT inside a helper leaves the helper only,
        // so after a failed setup the calling test still goes on to its own checks.
        ASSERT_TRUE(session->openTable(kAreaSchema, "kurz").ok());
    }
    forms::Cursotohtml html;
};

TEST_F(CursotohtmlTest, TableHasAHeaderRowAndOneRowPerRecord) {
    openShort({{"Abel", "ja"}, {"Berg", "nein"}});
    // The headings are made from the field names: aus_feld becomes "Aus Feld". The comparison is
    // exact, down to the two blanks after TABLE.
    EXPECT_EQ(html.createhtml(*session, "kurz"),
              "<TABLE  border='1' cellspacing='0' width='100%'><TR><TH>Fname</TH><TH>Aus Feld</TH></TR>"
              "<TR><TD>Abel</TD><TD>ja</TD></TR><TR><TD>Berg</TD><TD>nein</TD></TR></TABLE>");
}

TEST_F(CursotohtmlTest, EmptyCursorGivesTheHeaderRowOnly) {
    openShort({});
    // The alias is found whatever its case: "KURZ" reaches the cursor opened as "kurz".
    EXPECT_EQ(
        html.createhtml(*session, "KURZ"),
        "<TABLE  border='1' cellspacing='0' width='100%'><TR><TH>Fname</TH><TH>Aus Feld</TH></TR></TABLE>");
    // An alias that is not open gives an empty text, not a table without rows.
    EXPECT_EQ(html.createhtml(*session, "fehlt"), "");
}

TEST_F(CursotohtmlTest, CellsAndHeadersAreEscaped) {
    openShort({{"Müller & Söhne", "<1 Jahr \"neu\">"}});
    const QString table = html.createhtml(*session, "kurz");
    EXPECT_TRUE(table.contains("<TR><TD>Müller &amp; Söhne</TD><TD>&lt;1 Jahr &quot;neu&quot;&gt;</TD></TR>"))
        << table.toStdString();
    // Only the first letter and the one after an underscore become capitals; the b after "<" and
    // the d after "&" stay small. headerText does not escape, so its result has to go through
    // escape before it enters the page.
    EXPECT_EQ(forms::Cursotohtml::headerText("a<b_c&d"), "A<b C&d");
    EXPECT_EQ(forms::Cursotohtml::escape(forms::Cursotohtml::headerText("a<b_c&d")), "A&lt;b C&amp;d");
}

TEST_F(CursotohtmlTest, RowsFollowTheFilterAndOrderAndTheCursorEndsPastItsLastRow) {
    // Leaves kurz selected, so the check of the selected alias below shows that createhtml itself
    // moves the selection to mitgl.
    openShort({});
    ASSERT_TRUE(mitgl().setFilter(engine::Filter::compare("mkqnr", engine::Filter::Op::Ne, "KQ0002")).ok());
    ASSERT_TRUE(mitgl().setOrder("fname", true).ok());
    const QString table = html.createhtml(*session, "mitgl");
    EXPECT_EQ(session->selectedAlias().toLower(), "mitgl");
    EXPECT_TRUE(mitgl().eof());
    // One header row and the two members that pass the filter.
    EXPECT_EQ(table.count("<TR>"), 3);
    const qsizetype zander = table.indexOf("<TD>Zander &amp; &lt;Söhne&gt;</TD>");
    const qsizetype mueller = table.indexOf("<TD>Müller</TD>");
    // indexOf answers -1 for a missing text, so this shows that the first name is there before the
    // two positions are compared; Zander before Müller is the descending order.
    EXPECT_GT(zander, 0);
    EXPECT_GT(mueller, zander);
    EXPECT_TRUE(table.contains("<TH>Straße</TH>"));
    EXPECT_TRUE(table.contains("<TD>04.03.1970</TD>")); // dates in German form
    EXPECT_FALSE(table.contains("Schmitz"));
}

TEST_F(CursotohtmlTest, PageWrapsTheTableWithoutDoctypeOrCharset) {
    const QString page = html.createhtmlbody("<TABLE></TABLE>");
    EXPECT_TRUE(page.startsWith("<html><head><style type=\"text/css\"><!--"));
    EXPECT_TRUE(page.contains("font-family: Tahoma"));
    EXPECT_TRUE(page.contains("<title>ZORV-Mitgliederverwaltung</title>"));
    EXPECT_TRUE(page.contains("<meta name=\"author\""));
    EXPECT_TRUE(page.contains("<meta name=\"generator\" content=\"ZORV TableToHTML\">"));
    EXPECT_TRUE(page.endsWith("</head><body text='#000000' bgcolor='#FFFFFF' link='#FF0000' alink='#FF0000' "
                              "vlink='#FF0000'><TABLE></TABLE></body></html>"));
    EXPECT_FALSE(page.contains("DOCTYPE", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains("charset", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains('\n'));
}

TEST_F(CursotohtmlTest, FileIsWrittenWhereTheUserSaysOrNotAtAll) {
    const QString page = html.createhtmlbody("<TABLE><TR><TD>Größe</TD></TR></TABLE>");
    // nullopt stands for a cancelled dialog. The result is then false and nothing appears under
    // the suggested name.
    dialogs.expectSaveFile("Speichern unter", std::nullopt).withText(homeFile("HTML-DOK.HTML"));
    EXPECT_FALSE(html.createhtmlfile(page));
    EXPECT_FALSE(QFile::exists(homeFile("HTML-DOK.HTML")));

    QFile old(homeFile("liste.html"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is made longer than the new page, so a file that was overwritten without
    // being cut would show a leftover tail in the byte comparison.
    old.write("alter Inhalt, der länger ist als die neue Seite " + QByteArray(2000, 'x'));
    old.close();
    dialogs.expectSaveFile("Speichern unter", homeFile("liste.html"));
    EXPECT_TRUE(html.createhtmlfile(page));
    // The file holds Windows-1252, one byte each for the ö and ß of "Größe", and ends with a CR LF
    // that the page text itself does not have.
    EXPECT_EQ(bytes(homeFile("liste.html")), platform::codepage::toWindows1252(page) + "\r\n");

    dialogs.expectSaveFile("Speichern unter", homeFile("fehlt/liste.html"));
    EXPECT_FALSE(html.createhtmlfile(page)); // no message of its own
}

} // namespace
