// The club's own row through "Daten" > "Verein": the area has no club yet, so the form starts it.
// Its district and circle lists are empty; the first opens the table box on its table, where the
// district and the circle are added, and the club is saved with both. From here on a new member
// becomes a member of this club.
#include "roads/readers.h"
#include "roads/table_box.h"

#include "forms/controls.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Shows the page of the club form whose tab reads `caption`, by a click on its tab.
void showPage(road::Road& road, QWidget* form, const QString& caption) {
    auto* pages = road.child<QTabWidget>(form, QStringLiteral("pgf1"));
    if (!pages)
        return;
    for (int i = 0; i < pages->count(); ++i)
        if (QString(pages->tabText(i)).remove(u'&') == caption) {
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            road.settle();
            EXPECT_EQ(pages->currentIndex(), i);
            return;
        }
    ADD_FAILURE() << "the club form has no page " << caption.toStdString();
}

// Chooses the entry of the club form's list `name` that starts with `text`, as a user does: the
// list opened (it reads its table again), the entry clicked.
void chooseEntry(road::Road& road, QWidget* form, const QString& name, const QString& text) {
    auto* list = road.child<forms::cbo>(form, name);
    if (!list)
        return;
    list->showPopup();
    list->hidePopup();
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text)) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            road.settle();
            return;
        }
    ADD_FAILURE() << name.toStdString() << " offers no " << text.toStdString();
}

} // namespace

ROAD_STEP(25, "the club's own row") {
    ASSERT_TRUE(road.menu({QStringLiteral("Daten"), QStringLiteral("Verein")}));
    QWidget* club = road.form(QStringLiteral("frm_edit"));
    ASSERT_NE(club, nullptr);
    road.type(club, QStringLiteral("txt_venr"), QStringLiteral("1234"));
    road.type(club, QStringLiteral("txt_kurzbez2"), QStringLiteral("SV Holzhausen"));
    road.type(club, QStringLiteral("txt_langbez"), QStringLiteral("Schützenverein Holzhausen 1902 e.V."));
    road.type(club, QStringLiteral("txt_vereinsort"), QStringLiteral("Holzhausen"));
    showPage(road, club, QStringLiteral("Gründung"));
    road.type(club, QStringLiteral("txt_gruend1"), QStringLiteral("1902"));

    // The district list is empty: it names its table, and Yes opens the table box on it.
    showPage(road, club, QStringLiteral("Sonstiges"));
    road.dialogs
        .expectMessage(
            QStringLiteral(
                "Die Tabelle Bezirke enthält noch keine Einträge.\n\nJetzt in der Tabellenbox öffnen?"),
            QStringLiteral("Hinweis"), ui::Answer::Yes)
        .withButtons(ui::Buttons::YesNo);
    road.child<forms::cbo>(club, QStringLiteral("cbo_sb"))->showPopup();
    road.settle();
    road.dialogs.verifyAllConsumed();
    QWidget* box = road.form(QStringLiteral("frm_tblbox"));
    ASSERT_NE(box, nullptr);
    road::enter(
        road, box,
        {nullptr, "frm_as_sb", "frm_as_sb_edit", false, {{"sb", "3"}, {"sbbez", "Mittelhessen"}}, {}});
    road::enter(road, box,
                {"cmd_frm_as_sk",
                 "frm_as_sk",
                 "frm_as_sk_edit",
                 false,
                 {{"sk", "31"}, {"skbez", "Kreis Marburg"}},
                 {{"sb", "3"}}});
    if (testing::Test::HasFailure())
        return;
    road.closeWindow(box);
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT sk.sk, sk.skbez, sb.sb, sb.sbbez FROM sk JOIN sb ON sb.sb = sk.sb")),
        QStringList{QStringLiteral("31|Kreis Marburg|3|Mittelhessen")});

    // Back in the club form, the lists read their tables again; the club is saved with both.
    club = road.form(QStringLiteral("frm_edit"));
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(road.child<QLineEdit>(club, QStringLiteral("txt_kurzbez2"))->text(),
              QStringLiteral("SV Holzhausen"));
    chooseEntry(road, club, QStringLiteral("cbo_sb"), QStringLiteral("Mittelhessen"));
    chooseEntry(road, club, QStringLiteral("cbo_sk"), QStringLiteral("Kreis Marburg"));
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    road.click(club, QStringLiteral("cmdSave"));
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT venr, kurzbez2, langbez, vereinsort, gruend1, sb, sk FROM ve")),
        QStringList{QStringLiteral("1234|SV Holzhausen|Schützenverein Holzhausen 1902 e.V.|Holzhausen|"
                                   "1902|3|31")});
    ASSERT_TRUE(road.toolbar(QStringLiteral("Schließen")));
    EXPECT_EQ(road.form(QStringLiteral("frm_edit")), nullptr);
    road.memo[QStringLiteral("club")] = QStringLiteral("1234");
}
