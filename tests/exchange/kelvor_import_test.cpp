// The settings import from the predecessor's KELVOR.INI, called by name as the program wires it,
// and its two converters.
#include "common/AreaTest.h"

#include "app/procedures.h"
#include "app/user_table.h"
#include "common/ProgramWiring.h"
#include "exchange/kelvor_import.h"

#include <QDir>
#include <QFile>

namespace {

using exchange::GetVeNrFromHexValue;
using exchange::JaNeinToLogisch;

TEST(JaNeinToLogisch, TheLeadingNumberDecides) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},     {"-1", true},  {"2", true},   {" 3 Jahre", true}, {"+1", true},
        {"0.5", true},   {"0", false},  {"", false},   {"   ", false},     {"Ja", false},
        {"Nein", false}, {"-0", false}, {"x1", false}, {"0.0", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(JaNeinToLogisch(QString::fromLatin1(text)), expected) << '"' << text << '"';
}

TEST(GetVeNrFromHexValue, EachPairIsOneDigit) {
    const std::pair<const char*, const char*> cases[] = {
        {"30383135", "0815"},    // four pairs
        {"303831353", "0815"},   // a ninth character is ignored
        {"3038313539", "08159"}, // a longer number stays as it is
        {"3038", "0000"},        // two pairs are too few
        {"", "0000"},
        {"   ", "0000"},
        {"ZZ383135", "0000"}, // a pair that is no hexadecimal number gives no digit
        {"41383135", "0000"}, // nor does one that is no digit character
        {"3a383135", "0000"}, // "3a" is a colon: three digits remain
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(GetVeNrFromHexValue(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST(KelvorLocation, TheFileLiesAboveTheDatabaseFolder) {
    struct Case {
        const char* path;
        const char* file;
        const char* section;
    };
    const Case cases[] = {
        {"C:\\KELVOR\\DATEN07\\data.mdb", "C:/KELVOR/KELVOR.INI", "SYSEINSTELLUNG07"},
        {"/srv/kelvor/Daten12/data.mdb", "/srv/kelvor/KELVOR.INI", "SYSEINSTELLUNG12"},
        {"D:\\alt/DATEN3\\data.mdb", "D:/alt/KELVOR.INI", "SYSEINSTELLUNGN3"},
        {"DATEN07\\data.mdb", "", ""}, // no folder above the database's folder
        {"data.mdb", "", ""},
    };
    for (const Case& c : cases) {
        const auto where = exchange::kelvor_location(QString::fromLatin1(c.path));
        EXPECT_EQ(where.file, QString::fromLatin1(c.file)) << c.path;
        EXPECT_EQ(where.section, QString::fromLatin1(c.section)) << c.path;
    }
}

class KelvorImport : public vtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        vtest::wireProgram();
        if (!app::user_rows::tableExists(db())) {
            ASSERT_TRUE(app::user_rows::create(db()).ok());
        }
        sql("INSERT INTO main.user (o_bid, o_nutzer, o_venr, o_used, o_kqnr, o_bkopf, o_abgldat, o_plz, "
            "o_fibu) "
            "VALUES (4711, 'VE', '1234', 1, 1, 1, '2001-01-01', '83022', 2)");
        database = homeFile(QStringLiteral("KELVOR/DATEN07/data.mdb"));
        QDir().mkpath(homeFile(QStringLiteral("KELVOR/DATEN07")));
    }
    void writeIni(const QByteArray& text) {
        QFile f(homeFile(QStringLiteral("KELVOR/kelvor.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QVariant importSettings(const QString& path) {
        return app::Procedures::call(QStringLiteral("ImportFromKELVOR"), {path}).value_or(QVariant());
    }
    QStringList area() {
        return rows("SELECT o_nutzer, o_venr, o_kqnr, o_bkopf, o_abgldat, o_plz, o_fibu FROM main.user "
                    "WHERE o_bid = 4711");
    }
    QString database;
};

TEST_F(KelvorImport, TheSevenSettingsOfTheFoldersSectionGoIntoTheAreasRow) {
    writeIni("[SYSEINSTELLUNG06]\r\nNutzung=LV\r\n"
             "[SysEinstellung07]\r\nNutzung=KR\r\nNutzerNr=30383135\r\nKQMitgliedsNr=0\r\nBriefkopf=-1\r\n"
             "Abgleichdatum=15.03.2008\r\nStandardPLZ=745231\r\nFibuArt=3 (Einnahmen)\r\n");
    EXPECT_EQ(importSettings(database), QVariant(true));
    EXPECT_EQ(area(), QStringList{"KR|0815|0|1|2008-03-15|74523|3"});

    // With "\" as separators the same file is found; empty and unreadable values give their
    // empty forms, and a club number that cannot be read keeps the area's.
    writeIni(
        "[SYSEINSTELLUNG07]\r\nNutzung=VE\r\nNutzerNr=3038\r\nAbgleichdatum=31.02.2008\r\nFibuArt=keine\r\n");
    EXPECT_EQ(importSettings(QDir::toNativeSeparators(database).replace(u'/', u'\\')), QVariant(true));
    EXPECT_EQ(area(), QStringList{"VE|0815|0|0|||0"});
}

TEST_F(KelvorImport, WithoutItsFileOrSectionNothingChanges) {
    const QStringList before = area();
    struct Case {
        const char* what;
        QString path;
        QByteArray ini; // empty: no file
    };
    const Case cases[] = {
        {"an empty path", QString(), "[SYSEINSTELLUNG07]\r\nNutzung=KR\r\n"},
        {"no settings file", database, QByteArray()},
        {"no section of the folder", database, "[SYSEINSTELLUNG08]\r\nNutzung=KR\r\nNutzerNr=30383135\r\n"},
        {"no folder above the database", QStringLiteral("data.mdb"), "[SYSEINSTELLUNG07]\r\nNutzung=KR\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(homeFile(QStringLiteral("KELVOR/kelvor.ini")));
        if (!c.ini.isEmpty())
            writeIni(c.ini);
        EXPECT_EQ(importSettings(c.path), QVariant(false));
        EXPECT_EQ(area(), before);
    }
}

} // namespace
