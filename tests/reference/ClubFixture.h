// Fixture of club mode: an area with two districts, three circles, clubs (one whose circle is
// missing and one whose circle is unknown), contact kinds and a member of club 2101; the club form
// set is opened through "Daten" > "Verein" of the main menu.
#pragma once

#include "RefFixture.h"
#include "reference/frm_tbl_ve.h"

#include <QAction>
#include <QPointer>

namespace rtest {

class ClubTest : public RefTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The clubs of the fixture (all of them unless `clubs` is false).
    void fill(bool clubs = true);
    reference::FrmTblVe* openSet();
    QAction* menuEntry(const QString& pad, const QString& entry);
    QAction* toolButton(const QString& toolbar, const QString& name);
    // Presses a button of the club toolbar (its action runs once the click is handled).
    void pressClubTool(const QString& name);
    QString loadedMenu();

    QLineEdit* box(const QString& field);
    void typeInto(QLineEdit* edit, const QString& text);
    void typeField(const QString& field, const QString& text) { typeInto(box(field), text); }
    void clickBar(const QString& button);
    void clickNode(const QString& key);
    QString shownClub();
    engine::Value stored(const QString& table, const QString& field, const QString& where);

    // A stand-in for the member picker that answers `answer` (an invalid QVariant: false).
    void pickerAnswers(const QVariant& answer);
    QStringList pickerArgs;

    QPointer<reference::FrmTblVe> set;
};

} // namespace rtest
