// A club that kept its members with the predecessor program comes to the secretary: a new area for
// it is filled from the predecessor's databases (no menu leads there, so the import is called by
// its name), then its settings file is taken over. Then the club's own area is opened again.
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"
#include "app/procedures.h"
#include "datastore/OdbcConfigFixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

ROAD_STEP(88, "a club's old data taken over from the predecessor's databases") {
    vtest::OdbcConfig odbc;
    odbc.install();
    struct Restore {
        vtest::OdbcConfig& odbc;
        ~Restore() { odbc.restore(); }
    } restore{odbc};
    ASSERT_FALSE(odbc.sqliteDriver().isEmpty()) << "SQLite ODBC driver (libsqliteodbc) not installed";

    // "Datenbank" > "Bereich bearbeiten" > "Bereich anlegen": area 4713 of the club 0815.
    ASSERT_NO_FATAL_FAILURE(road.addClubArea(4713, QStringLiteral("SV Mühlbach"), QStringLiteral("0815")));

    // The predecessor's data database as the club brings it (the stand-in of its Access file).
    const QString database = road.homeFile(QStringLiteral("Altdaten/DATEN07/data.mdb"));
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(database, QStringLiteral("predecessor.sql")), QString());
    sqlite3* source = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &source), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(source, "UPDATE tblVersion SET DtaVersion = '02.12.0003'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(source);

    road.dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    const auto imported =
        app::Procedures::call(QStringLiteral("ImportFromAccess20"),
                              {QVariantMap{{QStringLiteral("txt_file"), database},
                                           {QStringLiteral("txt_prg_file"), database},
                                           {QStringLiteral("optBeitrag"), 1},
                                           {QStringLiteral("_importtyp"), QStringLiteral("M")},
                                           {QStringLiteral("driver"), odbc.sqliteDriver()}}});
    road.dialogs.verifyAllConsumed();
    ASSERT_TRUE(imported && imported->toBool());

    // The members with their numbers, dues and classes, read back from the area's file.
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT mid, mkqnr, fname, anrede, beitragid FROM mitgl ORDER BY mid")),
        (QStringList{"1|KQ0000000101|Müller|Herr|2", "2|UB-2|Schmidt|Frau|1",
                     "3|KQ0000000104|Wagner|Frau|NULL"}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT bid, bezeichn FROM beitrag ORDER BY id")),
              (QStringList{"1|Jugend", "2|Erwachsene"}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT mkqnr, akprim FROM mitglak WHERE wahlak = 1 ORDER BY mkqnr")),
              (QStringList{"KQ0000000101|4000M", "UB-2|9000B"}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT mkqnr FROM mitglve ORDER BY rowid")),
              (QStringList{"KQ0000000101", "KQ0000000104"}));
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_wkjahr FROM user WHERE o_bid = 4713")),
              QStringList{"2009"});
    EXPECT_EQ(road.global(QStringLiteral("SELECT b_name FROM ben WHERE o_bid = 4713 ORDER BY rowid"))
                  .contains("Kassier"),
              true);

    // The predecessor's settings file beside its data folders.
    QFile ini(road.homeFile(QStringLiteral("Altdaten/KELVOR.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SYSEINSTELLUNG07]\r\nNutzung=VE\r\nNutzerNr=30383135\r\nKQMitgliedsNr=1\r\nBriefkopf=0\r\n"
              "Abgleichdatum=15.03.2008\r\nStandardPLZ=74523\r\nFibuArt=1\r\n");
    ini.close();
    const auto settings = app::Procedures::call(QStringLiteral("ImportFromKELVOR"), {database});
    ASSERT_TRUE(settings && settings->toBool());
    EXPECT_EQ(
        road.global(QStringLiteral("SELECT o_nutzer, o_venr, o_kqnr, o_bkopf, o_abgldat, o_plz, o_fibu FROM "
                                   "user WHERE o_bid = 4713")),
        QStringList{"VE|0815|1|0|2008-03-15|74523|1"});

    // Back to the club's own area, with its login.
    road.activateArea(9999, QStringLiteral("SV Tell Holzhausen"), QStringLiteral("Kassiererin"),
                      QStringLiteral("Schützen1"));
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));
}
