// The entries for a competition: "Datenbank" > "Export" > "Meldungen zum Wettkampf" puts the
// entries toolbar and menu in place of the main ones; the members of one discipline and class
// are listed, taken over with their results and shown in the entries tree, a second entry of a
// member is refused with its reason, and "Schließen" brings the main mode back. A member whose
// memberships carry no home-club mark is refused with that reason.
#include "roads/member_editor.h"
#include "roads/readers.h"
#include "roads/road.h"

#include <QApplication>
#include <QComboBox>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kHinweis = QStringLiteral("Hinweis");

} // namespace

ROAD_STEP(76, "the entries for a competition") {
    ASSERT_TRUE(road.menu(
        {QStringLiteral("Datenbank"), QStringLiteral("Export"), QStringLiteral("Meldungen zum Wettkampf")}));
    road.settle();
    QWidget* form = road.form(QStringLiteral("frm_Daten"));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(road.menuEntry({QStringLiteral("An Dalvenor"), QStringLiteral("Neu")}), nullptr);

    // Air rifle, the class 20 of the members from 21 to 45, only the members of that class.
    road::choose(road, road.child<QComboBox>(form, QStringLiteral("lst_dz")),
                 QStringLiteral("1010  Luftgewehr"));
    auto* klasse = road.child<QComboBox>(form, QStringLiteral("lst_AK"));
    ASSERT_NE(klasse, nullptr);
    ASSERT_GE(klasse->findData(QStringLiteral("2000B")), 0);
    road::choose(road, klasse, klasse->itemText(klasse->findData(QStringLiteral("2000B"))));
    road.click(form, QStringLiteral("opt_Mitgl1"));
    road.settle();
    auto* list = road.child<QTreeWidget>(form, QStringLiteral("lst_mitgl"));
    ASSERT_NE(list, nullptr);
    QStringList listed;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        listed << list->topLevelItem(i)->text(0);
    const QStringList expected = road.area(QStringLiteral(
        "SELECT trim(m.fname) || ', ' || trim(m.vname) FROM mitgl m JOIN mitglak k ON k.mkqnr = "
        "m.mkqnr WHERE k.akprim = '2000B' AND k.wahlak = 1"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(expected.begin(), expected.end()));
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_TRUE(listed.indexOf(QStringLiteral("Adler, Anna")) <
                listed.indexOf(QStringLiteral("Berger, Bernd")));

    // Who has a home club: only they can be entered (the road's memberships carry no home-club
    // mark unless a step set one).
    const QStringList home = road.area(QStringLiteral(
        "SELECT trim(fname) || ', ' || trim(vname) FROM mitgl m WHERE EXISTS (SELECT 1 FROM mitglve v WHERE "
        "v.mkqnr = m.mkqnr AND v.stve = 1) AND EXISTS (SELECT 1 FROM mitglve v WHERE v.mkqnr = m.mkqnr AND "
        "v.venr = '1234')"));
    QStringList entered;
    bool refused = false;
    int result = 270;
    for (const QString& name : listed) {
        if (home.contains(name)) {
            road::takeOver(road, form, name, ++result);
            entered << name;
        } else if (!refused) {
            // No membership marked as home club: refused with its reason, nothing entered.
            road.dialogs.expectMessage(QStringLiteral("Stammverein konnte nicht gefunden werden."), kHinweis);
            road::takeOver(road, form, name, 287);
            road.dialogs.verifyAllConsumed();
            refused = true;
        }
    }
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT trim(fname) || ', ' || trim(vname) FROM wkmeldg ORDER BY rowid")),
        entered);
    if (!entered.isEmpty()) {
        EXPECT_EQ(
            road.areaValue(QStringLiteral("SELECT count(*) FROM wkmeldg WHERE dz_mldg = '1010' AND ak_mldg "
                                          "= '20' AND mldg_valid = 1 AND mldg_ve <> '' AND ebene = 4")),
            QString::number(entered.size()));
        EXPECT_EQ(
            road.areaValue(QStringLiteral("SELECT count(*) FROM wkausw w JOIN wkmeldg m ON w.auswid = "
                                          "rtrim(m.mldgid) || m.ak_mldg AND w.ergebnis_e = m.erge_mldg * "
                                          "10000")),
            QString::number(entered.size()));
        // The same member again: refused with its reason.
        road.dialogs.expectMessage(QStringLiteral("Schützen für Disziplin bereits erfasst."), kHinweis);
        road::takeOver(road, form, entered.first(), 299);
        road.dialogs.verifyAllConsumed();
    }
    // The tree as the secretary reads it: name, discipline and class, result, one per entry.
    auto* tree = road.child<QTreeWidget>(form, QStringLiteral("lst_mldg"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), entered.size());
    if (!entered.isEmpty()) {
        const QString first = tree->topLevelItem(0)->text(0);
        EXPECT_EQ(first.left(45).trimmed(), entered.first());
        EXPECT_EQ(first.mid(45, 10).trimmed(), QStringLiteral("1010.20"));
        EXPECT_EQ(first.mid(55, 6).trimmed(), QStringLiteral("271"));
    }
    EXPECT_TRUE(refused || entered.size() == listed.size());

    // Closing gives the main toolbar and menu back.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Schließen")));
    road.settle();
    EXPECT_EQ(road.form(QStringLiteral("frm_Daten")), nullptr);
    EXPECT_NE(road.menuEntry({QStringLiteral("Datenbank"), QStringLiteral("Export"),
                              QStringLiteral("Meldungen zum Wettkampf")}),
              nullptr);
}
