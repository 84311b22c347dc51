// The year ends: "Reorganisieren" rebuilds the area after its own backup; then the secretary ends
// the program with the toolbar's "Beenden" while a typed change waits in the dues rates: the
// program asks to save it, Yes stores it, and the run ends.
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"

#include <QTableView>

ROAD_STEP(90, "reorganisation, Beenden with a typed change open") {
    const QString members = road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl"));

    // "Datenbank" > "Datenbank-Dienstprogramme" > "Reorganisieren".
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Datenbank-Dienstprogramme"),
                           QStringLiteral("Reorganisieren")}));
    QWidget* reorg = road.form(QStringLiteral("a1_form"));
    ASSERT_NE(reorg, nullptr);
    road.dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    road.dialogs.expectMessage(QStringLiteral("Reorganistaion durchgeführt."), QStringLiteral("Hinweis"));
    road.click(reorg, QStringLiteral("Command1"));
    road.dialogs.verifyAllConsumed();
    road.click(reorg, QStringLiteral("cmd_exit1"));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl")), members);
    EXPECT_EQ(
        road.areaValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                      "'mitgl__%'")) != QStringLiteral("0"),
        true);

    // A typed change in "Beitragssatz", then "Beenden": the save question, answered Yes.
    ASSERT_TRUE(road.menu({QStringLiteral("Beitrag"), QStringLiteral("Beitragssatz")}));
    QWidget* rates = road.form(QStringLiteral("frm_edit_beitrag"));
    ASSERT_NE(rates, nullptr);
    auto* list = road.child<QTableView>(rates, QStringLiteral("List1"));
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(list->model()->index(1, 0));
    road.settle();
    road.type(rates, QStringLiteral("txt_beitrag"), QStringLiteral("65,00"));
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    const int code = road.runEventLoop([&road] { road.toolbar(QStringLiteral("Beenden")); });
    EXPECT_EQ(code, 0);
    road.dialogs.verifyAllConsumed();
    EXPECT_TRUE(road.app().ended());
    road.stop();
    EXPECT_EQ(road.area(QStringLiteral("SELECT bezeichn, betrag FROM beitrag ORDER BY id")),
              (QStringList{QStringLiteral("Erwachsene|1200000"), QStringLiteral("Jugend|650000")}));
}
