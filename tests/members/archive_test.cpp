// The archive of a deleted member: folder names, which files, the XML read back by another
// parser, a fresh folder every time, the fallback folder and writes that fail.
#include "members/daten_archivieren.h"
#include "members/members_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace mtest {
namespace {

using engine::Value;
using members::daten_archivieren;

class ArchiveTest : public MembersTest {
protected:
    // Call it after a test has changed the settings in app(), as the empty-folder test does when
    // it clears carchivfolder first.
    daten_archivieren archive() {
        daten_archivieren a(db());
        a.fromApp();
        return a;
    }
    // The XML file's rows as python's ElementTree reads them: "row element: field=value,...".
    QStringList readBack(const QString& file) {
        // The first printed line gives the root's tag, the number of schema elements directly
        // below it and the number of column declarations inside a sequence. After that comes one
        // line per row element, and the embedded schema is skipped. Fields appear in the order the
        // file has them, not in the order asked for: the mitgl row prints geboren before kontonr
        // although the request names kontonr first. An element without text prints as "name=".
        const char* script = R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = '{http://www.w3.org/2001/XMLSchema}'
print('root', root.tag, len(root.findall(ns + 'schema')), len(root.findall('.//' + ns + 'sequence/' + ns + 'element')))
for e in root:
    if e.tag.startswith(ns): continue
    print(e.tag + ': ' + ','.join(c.tag + '=' + (c.text or '') for c in e if c.tag in sys.argv[2].split(',')))
)";
        QProcess p;
        // With -c, argv[0] is "-c" itself, so the file arrives as argv[1] and the field list as
        // argv[2].
        p.start("python3", {"-c", QString::fromUtf8(script), file, fields});
        // A false result also covers a python3 that could not be started. EXPECT is used because
        // ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Comma-separated without blanks, because the script compares the split names exactly. Set it
    // before each readBack for another table.
    QString fields;
};

TEST_F(ArchiveTest, FolderNames) {
    struct Case {
        const char* fname;
        const char* vname;
        engine::Date born;
        const char* name;
    };
    // Blanks, hyphens, dots and non-ASCII letters drop out, and day and month get no leading zero.
    // An empty and a null date both give 0_0_0, and empty names still keep their underscores, so
    // nothing but a null date becomes "" + "_" + "" + "_0_0_0".
    const Case cases[] = {
        {"Adler", "Anna", engine::Date::of(1970, 3, 5), "Adler_Anna_5_3_1970"},
        {" Müller-Lüdenscheidt ", "Hans Peter", engine::Date::of(1999, 12, 31),
         "MllerLdenscheidt_HansPeter_31_12_1999"},
        {"Weiß", "J.", engine::Date::empty(), "Wei_J_0_0_0"},
        {"", "", engine::Date::null(), "__0_0_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            daten_archivieren::folderName(QString::fromUtf8(c.fname), QString::fromUtf8(c.vname), c.born),
            c.name);
}

TEST_F(ArchiveTest, FilesOfTheTablesWithRowsReadBackIndependently) {
    daten_archivieren a = archive();
    ASSERT_TRUE(a._main_archiviren(1, kAnna));
    const QDir anna(app().carchivfolder + "/Adler_Anna_15_5_1980");
    // Sorting by name makes the comparison independent of the order in which the files were
    // written.
    EXPECT_EQ(anna.entryList(QDir::Files, QDir::Name),
              (QStringList{"curmitgldz.xml", "curmitgleh.xml", "curmitglli.xml", "curmitglve.xml",
                           "curmitglwk.xml", "curmldg.xml", "curwa.xml", "mitgl.xml"}));
    fields = "mid,mkqnr,fname,straße,kontonr,blz,bankeinzug,geboren";
    // The count after "root mitglied 1" must equal the number of fields in the table definition,
    // so a column missing from the schema fails here even if it is not among the requested fields.
    // Dates are expected as year-month-day and logical values as true.
    EXPECT_EQ(
        readBack(anna.filePath("mitgl.xml")),
        (QStringList{"root mitglied 1 " + QString::number(db().tableDef("area", "mitgl")->fields.size()),
                     "mitgl: mid=1,mkqnr=KQ0000000001,fname=Adler,straße=Bergweg 1,geboren=1980-05-15,"
                     "bankeinzug=true,kontonr=123456,blz=70050000"}));
    fields = "mkqnr,venr,status";
    // mid(1) drops the root line. What is left must be exactly one row, so a membership of another
    // member in the file would fail the test.
    EXPECT_EQ(readBack(anna.filePath("curmitglve.xml")).mid(1),
              QStringList{"mitglve: mkqnr=KQ0000000001,venr=1234,status=A"});

    // Bernd has only a membership and his member row.
    ASSERT_TRUE(a._main_archiviren(2, kBernd));
    EXPECT_EQ(QDir(app().carchivfolder + "/Berg_Bernd_28_2_1990").entryList(QDir::Files, QDir::Name),
              (QStringList{"curmitglve.xml", "mitgl.xml"}));
    // A folder of that name is never reused.
    ASSERT_TRUE(a._main_archiviren(2, kBernd));
    // With the first run above this makes three archives of the same member: the plain name, then
    // _2, then _3.
    ASSERT_TRUE(a._main_archiviren(2, kBernd));
    EXPECT_TRUE(QDir(app().carchivfolder + "/Berg_Bernd_28_2_1990_2").exists("mitgl.xml"));
    EXPECT_TRUE(QDir(app().carchivfolder + "/Berg_Bernd_28_2_1990_3").exists("mitgl.xml"));
}

TEST_F(ArchiveTest, EmptySettingMeansArchivInTheDataFolder) {
    app().carchivfolder.clear();
    daten_archivieren a = archive();
    ASSERT_TRUE(a._main_archiviren(2, kBernd));
    const QString expected = homeFile("Daten4711/Archiv");
    EXPECT_EQ(QDir(a.carchivverz).absolutePath(), QDir(expected).absolutePath());
    EXPECT_TRUE(QDir(expected + "/Berg_Bernd_28_2_1990").exists("mitgl.xml"));
}

TEST_F(ArchiveTest, AFileThatCannotBeWrittenFailsTheArchive) {
    // Refuses one file by returning false without opening it, and opens the others as usual.
    daten_archivieren::setOpener(
        [](QFile& f) { return !f.fileName().endsWith("curmitglve.xml") && f.open(QIODevice::WriteOnly); });
    daten_archivieren a = archive();
    dialogs.expectMessage("", "Fehler").textContaining("curmitglve.xml");
    EXPECT_FALSE(a._main_archiviren(1, kAnna));
    // The opener is static and would outlast this test, making later archives fail too. The check
    // before it is an EXPECT, so this line is reached even when that check fails.
    daten_archivieren::setOpener({});
    // No half archive: the member's folder goes with the files written before the failure.
    EXPECT_FALSE(QDir(app().carchivfolder + "/Adler_Anna_15_5_1980").exists());
    EXPECT_TRUE(QDir(app().carchivfolder).exists());
}

// Every control character in a memo, a backslash and a character XML can hold: the archive is
// written, and another parser reads the memo back exactly through the escape the archive names.
TEST_F(ArchiveTest, ControlCharactersInAMemoRoundTrip) {
    // The loop starts at 1, so the memo holds no NUL. XML 1.0 allows just tab, line feed and
    // carriage return below 0x20, and parsers turn a bare carriage return into a line feed, so
    // even an allowed character would be lost without an escape.
    QString memo = QStringLiteral("a\\b ü ");
    for (char32_t c = 0x01; c <= 0x1F; ++c)
        memo += QString::fromUcs4(&c, 1);
    sql("UPDATE area.mitgl SET sonstiges = ? WHERE mid = 1", {Value(memo)});
    // A form feed in a short key field shows that the escape is not tied to memos.
    sql("UPDATE area.mitglve SET venr = ? WHERE mkqnr = ?", {Value(QStringLiteral("12\f4")), Value(kAnna)});
    daten_archivieren a = archive();
    ASSERT_TRUE(a._main_archiviren(1, kAnna));
    const QDir anna(app().carchivfolder + "/Adler_Anna_15_5_1980");
    // Both escapes are undone in a single pass, so an escaped backslash followed by u000C stays
    // text and does not become a form feed. The result is printed as hexadecimal code points,
    // which keeps line breaks in the memo from splitting the output line.
    const char* script = R"(import re, sys, xml.etree.ElementTree as ET
def read(e):
    t = e.text or ''
    if e.get('escaped') == 'true':
        t = re.sub(r'\\(\\|u([0-9A-F]{4}))', lambda m: '\\' if m.group(1) == '\\' else chr(int(m.group(2), 16)), t)
    return ' '.join('%x' % ord(c) for c in t)
for f, field in (('mitgl.xml', 'sonstiges'), ('curmitglve.xml', 'venr'), ('mitgl.xml', 'fname')):
    root = ET.parse(sys.argv[1] + '/' + f).getroot()
    e = root.find('.//' + field)
    print(field, e.get('escaped'), read(e))
)";
    QProcess p;
    p.start("python3", {"-c", QString::fromUtf8(script), anna.absolutePath()});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Matches python's %x, lower case and without padding: "12\f4" becomes "31 32 c 34".
    auto hex = [](const QString& s) {
        QStringList out;
        for (char32_t c : s.toUcs4())
            out << QString::number(uint(c), 16);
        return out.join(' ');
    };
    // "None" is what python prints for a missing attribute: a value that needs no escape must not
    // carry the mark.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"sonstiges true " + hex(memo), "venr true " + hex(QStringLiteral("12\f4")),
                           "fname None " + hex(QStringLiteral("Adler"))}));
}

} // namespace
} // namespace mtest
