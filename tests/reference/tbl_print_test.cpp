// The reference-table lists: the blocks written into printtbl for each list, the source read in
// the shared session's order and filter and put back on its row, the refusal while a list is
// shown, and the layouts tab_lang and tab_kurz rendered over their data.
#include "RefFixture.h"

#include "app/procedures.h"
#include "engine/Cursor.h"
#include "forms/list_output.h"
#include "forms/report_direct.h"
#include "forms/report_files.h"
#include "forms/tab_kurz.h"
#include "frame/menu_builder.h"
#include "report/CursorSource.h"
#include "report/Layout.h"
#include "report/Paginator.h"

#include <QAction>

using engine::Value;

namespace {

// Runs the reference-table lists and checks what each leaves in temp.printtbl and what it lays
// out. SetUp stores the own club and installs a preview hook; print() calls the menu's procedure,
// which hands its finished document to that hook, and lines() then reads the written rows back by
// SQL. The hook fills layouts and texts and runs during, if set, while the list still counts as
// shown, so a test can act in the middle of a list.
class TblPrintTest : public rtest::RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2, langbez) VALUES ('1234', 'SG', 'Edelweiß', "
            "'Schützengesellschaft Edelweiß e.V.')");
        // The hook notes each layout file but clears texts first, so layouts grows over a whole
        // test while texts holds only the latest document, in page and item order. Items that are
        // not text are skipped.
        forms::setDirectPreviewHook([this](const QString& file, const report::Document& d) {
            layouts << file;
            texts.clear();
            for (const report::Page& p : d.pages)
                for (const report::Item& i : p.items)
                    if (const auto* t = std::get_if<report::TextItem>(&i))
                        texts << t->text;
            // Called from within the running print(), so whatever during does happens before that
            // list has returned.
            if (during)
                during();
        });
    }
    void TearDown() override {
        // The hook captures this, and the fixture is destroyed after its test, so the hook has to
        // be taken out here or a later list would call into a dead object.
        forms::setDirectPreviewHook({});
        RefTest::TearDown();
    }
    // The list through the procedure the menu calls.
    bool print(int list) {
        const auto answer = app::Procedures::call(QStringLiteral("menu_tbl_print"), {list});
        // A call without an answer fails the test and counts as false. With an answer, the
        // procedure's own result is passed on, which is false for a refused list.
        EXPECT_TRUE(answer.has_value());
        return answer && answer->toBool();
    }
    // The lines of printtbl as "kennung|bezeichng|wert|gruppe".
    QStringList lines() {
        QStringList out;
        // Ordering by rowid gives the lines in the order they were written, so comparisons check
        // the sequence of the blocks as well as their content. The rows can still be read here
        // after the list has closed its cursor on printtbl.
        auto rows = db().query("SELECT kennung, bezeichng, wert, gruppe FROM temp.printtbl ORDER BY rowid");
        EXPECT_TRUE(rows.ok());
        if (rows.ok())
            for (const engine::Row& r : *rows)
                out << r[0].toText() + "|" + r[1].toText() + "|" + r[2].toText() + "|" + r[3].toText();
        return out;
    }
    QStringList layouts;
    QStringList texts;
    // Empty unless a test sets it; the hook checks that before calling.
    std::function<void()> during;
};

// One list with its source rows and the lines it must write. In the expected lines the last field
// is 1 for the heading that opens a block and 0 for the lines below it.
struct Block {
    // The number handed to menu_tbl_print, which picks the list.
    int list;
    const char* rows; // INSERT statements of the source rows
    QStringList expected;
};

TEST_F(TblPrintTest, EachListWritesItsBlocksWithTheValuesAsTheyAreMeantToRead) {
    // The rows mix null, zero and filled columns on purpose. Null gives an empty value but zero is
    // printed: asug 0 reads "0", while asog NULL reads "". Flags have three outcomes: dzpass 1
    // gives "Ja", dzwk 0 gives "Nein", and dzpass NULL gives nothing. A heading without a value
    // still opens its block, as in "3|Altersstufe||1". The club heading is the exception to empty
    // composed values: with kurzbez1 NULL it still reads "1235 - Tell".
    const Block cases[] = {
        {1,
         "INSERT INTO area.ak (ak, akbez, akgesch, akhg, akug, akog, ake, ake1, ake2, akprim) VALUES "
         "('S1', 'Schüler', 'M', 1, 12, 14, NULL, 'J1', '', 'S1M')",
         {"S1|Altersklasse|S1 - Schüler|1", "S1|Geschlecht|M|0", "S1|Hauptgruppe|1|0",
          "S1|Altersuntergrenze|12|0", "S1|Altersobergrenze|14|0", "S1|Ersatzklasse 1 (SpO)||0",
          "S1|Ersatzklasse 2 (SpO)|J1|0", "S1|Ersatzklasse 3 (SpO)||0"}},
        // A composed value with a null part is empty.
        {2,
         "INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (3, 0, 17, NULL), (4, 18, NULL, "
         "'Erwachsene')",
         {"3|Altersstufe||1", "3|Altersuntergrenze|0|0", "3|Altersobergrenze|17|0",
          "4|Altersstufe|4 - Erwachsene|1", "4|Altersuntergrenze|18|0", "4|Altersobergrenze||0"}},
        // The discipline heading: first digit, ".", the rest, for three and four digits.
        {3,
         "INSERT INTO area.dz (dz, dzbez, dzzus, dzkurz, dzkenn, dzpass, dzwk) VALUES "
         "('110', 'Luftgewehr', 'LG', 'LG 10', NULL, 1, 0), ('1101', 'Kleinkaliber', NULL, 'KK', 'R', NULL, "
         "1)",
         {"110|Disziplin|1.10 - Luftgewehr|1", "110|Zusatzbezeichnung|LG|0", "110|Kurzbezeichnung|LG 10|0",
          "110|Kennung||0", "110|Ausgabe auf WK-Pass|Ja|0", "110|Wettkampfdisziplin (SpO)|Nein|0",
          "1101|Disziplin|1.101 - Kleinkaliber|1", "1101|Zusatzbezeichnung||0", "1101|Kurzbezeichnung|KK|0",
          "1101|Kennung|R|0", "1101|Ausgabe auf WK-Pass||0", "1101|Wettkampfdisziplin (SpO)|Ja|0"}},
        {4,
         "INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES ('80331', 'München', 'Mitte', 'D'), "
         "('6020', 'Innsbruck', NULL, NULL)",
         {"80331|Ort|D - 80331 München|1", "80331|Bereich|Mitte|0", "6020|Ort||1", "6020|Bereich||0"}},
        {5,
         "INSERT INTO area.eh (eh, ehbez, vb, ehjahr, ehukbez) VALUES (301, 'Gold', NULL, 25, 'Für Treue')",
         {"301|Ehrung|Gold|1", "301|Ausgesprochen durch||0", "301|Nach Jahren|25|0",
          "301|Urkundentext|Für Treue|0"}},
        // Both club headings; hyphen lines; districts and circles as digits.
        {6,
         "INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, langbez, vereinsort, anrede, titel, vname, fname, "
         "straße, plz, ort, sb, sk) VALUES ('1234', 'SG', 'Edelweiß', 'Schützengesellschaft', 'Ulm', 'Herr', "
         "NULL, "
         "'Max', 'Maier', 'Weg 1', '89073', 'Ulm', 2, 5), ('1235', NULL, 'Tell', NULL, NULL, NULL, NULL, "
         "NULL, "
         "NULL, NULL, NULL, 'Ulm', 0, NULL)",
         {"1234|Verein|1234 - SG Edelweiß|1",
          "1234|Vereinsname|Schützengesellschaft|0",
          "1234|Vereinsort|Ulm|0",
          "1234|Ansprechpartner|------------------------------|0",
          "1234|Anrede|Herr|0",
          "1234|Titel||0",
          "1234|Vorname|Max|0",
          "1234|Familienname|Maier|0",
          "1234|Adresse|------------------------------|0",
          "1234|Straße|Weg 1|0",
          "1234|Ort|89073 Ulm|0",
          "1234|Schützenbezirk|2|0",
          "1234|Schützenkreis|5|0",
          "1235|Verein|1235 - Tell|1",
          "1235|Vereinsname||0",
          "1235|Vereinsort||0",
          "1235|Ansprechpartner|------------------------------|0",
          "1235|Anrede||0",
          "1235|Titel||0",
          "1235|Vorname||0",
          "1235|Familienname||0",
          "1235|Adresse|------------------------------|0",
          "1235|Straße||0",
          "1235|Ort||0",
          "1235|Schützenbezirk|0|0",
          "1235|Schützenkreis||0"}},
        // Two telephone and two fax lines under the same labels.
        {7,
         "INSERT INTO area.vb (vb, vbbez, vbzusatz1, plz, la, ort, telefon1, telefon2, fax, fax2, email, "
         "ap1_name, ap3_email) VALUES ('BSSB', 'Bayerischer Sportschützenbund', 'e.V.', '80997', 'D', "
         "'München', "
         "'089-1', '089-2', '089-3', '089-4', 'info@bssb.de', 'Huber', 'ap3@bssb.de')",
         {"BSSB|Verband|BSSB - Bayerischer Sportschützenbund|1",
          "BSSB|Zusatz 1|e.V.|0",
          "BSSB|Zusatz 2||0",
          "BSSB|Straße||0",
          "BSSB|Ort|D 80997 München|0",
          "BSSB|Telefon|089-1|0",
          "BSSB|Telefon|089-2|0",
          "BSSB|Fax|089-3|0",
          "BSSB|Fax|089-4|0",
          "BSSB|eMail|info@bssb.de|0",
          "BSSB|Internet||0",
          "BSSB|1. Ansprechpartner|------------------------------|0",
          "BSSB|Funktion/Position||0",
          "BSSB|Name|Huber|0",
          "BSSB|Durchwahl||0",
          "BSSB|email||0",
          "BSSB|2. Ansprechpartner|------------------------------|0",
          "BSSB|Funktion/Position||0",
          "BSSB|Name||0",
          "BSSB|Durchwahl||0",
          "BSSB|email||0",
          "BSSB|3. Ansprechpartner|------------------------------|0",
          "BSSB|Funktion/Position||0",
          "BSSB|Name||0",
          "BSSB|Durchwahl||0",
          "BSSB|email|ap3@bssb.de|0"}},
    };
    // The seven lists read seven different source tables, so rows left by earlier cases do not
    // disturb later ones.
    for (const Block& c : cases) {
        SCOPED_TRACE(c.list);
        sql(QString::fromUtf8(c.rows));
        ASSERT_TRUE(print(c.list));
        // An exact match also shows that the lines of the previous list were removed before this
        // one wrote its own.
        EXPECT_EQ(lines(), c.expected);
        EXPECT_FALSE(app().datasession().isOpen("printtbl"));
    }
    // A number outside 1 to 7 shows the report on an empty table.
    layouts.clear();
    // The call still succeeds. The lines of list 7 are gone afterwards, so the table is emptied
    // even when no block is written.
    EXPECT_TRUE(print(8));
    EXPECT_TRUE(lines().isEmpty());
    // Exactly one, because the entries of the seven lists before were cleared.
    ASSERT_EQ(layouts.size(), 1);
    EXPECT_TRUE(layouts[0].endsWith("tab_lang.json"));
}

TEST_F(TblPrintTest, AnOpenSourceIsReadInItsOrderAndFilterAndPutBackOnItsRow) {
    // Stored neither ascending nor descending, so stored order and key order give different
    // results below.
    sql("INSERT INTO area.eh (eh, ehbez) VALUES (302, 'B'), (5, 'C'), (301, 'A'), (7, 'D')");
    engine::DataSession& s = app().datasession();
    // Closed: read in stored order, closed again.
    ASSERT_TRUE(print(5));
    // The filter keeps lines containing "|1", which with these rows are just the headings, one for
    // each honour.
    EXPECT_EQ(lines().filter("|1").join(","), "302|Ehrung|B|1,5|Ehrung|C|1,301|Ehrung|A|1,7|Ehrung|D|1");
    EXPECT_FALSE(s.isOpen("eh"));

    // Open as the explorer holds it: in its order and filter; afterwards on the same row.
    auto open = s.openTable(engine::kAreaSchema, "eh", "eh", engine::Buffering::Row);
    ASSERT_TRUE(open.ok());
    engine::Cursor* eh = *open;
    ASSERT_TRUE(eh->setOrder("eh").ok());
    // Leaves out the honour 5, so 7, 301 and 302 remain in key order.
    ASSERT_TRUE(eh->setFilter(engine::Filter::compare("eh", engine::Filter::Op::Gt, Value(5))).ok());
    ASSERT_TRUE(eh->goTop().ok());
    // From the first row, 7, on to 301: a middle row, so neither a rewind to the top nor a stop at
    // the end could pass for a restored position.
    ASSERT_TRUE(eh->skip(1).ok());
    ASSERT_EQ(eh->value("eh").toInt(), 301);
    ASSERT_TRUE(s.openTable(engine::kAreaSchema, "la", "la").ok());
    // Another table is made the selected one, to show that the list gives the selection back as
    // well as the row.
    ASSERT_TRUE(s.select("la").ok());
    ASSERT_TRUE(print(5));
    EXPECT_EQ(lines().filter("|1").join(","), "7|Ehrung|D|1,301|Ehrung|A|1,302|Ehrung|B|1");
    EXPECT_EQ(eh->value("eh").toInt(), 301);
    EXPECT_EQ(s.selectedAlias(), QStringLiteral("la"));
    // One that stood after its last row stands on its first.
    ASSERT_TRUE(eh->goBottom().ok());
    // One step past the last row, 302, puts the cursor at its end, where there is no row to return
    // to.
    ASSERT_TRUE(eh->skip(1).ok());
    ASSERT_TRUE(eh->eof());
    ASSERT_TRUE(print(5));
    // 7 is the first row within the filter; the unfiltered first would be 5.
    EXPECT_EQ(eh->value("eh").toInt(), 7);
    // The own club, opened for the report only, is closed again.
    EXPECT_FALSE(s.isOpen("ve"));
}

TEST_F(TblPrintTest, AListIsRefusedWhileThisRunShowsOne) {
    sql("INSERT INTO area.\"as\" (\"as\", asbez) VALUES (1, 'Jugend')");
    sql("INSERT INTO area.eh (eh, ehbez) VALUES (301, 'Gold')");
    // Starts as true, so the check below also fails if the inner call never ran.
    bool inner = true;
    // Runs inside the preview of list 2 and asks for list 5 there, which is the moment the refusal
    // is meant for.
    during = [&] {
        during = nullptr;
        expectInfo(QStringLiteral("Aktuelle Liste muss geschlossen werden."),
                   QStringLiteral("Liste Drucken"));
        inner = print(5);
    };
    // The outer list itself succeeds; the refusal concerns only the nested call.
    ASSERT_TRUE(print(2));
    EXPECT_FALSE(inner);
    // Nothing was emptied or written by the refused list.
    EXPECT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines().first().startsWith("1|Altersstufe"));
    // Once the list is closed, the next one runs.
    ASSERT_TRUE(print(5));
    EXPECT_TRUE(lines().first().startsWith("301|Ehrung"));
}

// The menu of the tables mode runs the lists: "Listen", "Altersklassen" shows tab_lang with the
// blocks, headings bold, under the own club's name.
TEST_F(TblPrintTest, TheListsMenuShowsTabLangWithTheOwnClub) {
    sql("INSERT INTO area.ak (ak, akbez, akgesch, akprim) VALUES ('S1', 'Schüler', 'M', 'S1M')");
    app().add_toolbar(QStringLiteral("tlb_tbl"));
    // The first entry of the lists menu. Triggering it covers the way from the menu to the
    // procedure, which print() skips.
    QAction* entry = frame::menus::barOf(QStringLiteral("listen"), 1);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    settle();
    ASSERT_EQ(layouts.size(), 1);
    EXPECT_TRUE(texts.contains("Schützengesellschaft Edelweiß e.V."));
    // Looks for a text equal to the label, not merely containing it. Label and value follow each
    // other as separate texts, so the next three positions hold the heading's value, then the
    // second line's label and value.
    const qsizetype heading = texts.indexOf("Altersklasse");
    ASSERT_GE(heading, 0);
    EXPECT_EQ(texts.value(heading + 1), QStringLiteral("S1 - Schüler"));
    EXPECT_EQ(texts.value(heading + 2), QStringLiteral("Geschlecht"));
    EXPECT_EQ(texts.value(heading + 3), QStringLiteral("M"));
    // This class has no third substitute, yet the label of the line is still rendered.
    EXPECT_TRUE(texts.contains("Ersatzklasse 3 (SpO)"));
}

// Goes through the steps by hand instead of through the menu: build the rows, load the layout,
// paginate into a document. The preview hook plays no part, so the texts are gathered from the
// document here.
TEST_F(TblPrintTest, TabKurzRendersTheShortListOfATable) {
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv'), (3, 'passiv')");
    engine::DataSession& s = app().datasession();
    auto built = forms::buildTabKurz(s, QStringLiteral("status"));
    ASSERT_TRUE(built.ok());
    report::Layout layout;
    ASSERT_TRUE(layout.load(forms::findLayout("tab_kurz")));
    report::Document doc;
    const report::CursorSource data(**built);
    // The club context is read from the database and supplies the club name that is expected among
    // the texts.
    ASSERT_TRUE(report::paginate(layout, data, forms::clubContext(db()), doc));
    QStringList shown;
    for (const report::Page& p : doc.pages)
        for (const report::Item& i : p.items)
            if (const auto* t = std::get_if<report::TextItem>(&i))
                shown << t->text;
    EXPECT_TRUE(shown.contains("Schützengesellschaft Edelweiß e.V."));
    // The title appears although the test passes only the table name "status".
    EXPECT_TRUE(shown.contains("Mitgliederstatus"));
    // The first text that is exactly "1" must be the key of the first row. From there key and
    // label alternate: 1, aktiv, 3, passiv. A lone "1" placed earlier in the layout would shift
    // these checks.
    const qsizetype first = shown.indexOf("1");
    ASSERT_GE(first, 0);
    EXPECT_EQ(shown.value(first + 1), QStringLiteral("aktiv"));
    EXPECT_EQ(shown.value(first + 2), QStringLiteral("3"));
    EXPECT_EQ(shown.value(first + 3), QStringLiteral("passiv"));
}

} // namespace
