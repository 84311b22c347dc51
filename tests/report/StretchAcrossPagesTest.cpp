// A memo of 3 000 words in a stretching field: the band goes on over as many pages as it takes,
// each page with its header and footer, every word printed once and inside the printable area.
// Checked on the pages the paginator placed and on the word boxes pdftotext reads from the PDF.
#include "CursorRows.h"
#include "ReportTestUtil.h"
#include "engine/Money.h"
#include "report/Fonts.h"
#include "report/Paginator.h"
#include "report/TextFlow.h"
#include "report/Units.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace report;
using namespace reporttest;

namespace {

constexpr double kMargin = 3937; // 1 cm
// These heights go into memberList and into the page count the first test works out, so both
// change together.
constexpr double kHeader = 2000;
constexpr double kFooter = 2000;
constexpr double kDetail = 2000;
constexpr double kMemoX = 37000;
constexpr double kMemoWidth = 37000;
// Must match the font of the memo field in memberList, since the expected number of lines is
// wrapped and measured with it.
const FontSpec kMemoFont{FontFamily::Sans, 0, 10};

QString word(int i) {
    // Padding to four digits makes every word unique and equally long, up to 9999, so a lost,
    // doubled or swapped word shows up by its number.
    return QStringLiteral("Schütze%1").arg(i, 4, 10, QChar('0'));
}

QStringList memoWords() {
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words << word(i);
    return words;
}

QString longMemo() {
    return memoWords().join(' ');
}

// Where two word lists part, as a readable message; empty when they are equal.
std::string difference(const QStringList& got, const QStringList& expected) {
    // Runs to the end of the longer list. value answers an empty string past the end, so a missing
    // or surplus word is reported as a difference at its place.
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i) {
        if (got.value(i) != expected.value(i))
            return QStringLiteral("word %1: \"%2\", expected \"%3\" (%4 words, expected %5)")
                .arg(i + 1)
                .arg(got.value(i), expected.value(i))
                .arg(got.size())
                .arg(expected.size())
                .toStdString();
    }
    return {};
}

// Bands from 0: page header (0), detail (2000), page footer (4000) with the page's sum of the
// contributions.
Layout memberList() {
    Layout l;
    // The margins lie outside the layout's own positions: the vpos values start at 0 for the page
    // header, and the body begins at kMargin + kHeader on the page.
    Record h = header(kMargin);
    h.topmargin = kMargin;
    h.bottommargin = kMargin;
    l.records() << h << band(BandCode::PageHeader, kHeader) << band(BandCode::Detail, kDetail)
                << band(BandCode::PageFooter, kFooter);
    l.records() << text("Mitgliederliste", 0, 0, 30000, 1500);
    Record amount = field("beitrag", 15000, 2000, 10000, 1500, 10);
    amount.format = "999,99 €";
    Record date = field("eintritt", 26000, 2000, 10000, 1500, 10);
    date.format = "dd.MM.yyyy";
    Record memo = field("bemerk", kMemoX, 2000, kMemoWidth, 1500, 10);
    // Only the memo stretches. Name, amount and date keep their height and print once, where the
    // band starts.
    memo.stretch = true;
    l.records() << field("name", 0, 2000, 14000, 1500, 10) << amount << date << memo;
    // The page sum shows which page a row is counted on, which matters for a row whose band covers
    // several pages.
    Record pageSum = field("beitrag", 40000, 4000, 20000, 1500);
    pageSum.total = "sum";
    pageSum.reset = "page";
    pageSum.format = "Seitensumme 999,99 €";
    l.records() << field("'Seite ' + _pageno + ' von ' + _pagetotal", 0, 4000, 30000, 1500) << pageSum;
    return l;
}

struct Word {
    QString text;
    double yMin = 0, yMax = 0;
};

// The words of each page as pdftotext -bbox reads them, in points from the top of the page.
QList<QList<Word>> pdfWords(const QString& pdf) {
    // A failed run gives a text without page tags, so the list stays empty and the caller's check
    // of the page count fails.
    const QString xhtml = runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    QList<QList<Word>> pages;
    // Matches either the start of a page or a word with its top, bottom and text. Taking both with
    // one pattern keeps them in file order, so each word goes to the page opened last.
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.append(QList<Word>());
        } else if (!pages.isEmpty()) {
            pages.last().append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
    }
    return pages;
}

double points(double layoutUnits) {
    // 10000 units make an inch of 72 points; the margin of 3937 becomes about 28.3 points.
    return layoutUnits * 72.0 / 10000.0;
}

} // namespace

TEST(StretchAcrossPages, LongMemoGoesOnOverThePagesWithEveryWordOnceInsideThePrintableArea) {
    CursorRows rows;
    // The contributions are chosen for the page sums: 120,50 + 48,00 = 168,50 on the first page
    // and 33,33 on the last. Zander's empty date also sends a row without a date through the date
    // format.
    createMembers(rows,
                  {{"A", "Adler", engine::Money::fromCents(12050), engine::Date::of(2001, 3, 15), "kurz"},
                   {"A", "Berger", engine::Money::fromCents(4800), engine::Date::of(1999, 11, 2), longMemo()},
                   {"A", "Zander", engine::Money::fromCents(3333), engine::Date::empty(), "Ende"}});
    Document doc;
    const Status s = paginate(memberList(), rows.source(), ReportContext(), doc);
    ASSERT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();

    // The page count of full pages: Adler's band, then as many memo lines as fit on page 1, full
    // pages of lines after it, and Zander's band after the last line or on a page of its own.
    Fonts& fonts = Fonts::instance();
    const double lh = fonts.lineHeight(kMemoFont);
    const double bodyTop = kMargin + kHeader;
    const double bodyBottom = units::a4Height - kMargin - kFooter;
    const double area = bodyBottom - bodyTop;
    const int lines = int(wrapText(kMemoFont, longMemo(), kMemoWidth).size());
    // Adler's band takes kDetail off the first page, and Berger's lines fill the rest. The epsilon
    // keeps a line that fits exactly from being lost to rounding.
    const int onFirst = int((area - kDetail + units::epsilon) / lh);
    const int perPage = int((area + units::epsilon) / lh);
    const int rest = lines - onFirst;
    // More than two pages of remaining lines guarantee at least two pages that hold nothing but
    // memo lines, so the check of full pages below has something to test.
    ASSERT_GT(rest, 2 * perPage);
    // The division rounds up. With 40 lines to a page and 85 left over, the memo takes 1 + 124 /
    // 40 = 4 pages, and the last one holds 85 - 2 * 40 = 5 lines.
    const int memoPages = 1 + (rest + perPage - 1) / perPage;
    const int onLast = rest - (memoPages - 2) * perPage;
    // Zander's band needs kDetail below the last memo line; if that room is missing, it opens one
    // more page.
    const int expectedPages = memoPages + (onLast * lh + kDetail <= area + units::epsilon ? 0 : 1);
    ASSERT_EQ(int(doc.pages.size()), expectedPages);

    // Every page has its header and footer; the lines stay between them; the page sums count
    // Adler and Berger on the first page and Zander on the last.
    const double asc = fonts.ascent(kMemoFont);
    const double desc = fonts.descent(kMemoFont);
    QStringList memoLines;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const QStringList t = texts(doc.pages[p]);
        const QString footer = QStringLiteral("Seite %1 von %2").arg(p + 1).arg(doc.pages.size());
        EXPECT_EQ(t.count("Mitgliederliste"), 1) << p;
        EXPECT_EQ(t.count(footer), 1) << p;
        // Berger's amount counts once, on the page where his band begins. The pages that only
        // continue his memo therefore show 0,00.
        const QString pageSum = p == 0                      ? "Seitensumme 168,50 €"
                                : p + 1 == doc.pages.size() ? "Seitensumme 33,33 €"
                                                            : "Seitensumme 0,00 €";
        EXPECT_EQ(t.count(pageSum), 1) << p << " " << t.join('|').toStdString();
        int onThisPage = 0;
        for (const Item& item : doc.pages[p].items) {
            const auto* line = std::get_if<TextItem>(&item);
            // Header and footer texts lie outside the body by design, so they are left out before
            // the bounds are checked.
            if (!line || line->text == QLatin1String("Mitgliederliste") || line->text == footer ||
                line->text == pageSum)
                continue;
            // A baseline alone would not show an overlap; the ascent and descent give the full
            // extent of the line.
            EXPECT_GE(line->baseline - asc, bodyTop - units::epsilon) << p << " " << line->text.toStdString();
            EXPECT_LE(line->baseline + desc, bodyBottom + units::epsilon)
                << p << " " << line->text.toStdString();
            if (line->text.startsWith(QStringLiteral("Schütze"))) {
                memoLines << line->text;
                ++onThisPage;
            }
        }
        // Only the pages between the first and the last memo page must be full: the first shares
        // its room with Adler, and the last holds what is left.
        if (p > 0 && p + 1 < size_t(memoPages)) {
            EXPECT_EQ(onThisPage, perPage) << p;
        }
    }
    // The blank at a line break is not part of either line, so joining the lines with a blank and
    // splitting again restores the list of words.
    EXPECT_EQ(difference(memoLines.join(' ').split(' '), memoWords()), "");

    // The PDF: the same pages, each word once and in order, none below the top of the footer.
    QTemporaryDir dir;
    // The folder is removed together with dir, so the PDF has to be read before the test ends.
    const QString pdf = toPdf(doc, dir.path(), "liste");
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(runTool("pdfinfo", {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(expectedPages))));
    const QList<QList<Word>> pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), expectedPages);
    QStringList seen;
    for (int p = 0; p < pages.size(); ++p) {
        // Start values no real word can have: they show after the first loop whether the footer
        // and the header were found.
        double footerTop = 1e9;
        double headerBottom = 0;
        // A pass of its own, because the memo words can only be compared once both limits of the
        // page are known. Positions grow downwards, so a smaller y is higher on the page.
        for (const Word& w : pages[p]) {
            if (w.text == QLatin1String("Seite"))
                footerTop = w.yMin;
            if (w.text == QLatin1String("Mitgliederliste"))
                headerBottom = w.yMax;
        }
        ASSERT_LT(footerTop, 1e9) << "no footer on page " << p + 1;
        ASSERT_GT(headerBottom, 0) << "no header on page " << p + 1;
        // Half a point, about 69 units, allows for the difference between the word boxes of
        // pdftotext and the layout's own metrics.
        EXPECT_GE(footerTop, points(bodyBottom) - 0.5) << p;
        for (const Word& w : pages[p]) {
            if (!w.text.startsWith(QStringLiteral("Schütze")))
                continue;
            seen << w.text;
            EXPECT_LE(w.yMax, footerTop) << w.text.toStdString() << " on page " << p + 1;
            EXPECT_LE(w.yMax, points(bodyBottom) + 0.5) << w.text.toStdString();
            EXPECT_GE(w.yMin, headerBottom) << w.text.toStdString() << " on page " << p + 1;
        }
    }
    // Comparing the whole list in order finds lost, repeated and misplaced words alike, also
    // across page breaks.
    EXPECT_EQ(difference(seen, memoWords()), "");
}

TEST(StretchAcrossPages, MasterSheetWithALongNoteContinuesOnTheNextPage) {
    using namespace engine;
    TableDef t;
    t.name = QStringLiteral("mitgl");
    // The table offers the fields for the layout loaded below. Fields that a row leaves out, such
    // as Groß's date of birth, stay without a value.
    t.fields = {IAuto("mid"),     C("mkqnr", 12), C("fname", 30),  C("vname", 20),     C("anrede", 10),
                C("titel", 10),   D("geboren"),   C("gebort", 20), C("geschlecht", 1), C("nation", 3),
                C("straße", 30),  C("plz", 5),    C("ort", 30),    C("land", 3),       C("zusatz1", 30),
                C("zusatz2", 30), I("mnr"),       D("eintritt"),   D("eintrzorv"),     D("austritt"),
                C("status", 10),  Y("beitrag"),   L("bankeinzug"), C("bankinh", 30),   C("kontonr", 10),
                C("blz", 8),      M("sonstiges")};
    t.tags = {tag("mkqnr")};
    QStringList note;
    // 400 numbered words make a note too long for the first page, and the numbers show whether any
    // is lost at the break.
    for (int i = 1; i <= 400; ++i)
        note << QStringLiteral("Notiz%1").arg(i, 3, 10, QChar('0'));
    CursorRows rows;
    rows.create(
        t, "mkqnr",
        {{{"mkqnr", "0001"},
          {"fname", "Müller"},
          {"vname", "Jürgen"},
          {"geboren", Date::of(1970, 5, 3)},
          {"beitrag", Money::fromCents(12050)},
          {"sonstiges", Value::memo(note.join(' '))}},
         {{"mkqnr", "0002"}, {"fname", "Groß"}, {"vname", "Eva"}, {"sonstiges", Value::memo("kurz")}}});
    Layout layout;
    // Uses the report layout from the share directory instead of one built here, so a change to
    // that layout can change the page counts and positions expected below.
    ASSERT_TRUE(layout.load(QStringLiteral(VARENO_SHARE_DIR "/reports/mitgl_stamm.json")).ok());
    Document doc;
    const report::Status s = paginate(layout, rows.source(), ReportContext(), doc);
    ASSERT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();

    // Müller's sheet takes two pages (ten lines of the note on the first), Groß's the third.
    ASSERT_EQ(doc.pages.size(), 3u);
    const Record& head = *layout.header();
    // The 3000 stands for the height of the page footer and has to agree with the loaded layout.
    const double footerTop = units::a4Height - head.bottommargin - 3000;
    QStringList words;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const QStringList t = texts(doc.pages[p]);
        EXPECT_EQ(t.count("Mitglieder-Stammblatt"), 1) << p;
        EXPECT_EQ(t.count(QStringLiteral("Seite %1").arg(p + 1)), 1) << p;
        for (const Item& item : doc.pages[p].items) {
            const auto* line = std::get_if<TextItem>(&item);
            if (!line || line->text.startsWith(QStringLiteral("Seite ")))
                continue;
            // Each line is measured with its own font, so the bounds hold for headings and small
            // print alike.
            EXPECT_GE(line->baseline - Fonts::instance().ascent(line->font), head.topmargin - units::epsilon);
            EXPECT_LE(line->baseline + Fonts::instance().descent(line->font), footerTop + units::epsilon)
                << p << " " << line->text.toStdString();
            // A line of the note holds several words, so it is split before the comparison with
            // the list.
            if (line->text.startsWith(QStringLiteral("Notiz")))
                words << line->text.split(' ');
        }
    }
    EXPECT_EQ(difference(words, note), "");
    EXPECT_TRUE(texts(doc.pages[2]).contains("Groß, Eva"));
    // Counts lines, not words. The number depends on the layout and on the font metrics.
    EXPECT_EQ(texts(doc.pages[0]).filter("Notiz").size(), 10);
}

TEST(StretchAcrossPages, AMemoGoesOnInTheNextColumnAndItsGroupHeaderStaysWithItsFirstLine) {
    // Two columns of 9000 on a page 20000 high without margins; group header 2000, detail 1000,
    // an empty group footer.
    Layout l;
    Record h = header(0, 20000, 20000);
    // Two columns, 9000 wide with a gap of 1000, so the second one starts at 10000.
    h.vpos = 2;
    h.width = 9000;
    h.height = 1000;
    l.records() << h << band(BandCode::GroupHeader, 2000, "grp") << band(BandCode::Detail, 1000)
                << band(BandCode::GroupFooter, 0);
    Record memo = field("bemerk", 0, 2000, 9000, 1000);
    memo.stretch = true;
    l.records() << field("'Gruppe ' + grp", 0, 0, 9000, 2000) << memo;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("Zeile%1").arg(i, 2, 10, QChar('0'));
    CursorRows rows;
    // The line breaks in the memo force one text item for each entry, so line i can be looked up
    // by its text and does not depend on the wrapping.
    createMembers(rows, {{"A", "Adler", engine::Money::fromCents(100), engine::Date::of(2020, 1, 1), "kurz"},
                         {"B", "Berger", engine::Money::fromCents(200), engine::Date::of(2021, 1, 1),
                          lines.join('\n')}});
    Document doc;
    const report::Status s = paginate(l, rows.source(), ReportContext(), doc);
    ASSERT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();

    const FontSpec font{FontFamily::Sans, 0, 8};
    const double lh = Fonts::instance().lineHeight(font);
    const double asc = Fonts::instance().ascent(font);
    // Group B's header follows group A on the first column; the memo starts under it and fills
    // the column, goes on at the top of the second column and then on the next page.
    int page = -1;
    const TextItem* gb = findText(doc, "Gruppe B", &page);
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(page, 0);
    EXPECT_NEAR(gb->x, 0, 0.01);
    // Taken from where the header really landed, since the height of group A above it depends on
    // the font. Adding the header's 2000 gives the top of the first memo line.
    const double firstTop = gb->baseline - asc + 2000;
    const int inFirst = int((20000 - firstTop + units::epsilon) / lh);
    // Without page bands or margins a column uses the full height: at a line height of 1241, 20000
    // / 1241 gives 16 lines.
    const int perColumn = int((20000 + units::epsilon) / lh);
    // Makes sure that the memo also reaches the second page; otherwise the third case below would
    // go untested.
    ASSERT_LT(inFirst + perColumn, 40);
    for (int i = 0; i < 40; ++i) {
        const TextItem* t = findText(doc, lines[i], &page);
        ASSERT_NE(t, nullptr) << i;
        // Slots 0 and 1 are the columns of page 1 and slot 2 is the first column of page 2, hence
        // slot / 2 for the page. Only slot 0 starts below a header; the others start at 0.
        const int slot = i < inFirst ? 0 : (i < inFirst + perColumn ? 1 : 2);
        const int row = slot == 0 ? i : (slot == 1 ? i - inFirst : i - inFirst - perColumn);
        EXPECT_EQ(page, slot / 2) << i;
        EXPECT_NEAR(t->x, slot == 1 ? 10000 : 0, 0.01) << i;
        EXPECT_NEAR(t->baseline - asc, (slot == 0 ? firstTop : 0) + row * lh, 0.01) << i;
    }
    EXPECT_EQ(doc.pages.size(), 2u);
}
