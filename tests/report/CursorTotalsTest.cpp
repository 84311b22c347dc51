// Totals, print-when conditions and comparisons over money and date fields, from a real cursor:
// read back from the PDF (PostScript through Ghostscript, pdftotext), from the pages and from the
// text file of the same rows.
#include "CursorRows.h"
#include "ReportTestUtil.h"
#include "engine/Money.h"
#include "report/Paginator.h"
#include "report/TextWriter.h"
#include "report/Totals.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;
using engine::Date;
using engine::Money;

namespace {

// Money counts in 1/10000, so euro(12050) is 120,50 and equals Money::fromUnits(1205000).
Money euro(int64_t cents) {
    return Money::fromCents(cents);
}

// Two groups; Klein has the empty date, Neu no contribution at all.
QList<Member> members() {
    // The rows stand in the order of the grp_name tag, which is also the order of the expected
    // lines. Weber's contribution is a real zero and Neu's is NULL: both count as empty in a
    // condition, but only the zero enters an average.
    return {
        {"A", "Müller", euro(12050), Date::of(2001, 3, 15), {}},
        {"A", "Schulz", euro(4800), Date::of(1999, 11, 2), {}},
        {"A", "Weber", euro(0), Date::of(2010, 6, 30), {}},
        {"B", "Groß", euro(3333), Date::of(2005, 1, 1), {}},
        {"B", "Klein", euro(3334), Date::empty(), {}},
        {"B", "Lang", euro(3334), Date::of(1985, 12, 24), {}},
        {"B", "Neu", engine::Value(), Date::of(2024, 2, 29), {}},
    };
}

// A text that prints only on rows where the condition holds.
Record marker(const QString& literal, double x, double y, Condition when) {
    Record r = text(literal, x, y, 9000, 1300);
    r.printwhen = {std::move(when)};
    return r;
}

// A field that prints a running total of expr. The reset says where it starts again: "group1" with
// every group, "report" not before the end. An empty picture leaves the value in its default form.
Record total(const QString& expr, const QString& type, const QString& reset, double x, double y,
             const QString& picture) {
    Record r = field(expr, x, y, 15000, 1300);
    r.total = type;
    r.reset = reset;
    r.format = picture;
    return r;
}

// Sum, average, count and the range of entry dates, per group and for the report. The averages
// carry no picture: they print in the value's own form, two decimals for money.
void totalsBlock(Layout& l, double y, const QString& reset, const QString& prefix) {
    // y is the top of the band that takes the block. The four lines of 1300 need 5200 and fit the
    // 5500 of the group footer and the summary; a further line would need taller bands and new
    // positions for what follows.
    const QString euroPicture = QStringLiteral("999.999,99 €");
    l.records() << text(prefix + "Summe", 0, y, 15000, 1300)
                << total("beitrag", "sum", reset, 20000, y, euroPicture)
                << text(prefix + "Schnitt", 0, y + 1300, 15000, 1300)
                << total("beitrag", "avg", reset, 20000, y + 1300, {})
                << text(prefix + "Anzahl", 0, y + 2600, 15000, 1300)
                << total("name", "count", reset, 20000, y + 2600, {})
                << text(prefix + "Eintritt", 0, y + 3900, 15000, 1300)
                << total("eintritt", "min", reset, 20000, y + 3900, "dd.MM.yyyy")
                << total("eintritt", "max", reset, 36000, y + 3900, "dd.MM.yyyy");
}

// Bands from 0: page header 2500, group header 2000 (2500), detail 2000 (4500), group footer
// 5500 (6500), page footer 2000 (12000), summary 5500 (14000).
Layout contributionList() {
    Layout l;
    Record h = header(3937);
    h.topmargin = 3937;
    h.bottommargin = 3937;
    // Positions of fields run through the whole layout, so an object belongs to the band whose
    // range holds its y: 4500 is the detail, 6500 the group footer. Changing a band's height moves
    // the start of all bands after it, and the y values below have to follow.
    l.records() << h << band(BandCode::PageHeader, 2500) << band(BandCode::GroupHeader, 2000, "grp")
                << band(BandCode::Detail, 2000) << band(BandCode::GroupFooter, 5500)
                << band(BandCode::PageFooter, 2000) << band(BandCode::Summary, 5500);
    l.records() << text("Beitragsliste", 0, 0, 40000, 1300) << field("'Gruppe ' + grp", 0, 2500, 40000, 1300);
    Record amount = field("beitrag", 20000, 4500, 15000, 1300);
    amount.format = "999.999,99 €";
    amount.align = "right";
    Record date = field("eintritt", 36000, 4500, 12000, 1300);
    date.format = "dd.MM.yyyy";
    // The first two markers share x = 50000, since a contribution above 100 is never empty. The
    // other two have columns of their own, 9000 apart like the marker width, because a row can
    // print them beside another marker. The operands are a whole number, a German date and a text
    // with a decimal comma, so the comparison has to convert them to the field's type.
    l.records() << field("name", 0, 4500, 19000, 1300) << amount << date
                << marker("über 100", 50000, 4500, {"beitrag", ">", qlonglong(100)})
                << marker("beitragsfrei", 50000, 4500, {"beitrag", "empty", {}})
                << marker("ab 2005", 59000, 4500, {"eintritt", ">=", "01.01.2005"})
                << marker("gleich", 68000, 4500, {"beitrag", "==", "33,34"});
    totalsBlock(l, 6500, "group1", {});
    l.records() << field("'Seite ' + _pageno", 0, 12000, 20000, 1300);
    totalsBlock(l, 14000, "report", "Gesamt");
    return l;
}

// The lines of a text with the blanks between words collapsed, empty lines dropped.
QStringList normalisedLines(const QString& text) {
    QStringList out;
    for (QString line : text.split(u'\n')) {
        // simplified() also treats the form feed at the end of a PDF page as a blank, so a line
        // holding nothing else becomes empty and is dropped.
        line = line.simplified();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

} // namespace

TEST(CursorTotals, MoneyAndDateTotalsPerGroupAndReportWithPrintWhenOnMoney) {
    CursorRows rows;
    createMembers(rows, members());
    Document doc;
    const Status s = paginate(contributionList(), rows.source(), ReportContext(), doc);
    ASSERT_TRUE(s.ok()) << s.message.toStdString() << " " << s.detail.toStdString();
    // The bands add up to 39000 units, 3.9 inches, and only the first page is compared below.
    ASSERT_EQ(doc.pages.size(), 1u);

    // Averages divide by the contributions that are not NULL: 168,50 / 3 = 56,17 in group A,
    // 100,01 / 3 = 33,34 in group B, where Neu is left out, and 268,51 / 6 = 44,75 for the report.
    // The count runs over names, so Neu is in it. Klein's empty date prints nothing and does not
    // become the minimum. The page footer comes last although its band stands before the summary
    // in the layout.
    const QStringList expected = {
        "Beitragsliste",
        "Gruppe A",
        "Müller 120,50 € 15.03.2001 über 100",
        "Schulz 48,00 € 02.11.1999",
        "Weber 0,00 € 30.06.2010 beitragsfrei ab 2005",
        "Summe 168,50 €",
        "Schnitt 56,17",
        "Anzahl 3",
        "Eintritt 02.11.1999 30.06.2010",
        "Gruppe B",
        "Groß 33,33 € 01.01.2005 ab 2005",
        "Klein 33,34 € gleich",
        "Lang 33,34 € 24.12.1985 gleich",
        "Neu 29.02.2024 beitragsfrei ab 2005",
        "Summe 100,01 €",
        "Schnitt 33,34",
        "Anzahl 4",
        "Eintritt 24.12.1985 29.02.2024",
        "GesamtSumme 268,51 €",
        "GesamtSchnitt 44,75",
        "GesamtAnzahl 7",
        "GesamtEintritt 24.12.1985 29.02.2024",
        "Seite 1",
    };
    // texts() yields single items while expected holds whole lines, so both are joined with
    // blanks. Where the lines break is checked on the PDF below.
    EXPECT_EQ(texts(doc.pages[0]).join(' '), expected.join(' '));

    QTemporaryDir dir;
    const QString pdf = toPdf(doc, dir.path(), "beitraege");
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(normalisedLines(runTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"})), expected);

    // The text file of the same rows writes money with its two decimals and dates in German.
    const QString file = dir.filePath("BEITR.TXT");
    // The source was already read to its end by paginate(), so the writer has to begin again at
    // the first row.
    ASSERT_TRUE(writeTextFile(rows.source(), {"name", "beitrag", "eintritt"}, TextFileKind::Delimited, file,
                              TextEncoding::Utf8)
                    .ok());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Texts are quoted, numbers and dates are not. A NULL leaves nothing between its two
    // semicolons, and Klein's empty date nothing after the last one. Lines end in CR LF, and the
    // empty part after the final one is skipped.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts),
              QStringList({"\"Müller\";120,50;15.03.2001", "\"Schulz\";48,00;02.11.1999",
                           "\"Weber\";0,00;30.06.2010", "\"Groß\";33,33;01.01.2005", "\"Klein\";33,34;",
                           "\"Lang\";33,34;24.12.1985", "\"Neu\";;29.02.2024"}));
}

TEST(CursorTotals, ComparisonsKeepMoneyAndDates) {
    const QVariant m = QVariant::fromValue(Money::fromUnits(1205000)); // 120,50
    const QVariant day = QDate(2005, 1, 1);
    const struct {
        QVariant a, b;
        // Sign of a compared with b. Money of 120,50 has to lie between the whole numbers 120 and
        // 121, so it may not be cut to an integer, and text may use a comma or a point. An empty
        // date sorts before a real one and equals empty text, a bare date counts as the start of
        // its day, and trailing blanks do not matter.
        int expected;
    } cases[] = {
        {m, QVariant::fromValue(euro(4800)), 1},
        {m, QVariant::fromValue(euro(12050)), 0},
        {m, qlonglong(120), 1},
        {m, qlonglong(121), -1},
        {QVariant::fromValue(euro(12000)), qlonglong(120), 0},
        {m, 120.5, 0},
        {m, 120.49, 1},
        {m, "120,50", 0},
        {m, "120.51", -1},
        {QVariant::fromValue(euro(-1)), 0, -1},
        {day, "2005-01-01", 0},
        {day, "31.12.2004", 1},
        {day, QDate(2010, 6, 30), -1},
        {QDate(), day, -1},
        {QDate(), "", 0},
        {QDateTime(QDate(2005, 1, 1), QTime(12, 0)), day, 1},
        {"Müller  ", "Müller", 0},
    };
    for (const auto& c : cases) {
        const int got = compareValues(c.a, c.b);
        // Only the sign of the result is compared, so compareValues() may return any positive or
        // negative number.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a.typeName() << " " << c.a.toString().toStdString()
                                                     << " vs " << c.b.toString().toStdString();
        // Swapping the operands has to turn the sign round; a sort relies on that, and it also
        // covers each mixed pair of types from both sides.
        const int back = compareValues(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << "reversed";
    }
}

TEST(CursorTotals, SumsStayExactAndAveragesRoundToTheMoneyUnit) {
    // Feeds the values to a fresh Total, so nothing carries over from one check to the next.
    auto totalOf = [](const QString& type, const QVariantList& values) {
        Total t;
        t.type = type;
        t.clear();
        for (const QVariant& v : values)
            t.add(v);
        return t.value();
    };
    // Ten times 0,10 is exactly 1,00; a third of 1,00 is 0,3333, two thirds 0,6667, and half
    // a unit below zero rounds away from it.
    QVariantList dimes;
    // As doubles, ten times 0.1 adds up to slightly less than 1, so the exact comparison holds
    // only if the sum is kept in money units.
    for (int i = 0; i < 10; ++i)
        dimes << QVariant::fromValue(euro(10));
    const QVariant sum = totalOf("sum", dimes);
    // The type comes first: value<Money>() on a variant that does not convert would quietly give a
    // default Money.
    ASSERT_EQ(sum.metaType(), QMetaType::fromType<Money>());
    EXPECT_EQ(sum.value<Money>(), Money::fromWhole(1));
    const QVariant one = QVariant::fromValue(Money::fromWhole(1));
    // An amount of zero, not a null: it adds nothing to the sum but counts in the divisor. One
    // whole is 10000 units, so the averages are 10000 / 3, 20000 / 3 and -1 / 2 before rounding.
    const QVariant none = QVariant::fromValue(Money());
    EXPECT_EQ(totalOf("avg", {one, none, none}).value<Money>(), Money::fromUnits(3333));
    EXPECT_EQ(totalOf("avg", {one, one, none}).value<Money>(), Money::fromUnits(6667));
    EXPECT_EQ(totalOf("avg", {QVariant::fromValue(Money::fromUnits(-1)), none}).value<Money>(),
              Money::fromUnits(-1));
    // Whole numbers stay whole; a sum beyond the 64-bit range goes on as a double instead of
    // wrapping round.
    EXPECT_EQ(totalOf("sum", {qlonglong(2), qlonglong(3)}), QVariant(qlonglong(5)));
    // Twice this amount is 2^64 - 4 units, which would wrap to -4 in 64 bits. As a double in whole
    // currency it is about 1.84e15, just above the bound checked below.
    const QVariant big = QVariant::fromValue(Money::fromUnits(std::numeric_limits<int64_t>::max() - 1));
    const QVariant huge = totalOf("sum", {big, big});
    ASSERT_EQ(huge.typeId(), QMetaType::Double);
    EXPECT_GT(huge.toDouble(), 1.8e15);
    // Min and max pass over the empty date and null.
    EXPECT_EQ(totalOf("min", {QDate(), QDate(2001, 3, 15), QVariant(), QDate(1999, 11, 2)}),
              QVariant(QDate(1999, 11, 2)));
    EXPECT_EQ(totalOf("max", {QVariant::fromValue(euro(5)), QVariant(), QVariant::fromValue(euro(12050))})
                  .value<Money>(),
              euro(12050));
}
