// The result spreadsheet read back with xlrd: the chosen columns under their names in list order
// after moves, the sort keys in the same order, entries without their member, discipline or
// class left out, invalid entries kept; the messages when nothing is written, the overwrite
// question, and the form shown by the entries toolbar.
#include "common/FileReaders.h"
#include "competitions/export_fixture.h"
#include "competitions/frm_export_ergebnisse.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace ctest {

using vtest::xlsRows;
namespace {

namespace text = competitions::text;
using competitions::frmExportErgebnisse;

class FrmExportErgebnisse : public ExportTest {
protected:
    frmExportErgebnisse* form() {
        return qobject_cast<frmExportErgebnisse*>(set()->form("frmExportErgebnisse"));
    }
    QString path() const { return dataFolder + "/EXP/ERGEBNISSE.XLS"; }
    void choose(const QStringList& captions) {
        for (int i = 0; i < form()->List1->count(); ++i)
            if (captions.contains(form()->List1->item(i)->text()))
                form()->List1->item(i)->setSelected(true);
    }
    int rowOf(const QString& caption) {
        for (int i = 0; i < form()->List1->count(); ++i)
            if (form()->List1->item(i)->text() == caption)
                return i;
        return -1;
    }
    // Moves a caption's row with Ctrl+Up / Ctrl+Down as the user does.
    void press(const QString& caption, Qt::Key key, int times) {
        form()->List1->setCurrentRow(rowOf(caption), QItemSelectionModel::NoUpdate);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(form()->List1, key, Qt::ControlModifier);
    }
    void run() { form()->Command2->click(); }
};

TEST_F(FrmExportErgebnisse, ChosenColumnsInListOrderSortedByTheMarkedKeys) {
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(QFileInfo(dataFolder + "/EXP").isDir());
    EXPECT_TRUE(form()->isModal());
    EXPECT_EQ(form()->windowTitle(), "Ergebnisexport im Format XLS");
    EXPECT_EQ(form()->txt_save_as->text(), path());
    ASSERT_EQ(form()->List1->count(), 16);

    make(kSchmid, "1.10", "3000M", 280);
    make(kWeber, "1.10", "3000M", 290);
    make(kMaier, "1.10", "3100W", 275);
    make(kSchmid, "2.10", "3000M", 150);
    make(kFischer, "1.10", "3000M", 270);
    sql("UPDATE area.wkmeldg SET mldg_valid = 0 WHERE mkqnr = ?", {kWeber}); // invalid: still exported
    // Entries without their member, discipline or scoring-class row are left out.
    sql("UPDATE area.wkmeldg SET mkqnr = 'KQ9999999999' WHERE mkqnr = ?", {kFischer});
    make(kNovak, "1.10", "3000M", 260);
    sql("UPDATE area.wkmeldg SET dz_mldg = '9.99' WHERE mkqnr = ?", {kNovak});
    make(kDupont, "1.10", "3000M", 250);
    sql("UPDATE area.wkmeldg SET dzak_wa_e = '9999M' WHERE mkqnr = ?", {kDupont});

    // "Disziplin (KZ)" moved above "Name", "Ergebnis" moved to the top: the keys follow.
    press("Disziplin (KZ)", Qt::Key_Up, rowOf("Disziplin (KZ)") - rowOf("Name"));
    press("Ergebnis", Qt::Key_Up, rowOf("Ergebnis"));
    press("Anrede", Qt::Key_Down, 1);
    EXPECT_EQ(form()->List1->item(0)->text(), "Ergebnis");
    EXPECT_EQ(form()->List1->item(1)->text(), "Titel");
    EXPECT_EQ(form()->List1->item(2)->text(), "Anrede");
    choose({"Disziplin (KZ)", "Name", "Ergebnis", "Klassen (Name)", "Jahrgang", "Disziplin (Name)"});
    // "Ergebnis" sorts first, so the rows go by result.
    dialogs.expectMessage(text::kErgebnisseExportiert, text::kHinweis).withIcon(ui::Icon::Information);
    run();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(xlsRows(path()),
              (QStringList{
                  "# Tabelle1", "Ergebnis|Disziplin|Nachname|Jahrgang|KLName|DZName",
                  "150|2.10|Schmid|1985|Klasse 30|Luftpistole", "275|1.10|Maier|1990|Klasse 31|Luftgewehr",
                  "280|1.10|Schmid|1985|Klasse 30|Luftgewehr", "290|1.10|Weber|1982|Klasse 30|Luftgewehr"}));
}

TEST_F(FrmExportErgebnisse, SortKeysFollowTheirListOrder) {
    make(kSchmid, "1.10", "3000M", 280);
    make(kWeber, "1.10", "3000M", 290);
    make(kSchmid, "2.10", "3000M", 150);
    choose({"Name", "Disziplin (KZ)", "Ergebnis", "Geburtsdatum"});
    dialogs.expectMessage(text::kErgebnisseExportiert, text::kHinweis);
    run();
    EXPECT_EQ(xlsRows(path()),
              (QStringList{"# Tabelle1", "Nachname|GebDat|Disziplin|Ergebnis", "Schmid|01.03.1985|1.10|280",
                           "Schmid|01.03.1985|2.10|150", "Weber|01.06.1982|1.10|290"}));
    // Ergebnis above Name: the result decides first.
    press("Ergebnis", Qt::Key_Up, rowOf("Ergebnis") - rowOf("Name"));
    dialogs.expectMessage(text::dateiVorhanden(path()), text::kHinweis, ui::Answer::Ok);
    dialogs.expectMessage(text::kErgebnisseExportiert, text::kHinweis);
    run();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(xlsRows(path()).mid(1),
              (QStringList{"Ergebnis|Nachname|GebDat|Disziplin", "150|Schmid|01.03.1985|2.10",
                           "280|Schmid|01.03.1985|1.10", "290|Weber|01.06.1982|1.10"}));
}

TEST_F(FrmExportErgebnisse, NothingWrittenGetsItsOwnMessage) {
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    struct Case {
        bool field;
        ui::Answer overwrite;
        QString message; // empty: none
    };
    for (const Case& c :
         {Case{false, ui::Answer::Ok, text::kKeineFelder},
          Case{true, ui::Answer::Ok, text::kKeineDatensaetze}, Case{true, ui::Answer::Cancel, {}}}) {
        form()->List1->clearSelection();
        if (c.field)
            choose({"Name"});
        dialogs.expectMessage(text::dateiVorhanden(path()), text::kHinweis, c.overwrite);
        if (!c.message.isEmpty())
            dialogs.expectMessage(c.message, text::kHinweis).withIcon(ui::Icon::Information);
        run();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(QFile(path()).size(), 3); // the old file stays whole
    }
}

TEST_F(FrmExportErgebnisse, ToolbarShowsTheFormAndCloseHidesIt) {
    EXPECT_FALSE(form()->isVisible());
    toolbarButton("cmdExpErg");
    EXPECT_TRUE(form()->isVisible());
    EXPECT_TRUE(form()->isModal());
    dialogs.expectSaveFile(text::kSpeichernUnter, dataFolder + "/anders.xls")
        .withText(dataFolder + "/EXP/Ergebnisse.xls");
    form()->cmd_GetFile->click();
    EXPECT_EQ(form()->txt_save_as->text(), dataFolder + "/anders.xls");
    form()->Command1->click();
    EXPECT_FALSE(form()->isVisible());
}

} // namespace
} // namespace ctest
