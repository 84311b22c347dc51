// The letters' RTF: our writer's output read back by our reader gives the same document, unrtf
// (an independent reader) finds the same text in it, and RTF written by other programs reads.
#include "common/QtPrinters.h"
#include "platform/RtfCodec.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Everything of a document that a letter keeps, one line per paragraph.
QString describe(const QTextDocument& doc) {
    QStringList lines;
    // Builds a text form of the document so that two documents can be compared with one string
    // comparison. A paragraph gives its block format and then one bracketed part for each run of
    // equally formatted text, for example [L li0 ri0 fi0](Arial 12 b "fett ").
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const Qt::Alignment a = f.alignment();
        QString line =
            QStringLiteral("[%1 li%2 ri%3 fi%4%5]")
                .arg(a & Qt::AlignHCenter   ? "C"
                     : a & Qt::AlignJustify ? "J"
                     : a & Qt::AlignRight   ? "R"
                                            : "L")
                .arg(f.leftMargin())
                .arg(f.rightMargin())
                .arg(f.textIndent())
                .arg(b.textList() ? QStringLiteral(" bullet%1").arg(b.textList()->format().indent())
                                  : QString());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Where a run names no font family or size, the document's default font stands in. A
            // run that relies on the default and one that states the same values therefore look
            // alike in the comparison.
            const QTextCharFormat c = it.fragment().charFormat();
            QStringList families = c.fontFamilies().toStringList();
            line += QStringLiteral("(%1 %2%3%4%5 \"%6\")")
                        .arg(families.value(0, doc.defaultFont().family()))
                        .arg(c.fontPointSize() > 0 ? c.fontPointSize() : doc.defaultFont().pointSizeF())
                        .arg(c.fontWeight() >= QFont::Bold ? " b" : "")
                        .arg(c.fontItalic() ? " i" : "")
                        .arg(c.fontUnderline() ? " u" : "")
                        .arg(it.fragment().text());
        }
        lines << line;
    }
    return lines.join('\n');
}

// Every property is set, even when it is off, so the runs built with this do not depend on a
// document's default font.
QTextCharFormat chars(const QString& family, qreal size, bool bold = false, bool italic = false,
                      bool underline = false) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    return f;
}

// Margins and first-line indent are in the document's own units, not in twips; a negative fi moves
// the first line left of the rest.
QTextBlockFormat para(Qt::Alignment align, qreal li = 0, qreal ri = 0, qreal fi = 0) {
    QTextBlockFormat f;
    f.setAlignment(align);
    f.setLeftMargin(li);
    f.setRightMargin(ri);
    f.setTextIndent(fi);
    return f;
}

// The text unrtf finds in the RTF: its HTML output without the markup.
QString unrtfText(const QByteArray& rtf) {
    QTemporaryDir dir;
    const QString file = dir.filePath("brief.rtf");
    // The file has to be closed before unrtf starts, or buffered bytes could be missing from what
    // it reads. The folder goes when the function returns, after the process has ended.
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rtf);
    out.close();
    QProcess p;
    // Needs unrtf on the search path. The checks here are EXPECT and not ASSERT because a fatal
    // assertion cannot be used in a function that returns a value.
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    html.remove(QRegularExpression(QStringLiteral("<!--[^>]*-->")));
    const int body = html.indexOf(QStringLiteral("<body>"));
    // Line breaks in the HTML source are only layout, so they go before the conversion; paragraphs
    // and forced breaks come from the tags. Without a body tag the index is -1 and mid() keeps the
    // whole text.
    html = html.mid(body).replace(QStringLiteral("\n"), QString());
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// Makes a line break inside a paragraph count the same as a paragraph end. "Zeile eins", U+2028,
// "Zeile zwei", an empty paragraph and "nach Leerzeile" come out as three lines, with outer blanks
// trimmed.
QString normalised(QString text) {
    text.replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0xA0), QLatin1Char(' '));
    // Readers differ in the blank lines they put around aligned paragraphs: only text lines count.
    QStringList lines;
    for (const QString& l : text.split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines.join('\n');
}

// One document to send through the round trip. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores; build gets a cursor in an empty
// document.
struct Case {
    const char* name;
    std::function<void(QTextCursor&)> build;
};

class RtfRoundTrip : public ::testing::TestWithParam<Case> {};

// Two comparisons with different reach: describe() checks formatting and text through our own
// reader, while unrtf checks the text alone and so catches an error that our writer and reader
// share.
TEST_P(RtfRoundTrip, OurReaderGivesBackTheDocumentAndUnrtfTheText) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    GetParam().build(cursor);
    const QByteArray rtf = platform::rtf::write(doc);
    // The cast matters where char is signed: there a byte such as 0xFC would be negative and pass
    // the comparison.
    for (char c : rtf)
        ASSERT_LT(uchar(c), 0x80) << "not 7-bit: " << rtf.toStdString();
    QTextDocument back;
    ASSERT_TRUE(platform::rtf::read(rtf, back));
    EXPECT_EQ(describe(back), describe(doc)) << rtf.toStdString();
    EXPECT_EQ(normalised(unrtfText(rtf)), normalised(doc.toPlainText())) << rtf.toStdString();
}

const Case kCases[] = {
    {"Plain", [](QTextCursor& c) { c.insertText("Sehr geehrte Damen und Herren,", chars("Arial", 12)); }},
    {"BoldItalicUnderline",
     [](QTextCursor& c) {
         c.insertText("fett ", chars("Arial", 12, true));
         c.insertText("kursiv ", chars("Arial", 12, false, true));
         c.insertText("unterstrichen", chars("Arial", 12, false, false, true));
         c.insertText(" alles", chars("Arial", 12, true, true, true));
     }},
    {"FontsAndSizes",
     [](QTextCursor& c) {
         c.insertText("Times ", chars("Times New Roman", 14));
         c.insertText("Courier ", chars("Courier New", 9));
         // RTF states sizes in half points, so 10.5 is a size it can hold exactly, as 21.
         c.insertText("halb", chars("Arial", 10.5));
     }},
    {"Alignments",
     [](QTextCursor& c) {
         // A new document already has one paragraph, so the first format is set on it and only the
         // later ones come with insertBlock().
         c.setBlockFormat(para(Qt::AlignLeft));
         c.insertText("links", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignHCenter));
         c.insertText("mitte", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignRight));
         c.insertText("rechts", chars("Arial", 12));
     }},
    {"Indents",
     [](QTextCursor& c) {
         // A hanging indent inside both margins, then a paragraph with no margins and a positive
         // indent. The second also shows that the first one's margins do not carry over.
         c.setBlockFormat(para(Qt::AlignLeft, 76, 38, -20));
         c.insertText("eingerückt", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignLeft, 0, 0, 30));
         c.insertText("erste Zeile", chars("Arial", 12));
     }},
    {"Bullets",
     [](QTextCursor& c) {
         c.insertText("Tagesordnung:", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignLeft));
         QTextListFormat list;
         list.setStyle(QTextListFormat::ListDisc);
         list.setIndent(1);
         // createList() makes the current paragraph the first item; the next one is added to the
         // same list explicitly below.
         QTextList* items = c.createList(list);
         c.insertText("Begrüßung", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignLeft));
         items->add(c.block());
         c.insertText("Wahlen", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignLeft));
         // The closing paragraph must stand outside the list, so it is taken out if it has joined
         // it. This checks that the bullets also end when read back.
         if (QTextList* l = c.block().textList())
             l->remove(c.block());
         c.insertText("Ende", chars("Arial", 12));
     }},
    {"UmlautsEuroQuotes",
     [](QTextCursor& c) {
         c.insertText("Größe Ärger Öl Übel ß € „Zitat“ ‚halb‘ 'a' \"b\" Ω", chars("Arial", 12));
     }},
    {"BracesAndBackslashes",
     [](QTextCursor& c) {
         // The typed "\par" has to come back as four visible characters and not as a paragraph
         // end, and the braces must not open or close a group.
         c.insertText("{geschweift} C:\\Daten\\brief \\par kein Absatz", chars("Arial", 12));
     }},
    {"LineBreakAndEmptyParagraphs",
     [](QTextCursor& c) {
         // U+2028 breaks the line without ending the paragraph. The two insertBlock() calls after
         // it leave an empty paragraph in between, which describe() still sees though normalised()
         // drops it.
         c.insertText(QString("Zeile eins") + QChar(0x2028) + "Zeile zwei", chars("Arial", 12));
         c.insertBlock(para(Qt::AlignLeft));
         c.insertBlock(para(Qt::AlignLeft));
         c.insertText("nach Leerzeile", chars("Arial", 12));
     }},
};

INSTANTIATE_TEST_SUITE_P(Letters, RtfRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Neighbouring pieces of equal format must reach the source as one unbroken run. A control word
// between "Vor" and "name" would hide <<Vorname>> from a plain search of the RTF bytes.
TEST(RtfWriter, APlaceholderTypedInOneFormattingStandsWholeInTheSource) {
    QTextDocument doc;
    QTextCursor c(&doc);
    // Typed piece by piece, as the editor's key strokes insert it.
    for (const char* piece : {"Hallo ", "<<", "Vor", "name", ">>", "!"})
        c.insertText(piece, chars("Arial", 12, true));
    c.insertText(" und ", chars("Arial", 12));
    c.insertText("<<Name>>", chars("Arial", 12));
    const QByteArray rtf = platform::rtf::write(doc);
    EXPECT_TRUE(rtf.contains("Hallo <<Vorname>>!")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(" und <<Name>>")) << rtf.toStdString();
}

TEST(RtfWriter, EscapesPlainTextForTheSource) {
    const struct {
        QString text;
        QByteArray rtf;
    } cases[] = {
        {"a\\b{c}", "a\\\\b\\{c\\}"}, {"Müller", "M\\'fcller"},
        {"€ 5", "\\'80 5"},           {"Ω", "\\u937?"},
        {"😀", "\\u-10179?\\u-8704?"}, {"eins\r\nzwei\ndrei", "eins\\line zwei\\line drei"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::rtf::escapeText(c.text), c.rtf) << c.text.toStdString();
}

TEST(RtfReader, ReadsForeignRtfSkippingWhatItDoesNotUse) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1031\\f0\\fs20 "
        "Gr\\'fc\\'dfe \\cf1\\b vom\\b0  Verein\\par\r\n"
        "\\pard\\li567\\ri283\\f1\\fs28{\\*\\unbekannt geheim}\\i Summe \\u8364\\'80 12\\i0\\par\r\n"
        "{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li360 "
        "Punkt\\par\r\n"
        "\\pard\\uc2 zwei \\u937XY Ende\\par\r\n}";
    QTextDocument doc;
    ASSERT_TRUE(platform::rtf::read(rtf, doc));
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("Grüße vom Verein\nSumme € 12\nPunkt\nzwei Ω Ende"));
    const QTextBlock first = doc.begin();
    EXPECT_TRUE(first.blockFormat().alignment() & Qt::AlignHCenter);
    // Set only when a run is exactly "vom", so the test also fails if the bold did not split it
    // from its neighbours. The size of 10 comes from \fs20, in half points.
    bool sawBold = false;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 10);
        EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0), "Arial");
        if (it.fragment().text() == "vom")
            sawBold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    }
    EXPECT_TRUE(sawBold);
    const QTextBlock second = first.next();
    EXPECT_EQ(second.blockFormat().leftMargin(), 567.0 / platform::rtf::kTwipsPerUnit);
    EXPECT_EQ(second.blockFormat().rightMargin(), 283.0 / platform::rtf::kTwipsPerUnit);
    EXPECT_EQ(second.begin().fragment().charFormat().fontFamilies().toStringList().value(0),
              "Times New Roman");
    EXPECT_TRUE(second.begin().fragment().charFormat().fontItalic());
    // The third paragraph is a list item; the \pard before the fourth ends the list.
    EXPECT_NE(second.next().textList(), nullptr);
    EXPECT_EQ(second.next().next().textList(), nullptr);
}

TEST(RtfReader, RefusesTextThatIsNoRtf) {
    QTextDocument doc;
    doc.setPlainText("alt");
    // Braces and control words alone are not enough: the text does not begin with the RTF header.
    // The old content is gone even though the read fails, so a caller cannot count on keeping it.
    EXPECT_FALSE(platform::rtf::read("Hallo {\\b Welt}", doc));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(platform::rtf::read("", doc));
}

} // namespace
