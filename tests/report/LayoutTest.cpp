/*
 * Checks that a Layout comes back unchanged from its JSON file, that its records can be found and
 * patched, and how loading fails. certificateLike() supplies the layout: one test saves it, loads
 * it into a second object and compares the record lists, and another uses it as the content that a
 * failed load has to leave as it was.
 */
#include "report/Layout.h"
#include "ReportTestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

Layout certificateLike() {
    Layout l;
    Record h = header(7874);
    h.vpos = 3;
    h.bottom = true;
    h.orientation = 1;
    l.records() << h << band(BandCode::PageHeader, 49212.5) << band(BandCode::Detail, 20000)
                << band(BandCode::PageFooter, 15826.74);
    Record osm = text("Hans Schütze", 1000, 70000, 17600, 2000);
    osm.user = "OSM";
    Record spl = text("Eva Leiterin", 45392, 70000, 17600, 2000);
    // The blanks belong to the stored tag and have to survive the round trip; a search for "SPL"
    // must find the record all the same.
    spl.user = " SPL ";
    Record pic;
    pic.objtype = ObjType::Picture;
    pic.user = "SPL";
    pic.picture = "res/spol.bmp";
    Record sum = field("ergebnis", 0, 50000, 5000, 2000);
    sum.format = "999.999,99";
    sum.total = "sum";
    sum.reset = "page";
    sum.align = "right";
    sum.fontface = "Times New Roman";
    sum.fontstyle = 3;
    sum.stretch = true;
    // "notempty" needs no operand, so the second condition also takes an empty value through the
    // file.
    sum.printwhen = {Condition{"platz", "<=", 3}, Condition{"vname", "notempty", {}}};
    l.records() << osm << spl << pic << sum;
    return l;
}

} // namespace

TEST(Layout, SaveLoadRoundTripKeepsEveryRecordAndFindsByKindCodeAndTag) {
    QTemporaryDir dir;
    const QString path = dir.filePath("urkunde.json");
    Layout original = certificateLike();
    ASSERT_TRUE(original.save(path).ok());

    Layout loaded;
    const Status s = loaded.load(path);
    ASSERT_TRUE(s.ok()) << s.message.toStdString() << s.detail.toStdString();
    EXPECT_EQ(loaded.records(), original.records());
    EXPECT_EQ(loaded.path(), path);

    // The tag is compared trimmed; a null tag takes any record of that kind and code.
    ASSERT_NE(loaded.findFirst(ObjType::Text, 0, "SPL"), nullptr);
    EXPECT_EQ(loaded.findFirst(ObjType::Text, 0, "SPL")->expr, "Eva Leiterin");
    // Without a tag the first match in record order wins, and osm was added before spl.
    EXPECT_EQ(loaded.findFirst(ObjType::Text, 0)->expr, "Hans Schütze");
    EXPECT_EQ(loaded.findFirst(ObjType::Text, 0, "XYZ"), nullptr);
    EXPECT_EQ(loaded.findFirst(ObjType::Band, int(BandCode::PageFooter))->height, 15826.74);

    // A patched copy saved elsewhere is read back with the patch.
    loaded.header()->hpos = 9842.5;
    loaded.findFirst(ObjType::Picture, 0, "SPL")->picture = "/abs/osm.bmp";
    const QString copy = dir.filePath("sub_copy.json");
    ASSERT_TRUE(loaded.save(copy).ok());
    Layout again;
    ASSERT_TRUE(again.load(copy).ok());
    EXPECT_EQ(again.header()->hpos, 9842.5);
    EXPECT_EQ(again.findFirst(ObjType::Picture, 0, "SPL")->picture, "/abs/osm.bmp");
    EXPECT_EQ(again.findAll(ObjType::Text).size(), 2);
}

TEST(Layout, MissingFileGivesNotFoundMessage) {
    QTemporaryDir dir;
    Layout l;
    const Status s = l.load(dir.filePath("mitgl_stamm.json"));
    // The message names the bare file, without its directory, and differs from the one for a file
    // that exists but cannot be used.
    EXPECT_EQ(s.message, "Berichtsdatei mitgl_stamm.json nicht gefunden.");
}

TEST(Layout, BrokenFilesGiveFaultyMessageAndLeaveTheLayoutAlone) {
    // The first four fail as a whole: no JSON, no object, another format name, no header. From the
    // fifth on the header record is present and the second record is at fault, for example through
    // an unknown kind, total, operator or key, a text where a number belongs, or a reset to a
    // group that the layout lacks.
    const char* cases[] = {
        "{ not json",
        "[]",
        R"({"format":"other","records":[]})",
        R"({"format":"vareno-layout","records":[]})", // no header record
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":42}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":9,"objcode":3,"expr":"g"}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"total":"median"}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"total":"sum","reset":"group1"}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"hpos":"links"}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"format":"Text"}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"printwhen":[{"expr":"a","op":"~"}]}]})",
        R"({"format":"vareno-layout","records":[{"objtype":1,"objcode":53},{"objtype":8,"colour":"red"}]})",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("kaputt.json");
    for (const char* content : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closing writes out the buffered bytes; load() opens the path itself and could otherwise
        // find the file still empty.
        f.close();
        // A filled layout for each case, so that a load which clears the records or keeps part of
        // the file before it fails shows up in the comparison below.
        Layout l = certificateLike();
        const Status s = l.load(path);
        EXPECT_EQ(s.message, "Berichtsdatei kaputt.json ist fehlerhaft.") << content;
        // The message is the same for all cases, so what exactly is wrong can only be told from
        // the detail.
        EXPECT_FALSE(s.detail.isEmpty()) << content;
        EXPECT_EQ(l.records(), certificateLike().records()) << content;
    }
}
