// readini and writeini: the 99-character cut, missing parts, and what is never written.
#include "FrameTest.h"

#include <QFile>

namespace {

// Works on one MV.INI in the folder of the test, written and read as raw bytes so that line ends
// can be compared exactly.
class Ini : public vtest::FrameTest {
protected:
    QString file() { return path("MV.INI"); }
    void write(const QByteArray& content) {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Gives an empty array if the file cannot be opened, so a missing file looks the same as an
    // empty one.
    QByteArray content() {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Ini, ReadCases) {
    // The value of Lang has 150 characters, of which readini returns the first 99.
    write("[BackUp]\r\nLastBackUp=3\r\nLang=" + QByteArray(150, 'a') + "\r\nLeer=\r\n");
    // Two kinds of nothing: a missing key or section in an existing file gives an empty string,
    // whereas a missing file or an empty argument gives no value at all.
    struct Case {
        const char *section, *key;
        QString file;
        std::optional<QString> expected;
    } cases[] = {
        {"BackUp", "LastBackUp", file(), "3"},
        {"backup", "LASTBACKUP", file(), "3"},
        {"BackUp", "Lang", file(), QString(99, 'a')},
        {"BackUp", "Leer", file(), ""},
        {"BackUp", "Fehlt", file(), ""},
        {"Fehlt", "LastBackUp", file(), ""},
        {"BackUp", "LastBackUp", path("mv.ini"), "3"}, // the file found ignoring case
        {"BackUp", "LastBackUp", path("fehlt.ini"), std::nullopt},
        {"", "LastBackUp", file(), std::nullopt},
        {"BackUp", "", file(), std::nullopt},
        {"BackUp", "LastBackUp", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app().readini(c.section, c.key, c.file), c.expected)
            << c.section << "/" << c.key << " " << c.file.toStdString();
}

TEST_F(Ini, WriteCreatesFileAndSectionAndKeepsOtherLines) {
    // The file does not exist yet, so this call creates it together with the section.
    EXPECT_TRUE(app().writeini("BackUp", "LastBackUp", "1", file()));
    EXPECT_EQ(content(), "[BackUp]\r\nLastBackUp=1\r\n");
    write("; Kommentar\r\n[BackUp]\r\nLastBackUp=1\r\n[Andere]\r\nx=y\r\n");
    // Found regardless of case, but the spelling already in the file is kept. The new section in
    // the next call goes to the end, after a blank line.
    EXPECT_TRUE(app().writeini("backup", "lastbackup", "2", file()));
    EXPECT_TRUE(app().writeini("MitglBetragLabel", "Betrag1", "Spende", file()));
    EXPECT_EQ(content(),
              "; Kommentar\r\n[BackUp]\r\nLastBackUp=2\r\n[Andere]\r\nx=y\r\n\r\n[MitglBetragLabel]\r\n"
              "Betrag1=Spende\r\n");
}

TEST_F(Ini, EmptyArgumentsWriteNothing) {
    write("[BackUp]\r\nLastBackUp=4\r\n");
    const QByteArray before = content();
    // An empty value is refused too, so writeini cannot be used to blank an entry.
    EXPECT_FALSE(app().writeini("BackUp", "LastBackUp", "", file()));
    EXPECT_FALSE(app().writeini("", "LastBackUp", "5", file()));
    EXPECT_FALSE(app().writeini("BackUp", "", "5", file()));
    EXPECT_FALSE(app().writeini("BackUp", "LastBackUp", "5", ""));
    EXPECT_EQ(content(), before);
    EXPECT_EQ(app().readini("BackUp", "LastBackUp", file()), "4");
}

} // namespace
