// The member export wizard through its widgets, opened from the main menu: the caption, the
// buttons after each action and page, the refusals of "Weiter", the field lists with their moves
// and drag order, the path button, and "Fertig  " writing the file or ending in the error box
// with the wizard left open.
#include "exchange/mitgl_export_fixture.h"

#include "exchange/frm_mitgl_export.h"
#include "forms/filter_builder.h"
#include "frame/menu_builder.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace xtest {
namespace {

using exchange::FrmMitglExport;

// Helpers that work the wizard's own widgets. Where Qt raises a signal only for a real user
// action, they emit it by hand after setting the state, because setting the state alone would not
// reach the wizard's handlers.
class MitglExportWizard : public MitglExportTest {
protected:
    // Returns the last export wizard in the registry's list, or null if there is none. This counts
    // as the newest only while openForms() lists forms in the order they were opened.
    FrmMitglExport* openFromMenu() {
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = frame::menus::barOf(QStringLiteral("export"), 2);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        entry->trigger();
        // Queued events run before the registry is read, so work the menu entry has posted is done
        // by then.
        QApplication::processEvents();
        FrmMitglExport* newest = nullptr;
        for (QWidget* w : ui::FormRegistry::instance().openForms())
            if (auto* f = qobject_cast<FrmMitglExport*>(w))
                newest = f;
        return newest;
    }
    // EXPECT rather than ASSERT, so that a wrong button still lets the other two be checked.
    void expectButtons(FrmMitglExport* w, bool back, bool next, bool done) {
        EXPECT_EQ(w->cmdback->isEnabled(), back);
        EXPECT_EQ(w->cmdNext->isEnabled(), next);
        EXPECT_EQ(w->cmdDo->isEnabled(), done);
    }
    static QStringList names(const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // setCurrentItem() does not raise itemClicked, which belongs to the mouse, so it is emitted
    // here. A missing name ends only this helper: the calling test goes on with the earlier
    // selection.
    static void pick(QListWidget* l, const QString& name) {
        auto found = l->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        l->setCurrentItem(found.front());
        emit l->itemClicked(found.front());
    }
    // The field is picked before the comparison is looked up, and the value is typed last, because
    // cmdOK takes over whatever the three widgets hold at that moment.
    void addFilter(FrmMitglExport* w, const QString& field, const QString& comparison, const QString& value) {
        pick(w->builder->lst_felder, field);
        auto c = w->builder->lst_vergleiche->findItems(comparison, Qt::MatchExactly);
        ASSERT_FALSE(c.isEmpty());
        w->builder->lst_vergleiche->setCurrentItem(c.front());
        w->builder->txt_wert->setText(value);
        w->builder->cmdOK->click();
    }
    // Pool chosen, the fields added in order, page 4 with the format.
    void walkToOutput(FrmMitglExport* w, const QStringList& fields, int format) {
        // Starts from page 1. The first two clicks on "Weiter" lead over the filter page to page 3
        // with no condition set; the one after the loop is refused if `fields` is empty.
        pick(w->lstAdressPools, "Mitglieder");
        w->cmdNext->click();
        w->cmdNext->click();
        for (const QString& f : fields) {
            pick(w->lstAllFields, f);
            w->cmdAdd->click();
        }
        w->cmdNext->click();
        w->lst_ausgabe->setCurrentIndex(format);
        // setCurrentIndex() does not raise activated, which stands for a choice by the user, so it
        // follows by hand.
        emit w->lst_ausgabe->activated(format);
    }
};

TEST_F(MitglExportWizard, EachMenuChoiceOpensANewWindow) {
    FrmMitglExport* first = openFromMenu();
    ASSERT_NE(first, nullptr);
    // The first window is still open here, so two different pointers prove that the menu entry did
    // not bring the existing one to the front.
    FrmMitglExport* second = openFromMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), "Gewählter Datenpoolpool ==> Unbekannt");
}

TEST_F(MitglExportWizard, ButtonsFollowThePagesAndWeiterRefuses) {
    FrmMitglExport* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->page(), 1);
    // Without a pool there is nothing to go on to, so even "Weiter" is off until the pick below.
    expectButtons(w, false, false, false);
    EXPECT_EQ(names(w->lstAdressPools), QStringList{"Mitglieder"});
    pick(w->lstAdressPools, "Mitglieder");
    EXPECT_EQ(w->windowTitle(), "Gewählter Datenpool ==> Mitglieder");
    expectButtons(w, false, true, false);
    EXPECT_EQ(w->builder->filterText(), "Alle");
    EXPECT_EQ(w->builder->lst_felder->currentRow(), 0);
    // The internal field table and the visible list are filled together when the pool is picked
    // and have to stay equal in length.
    EXPECT_EQ(int(w->_atabellenfelder().size()), w->lstAllFields->count());

    w->cmdNext->click();
    EXPECT_EQ(w->page(), 2);
    expectButtons(w, true, true, false);
    addFilter(w, "Name", "gleich", "Müller");
    // A join after a finished condition announces another one. Until that follows,
    // _filter_append() is true and "Weiter" stays on page 2.
    w->builder->cmdUND->click();
    EXPECT_TRUE(w->_filter_append());
    // Each expected dialog is registered before the click that opens it; afterwards would be too
    // late.
    dialogs.expectMessage("Filterbedingung nicht abgeschlossen.", "Fehler").withIcon(ui::Icon::Information);
    w->cmdNext->click();
    EXPECT_EQ(w->page(), 2);
    // The reset drops the pending join along with the condition, and an empty filter lets page 2
    // pass.
    w->builder->cmdReset->click();
    EXPECT_FALSE(w->_filter_append());

    w->cmdNext->click();
    EXPECT_EQ(w->page(), 3);
    expectButtons(w, true, true, false);
    // The same pattern on page 3: the refusal needs an empty list of chosen fields, so it has to
    // be tried before "Ort" is added.
    dialogs.expectMessage("Keine Ausgabewerte ausgewählt.", "Export").withIcon(ui::Icon::Information);
    w->cmdNext->click();
    EXPECT_EQ(w->page(), 3);
    // "Hinzufügen" waits for a click on an available field.
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    pick(w->lstAllFields, "Ort");
    EXPECT_TRUE(w->cmdAdd->isEnabled());
    w->cmdAdd->click();
    EXPECT_TRUE(w->cmdRemove->isEnabled());
    w->cmdNext->click();
    EXPECT_EQ(w->page(), 4);
    // On the last page "Weiter" goes off and "Fertig  " comes on for the first time.
    expectButtons(w, true, false, true);
    // No format is preselected; index 0 is Excel and index 1 is HTML, which the other tests use by
    // number.
    EXPECT_EQ(w->lst_ausgabe->currentIndex(), -1);
    EXPECT_EQ(w->lst_ausgabe->itemText(0), "Excel");
    EXPECT_EQ(w->lst_ausgabe->itemText(1), "HTM-Dokument");
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{w->lst_Trennung, w->txt_trennung2, w->lst_texterkennung})
        EXPECT_TRUE(hidden->isHidden() && !hidden->isEnabled());

    // Back to page 1: "Fertig  " stays on from now on.
    w->cmdback->click();
    expectButtons(w, true, true, true);
    w->cmdback->click();
    w->cmdback->click();
    EXPECT_EQ(w->page(), 1);
    expectButtons(w, false, true, true);
}

TEST_F(MitglExportWizard, FieldListsMoveToTheEndAndKeepTheDraggedOrder) {
    FrmMitglExport* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    pick(w->lstAdressPools, "Mitglieder");
    const QStringList all = names(w->lstAllFields);
    ASSERT_GE(all.size(), 3);
    for (const QString& f : {QString("Ort"), QString("Vorname"), QString("Alter")}) {
        // Each pick takes the field out of a list that has just shrunk, so it is found by name and
        // not by row.
        pick(w->lstAllFields, f);
        w->cmdAdd->click();
    }
    EXPECT_EQ(names(w->lstOrderFields), (QStringList{"Ort", "Vorname", "Alter"}));
    // A double click moves a chosen field back to the end of the available ones.
    auto vorname = w->lstOrderFields->findItems("Vorname", Qt::MatchExactly).front();
    // The double click is emitted by hand as well; making the item current would move nothing.
    w->lstOrderFields->setCurrentItem(vorname);
    emit w->lstOrderFields->itemDoubleClicked(vorname);
    EXPECT_EQ(names(w->lstAllFields).back(), "Vorname");
    EXPECT_EQ(names(w->lstOrderFields), (QStringList{"Ort", "Alter"}));
    // Nothing selected: "Entfernen" does nothing.
    w->lstOrderFields->clearSelection();
    // clearSelection() leaves the current item as it is, so the unchanged count shows that
    // "Entfernen" goes by the selection.
    w->cmdRemove->click();
    EXPECT_EQ(w->lstOrderFields->count(), 2);
    // The chosen fields can be dragged into another order, and the result follows it.
    EXPECT_EQ(w->lstOrderFields->dragDropMode(), QAbstractItemView::InternalMove);
    // Moving the row in the model stands for a drag with the mouse: row 1 goes before row 0, so
    // Ort, Alter becomes Alter, Ort.
    ASSERT_TRUE(w->lstOrderFields->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    EXPECT_EQ(names(w->lstOrderFields), (QStringList{"Alter", "Ort"}));
    // The size is asserted because the next lines index into the result, which carries the
    // catalogue's short names in place of the visible ones.
    ASSERT_EQ(w->chosenFields().size(), 2u);
    EXPECT_EQ(w->chosenFields()[0].feld_kurz, "MIALTER");
    EXPECT_EQ(w->chosenFields()[1].feld_kurz, "mitgl.ort");
    // Removing the last chosen field turns "Entfernen" off.
    for (int i = 0; i < 2; ++i) {
        // The row is selected anew in each round, since "Entfernen" needs a selection: first Alter
        // goes, then Ort.
        w->lstOrderFields->setCurrentRow(0);
        w->cmdRemove->click();
    }
    EXPECT_FALSE(w->cmdRemove->isEnabled());
}

TEST_F(MitglExportWizard, FertigWritesTheFileAndTheWizardStaysOpen) {
    FrmMitglExport* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    walkToOutput(w, {"Name", "Telefonart"}, 0);
    // A cancelled path dialog proposes the file in the working folder.
    dialogs.expectSaveFile("Speichern unter", std::nullopt).withText("*.XLS");
    // std::nullopt plays the cancelled dialog. The path field is filled all the same, with the
    // proposed name.
    w->cmdGetPath->click();
    const QString path = homeFile("mitgl.XLS");
    EXPECT_EQ(w->txt_ausgabepfad->text(), path);
    dialogs.expectMessage("Daten nach \n\n" + path + "\n\nexportiert.", "Ausgabe");
    w->cmdDo->click();
    // Two chosen fields give five columns: mkqnr leads without being chosen, Name gives fname, and
    // Telefonart spreads into one column for each of three contact kinds.
    EXPECT_EQ(xlsCells(path).value(1), "text:mkqnr|text:fname|text:tel_p|text:email_p|text:tel_fax_d");
    // The path stays when the format changes: the HTML page goes under the same name.
    w->lst_ausgabe->setCurrentIndex(1);
    // The file from the Excel run is still there under the .XLS name, so the question comes first.
    // Only the Ok leads on to the second message.
    dialogs.expectMessage("Die Datei \n\n" + path + "\n\nist bereits vorhanden.\n\nÜberschreiben?", "Export",
                          ui::Answer::Ok);
    dialogs.expectMessage("HTML-Dokument unter \n\n" + path + "\n\ngespeichert.", "Export");
    w->cmdDo->click();
    // The same five columns, with headings made from the column names: tel_fax_d becomes "Tel Fax
    // D".
    EXPECT_EQ(htmlCells(path).value(0), "Mkqnr|Fname|Tel P|Email P|Tel Fax D");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->page(), 4);
}

TEST_F(MitglExportWizard, AnErrorAtFertigLeavesTheWizardOpenWithItsChoices) {
    // A catalogue field that the pool does not know, used as a filter.
    sql("INSERT INTO sys.tblfields (langbez, feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ, for_list)"
        " VALUES ('Mitglieder', 'Unbekannt', 'mitgl.gibtsnicht', 'mitgl', '', 'N', 1)");
    // Opened after the insert, so that the new catalogue row is among the fields offered.
    FrmMitglExport* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    walkToOutput(w, {"Name"}, 0);
    dialogs.expectSaveFile("Speichern unter", homeFile("aus.xls"));
    w->cmdGetPath->click();
    // Two steps back from page 4 reach the filter page. "Fertig  " stays enabled there, so the
    // export can be started from page 2 further down.
    w->cmdback->click();
    w->cmdback->click();
    addFilter(w, "Unbekannt", "gleich", "1");
    // The builder accepts the field, since it goes by the catalogue; "gleich" is written as == and
    // the 1 without quotes. The refusal comes only when the pool is read.
    EXPECT_EQ(w->builder->filterText(), "mitgl.gibtsnicht == 1");
    dialogs.expectMessage("", "Fehler")
        .textContaining("Das Feld mitgl.gibtsnicht ist im Datenpool nicht bekannt.");
    w->cmdDo->click();
    // The error comes before any output: no file is left at the chosen path.
    EXPECT_FALSE(QFile::exists(homeFile("aus.xls")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->builder->filterText(), "mitgl.gibtsnicht == 1");
    // A typed value that is not of its field's type ends the same way.
    w->builder->cmdReset->click();
    // The builder takes "viel" without a message too; the value is checked against the field's
    // type at "Fertig  ".
    addFilter(w, "Beitrag", "größer", "viel");
    dialogs.expectMessage("", "Fehler").textContaining("Der Wert viel passt nicht zum Feld mitgl.beitrag.");
    w->cmdDo->click();
    EXPECT_FALSE(QFile::exists(homeFile("aus.xls")));
}

TEST_F(MitglExportWizard, AFailedContactPivotWritesNothing) {
    FrmMitglExport* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    walkToOutput(w, {"Name"}, 0);
    dialogs.expectSaveFile("Speichern unter", homeFile("aus.xls"));
    w->cmdGetPath->click();
    // The table goes only after the wizard stands on its last page, so the failure falls into the
    // export itself. Name is the only field chosen, yet the contact pivot is built and its error
    // ends the run.
    sql("DROP TABLE area.telbez");
    dialogs.expectMessage("Ausgabedatei konnte nicht erstellt werden.", "TelefonGrid")
        .withIcon(ui::Icon::Information);
    w->cmdDo->click();
    EXPECT_FALSE(QFile::exists(homeFile("aus.xls")));
}

} // namespace
} // namespace xtest
