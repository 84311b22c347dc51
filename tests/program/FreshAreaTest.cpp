// A fresh area through the program's menus: the main toolbar works from the first start and the
// status bar says what the area still needs; the club form starts the first club and keeps what
// was typed; a list whose table is empty names that table and opens it in the table box.
#include "FreshAreaFixture.h"

#include "common/TypeText.h"
#include "forms/controls.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace {

using ptest::FreshAreaTest;

const QString kEmptyTableQuestion =
    QStringLiteral("Die Tabelle %1 enthält noch keine Einträge.\n\nJetzt in der Tabellenbox öffnen?");

class FreshArea : public FreshAreaTest {
protected:
    void typeInto(QWidget* form, const char* name, const QString& text) {
        auto* box = child<QLineEdit>(form, QString::fromLatin1(name));
        if (!box)
            return;
        box->setFocus();
        box->selectAll();
        vtest::typeText(box, text);
        emit box->editingFinished();
    }
    void pick(forms::cbo* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

TEST_F(FreshArea, FirstStartHasAWorkingToolbarAndSaysWhatTheAreaNeeds) {
    QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(ui::Status::messageText(), "Neuer Bereich: Verein anlegen (Daten > Verein), Tabellen füllen "
                                         "(Daten > Tabellen): Länder, Mitgliederstati, Bezirke, Kreise");

    // The hint follows the area as forms close: the club and two tables there, two to go.
    sql("INSERT INTO area.ve (venr, kurzbez2) VALUES ('1234', 'SV Test')");
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv')");
    choose("Daten", "Tabellen");
    QWidget* box = ui::FormRegistry::instance().find("frm_tblbox");
    ASSERT_NE(box, nullptr);
    box->parentWidget()->close();
    settle();
    EXPECT_EQ(ui::Status::messageText(),
              "Vor dem ersten Mitglied: Tabellen füllen (Daten > Tabellen): Bezirke, Kreise");
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Nord')");
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (11, 'Kreis Nord', 1)");
    choose("Daten", "Tabellen");
    ui::FormRegistry::instance().find("frm_tblbox")->parentWidget()->close();
    settle();
    EXPECT_EQ(ui::Status::messageText(), "");
}

// "Daten" > "Verein" on an area without a club: the form starts the first one. Nothing typed, it
// closes without a question; typed, it asks for the number and the lists, whose empty tables are
// named, and saves what was typed once they are there.
TEST_F(FreshArea, ClubFormStartsTheFirstClubAndKeepsWhatWasTyped) {
    choose("Daten", "Verein");
    QWidget* edit = ui::FormRegistry::instance().find("frm_edit");
    ASSERT_NE(edit, nullptr);
    auto* number = child<QLineEdit>(edit, "txt_venr");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->isEnabled());
    EXPECT_FALSE(number->isReadOnly());
    // Nothing typed: the club toolbar's "Schließen" ends club mode without a question.
    toolbarButton("Schließen")->trigger();
    settle();
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_edit"), nullptr);
    EXPECT_EQ(sqlText("SELECT count(*) FROM area.ve"), "0");

    toolbarButton("Verein")->trigger();
    settle();
    edit = ui::FormRegistry::instance().find("frm_edit");
    ASSERT_NE(edit, nullptr);
    typeInto(edit, "txt_kurzbez2", "SV Grünwald");
    typeInto(edit, "txt_langbez", "Schützenverein Grünwald 1890 e.V.");
    auto* save = child<QPushButton>(edit, "cmdSave");
    ASSERT_NE(save, nullptr);
    dialogs.expectMessage("Fehlende Angaben bei\nVerein Nr., Vereinsort, Gründungsjahr, Schützenbezirk, "
                          "Schützenkreis",
                          "Prüfung");
    save->click();
    typeInto(edit, "txt_venr", "4711");
    typeInto(edit, "txt_vereinsort", "Grünwald");
    typeInto(edit, "txt_gruend1", "1890");
    // The district list is empty: it names its table; No leaves the form as it is.
    auto* districts = child<forms::cbo>(edit, "cbo_sb");
    ASSERT_NE(districts, nullptr);
    dialogs.expectMessage(kEmptyTableQuestion.arg("Bezirke"), "Hinweis", ui::Answer::No);
    districts->showPopup();
    dialogs.expectMessage("Fehlende Angaben bei\nSchützenbezirk, Schützenkreis", "Prüfung");
    save->click();
    EXPECT_EQ(child<QLineEdit>(edit, "txt_kurzbez2")->text(), "SV Grünwald");

    // Added meanwhile (as in the table box), the lists read their tables again when opened.
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (3, 'Süd')");
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (31, 'Kreis Süd', 3)");
    districts->showPopup();
    districts->hidePopup();
    ASSERT_EQ(districts->count(), 1);
    pick(districts, 0);
    auto* circles = child<forms::cbo>(edit, "cbo_sk");
    ASSERT_EQ(circles->count(), 1);
    pick(circles, 0);
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    save->click();
    EXPECT_EQ(
        sqlText("SELECT venr || '|' || kurzbez2 || '|' || langbez || '|' || vereinsort || '|' || gruend1 "
                "|| '|' || sb || '|' || sk FROM area.ve"),
        "4711|SV Grünwald|Schützenverein Grünwald 1890 e.V.|Grünwald|1890|3|31");
    // A stored club keeps its number.
    EXPECT_FALSE(child<QLineEdit>(edit, "txt_venr")->isEnabled());
}

// The table box opened from the club form's empty district list gives the club form its toolbar
// and menu bar back when it closes; the club form's "Schließen" then leaves no club toolbar behind.
TEST_F(FreshArea, TableBoxOpenedFromTheClubFormGivesBackTheClubMode) {
    choose("Daten", "Verein");
    QWidget* edit = ui::FormRegistry::instance().find("frm_edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(app().c_akt_toolbar, "tlb_ve");
    dialogs.expectMessage(kEmptyTableQuestion.arg("Bezirke"), "Hinweis", ui::Answer::Yes);
    child<forms::cbo>(edit, "cbo_sb")->showPopup();
    settle();
    QWidget* box = ui::FormRegistry::instance().find("frm_tblbox");
    ASSERT_NE(box, nullptr);
    box->parentWidget()->close();
    settle();
    EXPECT_EQ(app().c_akt_toolbar, "tlb_ve");
    QToolBar* club = app().m_is_toolbar_loaded("tlb_ve");
    ASSERT_NE(club, nullptr);
    EXPECT_TRUE(club->isVisible());
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_mv"), nullptr);

    toolbarButton("Schließen")->trigger();
    settle();
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_edit"), nullptr);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_ve"), nullptr);
    ASSERT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_TRUE(app().m_is_toolbar_loaded("tlb_mv")->isVisible());
}

// The member editor on a fresh area: the country and status lists name their empty tables, and
// Yes opens the table box on that table.
TEST_F(FreshArea, EmptyMemberListsNameTheirTableAndOpenItInTheTableBox) {
    choose("Daten", "Mitglied");
    QWidget* editor = ui::FormRegistry::instance().find("frm_edit_mitgl");
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* list;
        const char* table;
        const char* listForm;
    };
    for (const Case& c :
         {Case{"cboNation", "Länder", "frm_as_la"}, Case{"cboStatus", "Mitgliederstati", "frm_as_status"}}) {
        SCOPED_TRACE(c.list);
        auto* list = child<forms::cbo>(editor, QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        dialogs.expectMessage(kEmptyTableQuestion.arg(QString::fromUtf8(c.table)), "Hinweis",
                              ui::Answer::Yes);
        list->showPopup();
        settle();
        EXPECT_NE(ui::FormRegistry::instance().find("frm_tblbox"), nullptr);
        EXPECT_NE(ui::FormRegistry::instance().find(QString::fromLatin1(c.listForm)), nullptr);
    }
    // A country added there is in the list the next time it opens.
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
    auto* nation = child<forms::cbo>(editor, "cboNation");
    nation->showPopup();
    nation->hidePopup();
    ASSERT_EQ(nation->count(), 1);
    EXPECT_EQ(nation->itemText(0), "Deutschland");
    EXPECT_EQ(nation->currentIndex(), -1);
}

// The member editor on an area without members: what is typed before "Neuen Datensatz anfügen"
// starts the first member, as that button does; no table is named and nothing typed is lost.
TEST_F(FreshArea, MemberEditorStartsTheFirstMemberFromWhatIsTyped) {
    choose("Daten", "Mitglied");
    QWidget* editor = ui::FormRegistry::instance().find("frm_edit_mitgl");
    ASSERT_NE(editor, nullptr);
    auto* pages = child<QTabWidget>(editor, "pgf");
    ASSERT_NE(pages, nullptr);
    pages->setCurrentIndex(1);
    settle();
    typeInto(editor, "txtFname", "Müller-Lüdenscheidt");
    typeInto(editor, "txtVname", "Hildegard");
    settle();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(child<QLineEdit>(editor, "txtFname")->text(), "Müller-Lüdenscheidt");
    EXPECT_EQ(child<QLineEdit>(editor, "txtVname")->text(), "Hildegard");
    EXPECT_EQ(pages->currentIndex(), 1);
    // The editor adds a member now, as after its "new" button.
    EXPECT_FALSE(child<QPushButton>(editor, "cmdAddNew")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(editor, "cmdSave")->isEnabled());
    EXPECT_EQ(sqlText("SELECT count(*) FROM area.mitgl"), "0");

    // Closing asks about the new member; Cancel keeps the form with what was typed.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel)
        .withButtons(ui::Buttons::YesNoCancel);
    editor->parentWidget()->close();
    settle();
    ASSERT_EQ(ui::FormRegistry::instance().find("frm_edit_mitgl"), editor);
    EXPECT_EQ(child<QLineEdit>(editor, "txtFname")->text(), "Müller-Lüdenscheidt");
    EXPECT_EQ(sqlText("SELECT count(*) FROM area.mitgl"), "0");
}

} // namespace
