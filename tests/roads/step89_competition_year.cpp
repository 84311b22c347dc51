// Late in the year the club closes its competition year. No menu opens the year change; the form
// is opened by its name, as the program registers it, and its own menu bar runs it: every active
// member gets the age classes of the new year, and the protocol of the run is shown.
#include "roads/member_editor.h"
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"
#include "forms/report_direct.h"
#include "report/Document.h"
#include "ui/FormRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <map>

namespace {

// The class code of a member for the year, computed here from the area's class table: a class of
// the main group and no bow class, for the member's sex or both (the own sex first), whose ages
// hold the member's age in that year; the lowest class key wins.
QString classOf(road::Road& road, const QString& born, const QString& sex, int year) {
    const int age = year - born.left(4).toInt();
    const QStringList found = road.area(
        QStringLiteral(
            "SELECT ak FROM ak WHERE akgrp = '0' AND akbogen = '0' AND (akgesch = '%1' OR akgesch = 'B') "
            "AND akug <= %2 AND akog >= %2 ORDER BY akgesch = '%1' DESC, akprim LIMIT 1")
            .arg(sex.trimmed().toUpper())
            .arg(age));
    return found.isEmpty() ? QString() : found.first();
}

} // namespace

ROAD_STEP(89, "the competition year closed through the year change's menu bar") {
    // Josef Huber shoots in competitions: "Aktiver Schütze" on his competition page.
    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Huber"), QStringLiteral("Josef")));
    ASSERT_TRUE(
        road::memberPage(road, {QStringLiteral("Wettkampf"), QStringLiteral("Pass, Altersklasse...")}));
    auto* active = road.child<QCheckBox>(editor, QStringLiteral("chk_wk_aktiv"));
    ASSERT_NE(active, nullptr);
    active->setFocus(Qt::TabFocusReason);
    QTest::keyClick(active, Qt::Key_Space);
    road.settle();
    road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                               ui::Answer::Yes);
    road.click(editor, QStringLiteral("cmdSave"));
    road.dialogs.verifyAllConsumed();
    road.closeWindow(editor);
    road.settle();
    const QString josef =
        road.areaValue(QStringLiteral("SELECT mkqnr FROM mitgl WHERE fname = 'Huber' AND vname = 'Josef'"));
    ASSERT_EQ(road.area(QStringLiteral("SELECT wk_aktiv FROM mitglwk WHERE mkqnr = '%1'").arg(josef)),
              QStringList{"1"});

    const int oldYear = road.app().nwkjahr;
    const int newYear = oldYear + 1;
    QWidget* form = ui::FormRegistry::instance().doform(QStringLiteral("frm_wkj"));
    ASSERT_NE(form, nullptr);
    road.settle();
    auto* proposed = road.child<QLineEdit>(form, QStringLiteral("txt_NewWKJ"));
    ASSERT_NE(proposed, nullptr);
    EXPECT_EQ(proposed->text(), QString::number(newYear));
    // The league entries of the old season go.
    auto* leagues = road.child<QCheckBox>(form, QStringLiteral("optLiga"));
    ASSERT_NE(leagues, nullptr);
    leagues->setFocus(Qt::TabFocusReason);
    QTest::keyClick(leagues, Qt::Key_Space);
    ASSERT_TRUE(leagues->isChecked());

    road.dialogs.expectMessage(
        QStringLiteral("Soll das Wettkampfjahr %1 wirklich abgeschlossen werden?").arg(oldYear),
        QStringLiteral("Wechsel Wettkampfjahr"));
    road.dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    road.dialogs.expectMessage(
        QStringLiteral(
            "Wechsel des Wettkampfjahres erfolgreich abgeschlossen.\nBitte lesen Sie das Protokoll."),
        QStringLiteral("Wechsel Wettkampfjahr"));
    ASSERT_TRUE(road.menu({QStringLiteral("Wettkampfjahr"), QStringLiteral("Wettkampfjahr abschließen")}));
    road.settle();
    road.dialogs.verifyAllConsumed();

    // Every active member's main class of the new year, each with its class key.
    std::map<QString, QString> expected;
    for (const QString& row : road.area(QStringLiteral("SELECT mkqnr, geboren, geschlecht FROM mitgl WHERE "
                                                       "coalesce(austritt, '') = '' ORDER BY mkqnr"))) {
        const QStringList f = row.split(u'|');
        const QString code = classOf(road, f[1], f[2], newYear);
        if (code.isEmpty())
            continue;
        const QStringList key = road.area(
            QStringLiteral(
                "SELECT akprim FROM ak WHERE akgrp = '0' AND akprim LIKE '%1%' ORDER BY akprim LIMIT 1")
                .arg(code));
        ASSERT_FALSE(key.isEmpty());
        expected[f[0]] = key.first();
    }
    ASSERT_FALSE(expected.empty());
    QStringList want;
    for (const auto& [mkqnr, akprim] : expected)
        want << mkqnr + u'|' + akprim + QStringLiteral("|Altersklassen nach SpO");
    EXPECT_EQ(road.area(QStringLiteral(
                  "SELECT mkqnr, akprim, hinweis FROM mitglak WHERE hauptak = 1 AND akprim NOT "
                  "LIKE '9%' ORDER BY mkqnr")),
              want);
    EXPECT_EQ(road.global(QStringLiteral("SELECT o_wkjahr FROM user WHERE o_bid = %1").arg(road.bid)),
              QStringList{QString::number(newYear)});
    EXPECT_EQ(road.app().nwkjahr, newYear);

    // "Protkoll anzeigen": the lines of the run, as the protocol table holds them.
    const QStringList lines =
        road::readers::sqlRows(road.homeFile(QStringLiteral("tblsys/tblsys.db")),
                               QStringLiteral("SELECT mkqnr, ptext, oldwkj FROM tbl_prot ORDER BY rowid"));
    std::vector<QString> shown;
    forms::setDirectPreviewHook([&shown](const QString&, const report::Document& doc) {
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (const auto* text = std::get_if<report::TextItem>(&item))
                    shown.push_back(text->text);
    });
    ASSERT_TRUE(road.menu({QStringLiteral("Wettkampfjahr"), QStringLiteral("Protkoll anzeigen")}));
    road.settle();
    forms::setDirectPreviewHook({});
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("Protokoll Wechsel des Wettkampfjahres")),
              shown.end());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines,
              QStringList{josef + QStringLiteral("|Liga-Einträge gelöscht.|") + QString::number(oldYear)});
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitglli")), QStringLiteral("0"));
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        EXPECT_EQ(f[2], QString::number(oldYear));
        EXPECT_NE(std::find(shown.begin(), shown.end(), f[0]), shown.end()) << f[0].toStdString();
        EXPECT_NE(std::find(shown.begin(), shown.end(), f[1]), shown.end()) << f[1].toStdString();
    }

    // "Schließen" brings back the main menu.
    ASSERT_TRUE(road.menu({QStringLiteral("Wettkampfjahr"), QStringLiteral("Schließen")}));
    road.settle();
    EXPECT_EQ(road.form(QStringLiteral("FRM_START")), nullptr);
    EXPECT_NE(road.menuEntry({QStringLiteral("Datenbank"), QStringLiteral("Bereich bearbeiten")}), nullptr);
}
