// Half a year later the association sends the second club's newer package: the secretary opens
// that area, synchronises it through "Datenbank" > "Datenabgleich", reads the protocol and goes
// back to the club's own area.
#include "roads/club_package.h"
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"

#include <QDir>

ROAD_STEP(86, "the second area synchronised with the association's later package") {
    road.activateArea(4711, QStringLiteral("SG Nord"));
    road.dialogs.verifyAllConsumed();
    ASSERT_EQ(road.app().venr, QStringLiteral("4711"));
    const QString before = road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl"));

    // The later package: one member renamed and moved, one no longer listed, one new; a club of
    // the directory renamed; the competition year 2027.
    xtest::TestPackage package = road::secondClubPackage(2027);
    QStringList& members = package.lines(QStringLiteral("mitgl"));
    const int renamed = int(members.indexOf(members.filter(QStringLiteral("KQ1000000002;")).value(0)));
    ASSERT_GT(renamed, 0);
    members[renamed]
        .replace(QStringLiteral(";Schütz2;"), QStringLiteral(";Schütze;"))
        .replace(QStringLiteral(";10115;Berlin;"), QStringLiteral(";80331;München;"));
    members.removeAt(members.indexOf(members.filter(QStringLiteral("KQ1000000040;")).value(0)));
    members << QStringLiteral(
        "KQ2000000001;Frau;Neumann;Nele;Am Bach 1;D;10115;Berlin;;;07.07.2007;W;01.01.2027;D;;"
        "01.01.2027;;;1;Berlin;NMN;NL");
    package.lines(QStringLiteral("mitglve")) << QStringLiteral("KQ2000000001;4711;01.01.2027;;A;T;F");
    package.lines(QStringLiteral("lvve"))[2].replace(QStringLiteral("Schützengilde Nord 1850"),
                                                     QStringLiteral("Schützengilde Nord 1850 e.V."));
    package.lines(QStringLiteral("exp_info"))[1] = QStringLiteral("4711;2027;15.01.2027");
    const QString zip = road.homeFile(QStringLiteral("Post/Neu/4711_MITGLIEDER.ZIP"));
    QDir().mkpath(road.homeFile(QStringLiteral("Post/Neu")));
    ASSERT_TRUE(package.write(zip));

    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Datenabgleich")}));
    QWidget* form = road.form(QStringLiteral("frm_abgleich"));
    ASSERT_NE(form, nullptr);
    road.dialogs.expectOpenFile(QStringLiteral("Mitglieder"), zip);
    road.click(form, QStringLiteral("getFile"));
    road.dialogs.expectMessage(QStringLiteral("Abgleich beendet"), QStringLiteral("Datenabgleich"));
    const int shown = int(road.shownFiles.size());
    road.click(form, QStringLiteral("cmdAbgleich"));
    road.dialogs.verifyAllConsumed();
    road.click(form, QStringLiteral("cmdClose"));

    // The package's changes in the area; the member it no longer lists stays.
    EXPECT_EQ(road.area(QStringLiteral("SELECT fname, plz, ort FROM mitgl WHERE mkqnr = 'KQ1000000002'")),
              QStringList{"Schütze|80331|München"});
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT fname FROM mitgl WHERE mkqnr IN ('KQ1000000040', 'KQ2000000001') "
                                 "ORDER BY mkqnr")),
        (QStringList{"Schütz40", "Neumann"}));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl")),
              QString::number(before.toInt() + 1));
    EXPECT_EQ(road.area(QStringLiteral("SELECT langbez FROM lvve WHERE venr = '1001'")),
              QStringList{"Schützengilde Nord 1850 e.V."});
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_wkjahr FROM user WHERE o_bid = 4711")),
              QStringList{"2027"});
    EXPECT_EQ(road.app().nwkjahr, 2027);

    // The protocol: every finding, as the PDF in the area's list folder shows it.
    const QStringList lines =
        road::readers::sqlRows(road.homeFile(QStringLiteral("tblsys/tblsys.db")),
                               QStringLiteral("SELECT mkqnr, ptext FROM tbl_prot ORDER BY rowid"));
    EXPECT_EQ(lines.filter(QStringLiteral("KQ1000000002|")),
              (QStringList{"KQ1000000002|Schreibweise von Name...: Schütz2" + QString(38, u' ') + "/Schütze",
                           "KQ1000000002|Unterschiedlicher Ort...: D   10115 Berlin" + QString(24, u' ') +
                               "/D   80331 München",
                           // The membership the area marked as left is the association's again.
                           "KQ1000000002|1001 - Geänderte Mitgliedschaft."}));
    EXPECT_TRUE(lines.contains(QStringLiteral("KQ2000000001|Mitglied wird hinzugefügt.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("KQ2000000001|4711 - Neue Mitgliedschaft.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("KQ1000000040|Mitglied nicht in ZORV-Datenbestand gefunden.")));
    ASSERT_EQ(int(road.shownFiles.size()), shown + 1);
    const QString pdf = road.shownFiles.back();
    EXPECT_EQ(QDir::cleanPath(pdf),
              QDir::cleanPath(road.dataFolder() + QStringLiteral("/Listen/abgl_prot.pdf")));
    const QString text = road::readers::pdfText(pdf);
    for (const char* shownText :
         {"Abgleichprotokoll - Echtlauf", "Schütze", "Neumann", "Mitglied wird hinzugefügt."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shownText))) << shownText;

    // Back to the club's own area, with its login.
    road.activateArea(9999, QStringLiteral("SV Tell Holzhausen"), QStringLiteral("Kassiererin"),
                      QStringLiteral("Schützen1"));
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));
}
