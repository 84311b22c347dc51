// INI files with the private-profile rules: one table of file contents, operations and results.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

// Returns nullopt when the file cannot be opened, which the cases use for "no file"; an existing
// empty file gives an empty array instead, so the two compare as different.
std::optional<QByteArray> fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The fatal assertion needs a void function and leaves only this helper; the calling test records
// the failure but carries on. The QFile destructor closes the file, so the bytes can be read by
// others as soon as the call returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Write refuses an empty or blank value, so putting a key without a value is an operation of its
// own.
enum class Op { Read, Write, WriteEmpty };

// One row of the table: the file before, one operation, and the result. A Read row is checked
// against expectedRead and against the file's old content, so its after stays nullopt. A write row
// is checked against expectedOk and after; where the write is refused, after repeats before.
struct IniCase {
    const char* name;
    std::optional<QByteArray> before; // file content before, nullopt: no file
    Op op;
    QString section;
    QString key;
    QString value;                   // Write: the value; Read: the default
    QString expectedRead;            // Read: the answer
    bool expectedOk;                 // Write: the answer
    std::optional<QByteArray> after; // file content after (Read cases: unchanged)
};

// Longer than the 99 characters a read returns. It has to stand above kCases, because objects at
// namespace scope in one file are initialised in order of definition and the table copies from it.
const QString k150 = QString(150, QLatin1Char('x'));

// Holds what a careless rewrite would lose or misplace: comments before and inside a section, a
// blank line between sections, and a section name that is the beginning of another, so names must
// be compared whole.
const QByteArray kMixed = "; Einstellungen\r\n"
                          "[BackUp]\r\n"
                          "AnzahlBackUp=3\r\n"
                          "; letzte Sicherung\r\n"
                          "LastBackUp=2\r\n"
                          "\r\n"
                          "[BackUp1]\r\n"
                          "Datum=01.02.2024\r\n";

// The 99-character limit belongs to reading alone: of 150 characters a read returns the first 99,
// while a write stores all 150. A new key goes after the last key of its section and before the
// blank line that follows, so Pfad lands below LastBackUp=2 and not next to [BackUp1]. Replacing a
// value keeps the key's spelling in the file: writing "lastbackup" still leaves "LastBackUp=3". A
// file in UTF-8 with LF line ends whose text fits 1252 comes out in 1252 with CRLF, even on lines
// the write did not concern.
const IniCase kCases[] = {
    // Reading.
    {"missing file gives the default", std::nullopt, Op::Read, "A", "k", "vorgabe", "vorgabe", true,
     std::nullopt},
    {"150 characters are cut to 99", "[A]\r\nk=" + k150.toLatin1() + "\r\n", Op::Read, "A", "k", "",
     k150.left(99), true, std::nullopt},
    {"a long default is cut too", "[A]\r\n", Op::Read, "A", "k", k150, k150.left(99), true, std::nullopt},
    {"section and key ignore case", kMixed, Op::Read, "backup", "ANZAHLBACKUP", "", "3", true, std::nullopt},
    {"missing section gives the default", kMixed, Op::Read, "BackUp9", "Datum", "", "", true, std::nullopt},
    {"missing key gives the default", kMixed, Op::Read, "BackUp1", "Zeit", "0", "0", true, std::nullopt},
    {"key of another section is not found", kMixed, Op::Read, "BackUp1", "LastBackUp", "", "", true,
     std::nullopt},
    {"blanks around names and values, quotes dropped", "  [ A ]  \r\n  Name  =  \"Max Muster\"  \r\n",
     Op::Read, "A", "name", "", "Max Muster", true, std::nullopt},
    {"comment line is no key", "[A]\r\n;k=1\r\n", Op::Read, "A", ";k", "-", "-", true, std::nullopt},
    {"first of two keys counts", "[A]\r\nk=1\r\nK=2\r\n", Op::Read, "A", "k", "", "1", true, std::nullopt},
    {"first of two sections counts", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", Op::Read, "A", "k", "", "1", true,
     std::nullopt},
    {"key before any section is not found", "k=1\r\n[A]\r\n", Op::Read, "A", "k", "", "", true, std::nullopt},
    {"umlauts and euro in Windows-1252",
     "[MitglFreiFeldLabel]\r\nFeld1=Gr\xFC\xDF"
     "e \x80\r\n",
     Op::Read, "MitglFreiFeldLabel", "Feld1", "", "Grüße €", true, std::nullopt},
    {"UTF-8 is tolerated",
     "[A]\r\nk=Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC\r\n",
     Op::Read, "A", "k", "", "Grüße €", true, std::nullopt},
    {"UTF-8 with byte-order mark", "\xEF\xBB\xBF[A]\r\nk=\xC3\xA4\r\n", Op::Read, "a", "K", "", "ä", true,
     std::nullopt},
    {"LF line ends are read", "[A]\nk=1\nl=2", Op::Read, "A", "l", "", "2", true, std::nullopt},

    // Writing.
    {"write creates file and section", std::nullopt, Op::Write, "Druckrand", "LINKS", "2,0", "", true,
     "[Druckrand]\r\nLINKS=2,0\r\n"},
    {"write replaces only its key, keeps comments and other lines", kMixed, Op::Write, "BACKUP", "lastbackup",
     "3", "", true,
     "; Einstellungen\r\n[BackUp]\r\nAnzahlBackUp=3\r\n; letzte "
     "Sicherung\r\nLastBackUp=3\r\n\r\n[BackUp1]\r\n"
     "Datum=01.02.2024\r\n"},
    {"new key goes to the end of its section", kMixed, Op::Write, "BackUp", "Pfad", "C:\\MV", "", true,
     "; Einstellungen\r\n[BackUp]\r\nAnzahlBackUp=3\r\n; letzte "
     "Sicherung\r\nLastBackUp=2\r\nPfad=C:\\MV\r\n\r\n"
     "[BackUp1]\r\nDatum=01.02.2024\r\n"},
    {"new section goes to the end after a blank line", "[A]\r\nk=1", Op::Write, "B", "x", "y", "", true,
     "[A]\r\nk=1\r\n\r\n[B]\r\nx=y\r\n"},
    {"empty value is not written", kMixed, Op::Write, "BackUp", "AnzahlBackUp", "", "", false, kMixed},
    {"blank value is not written", kMixed, Op::Write, "BackUp", "Neu", "   ", "", false, kMixed},
    {"empty value creates no file", std::nullopt, Op::Write, "A", "k", "", "", false, std::nullopt},
    {"empty section is refused", std::nullopt, Op::Write, "", "k", "1", "", false, std::nullopt},
    {"empty key is refused", kMixed, Op::Write, "BackUp", " ", "1", "", false, kMixed},
    {"line break in a value is refused", kMixed, Op::Write, "BackUp", "k", "a\r\n[X]", "", false, kMixed},
    {"'=' in a key is refused", kMixed, Op::Write, "BackUp", "a=b", "1", "", false, kMixed},
    {"a section name outside 1252 is refused", kMixed, Op::Write, "Łódź", "k", "1", "", false, kMixed},
    {"writeEmpty puts the key with no value", kMixed, Op::WriteEmpty, "BackUp1", "Zeit", "", "", true,
     "; Einstellungen\r\n[BackUp]\r\nAnzahlBackUp=3\r\n; letzte "
     "Sicherung\r\nLastBackUp=2\r\n\r\n[BackUp1]\r\n"
     "Datum=01.02.2024\r\nZeit=\r\n"},
    {"writeEmpty clears an existing value", "[A]\r\nk=1\r\n", Op::WriteEmpty, "a", "K", "", "", true,
     "[A]\r\nk=\r\n"},
    {"umlauts and euro are written in 1252", std::nullopt, Op::Write, "MitglBetragLabel", "Betrag1",
     "Gebühr €", "", true, "[MitglBetragLabel]\r\nBetrag1=Geb\xFChr \x80\r\n"},
    {"a UTF-8 file is written back in 1252 with CRLF", "[A]\nk=\xC3\x84\n", Op::Write, "A", "l", "1", "",
     true, "[A]\r\nk=\xC4\r\nl=1\r\n"},
    {"a value of more than 99 characters is written whole", "[A]\r\n", Op::Write, "A", "k", k150, "", true,
     "[A]\r\nk=" + k150.toLatin1() + "\r\n"},
};

} // namespace

TEST(IniFile, Cases) {
    for (const IniCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so a file written by one case cannot serve as the missing
        // file of the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("MV.INI"));
        // Without content no file is created at all, which is different from creating an empty
        // one.
        if (c.before)
            writeBytes(path, *c.before);
        IniFile ini(path);
        switch (c.op) {
        case Op::Read:
            EXPECT_EQ(ini.read(c.section, c.key, c.value), c.expectedRead);
            // Reading must neither create a missing file nor normalise an existing one, for
            // instance its line ends or encoding.
            EXPECT_EQ(fileBytes(path), c.before);
            break;
        case Op::Write:
        case Op::WriteEmpty: {
            const bool ok =
                c.op == Op::Write ? ini.write(c.section, c.key, c.value) : ini.writeEmpty(c.section, c.key);
            EXPECT_EQ(ok, c.expectedOk);
            // The error text is empty exactly when the write succeeded, so each refusal has to
            // leave a message.
            EXPECT_EQ(ini.errorString().isEmpty(), c.expectedOk) << ini.errorString().toStdString();
            // For a refused write this proves that the file kept its bytes, or that none was
            // created.
            EXPECT_EQ(fileBytes(path), c.after);
            break;
        }
        }
    }
}

TEST(IniFile, WrittenValuesReadBack) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("urk.ini")));
    ASSERT_TRUE(ini.write(u"Urkunde1", u"Name1", u"Jürgen Weiß"));
    ASSERT_TRUE(ini.writeEmpty(u"Urkunde1", u"Name2"));
    EXPECT_EQ(ini.read(u"URKUNDE1", u"name1"), QStringLiteral("Jürgen Weiß"));
    // A key written empty is present with the empty value, not missing.
    EXPECT_EQ(ini.value(u"Urkunde1", u"Name2"), std::optional<QString>(QString()));
    // The default stands in for a missing key only. Name2 exists with nothing after the '=', so
    // the answer is empty and not "vorgabe".
    EXPECT_EQ(ini.read(u"Urkunde1", u"Name2", QStringLiteral("vorgabe")), QString());
    EXPECT_EQ(ini.value(u"Urkunde1", u"Name3"), std::nullopt);
}

TEST(IniFile, SectionsAndKeysInFileOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mv.ini"));
    // The content carries a repeated key, a commented-out key and a repeated section, the repeats
    // differing in case.
    writeBytes(
        path,
        "[BackUp]\r\nAnzahlBackUp=3\r\n;x=1\r\nanzahlbackup=4\r\nLastBackUp=1\r\n[BackUp1]\r\nDatum=1\r\n"
        "[backup]\r\nSpaet=1\r\n");
    IniFile ini(path);
    // The later [backup] is not listed again; the spelling of the first occurrence is the one
    // reported.
    EXPECT_EQ(ini.sections(), QStringList({"BackUp", "BackUp1"}));
    // "anzahlbackup" is dropped as a repeat and ";x" as a comment. "Spaet" is missing because only
    // the first of two equal sections counts, just as in reading.
    EXPECT_EQ(ini.keys(u"BACKUP"), QStringList({"AnzahlBackUp", "LastBackUp"}));
    EXPECT_EQ(ini.keys(u"fehlt"), QStringList());
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("fehlt.ini"))).sections(), QStringList());
}

TEST(IniFile, FileNameIgnoresCase) {
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("mv.ini")), "[BackUp]\r\nAnzahlBackUp=3\r\n");
    // Opened in another spelling than the one on disk. Where the file system tells case apart, the
    // class itself has to find the existing file.
    IniFile ini(dir.filePath(QStringLiteral("MV.INI")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.read(u"BackUp", u"AnzahlBackUp"), QStringLiteral("3"));
    ASSERT_TRUE(ini.write(u"BackUp", u"AnzahlBackUp", u"5"));
    // The existing file was changed; no second file in another spelling appeared.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"mv.ini"}));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("mv.ini"))),
              QByteArray("[BackUp]\r\nAnzahlBackUp=5\r\n"));
}

// A write creates a missing file but not a missing folder: it returns false with a message, and no
// file exists afterwards.
TEST(IniFile, WriteIntoMissingFolderFailsWithMessage) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("fehlt/print_rnd.ini")));
    EXPECT_FALSE(ini.write(u"Druckrand", u"LINKS", u"2,0"));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.exists());
}

namespace {

// A log as the backup keeps it, once in 1252, once in UTF-8 with a character 1252 lacks (written by
// another editor): every key of it must survive a write of any other key.
const QByteArray kLog1252 = "[BackUp]\r\nLastBackUp=2\r\n\r\n[BackUp2]\r\nBackUpGrund=Pr\xFC"
                            "fung\r\n";
// The arrow before "Kasse" has no byte in 1252, so converting this file on a write would damage a
// key the write has nothing to do with.
const QByteArray kLogUtf8 = "[BackUp]\r\nLastBackUp=2\r\n\r\n[BackUp2]\r\nBackUpGrund=Pr\xC3\xBC"
                            "fung \xE2\x86\x92 Kasse\r\n";

// A case writes one value into a new section. readBack differs from value where characters were
// replaced, and replaced names only the first of them, even if several were lost.
struct ForeignCase {
    const char* name;
    QByteArray before;
    QString value; // written to [BackUp1] BackUpGrund
    QString readBack;
    QString replaced; // the character the notice names, empty: no notice
    QByteArray after;
};

// In "Łódź 🎯" the Ł, the ź and the emoji each become one '?', while ó has the byte 0xF3, which
// gives "?ód? ?" and a notice about Ł. The file's encoding does not widen what a value may hold:
// in the last case the arrow is replaced although the UTF-8 file already contains one. An encoding
// that has to stay UTF-8 shows in the "ü" of "Prüfung", written as two bytes there.
const ForeignCase kForeign[] = {
    {"a value outside 1252 is written with '?'", kLog1252, "Łódź 🎯", "?ód? ?", "Ł",
     kLog1252 + "\r\n[BackUp1]\r\nBackUpGrund=?\xF3" + "d? ?\r\n"},
    {"a UTF-8 file with a character outside 1252 stays UTF-8", kLogUtf8, "Jahresabschluss", "Jahresabschluss",
     "", kLogUtf8 + "\r\n[BackUp1]\r\nBackUpGrund=Jahresabschluss\r\n"},
    {"its byte-order mark stays too", "\xEF\xBB\xBF" + kLogUtf8, "Prüfung", "Prüfung", "",
     "\xEF\xBB\xBF" + kLogUtf8 + "\r\n[BackUp1]\r\nBackUpGrund=Pr\xC3\xBC" + "fung\r\n"},
    {"both at once", kLogUtf8, "→", "?", "→", kLogUtf8 + "\r\n[BackUp1]\r\nBackUpGrund=?\r\n"},
};

} // namespace

TEST(IniFile, ACharacterOutside1252CostsOnlyThatCharacter) {
    for (const ForeignCase& c : kForeign) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("MV.INI"));
        writeBytes(path, c.before);
        IniFile ini(path);
        // Read before the first write, as the reference for a key that neither write touches.
        const QString otherBefore = ini.read(u"BackUp2", u"BackUpGrund");

        ASSERT_TRUE(ini.write(u"BackUp1", u"BackUpGrund", c.value)) << ini.errorString().toStdString();
        // A replaced character is no failure: the write returns true, the error stays empty and
        // only the notice reports the loss.
        EXPECT_EQ(ini.errorString(), QString());
        EXPECT_EQ(ini.noticeString(), c.replaced.isEmpty()
                                          ? QString()
                                          : "Das Zeichen \"" + c.replaced + "\" kann in der Datei \"" + path +
                                                "\" nicht gespeichert werden und wurde durch \"?\" ersetzt.");
        EXPECT_EQ(fileBytes(path), c.after);
        EXPECT_EQ(ini.read(u"BackUp1", u"BackUpGrund"), c.readBack);
        EXPECT_EQ(ini.read(u"BackUp2", u"BackUpGrund"), otherBefore);

        // The next write goes through as well and carries no notice of the one before.
        ASSERT_TRUE(ini.write(u"BackUp", u"LastBackUp", u"1"));
        EXPECT_EQ(ini.noticeString(), QString());
        EXPECT_EQ(ini.read(u"BackUp", u"LastBackUp"), QStringLiteral("1"));
        EXPECT_EQ(ini.read(u"BackUp1", u"BackUpGrund"), c.readBack);
        EXPECT_EQ(ini.read(u"BackUp2", u"BackUpGrund"), otherBefore);
    }
}

TEST(IniFile, SeveralKeysLandTogetherWhenTheStagedFileIsCommitted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MV.INI"));
    writeBytes(path, kLog1252);
    IniFile ini(path);
    // One entry changes an existing key and two build a new section, in the order given here. An
    // empty value is accepted in an entry and written as "BackUpGrund=", whereas the single-key
    // write refuses it.
    const QList<IniFile::Entry> log = {{"BackUp", "LastBackUp", "3"},
                                       {"BackUp3", "BackUpPfad", "/daten/Backup3"},
                                       {"BackUp3", "BackUpGrund", ""}};
    {
        // The inner scope destroys the staged object without a commit, which must discard the
        // prepared content.
        IniFile::Staged staged = ini.stage(log);
        ASSERT_TRUE(staged.isValid()) << ini.errorString().toStdString();
        // Staged only: the file is as it was.
        EXPECT_EQ(fileBytes(path), kLog1252);
        EXPECT_EQ(ini.read(u"BackUp", u"LastBackUp"), QStringLiteral("2"));
    }
    // Dropped without commit: nothing changed, nothing left behind.
    EXPECT_EQ(fileBytes(path), kLog1252);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"MV.INI"}));

    // Staging the same list again works after the first one was dropped. The content reaches the
    // real file only with commit, all three keys at once.
    IniFile::Staged staged = ini.stage(log);
    // Errors of putting the file in place are asked from the staged object, errors of preparing it
    // from the IniFile.
    ASSERT_TRUE(staged.commit()) << staged.errorString().toStdString();
    EXPECT_FALSE(staged.commit()); // a second commit has nothing to put in place
    EXPECT_EQ(fileBytes(path), QByteArray("[BackUp]\r\nLastBackUp=3\r\n\r\n[BackUp2]\r\nBackUpGrund=Pr\xFC"
                                          "fung\r\n\r\n[BackUp3]\r\nBackUpPfad=/daten/Backup3\r\n"
                                          "BackUpGrund=\r\n"));
    EXPECT_EQ(ini.read(u"BackUp", u"LastBackUp"), QStringLiteral("3"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"MV.INI"}));

    // One refused entry refuses them all, and nothing is staged.
    const QByteArray now = fileBytes(path).value();
    // The first entry alone would be valid; the '=' in the second key rejects the whole list, so
    // LastBackUp stays 3.
    IniFile::Staged refused = ini.stage({{"BackUp", "LastBackUp", "1"}, {"BackUp", "a=b", "1"}});
    EXPECT_FALSE(refused.isValid());
    EXPECT_EQ(ini.errorString(), QStringLiteral("Ungültiger Schlüsselname \"a=b\"."));
    // Writing a list directly follows the same all-or-nothing rule as staging it.
    EXPECT_FALSE(ini.write({{"BackUp", "LastBackUp", "1"}, {"BackUp", "a=b", "1"}}));
    EXPECT_EQ(fileBytes(path), now);
}
