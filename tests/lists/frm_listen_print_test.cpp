// The list wizard: opening from the menu and the toolbar, pool and type choices, page
// navigation and enabled states, the checks of "Fertig", and the stored definitions.
#include "lists/lists_fixture.h"

#include "datastore/gen_mv_dbc.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace ltest {
namespace {

using lists::FrmListenPrint;

// Returns the rows in display order, so a comparison with a literal list checks the sorting and
// any duplicates along with the content.
QStringList texts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Imitates a mouse click. setCurrentItem() alone does not emit itemClicked, so the signal is sent
// by hand after the row has become current. With duplicate texts the first match is taken. The
// ASSERT leaves only this helper: the test is marked as failed but runs on.
void pick(QListWidget* l, const QString& text) {
    const auto items = l->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    l->setCurrentItem(items.front());
    emit l->itemClicked(items.front());
}

// Every test starts with a wizard opened from the menu, and the fixture deletes w before the base
// class is torn down. A test that deletes w itself must set it to null or assign a new wizard
// before anything can end the test, otherwise TearDown() deletes it a second time.
class ListWizard : public ListsTest {
protected:
    FrmListenPrint* w = nullptr;

    void SetUp() override {
        ListsTest::SetUp();
        w = openFromMenu();
        // A fatal failure in SetUp() makes googletest skip the test body, so the tests can use w
        // without checking it again.
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        delete w;
        ListsTest::TearDown();
    }
    // A condition through the builder: field, comparison, value, "OK".
    void condition(const QString& field, const QString& comparison, const QString& value) {
        // For example condition("Name", "gleich", "Muster") leaves the filter text mitgl.fname ==
        // 'Muster'. The value is not part of the filter until "OK" is clicked.
        pick(w->builder->lst_felder, field);
        pick(w->builder->lst_vergleiche, comparison);
        w->builder->txt_wert->setText(value);
        w->builder->cmdOK->click();
    }
    // The caption must still be among the offered fields: an added field leaves lstAllFields, so
    // adding it twice fails in pick(). The click counts only because picking a row enables cmdAdd;
    // click() does nothing on a disabled button.
    void addSort(const QString& caption) {
        pick(w->lstAllFields, caption);
        w->cmdAdd->click();
    }
    // Each row comes back as one text with its columns joined by '|'. Ordering by l_id puts newly
    // appended definitions last, which is what lets the tests cut off the stock rows with mid().
    QStringList stored() {
        return rows("SELECT l_caption, l_pool, l_typ, l_filter, l_order FROM tbllisten ORDER BY l_id");
    }
};

TEST_F(ListWizard, MenuAndToolbarOpenTheWizardWithTheCataloguePools) {
    EXPECT_EQ(w->windowTitle(), "Gewählter Adresspool ==> Unbekannt");
    EXPECT_EQ(texts(w->lstAdressPools),
              (QStringList{"Funktionsträger", "Ligaschützen", "Mitglieder", "Mitgliederehrungen",
                           "Mitgliedschaften", "Mitgliedsjahre", "Startberechtigungen", "Wettkampfdaten"}));
    EXPECT_EQ(w->filterText(), "Alle");
    EXPECT_EQ(w->page(), 1);
    // The first wizard has to go, so that the one found in the registry below can only come from
    // the toolbar. The null pointer keeps TearDown() correct if one of the following ASSERTs ends
    // the test.
    delete w;
    w = nullptr;
    app().add_toolbar("tlb_mv");
    QToolBar* bar = app().m_is_toolbar_loaded("tlb_mv");
    ASSERT_NE(bar, nullptr);
    QAction* listen = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "Listen")
            listen = a;
    ASSERT_NE(listen, nullptr);
    EXPECT_EQ(listen->toolTip(), "Listen-Assistent");
    listen->trigger();
    // Lets pending events run before the registry is asked for the form.
    QApplication::processEvents();
    // The cast gives null both for a form that is not there and for one of another class, and the
    // ASSERT catches either.
    w = qobject_cast<FrmListenPrint*>(ui::FormRegistry::instance().find("frm_listen_print"));
    ASSERT_NE(w, nullptr);
    for (const auto& shown : dialogs.shown())
        EXPECT_FALSE(shown.text.contains("noch nicht verfügbar")) << shown.text.toStdString();
}

TEST_F(ListWizard, PoolAndTypeChoicesResetFilterSortAndTitle) {
    pick(w->lstAdressPools, "Mitglieder");
    EXPECT_EQ(w->windowTitle(), "Gewählter Datenpool ==> Mitglieder");
    EXPECT_EQ(texts(w->lstTyp),
              (QStringList{"Kurzliste", "Adressliste", "Geburtstagsliste", "Telefonliste"}));
    EXPECT_EQ(w->builder->_atabellenfelder().size(), 24u);
    EXPECT_EQ(w->builder->lst_felder->currentRow(), 0);
    // A pool alone is not enough to go on; "Weiter" waits for the list type as well.
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    pick(w->lstTyp, "Kurzliste");
    EXPECT_TRUE(w->cmdWeiter->isEnabled());
    EXPECT_EQ(w->listTitle(), "Mitglieder - Kurzliste");
    EXPECT_EQ(texts(w->lstAllFields),
              (QStringList{"Eintrittsdatum", "Familienname", "Geburtsdatum", "Geschlecht", "Mitgliederstati",
                           "Nationalität", "Vorname"}));
    // Filter, sort field, grouping and title are all changed from their defaults first, so that
    // the checks after the next type choice prove a reset and not just an untouched start.
    condition("Name", "gleich", "Muster");
    addSort("Vorname");
    w->optGroup->click();
    w->txt_listtitel->setText("Eigene");
    ASSERT_EQ(w->filterText(), "mitgl.fname == 'Muster'");

    pick(w->lstTyp, "Adressliste");
    EXPECT_EQ(w->filterText(), "Alle");
    // "OK" enabled and "UND" disabled mark a builder that waits for its first condition again.
    EXPECT_TRUE(w->builder->cmdOK->isEnabled());
    EXPECT_FALSE(w->builder->cmdUND->isEnabled());
    EXPECT_TRUE(w->chosenSortFields().empty());
    EXPECT_TRUE(w->groupFieldList().empty());
    EXPECT_EQ(w->grouping(), 0);
    EXPECT_EQ(w->listTitle(), "Mitglieder - Adressliste");
    // All seven fields are on offer again, with none held back by the earlier choice of "Vorname".
    EXPECT_EQ(w->availableSortFields().size(), 7u);

    condition("Name", "gleich", "Muster");
    addSort("Ort");
    // Another pool while "Weiter" is enabled: filter and sort reset, "Weiter" and "Fertig" off.
    pick(w->lstAdressPools, "Mitgliedsjahre");
    EXPECT_EQ(w->filterText(), "Alle");
    EXPECT_TRUE(w->builder->cmdOK->isEnabled());
    EXPECT_TRUE(w->chosenSortFields().empty());
    // The sort fields depend on the type, and the new pool has none chosen yet, so nothing is on
    // offer.
    EXPECT_TRUE(w->availableSortFields().empty());
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    EXPECT_FALSE(w->cmdFertig->isEnabled());
    EXPECT_EQ(texts(w->lstTyp), QStringList{"Kurzliste"});
}

TEST_F(ListWizard, PagesAndButtonStates) {
    EXPECT_FALSE(w->cmdZurueck->isEnabled());
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    EXPECT_FALSE(w->cmdFertig->isEnabled());
    // The stored definitions and saving are within reach from the start, before any pool or type
    // is chosen.
    EXPECT_TRUE(w->cmdListen->isEnabled());
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_TRUE(w->txt_Ausgabepfad->isReadOnly());
    EXPECT_FALSE(w->lstGroupField->isEnabled());
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Kurzliste");
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 2);
    EXPECT_TRUE(w->cmdZurueck->isEnabled());
    condition("Name", "gleich", "A");
    // "ODER" opens a second condition. Until that one is completed, "Weiter" must not leave page
    // 2.
    w->builder->cmdODER->click();
    // The expected message is registered before the click that raises it; the dialog checks in
    // this file all keep to that order.
    dialogs.expectMessage("Filterbedingung nicht abgeschlossen.", "Fehler").withIcon(ui::Icon::Information);
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 2);
    // Completes the condition opened by "ODER", so the same click on "Weiter" now passes.
    condition("Vorname", "gleich", "B");
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 3);
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    EXPECT_FALSE(w->cmdRemove->isEnabled());
    addSort("Vorname");
    EXPECT_TRUE(w->cmdRemove->isEnabled());
    w->cmdWeiter->click();
    // Page 4 is the last one "Weiter" leads to, and the one on which "Fertig" becomes available.
    EXPECT_EQ(w->page(), 4);
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    EXPECT_TRUE(w->cmdFertig->isEnabled());
    w->cmdZurueck->click();
    EXPECT_EQ(w->page(), 3);
    // Once enabled, "Fertig" stays so when the user pages back.
    EXPECT_TRUE(w->cmdFertig->isEnabled());
    EXPECT_TRUE(w->cmdWeiter->isEnabled());
    // Page 5 lies outside the normal sequence and is entered by this button. "Weiter" keeps its
    // enabled state from page 3, so clicking it there gives the message and no page change.
    w->cmdListen->click();
    EXPECT_EQ(w->page(), 5);
    dialogs.expectMessage("Keine weiter Seite in dieser Richtung.", "Listen").withIcon(ui::Icon::Information);
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 5);
    w->cmdCancel->click();
    // "Abbrechen" on page 5 leads to page 1, not back to page 3 from which it was entered.
    EXPECT_EQ(w->page(), 1);
    EXPECT_FALSE(w->cmdZurueck->isEnabled());
}

TEST_F(ListWizard, SortFieldsMoveBetweenTheListsAndTheLastRemovalEndsGrouping) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Geburtstagsliste");
    addSort("Vorname");
    addSort("Alter");
    // The chosen fields keep the order in which they were added and pair the caption with the
    // field name used for sorting. The group fields mirror them.
    EXPECT_EQ(w->chosenSortFields(),
              (std::vector<lists::SortField>{{"Vorname", "vname"}, {"Alter", "alter"}}));
    EXPECT_EQ(w->groupFieldList(), w->chosenSortFields());
    EXPECT_EQ(texts(w->lstAllFields),
              (QStringList{"Familienname", "Geburtsdatum", "Geburtsmonat", "Geburtstag"}));
    w->optGroup->click();
    EXPECT_TRUE(w->lstGroupField->isEnabled());
    EXPECT_EQ(w->grouping(), 1);
    // Without a chosen row "< Entfernen" does nothing.
    w->lstOrderFields->clearSelection();
    w->cmdRemove->click();
    EXPECT_EQ(w->chosenSortFields().size(), 2u);
    pick(w->lstOrderFields, "Alter");
    w->cmdRemove->click();
    // A removed field returns to its alphabetical place, not to the end: "Alter" is first again.
    EXPECT_EQ(texts(w->lstAllFields),
              (QStringList{"Alter", "Familienname", "Geburtsdatum", "Geburtsmonat", "Geburtstag"}));
    EXPECT_EQ(w->groupFieldList(), (std::vector<lists::SortField>{{"Vorname", "vname"}}));
    // Grouping survives as long as one sort field is left. Removing "Vorname" below empties the
    // list, and only then does it fall back to 0.
    EXPECT_EQ(w->grouping(), 1);
    pick(w->lstOrderFields, "Vorname");
    w->cmdRemove->click();
    EXPECT_EQ(w->grouping(), 0);
    EXPECT_FALSE(w->cmdRemove->isEnabled());
}

TEST_F(ListWizard, OutputKindsSetThePath) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Kurzliste");
    const QDir lists(app().c_listen_pfad);
    // One file output: kind is the button's id in optAusrichten, file the name set by choosing
    // that kind, proposed the name put forward by the save dialog.
    struct Case {
        int kind;
        const char* file;
        const char* proposed;
        const char* filter;
    };
    // Kind 1 is missing here because it needs no path; it is checked after the loop.
    for (const Case& c :
         {Case{2, "MITGL.CSV", "Mitgl.csv", "CSV (*.csv)"}, Case{3, "MITGL.XLS", "Mitgl.xls", "XLS (*.xls)"},
          Case{4, "MITGL.HTML", "Mitgl.HTML", "HTML (*.html)"},
          Case{5, "MITGL.PDF", "Mitgl.PDF", "PDF (*.pdf)"}}) {
        w->optAusrichten->button(c.kind)->click();
        // Choosing another file kind replaces the path left by the previous round: after
        // Mitgl.csv, kind 3 gives MITGL.XLS.
        EXPECT_EQ(w->outputPath(), lists.filePath(c.file));
        // With std::nullopt as the answer the path afterwards equals the proposal. The two
        // spellings, MITGL.CSV before and Mitgl.csv after, show that the dialog's result was taken
        // over.
        dialogs.expectSaveFile("Speichern unter", std::nullopt).withText(lists.filePath(c.proposed));
        w->cmdPfad->click();
        EXPECT_EQ(w->outputPath(), lists.filePath(c.proposed));
    }
    // An explicit answer is taken as it is, even outside the list folder.
    dialogs.expectSaveFile("Speichern unter", QString("/anderswo/liste.pdf"));
    w->cmdPfad->click();
    EXPECT_EQ(w->outputPath(), "/anderswo/liste.pdf");
    // Kind 1 leaves the path alone, and cmdPfad then shows a notice instead of the save dialog.
    w->optAusrichten->button(1)->click();
    EXPECT_EQ(w->outputPath(), "/anderswo/liste.pdf");
    dialogs.expectMessage("Ausgabeformat: Liste\nPfad nicht erforderlich.", "Hinweis")
        .withIcon(ui::Icon::None);
    w->cmdPfad->click();
    EXPECT_EQ(w->outputPath(), "/anderswo/liste.pdf");
}

TEST_F(ListWizard, FertigChecksAndDispatchesByName) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Kurzliste");
    addSort("Vorname");
    w->optGroup->click();
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    ASSERT_EQ(w->page(), 4);
    // Grouping is switched on but no group field is picked yet, so "Fertig" stops at this check.
    dialogs.expectMessage("Gruppierung unvollständig.", "Hinweis").withIcon(ui::Icon::Information);
    w->cmdFertig->click();
    pick(w->lstGroupField, "Vorname");
    // The key is the field name, not the caption shown in the list.
    EXPECT_EQ(w->groupKey(), "vname");

    // The flag stays false for the rest of the test. Only kind 5 is held up by it; kinds 1 and 3
    // below get past this check.
    app().pdf_printer_treiber_ok = false;
    w->optAusrichten->button(5)->click();
    dialogs
        .expectMessage("PDF Dokument kann nicht erstellt werden.\rDer Drucker ZORV-PDF ist nicht oder nicht "
                       "korrekt installiert.",
                       "Hinweis")
        .withIcon(ui::Icon::Information);
    w->cmdFertig->click();

    // The print and export procedures run over the empty area.
    w->optAusrichten->button(1)->click();
    // This message comes from the data step, so receiving it shows that the earlier checks passed
    // and the chosen output was really started.
    dialogs.expectMessage("Keine Daten gefunden.", "Liste");
    w->cmdFertig->click();
    w->optAusrichten->button(3)->click();
    dialogs.expectMessage("Keine Daten gefunden.", "Liste");
    w->cmdFertig->click();

    // A hand-typed text outside the grammar is refused before anything runs.
    w->builder->txt_filter->setText("mitgl.fname == 'a'; DELETE FROM mitgl");
    dialogs.expectMessage("", "Fehler").textContaining("Die Filterbedingung ist ungültig");
    w->cmdFertig->click();
    // The text for "no filter" is "Alle" with a capital letter; the lower-case form is read as a
    // condition and refused.
    w->builder->txt_filter->setText("alle");
    dialogs.expectMessage("", "Fehler").textContaining("Die Filterbedingung ist ungültig");
    w->cmdFertig->click();
    // A refusal neither closes the wizard nor changes the typed text, so the user can correct it.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->filterText(), "alle");
}

TEST_F(ListWizard, APoolOutsideTheEightOffersNoTypeAndIsAnUnknownList) {
    // Adds a ninth pool straight to the catalogue; for_list = 1 is what makes it appear among the
    // list pools.
    sql("INSERT INTO sys.tblfields (langbez, feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ, for_list, "
        "for_adr)"
        " VALUES ('Sonstiges', 'Name', 'mitgl.fname', 'mitgl', '', 'C', 1, 0)");
    // The open wizard has already filled its pool list, so it must be initialised again to show
    // the new row.
    w->Init();
    pick(w->lstAdressPools, "Sonstiges");
    EXPECT_EQ(texts(w->lstTyp), QStringList{"Keine Wahl möglich..."});
    // The placeholder row counts as a type, which lets the user reach page 4. The unknown pool is
    // reported only by "Fertig".
    pick(w->lstTyp, "Keine Wahl möglich...");
    EXPECT_TRUE(w->cmdWeiter->isEnabled());
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    ASSERT_EQ(w->page(), 4);
    dialogs.expectMessage("Unbekannte Listenart.", "Listen-Assistent").withIcon(ui::Icon::Information);
    w->cmdFertig->click();
}

// The question asked when a title is already in use. The tests that follow answer it with Cancel,
// No and Yes.
const QString kExists = "Es ist bereits eine Liste mit dem angegebenen Titel vorhanden.\n\n"
                        "- Vorhandene Liste überschreiben, dann drücken Sie [ Ja ]\n\n"
                        "- Als neue Liste anfügen, dann drücken Sie [ Nein ].\n\n"
                        "- Den Vorgang abbrechen, dann drücken Sie [ Abbrechen ].";

TEST_F(ListWizard, SavingChecksAndAsksBeforeReusingATitle) {
    // The definitions already stored before the test; later checks compare against them instead of
    // a fixed number of rows.
    const QStringList stock = stored();
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Kurzliste");
    // A title of blanks counts as missing. Further down "  Meine Liste " is recognised as the
    // existing "Meine Liste", so outer blanks do not make a title different.
    w->txt_listtitel->setText("   ");
    dialogs.expectMessage("Die Listenüberschrift muss angegeben werden.", "Speichern")
        .withIcon(ui::Icon::Information);
    w->cmdSave->click();
    w->txt_listtitel->setText("Meine Liste");
    // setChecked() does not emit the clicked signal, so the default path that a real click fills
    // in stays empty here.
    w->optAusrichten->button(2)->setChecked(true); // a file output whose path is still empty
    dialogs.expectMessage("Ausgabepfad nicht angegeben.", "Speichern").withIcon(ui::Icon::Information);
    w->cmdSave->click();
    EXPECT_EQ(stored(), stock);

    w->optAusrichten->button(1)->click();
    // The quote in the value is doubled in the condition: O'Neil becomes 'O''Neil', and it is
    // stored in that form.
    condition("Name", "gleich", "O'Neil");
    dialogs.expectMessage("Liste gespeichert.", "Speichern").withIcon(ui::Icon::Information);
    w->cmdSave->click();
    EXPECT_EQ(stored(), stock + QStringList{"Meine Liste|Mitglieder|Kurzliste|mitgl.fname == 'O''Neil'|1"});

    // The direction is the last column of stored(): 1 for ascending, 2 for descending. It tells
    // the old row from the new one below.
    w->optAbsteigend->setChecked(true);
    w->txt_listtitel->setText("  Meine Liste ");
    dialogs.expectMessage(kExists, "Speichern", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
    w->cmdSave->click();
    EXPECT_EQ(stored().size(), stock.size() + 1);
    // "Nein" leads to two dialogs in a row, the question and then the confirmation. The new row is
    // appended and the old one keeps its 1.
    dialogs.expectMessage(kExists, "Speichern", ui::Answer::No);
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    EXPECT_EQ(stored().mid(stock.size()),
              (QStringList{"Meine Liste|Mitglieder|Kurzliste|mitgl.fname == 'O''Neil'|1",
                           "Meine Liste|Mitglieder|Kurzliste|mitgl.fname == 'O''Neil'|2"}));
    w->optAufsteigend->setChecked(true);
    w->builder->reset();
    dialogs.expectMessage(kExists, "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    // "Ja" overwrites only the first of the two rows with this title: it now has "Alle" and 1,
    // while the second keeps its filter and 2.
    EXPECT_EQ(stored().mid(stock.size()),
              (QStringList{"Meine Liste|Mitglieder|Kurzliste|Alle|1",
                           "Meine Liste|Mitglieder|Kurzliste|mitgl.fname == 'O''Neil'|2"}));
}

TEST_F(ListWizard, RecallOfAGroupedDefinitionRestoresEveryChoice) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Geburtstagsliste");
    // The condition becomes MONTH(geboren) == 5: this field is an expression, and its numeric
    // value is written without quotes.
    condition("Geburtsmonat", "gleich", "5");
    addSort("Geburtstag");
    addSort("Familienname");
    w->optGroup->click();
    // The second of the two sort fields is picked, so a recall that simply took the first one
    // would be noticed.
    pick(w->lstGroupField, "Familienname");
    w->optAbsteigend->setChecked(true);
    w->optAusrichten->button(2)->click();
    w->txt_listtitel->setText("Mai-Kinder");
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    delete w;

    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->cmdListen->click();
    dialogs.expectMessage("Keine Liste gewählt.", "Öffnen").withIcon(ui::Icon::Information);
    w->cmdOpen->click();
    // Page 5 lists the definitions of one pool at a time, so the pool has to be chosen before the
    // title can be found.
    w->choosePagePool("Mitglieder");
    ASSERT_TRUE(texts(w->lstListen).contains("Mai-Kinder"));
    pick(w->lstListen, "Mai-Kinder");
    w->cmdOpen->click();
    // Opening a definition fills in all the choices but does not leave page 5.
    EXPECT_EQ(w->page(), 5);
    EXPECT_EQ(w->pool(), "Mitglieder");
    EXPECT_EQ(w->listType(), "Geburtstagsliste");
    EXPECT_EQ(w->filterText(), "MONTH(geboren) == 5");
    EXPECT_EQ(w->direction(), 2);
    EXPECT_EQ(w->outputKind(), 2);
    EXPECT_EQ(w->outputPath(), QDir(app().c_listen_pfad).filePath("MITGL.CSV"));
    EXPECT_EQ(w->listTitle(), "Mai-Kinder");
    const std::vector<lists::SortField> chosen = {{"Geburtstag", "migebday"}, {"Familienname", "fname"}};
    EXPECT_EQ(w->chosenSortFields(), chosen);
    EXPECT_EQ(w->groupFieldList(), chosen);
    // The recalled sort fields are also taken out of the offered ones, so they cannot be added
    // twice.
    EXPECT_EQ(texts(w->lstAllFields), (QStringList{"Alter", "Geburtsdatum", "Geburtsmonat", "Vorname"}));
    EXPECT_EQ(w->grouping(), 1);
    EXPECT_TRUE(w->lstGroupField->isEnabled());
    EXPECT_EQ(w->groupKey(), "fname");
    EXPECT_TRUE(w->cmdZurueck->isEnabled());
    EXPECT_TRUE(w->cmdFertig->isEnabled());
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    // The next condition replaces the recalled text.
    EXPECT_EQ(w->builder->state(), forms::FilterBuilder::State::FirstCondition);
}

TEST_F(ListWizard, DeletingATitleRemovesEveryDefinitionOfIt) {
    pick(w->lstAdressPools, "Mitgliederehrungen");
    pick(w->lstTyp, "Kurzliste");
    w->txt_listtitel->setText("Doppelt");
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    // "Nein" stores a second row under the same title, the duplicate this test needs.
    dialogs.expectMessage(kExists, "Speichern", ui::Answer::No);
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    delete w;
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->cmdListen->click();
    w->choosePagePool("Mitglieder");
    // A definition shows up only under the pool it was saved for.
    EXPECT_FALSE(texts(w->lstListen).contains("Doppelt"));
    w->choosePagePool("Mitgliederehrungen");
    EXPECT_EQ(texts(w->lstListen), (QStringList{"Doppelt", "Doppelt"}));
    dialogs.expectMessage("Keine Liste gewählt.", "Löschen").withIcon(ui::Icon::Information);
    w->cmdDelete->click();
    // Picks the second of the two equal titles. The question names just the title, and "Abbrechen"
    // leaves both rows in place.
    w->lstListen->setCurrentRow(1);
    dialogs.expectMessage("Die Liste > Doppelt < wirklich löschen?", "Löschen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    w->cmdDelete->click();
    EXPECT_EQ(texts(w->lstListen).size(), 2);
    w->lstListen->setCurrentRow(1);
    dialogs.expectMessage("Die Liste > Doppelt < wirklich löschen?", "Löschen", ui::Answer::Ok);
    w->cmdDelete->click();
    // Deletion goes by title, not by row: one confirmation removes both definitions, from the list
    // and from the table.
    EXPECT_TRUE(texts(w->lstListen).isEmpty());
    EXPECT_TRUE(rows("SELECT l_id FROM tbllisten WHERE l_caption = 'Doppelt'").isEmpty());
    EXPECT_FALSE(stored().isEmpty()); // the other definitions stay
}

TEST_F(ListWizard, ADefinitionSavedInOneAreaIsRecalledInAnother) {
    pick(w->lstAdressPools, "Ligaschützen");
    pick(w->lstTyp, "Kurzliste");
    w->txt_listtitel->setText("Liga überall");
    dialogs.expectMessage("Liste gespeichert.", "Speichern");
    w->cmdSave->click();
    delete w;
    // Several ASSERTs follow before a new wizard is opened, so the pointer must not be left
    // dangling for TearDown().
    w = nullptr;

    const QString other = homeFile("Daten2");
    ASSERT_TRUE(QDir().mkpath(other));
    dialogs.expectMessage("Datenbank erfolgreich angelegt.", "Mitgliderverwaltung");
    ASSERT_TRUE(datastore::make_db(db(), 2, other));
    ASSERT_TRUE(app().opendb(other, 2));
    // Makes sure the application really works in the second area; otherwise the recall below would
    // prove nothing.
    ASSERT_TRUE(app().aktdb.startsWith(other));
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->cmdListen->click();
    w->choosePagePool("Ligaschützen");
    pick(w->lstListen, "Liga überall");
    w->cmdOpen->click();
    EXPECT_EQ(w->pool(), "Ligaschützen");
    EXPECT_EQ(w->listTitle(), "Liga überall");
}

TEST_F(ListWizard, StockDefinitionsAreAddedOnlyUnderTitlesNotThere) {
    const QStringList first = stored();
    ASSERT_FALSE(first.isEmpty());
    const QString stockTitle = first.front().section('|', 0, 0);
    // A user's row under a stock title and a removed stock row.
    sql("UPDATE tbllisten SET l_filter = 'mitgl.ort == ''X''' WHERE l_caption = ?",
        {engine::Value(stockTitle)});
    const QString removed = first.back().section('|', 0, 0);
    sql("DELETE FROM tbllisten WHERE l_caption = ?", {engine::Value(removed)});
    // Runs the stock import over a table with one changed and one missing title. Only the missing
    // one may be added.
    ASSERT_TRUE(lists::m_add_listen(db()).ok());
    const QStringList again = rows("SELECT l_caption, l_filter FROM tbllisten ORDER BY l_id");
    // An equal count means that the changed title was not added a second time and the removed one
    // came back.
    EXPECT_EQ(again.size(), first.size());
    // The user's filter survives the import. The doubled quotes in the SQL literal above store it
    // as mitgl.ort == 'X'.
    EXPECT_EQ(again.front(), stockTitle + "|mitgl.ort == 'X'");
    EXPECT_TRUE(again.back().startsWith(removed + "|"));
    // Opening the wizard again adds nothing to a table that is there.
    delete w;
    w = openFromMenu();
    EXPECT_EQ(rows("SELECT l_caption, l_filter FROM tbllisten ORDER BY l_id"), again);
}

TEST_F(ListWizard, AFailedSaveKeepsTheChoices) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstTyp, "Kurzliste");
    condition("Name", "gleich", "A");
    w->txt_listtitel->setText("Bleibt");
    // Takes the table away under the open wizard, so that the save must fail with an engine error.
    sql("DROP TABLE tbllisten");
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.:");
    w->cmdSave->click();
    // Title, filter and window are all still there after the error, so nothing has to be entered
    // again.
    EXPECT_EQ(w->listTitle(), "Bleibt");
    EXPECT_EQ(w->filterText(), "mitgl.fname == 'A'");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ListWizard, AMissingFieldIsAddedToTheStoredTableWithoutTouchingItsRows) {
    const QStringList before = stored();
    // The layout of an older program: one field less.
    sql("ALTER TABLE tbllisten DROP COLUMN l_ordera2");
    // The companion table and the entry in _fields have to lose the field as well, so that all
    // three agree on the older layout.
    sql("ALTER TABLE tbllisten__del DROP COLUMN l_ordera2");
    sql("DELETE FROM _fields WHERE tbl = 'tbllisten' AND name = 'l_ordera2'");
    const engine::Status s = lists::ensure_tbllisten(db());
    ASSERT_TRUE(s.ok()) << s.error().detail.toStdString() << s.error().message.toStdString();
    EXPECT_EQ(stored(), before);
    // The field is back and is NULL in every old row: the count of such rows equals the number
    // stored before.
    EXPECT_EQ(rows("SELECT count(*) FROM tbllisten WHERE l_ordera2 IS NULL"),
              QStringList{QString::number(before.size())});
}

} // namespace
} // namespace ltest
