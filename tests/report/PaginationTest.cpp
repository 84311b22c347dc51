/*
 * Lays out small reports from hand-built records and compares the pages with texts and positions
 * worked out by arithmetic. A test builds a Layout as a header record, then bands, then objects;
 * an object belongs to the band whose range of added-up heights holds its vpos, so the order and
 * heights of the bands decide where objects print. Rows come from a table through fill or from a
 * TableSource, and paginate turns both into a Document that texts and findText read. Lengths are
 * in units of 10000 to the inch, and font metrics come from the shared Fonts instance, so expected
 * baselines follow the font in use.
 */
#include "CursorRows.h"
#include "ReportTestUtil.h"
#include "engine/Money.h"
#include "report/BandFit.h"
#include "report/Fonts.h"
#include "report/Paginator.h"
#include "report/Units.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// A list on 1 x 2 inch pages: page header and footer of 2000 units leave room for exactly
// eight body bands of 2000 units per page.
Layout groupedList(bool newPagePerGroup = false) {
    Layout l;
    // The paper is given explicitly: 20000 high less 2000 for the header and 2000 for the footer
    // leaves 16000, which is eight bands of 2000. Changing a band height moves the start of every
    // band after it, so the vpos values below must change too.
    l.records() << header(0, 10000, 20000);
    Record gh = band(BandCode::GroupHeader, 2000, "grp");
    gh.newpage = newPagePerGroup;
    l.records() << band(BandCode::PageHeader, 2000) << gh << band(BandCode::Detail, 2000)
                << band(BandCode::GroupFooter, 2000) << band(BandCode::PageFooter, 2000)
                << band(BandCode::Summary, 2000);
    // Objects by band start: page header 0, group header 2000, detail 4000, group footer 6000,
    // page footer 8000, summary 10000.
    l.records() << field("'Seite ' + _pageno + '/' + _pagetotal", 0, 0, 9000, 2000);
    l.records() << field("'Gruppe ' + grp", 0, 2000, 9000, 2000);
    l.records() << field("name", 0, 4000, 5000, 2000);
    // This sum sits in the detail band, so it prints the subtotal so far on each row and starts
    // again with each group: group B with 4, 5, 6 gives 4, 9, 15. The same sum in the group footer
    // prints only the final value.
    Record running = field("beitrag", 5000, 4000, 4000, 2000);
    running.total = "sum";
    running.reset = "group1";
    running.format = "9.999";
    l.records() << running;
    Record groupSum = field("beitrag", 0, 6000, 9000, 2000);
    groupSum.total = "sum";
    groupSum.reset = "group1";
    groupSum.format = "GS 9.999";
    l.records() << groupSum;
    // Reset by page instead of by group, this sum cuts across groups: page 1 with N1 to N5 gives
    // 15 although group B goes on.
    Record pageSum = field("beitrag", 0, 8000, 9000, 2000);
    pageSum.total = "sum";
    pageSum.reset = "page";
    pageSum.format = "PS 9.999";
    l.records() << pageSum;
    // Without a reset the count runs over the whole report, so the summary shows the number of
    // rows.
    Record count = field("name", 0, 10000, 9000, 2000);
    count.total = "count";
    count.format = "Anzahl 999";
    l.records() << count;
    return l;
}

// Groups of members in a real table: the n-th row pays n euro and entered on the n-th of January.
void fill(CursorRows& rows, const QList<QPair<QString, int>>& groups) {
    QList<Member> members;
    // The counter runs on across the groups, so names and amounts are unique and sums can be
    // worked out from the names: {A,3},{B,5} gives A the amounts 1 to 3 and B 4 to 8. The number
    // is also the day in January, so at most 31 rows give valid dates.
    int n = 0;
    for (const auto& [g, count] : groups) {
        for (int i = 0; i < count; ++i) {
            ++n;
            members.append({g,
                            QStringLiteral("N%1").arg(n),
                            engine::Money::fromWhole(n),
                            engine::Date::of(2024, 1, n),
                            {}});
        }
    }
    createMembers(rows, members);
}

Document run(const Layout& layout, const DataSource& data, const ReportContext& ctx = {}) {
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A failed run therefore still hands back its document, and callers assert
    // the page count before they index into the pages.
    Document doc;
    const Status s = paginate(layout, data, ctx, doc);
    EXPECT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();
    return doc;
}

} // namespace

TEST(Pagination, GroupsTotalsAndPageBreaks) {
    // A: N1-N3, B: N4-N8, C: N9. Page 1: GH A, N1, N2, N3, GF A, GH B, N4, N5;
    // page 2: N6, N7, N8, GF B, GH C, N9, GF C, summary.
    CursorRows data;
    fill(data, {{"A", 3}, {"B", 5}, {"C", 1}});
    const Document doc = run(groupedList(), data.source());
    ASSERT_EQ(doc.pages.size(), 2u);
    // The list is in the order the items were placed: page header, body bands from top to bottom,
    // page footer last. "Seite 1/2" on the first page shows that the total is known there although
    // it depends on the rows that follow.
    EXPECT_EQ(texts(doc.pages[0]), QStringList({"Seite 1/2", "Gruppe A", "N1", "1", "N2", "3", "N3", "6",
                                                "GS 6", "Gruppe B", "N4", "4", "N5", "9", "PS 15"}));
    // The running sum of group B goes on over the page break from 9 to 15, while the page sum
    // starts afresh: 6 + 7 + 8 + 9 = 30. It equals the sum of group B, 4 + 5 + 6 + 7 + 8, only by
    // coincidence.
    EXPECT_EQ(texts(doc.pages[1]), QStringList({"Seite 2/2", "N6", "15", "N7", "22", "N8", "30", "GS 30",
                                                "Gruppe C", "N9", "9", "GS 9", "Anzahl 9", "PS 30"}));
    // Bands follow one another without gaps; the page footer stands at the bottom margin.
    const double asc = Fonts::instance().ascent(FontSpec{FontFamily::Sans, 0, 8});
    // Above group B's header stand the page header and five bands of group A, hence 6 * 2000. The
    // footer's top is 20000 - 2000 = 18000.
    EXPECT_NEAR(findText(doc, "Gruppe B")->baseline, 6 * 2000 + asc, 0.01);
    EXPECT_NEAR(findText(doc, "PS 15")->baseline, 18000 + asc, 0.01);
}

TEST(Pagination, GroupHeaderMovesWithItsFirstDetailAndNewPagePerGroup) {
    // A fills seven bands; B's header would take the last band of page 1 alone.
    CursorRows five;
    fill(five, {{"A", 5}, {"B", 1}});
    const Document kept = run(groupedList(), five.source());
    // findText writes the index only when it finds the text, so -1 remains after a miss.
    int page = -1;
    ASSERT_NE(findText(kept, "Gruppe B", &page), nullptr);
    // Header, five details and footer of A take seven of the eight places. B's header would fit in
    // the eighth, but its first detail would not, so both go to page 2 and the place stays empty.
    EXPECT_EQ(page, 1);
    EXPECT_EQ(texts(kept.pages[0]).last(), "PS 15");

    CursorRows single;
    fill(single, {{"A", 1}, {"B", 1}, {"C", 1}});
    const Document split = run(groupedList(true), single.source());
    // Exactly three pages also means that the page break before a group adds no blank page before
    // the first one. The summary still fits below group C.
    ASSERT_EQ(split.pages.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(texts(split.pages[p]).value(1), QStringLiteral("Gruppe %1").arg(QChar('A' + p)));
}

TEST(Pagination, StretchedTextWrapsAndPushesTheNextBandDown) {
    Layout l;
    // No paper size is set here; the wrapping depends only on the field width of 15000.
    l.records() << header(0) << band(BandCode::Detail, 2000);
    Record memo = field("memo", 0, 0, 15000, 2000, 10);
    memo.stretch = true;
    l.records() << memo;
    TableSource data({"memo"});
    data.appendRow({"eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf"});
    data.appendRow({"kurz"});
    const Document doc = run(l, data);
    const FontSpec f{FontFamily::Sans, 0, 10};
    const double lh = Fonts::instance().lineHeight(f);
    QStringList lines = texts(doc.pages[0]);
    // The last text is "kurz" from the second row; what remains are the wrapped lines of the first
    // row.
    lines.removeLast();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join(' '), "eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf");
    for (const QString& line : lines)
        EXPECT_LE(Fonts::instance().textWidth(f, line), 15000 + units::epsilon) << line.toStdString();
    // The first line of each row stands equally far below its band's top, so the distance between
    // the two baselines is the height of the first band. It has grown from 2000 to the number of
    // lines times the line height.
    EXPECT_NEAR(findText(doc, "kurz")->baseline - findText(doc, lines[0])->baseline, lines.size() * lh, 0.01);

    // Without stretch the object keeps its height: one line only, the next row follows at 2000.
    l.records()[2].stretch = false;
    // Index 2 is the memo field, after the header and the detail band. The two texts expected are
    // the first line of the long memo and "kurz", and lines[0] still comes from the stretched run
    // because the first line breaks at the same word.
    const Document clipped = run(l, data);
    EXPECT_EQ(texts(clipped.pages[0]).size(), 2);
    EXPECT_NEAR(findText(clipped, "kurz")->baseline - findText(clipped, lines[0])->baseline, 2000, 0.01);
}

TEST(Pagination, LabelSheetColumnsInBothFillOrders) {
    // Three columns of 2 inch labels, 0.1 inch apart, two rows per sheet: top band 1000, label
    // band 5000 and a page footer that fills the sheet exactly.
    const double top = 1000, label = 5000, left = 500, width = 20000, gap = 1000;
    for (bool across : {true, false}) {
        Layout l;
        // For labels the header record carries the column setup: vpos is the number of columns,
        // width the column width, height the gap between columns, and bottom chooses filling
        // across (true) or down (false).
        Record h = header(left);
        h.vpos = 3;
        h.width = width;
        h.height = gap;
        h.bottom = across;
        l.records() << h << band(BandCode::PageHeader, top) << band(BandCode::Detail, label)
                    << band(BandCode::PageFooter, units::a4Height - top - 2 * label);
        // The vpos counts from the top of the layout, so top + 200 puts the text 200 below the
        // start of the label band. The qualified name is read from the plain column "name".
        l.records() << field("cNowEtikett.name", 300, top + 200, width - 600, 2000);
        TableSource data({"name"});
        for (int i = 0; i < 8; ++i)
            data.appendRow({QStringLiteral("L%1").arg(i)});
        const Document doc = run(l, data);
        ASSERT_EQ(doc.pages.size(), 2u) << across;
        const double asc = Fonts::instance().ascent(FontSpec{FontFamily::Sans, 0, 8});
        for (int i = 0; i < 8; ++i) {
            // Six labels fill a sheet, so k is the place on it. For i = 4, filling across gives
            // column 1, row 1 and x = 500 + 21000 + 300 = 21800; filling down gives column 2, row
            // 0 and x = 42800. Labels 6 and 7 start again at the first place on page 2.
            const int k = i % 6;
            const int col = across ? k % 3 : k / 2;
            const int row = across ? k / 3 : k % 2;
            int page = -1;
            const TextItem* t = findText(doc, QStringLiteral("L%1").arg(i), &page);
            ASSERT_NE(t, nullptr) << i << " " << texts(doc.pages[0]).join(",").toStdString();
            EXPECT_EQ(page, i / 6) << i;
            EXPECT_NEAR(t->x, left + col * (width + gap) + 300, 0.01) << across << " " << i;
            EXPECT_NEAR(t->baseline, top + row * label + 200 + asc, 0.01) << across << " " << i;
        }
    }
}

TEST(Pagination, PrintWhenContextValuesAndRecords) {
    Layout l;
    l.records() << header(0) << band(BandCode::Title, 2000) << band(BandCode::Detail, 2000);
    l.records() << field("_ve", 0, 0, 20000, 2000) << field("ve.venr + ' ' + date()", 0, 1000, 20000, 1000);
    // Both objects occupy the same spot in the detail band, and their conditions decide which of
    // them prints for a row. The second object needs both of its conditions: the third row passes
    // "!=" but fails "notempty", so it prints nothing.
    Record heading = field("wert", 0, 2000, 20000, 2000);
    heading.fontstyle = 1;
    heading.printwhen = {Condition{"gruppe", "==", 1}};
    Record plain = field("wert", 0, 2000, 20000, 2000);
    plain.printwhen = {Condition{"gruppe", "!=", 1}, Condition{"wert", "notempty", {}}};
    l.records() << heading << plain;
    TableSource data({"gruppe", "wert"});
    data.appendRow({1, "Altersklasse"});
    data.appendRow({0, "Herren"});
    data.appendRow({0, ""});
    ReportContext ctx;
    // The names are set in capitals and used in small letters in the expressions, so this also
    // checks that case does not matter.
    ctx.setValue("_VE", "Schützenverein Grünwald");
    ctx.setRecord("ve", {{"VENR", "1234"}});
    // A fixed run date keeps the text of date() independent of the day the test runs.
    ctx.setRunDate(QDate(2024, 5, 1));
    const Document doc = run(l, data, ctx);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(texts(doc.pages[0]),
              QStringList({"Schützenverein Grünwald", "1234 01.05.2024", "Altersklasse", "Herren"}));
    EXPECT_TRUE(findText(doc, "Altersklasse")->font.bold());
    EXPECT_FALSE(findText(doc, "Herren")->font.bold());
}

TEST(Pagination, UnknownNameIsReportedWithTheRecord) {
    Layout l;
    l.setPath("/tmp/liste.json");
    l.records() << header(0) << band(BandCode::Detail, 2000) << field("nachname", 0, 0, 1000, 1000);
    TableSource data({"name"});
    Document doc;
    // The table has no rows, so the unknown name must be reported even when no detail is printed.
    // Calling paginate directly avoids the success check in run.
    const Status s = paginate(l, data, ReportContext(), doc);
    EXPECT_EQ(s.message, "Berichtsdatei liste.json ist fehlerhaft.");
    // Records are counted from 1: header, detail band, field.
    EXPECT_TRUE(s.detail.contains("Datensatz 3")) << s.detail.toStdString();
    EXPECT_TRUE(s.detail.contains("nachname")) << s.detail.toStdString();
}

TEST(Pagination, EmptyDataStillPrintsPageBandsAndSummary) {
    CursorRows none;
    fill(none, {});
    const Document doc = run(groupedList(), none.source());
    ASSERT_EQ(doc.pages.size(), 1u);
    // Neither a group header nor a group footer appears without rows, and the totals print as 0
    // instead of staying blank.
    EXPECT_EQ(texts(doc.pages[0]), QStringList({"Seite 1/1", "Anzahl 0", "PS 0"}));
}

// Items of a label band that reach below it: a three-line text is clipped to the lines that fit,
// a line of text and a box that start too low are moved up into the band; nothing is dropped and
// nothing reaches into the next label.
TEST(Pagination, ItemsReachingBelowTheirBandAreClippedToItOrMovedUp) {
    const double top = 1000, label = 3000;
    Layout l;
    l.records() << header(0) << band(BandCode::PageHeader, top) << band(BandCode::Detail, label)
                << band(BandCode::PageFooter, 1000);
    // Three words that wrap into three lines of 1241 units: only two fit below 500.
    l.records() << field("name", 0, top + 500, 4000, 4000);
    // This line starts 200 above the band's end and would run past it. The box below starts at
    // 2500 and is 1000 high, so it has to move up by at least 500.
    l.records() << field("'Ort ' + name", 10000, top + 2800, 20000, 1000);
    Record box;
    box.objtype = ObjType::Box;
    box.hpos = 30000;
    box.vpos = top + 2500;
    box.width = 1000;
    box.height = 1000;
    l.records() << box;
    TableSource data({"name"});
    for (const char* n : {"Aaaa Bbbb Cccc", "Dddd Eeee Ffff"})
        data.appendRow({QString::fromUtf8(n)});
    const Document doc = run(l, data);
    ASSERT_EQ(doc.pages.size(), 1u);
    Fonts& fonts = Fonts::instance();
    const FontSpec font{FontFamily::Sans, 0, 8};
    // A line height above 1000 makes three lines higher than 3000, while only 3000 - 500 = 2500
    // units are left below the field's top.
    ASSERT_GT(2 * fonts.lineHeight(font), 2000); // the third line cannot fit below 500
    QStringList words;
    int boxes = 0;
    for (const Item& item : doc.pages[0].items) {
        double y0 = 0, y1 = 0;
        if (const auto* t = std::get_if<TextItem>(&item)) {
            words << t->text;
            y0 = t->baseline - fonts.ascent(font);
            y1 = t->baseline + fonts.descent(font);
        } else if (const auto* b = std::get_if<BoxItem>(&item)) {
            ++boxes;
            y0 = b->y;
            y1 = b->y + b->height;
        }
        // The row follows from the item's own top edge, so an item that starts in the first label
        // must also end by 4000. One starting above 1000 is cut to row 0 and fails the lower
        // bound.
        const int row = int((y0 - top) / label);
        EXPECT_GE(y0, top + row * label - 0.01);
        EXPECT_LE(y1, top + (row + 1) * label + 0.01);
    }
    EXPECT_EQ(words,
              QStringList({"Aaaa", "Bbbb", "Ort Aaaa Bbbb Cccc", "Dddd", "Eeee", "Ort Dddd Eeee Ffff"}));
    EXPECT_EQ(boxes, 2);
}

TEST(Pagination, ALayoutWhoseItemsCannotFitTheirBandsIsRefusedByTheFitCheck) {
    const struct {
        const char* what;
        Record item;
        bool fits;
    } cases[] = {
        {"a line of 8 points below the band's top", field("name", 0, 1500, 5000, 4000), true},
        {"a line of 30 points in a band of 2000", field("name", 0, 1000, 5000, 1000, 30), false},
        {"stretching text grows its band",
         [] {
             Record r = field("name", 0, 1000, 5000, 1000, 30);
             r.stretch = true;
             return r;
         }(),
         true},
        {"a box higher than its band",
         [] {
             Record r;
             r.objtype = ObjType::Box;
             r.vpos = 1000;
             r.width = 500;
             r.height = 2500;
             return r;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        l.setPath("/tmp/etikett.json");
        l.records() << header(0) << band(BandCode::PageHeader, 1000) << band(BandCode::Detail, 2000)
                    << c.item;
        // Only the room a line needs counts, not the height of the field: the first case is 4000
        // high in a band of 2000, yet its line of 8 points fits below 500. At 30 points, about
        // 4167 units, even one line is too high unless the band may stretch.
        const Status s = checkFit(l);
        EXPECT_EQ(s.ok(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(s.message, "Die Elemente des Berichts etikett.json passen nicht in ihre Bereiche.");
            // The item is the fourth record, after the header and two bands.
            EXPECT_TRUE(s.detail.startsWith("Datensatz 4")) << s.detail.toStdString();
        }
    }
}
