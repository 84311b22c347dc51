// The secretary also keeps the members of a second club: a new area for it is filled from the data
// package the association sent, and every row is as the package says. Then the club's own area is
// opened again.
#include "roads/club_package.h"
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"

#include <QDir>

namespace {

// The package's date dd.mm.yyyy as the area stores it.
QString iso(const QString& german) {
    return german.isEmpty() ? QStringLiteral("NULL")
                            : german.mid(6, 4) + u'-' + german.mid(3, 2) + u'-' + german.left(2);
}

} // namespace

ROAD_STEP(85, "a second area first-imported from the association's data package") {
    // "Datenbank" > "Bereich bearbeiten" > "Bereich anlegen": area 4711 of the club 4711.
    ASSERT_NO_FATAL_FAILURE(road.addClubArea(4711, QStringLiteral("SG Nord"), QStringLiteral("4711")));

    // The association's package of the club: its members with memberships and sub-rows, the club
    // directory and the reference tables.
    xtest::TestPackage package = road::secondClubPackage(2026);
    const QString zip = road.homeFile(QStringLiteral("Post/4711_MITGLIEDER.ZIP"));
    QDir().mkpath(road.homeFile(QStringLiteral("Post")));
    ASSERT_TRUE(package.write(zip));

    // "Datenbank" > "Datenübernahme" > "Bestandsdaten (Landesverband) einlesen".
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Datenübernahme"),
                           QStringLiteral("Bestandsdaten (Landesverband) einlesen")}));
    QWidget* import = road.form(QStringLiteral("frm_import"));
    ASSERT_NE(import, nullptr);
    road.dialogs.expectOpenFile(QStringLiteral("Öffnen"), zip);
    road.click(import, QStringLiteral("getFile"));
    road.dialogs.expectMessage(QStringLiteral("Daten importiert."), QStringLiteral("Import"));
    road.click(import, QStringLiteral("cmdDo"));
    road.dialogs.verifyAllConsumed();
    road.click(import, QStringLiteral("cmdClose"));

    // Every data line is a row of its table.
    for (const QString& t : package.tables()) {
        if (t == QStringLiteral("exp_info"))
            continue;
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)),
                  QString::number(package.lines(t).size() - 1));
    }
    // The members in the package's order, with its names, sex (in capitals) and birth dates.
    QStringList members, memberships;
    for (const QString& line : package.lines(QStringLiteral("mitgl")).mid(1)) {
        const QStringList f = line.split(u';');
        members << QStringList{f[0], f[2], f[3], f[11].toUpper(), iso(f[10])}.join(u'|');
    }
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT mkqnr, fname, vname, geschlecht, geboren FROM mitgl ORDER BY mid")),
        members);
    for (const QString& line : package.lines(QStringLiteral("mitglve")).mid(1)) {
        const QStringList f = line.split(u';');
        memberships << QStringList{f[0], f[1], iso(f[2]), iso(f[3]), f[4]}.join(u'|');
    }
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT mkqnr, venr, eindat, coalesce(ausdat, 'NULL'), status FROM mitglve "
                                 "ORDER BY rowid")),
        memberships);
    EXPECT_EQ(road.area(QStringLiteral("SELECT venr, kurzbez2 FROM lvve ORDER BY rowid")),
              (QStringList{QStringLiteral("9999|Schützenverein Test"),
                           QStringLiteral("1001|Schützengilde Nord"), QStringLiteral("4711|Nordstern")}));
    EXPECT_EQ(road.area(QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM ve")),
              QStringList{QStringLiteral("4711|SG|Nordstern")});
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_wkjahr FROM user WHERE o_bid = 4711")),
              QStringList{"2026"});
    EXPECT_EQ(road.app().nwkjahr, 2026);

    // Back to the club's own area, with its login.
    road.activateArea(9999, QStringLiteral("SV Tell Holzhausen"), QStringLiteral("Kassiererin"),
                      QStringLiteral("Schützen1"));
    EXPECT_EQ(road.app().venr, QStringLiteral("1234"));
}
