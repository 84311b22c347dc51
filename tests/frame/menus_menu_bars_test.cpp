// The menu bars as built on the main window: the golden listing of mv_menu, access keys, the bars
// addressed by popup name and number, skip states and check marks, and what choosing entries runs.
#include "menus_fakes.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "app/procedures.h"
#include "frame/menu_builder.h"
#include "platform/Shell.h"
#include "program/frame_registration.h"
#include "ui/FormRegistry.h"
#include "ui/WindowFit.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

using namespace frame;
using namespace app;

namespace {

// One line per bar: path, number, caption with its '&', action ("-" for a separator, "> name" for a
// sub-popup).
void listPopup(QMenu* menu, const QString& path, QStringList& out) {
    // Counts from 1 and includes separators, because that is how the bars are addressed: an entry
    // after a separator in fourth place has number 5.
    int number = 0;
    for (QAction* action : menu->actions()) {
        ++number;
        // These two checks run for each bar listed, so every test that calls listing() also proves
        // that the stored number and popup name agree with the bar's real place in its menu.
        EXPECT_EQ(action->property("barNumber").toInt(), number);
        EXPECT_EQ(action->property("popupName").toString(), menu->objectName());
        if (action->isSeparator()) {
            out << QStringLiteral("%1 | %2 | -").arg(path).arg(number);
        } else if (action->menu()) {
            out << QStringLiteral("%1 | %2 | %3 | > %4")
                       .arg(path)
                       .arg(number)
                       .arg(action->text(), action->menu()->objectName());
            // The sub-popup is listed right after its own line, so the result is in depth-first
            // order. The path loses the '&' while the caption column keeps it:
            // "Da&tenbank-Dienstprogramme" becomes "Datenbank > Datenbank-Dienstprogramme".
            listPopup(action->menu(), path + QStringLiteral(" > ") + QString(action->text()).remove('&'),
                      out);
        } else {
            out << QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(path)
                       .arg(number)
                       .arg(action->text(), action->property("menuAction").toString());
        }
    }
}

// Puts each pad in square brackets, followed by its popup's name and then that popup's lines. A
// pad without a popup shows its own action instead, which is how "[&Hilfe] menu_allgem (1)" comes
// about; with no action the line ends in a blank.
QStringList listing(QMenuBar* bar) {
    QStringList out;
    for (QAction* pad : bar->actions()) {
        if (pad->menu()) {
            out << QStringLiteral("[%1] %2").arg(pad->text(), pad->menu()->objectName());
            listPopup(pad->menu(), QString(pad->text()).remove('&'), out);
        } else {
            out << QStringLiteral("[%1] %2").arg(pad->text(), pad->property("menuAction").toString());
        }
    }
    return out;
}

class MenuBars : public vtest::FrameTest {
protected:
    // The base class sets up the application first; the registration then makes the menus known,
    // so it has to come before the first load().
    void SetUp() override {
        FrameTest::SetUp();
        program::registerMenusToolbarsAndForms();
    }
    QMenuBar* bar() { return app().window()->menuBar(); }
    // Checks the name after loading, so a menu that fails to load is reported here and not as a
    // puzzling difference in a later listing.
    void load(const QString& name) {
        app().loadMenu(name);
        ASSERT_EQ(Bars::loadedMenu(app().window()), name);
    }
    // Chooses bar `number` of the popup and lets its action run.
    void choose(const QString& popup, int number) {
        QAction* action = menus::barOf(popup, number);
        ASSERT_NE(action, nullptr) << popup.toStdString() << " " << number;
        action->trigger();
        // Runs whatever the trigger left in the event queue, so that callers can check the effects
        // directly after choose().
        QCoreApplication::processEvents();
    }
};

// Compares the complete bar, so an added, moved or renamed entry fails here and the list below has
// to change with it. The number column matters beyond this test: other tests choose entries by the
// same popup name and number. Note that the popup name can differ from the caption, as with
// "Einstellungen" and einstellun, and the lookup uses the popup name.
TEST_F(MenuBars, MainBarGoldenListing) {
    load(QStringLiteral("mv_menu"));
    const QStringList expected{
        "[&Datenbank] datenbank",
        "Datenbank | 1 | &Bereich bearbeiten | form frmopt",
        "Datenbank | 2 | Da&tenbank-Dienstprogramme | > dbtools",
        "Datenbank > Datenbank-Dienstprogramme | 1 | &Sichern | mv_backup (Sicherung durch Benutzer)",
        "Datenbank > Datenbank-Dienstprogramme | 2 | &Wiederherstellen | tools (1)",
        "Datenbank > Datenbank-Dienstprogramme | 3 | &Reorganisieren | form a1_form",
        "Datenbank > Datenbank-Dienstprogramme | 4 | -",
        "Datenbank > Datenbank-Dienstprogramme | 5 | &ZIP-Assistent | form frm_zip",
        "Datenbank | 3 | &Datenübernahme | > uebernahme",
        "Datenbank > Datenübernahme | 1 | &Bestandsdaten (Landesverband) einlesen | form frm_import (V)",
        "Datenbank | 4 | E&xport | > export",
        "Datenbank > Export | 1 | &Meldungen zum Wettkampf | form frm_wk_ergmldg",
        "Datenbank > Export | 2 | M&itgliederdaten | form frm_mitgl_export",
        "Datenbank > Export | 3 | &Verbandsmeldungen | form frm_vb_mldg",
        "Datenbank | 5 | D&atenabgleich | form frm_abgleich",
        "Datenbank | 6 | -",
        "Datenbank | 7 | B&eenden | AppQuit (2)",
        "[D&aten] daten",
        "Daten | 1 | &Mitglied | form frm_edit_mitgl",
        "Daten | 2 | &Verein | form frm_tbl_ve",
        "Daten | 3 | -",
        "Daten | 4 | &Tabellen | form frm_tblbox",
        "[&Beitrag] beitrag",
        "Beitrag | 1 | &Sollstellung | form frm_beitrag_soll",
        "Beitrag | 2 | S&ollstellung stornieren | form frm_beitrag_prot (StornoSoll)",
        "Beitrag | 3 | -",
        "Beitrag | 4 | &Listen | > beitrliste",
        "Beitrag > Listen | 1 | &Offene Beträge | form frm_beitrag_opliste",
        "Beitrag > Listen | 2 | &Protokoll Sollstellung | form frm_beitrag_prot (Protokoll)",
        "Beitrag > Listen | 3 | &Betragsübersicht | form frm_beitrag_liste",
        "Beitrag | 5 | -",
        "Beitrag | 6 | &Beitragssatz | form frm_edit_beitrag",
        "Beitrag | 7 | -",
        "Beitrag | 8 | L&astschrift | form frm_lastschrift",
        "[&Listen] listen",
        "Listen | 1 | &Listen-Assistent | form frm_listen_print",
        "Listen | 2 | -",
        "Listen | 3 | &Etiketten-Assistent | form frm_etikett_print",
        "Listen | 4 | Etikette &bearbeiten | form frm_etikett_sel",
        "[&Statistik] statistik",
        "Statistik | 1 | &Statistik | form frm_statistik",
        "[&Einstellungen] einstellun",
        "Einstellungen | 1 | &Drucken | form frm_print_env",
        "Einstellungen | 2 | &Optionen | form frmopt",
        "Einstellungen | 3 | &Benutzer | form frmBen",
        "[&Hilfe] hilfe",
        "Hilfe | 1 | &MV Hilfe | menu_allgem (1)",
        "Hilfe | 2 | &Update-Info | menu_allgem (29)",
    };
    EXPECT_EQ(listing(bar()), expected);
}

// Covers the small bars in full. Lines that end in "| " are entries with an empty action, as for
// all bars of mv_ve, and "[&Waffenbesitzkarte] " is a pad with neither popup nor action. The
// trailing blank is part of the expected text, because listing() writes the separator before the
// empty action.
TEST_F(MenuBars, ReducedBarAndTheOtherBars) {
    struct Case {
        const char* menu;
        QStringList lines;
    };
    const Case cases[] = {
        {"mv_main",
         {"[&Datenbank] datenbank", "Datenbank | 1 | &Bereich bearbeiten... | menu_allgem (4)",
          "Datenbank | 2 | -", "Datenbank | 3 | B&eenden | AppQuit (2)", "[&Hilfe] menu_allgem (1)"}},
        {"mv_ve",
         {"[&Daten] daten", "Daten | 1 | &Adresse | ", "Daten | 2 | A&nschriften | ",
          "Daten | 3 | &Telefon | ", "Daten | 4 | &Gründung | ", "Daten | 5 | &Hausbank | ",
          "Daten | 6 | &Sonstiges | ", "[&Waffenbesitzkarte] "}},
        {"mv_tabellen", {"[&Tabellen] tabellen", "Tabellen | 1 | &Beenden | AppQuit (2)"}},
        {"mv_fibu",
         {"[&Daten] daten", "Daten | 1 | &Konten | form frm_edit_konto",
          "Daten | 2 | &Steuer | form frm_edit_steuer", "Daten | 3 | -",
          "Daten | 4 | &Einstellungen | form frm_edit_feinst"}},
        {"mv_wkj",
         {"[&Wettkampfjahr] wkjahr",
          "Wettkampfjahr | 1 | &Wettkampfjahr abschließen | m_wkexp (FRM_START, 1)",
          "Wettkampfjahr | 2 | &Protkoll anzeigen | m_wkexp (FRM_START, 2)", "Wettkampfjahr | 3 | -",
          "Wettkampfjahr | 4 | &Schließen | m_wkexp (FRM_START, 3)"}},
        {"mv_wkexp_mldg",
         {"[&An Dalvenor] dalvenor", "An Dalvenor | 1 | &Neu | menu_allgem (100)",
          "An Dalvenor | 2 | &Meldungen | menu_allgem (101)",
          "An Dalvenor | 3 | M&annschaften | menu_allgem (102)",
          "An Dalvenor | 4 | &Drucken | menu_allgem (103)", "An Dalvenor | 5 | &Export | menu_allgem (104)",
          "An Dalvenor | 6 | -", "An Dalvenor | 7 | &Schließen | menu_allgem (105)", "[&Hilfe] hilfe",
          "Hilfe | 1 | &Hilfe Wettkampfteilnehmer | menu_allgem (3)"}},
    };
    // The cases run in one application, each load replacing the bar of the case before, so this
    // also shows that nothing of an earlier bar stays in the listing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        load(QString::fromLatin1(c.menu));
        EXPECT_EQ(listing(bar()), c.lines);
    }
}

// Picks single bars out of the larger menus by popup and number and does not compare them in full.
// Inserting a bar or separator above one of them shifts its number and fails the case, which
// protects code that addresses bars by number.
TEST_F(MenuBars, NumberedBarsOfTheModeMenus) {
    struct Case {
        const char* menu;
        const char* popup;
        // Counted from 1 with separators included, as in listPopup().
        int number;
        const char* caption;
        // Empty where the bar is expected to carry no action, as with "Beitragskonto".
        const char* action;
    };
    const Case cases[] = {
        {"mv_mitgl", "daten", 1, "Tabellenansicht", "menu_mitgl (1)"},
        {"mv_mitgl", "einzel", 2, "Telefon, EMail...", "menu_mitgl (3)"},
        {"mv_mitgl", "einzel", 3, "Mitgliedsbeitrag", "menu_mitgl (9)"},
        {"mv_mitgl", "einzel", 4, "Beitragskonto", ""},
        {"mv_mitgl", "einzel", 6, "Mitgliedschaften", "menu_mitgl (4)"},
        {"mv_mitgl", "daten", 4, "Verbandsmeldung", "menu_mitgl (12)"},
        {"mv_mitgl", "diverses", 3, "Funktionen", "menu_mitgl (50)"},
        {"mv_mitgl", "diverses", 4, "Werdegang/Memo", "menu_mitgl (51)"},
        {"mv_mitgl", "hilfe", 1, "Hilfe für Mitglied", "menu_allgem (2)"},
        {"mv_tbl", "tabellen", 1, "Explorer", "menu_tbl (1)"},
        {"mv_tbl", "tabellen", 5, "AK-Hauptgruppen", "form frm_as_akhg"},
        {"mv_tbl", "tabellen", 9, "Beenden", "menu_tbl (5)"},
        {"mv_tbl", "listen", 5, "Orte", "menu_tbl_print (4)"},
        {"mv_tbl", "listen", 9, "Verbände", "menu_tbl_print (7)"},
        {"mv_editor", "datei", 9, "Schließen", "m_txted (myForm, 19)"},
        {"mv_editor", "ansicht", 3, "Toolbar", "m_txted (myForm, 23)"},
        {"mv_editor", "schrift", 3, "Fett", "m_txted (myForm, 313)"},
        {"mv_editor", "absatz", 2, "Rechts ausrichten", "m_txted (myForm, 323)"},
        {"mv_editor", "absatz", 3, "Zentriert ausrichten", "m_txted (myForm, 322)"},
        {"mv_editor", "absatz", 8, "Aufzählungszeichen", "m_txted (myForm, 328)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.popup + " " + std::to_string(c.number));
        load(QString::fromLatin1(c.menu));
        QAction* action = menus::barOf(QString::fromLatin1(c.popup), c.number);
        // Stops the test on a missing bar, since the next lines dereference it.
        ASSERT_NE(action, nullptr);
        // Compares the caption as the user sees it, so the table carries no '&' and a moved access
        // key does not fail here.
        EXPECT_EQ(ui::shownText(action->text()), QString::fromUtf8(c.caption));
        EXPECT_EQ(action->property("menuAction").toString(), QString::fromUtf8(c.action));
    }
}

// Shows two rules: skipmenu() can be repeated and follows the flag in both directions, and its
// result belongs to the loaded bar only. Code that loads a menu therefore has to call skipmenu()
// afterwards to get the skip state back.
TEST_F(MenuBars, SkipmenuFollowsTheLoginFlagAndEveryRunDefinesTheBarAnew) {
    load(QStringLiteral("mv_menu"));
    // Makes sure that number 2 still is the entry meant; otherwise the skip checks below would
    // look at another bar.
    ASSERT_EQ(ui::shownText(menus::barOf(QStringLiteral("einstellun"), 2)->text()),
              QStringLiteral("Optionen"));
    app().ilogin = false;
    app().skipmenu();
    EXPECT_TRUE(menus::isSkipped(QStringLiteral("einstellun"), 2));
    // The neighbours on both sides stay available, so only bar 2 depends on the flag.
    EXPECT_FALSE(menus::isSkipped(QStringLiteral("einstellun"), 1));
    EXPECT_FALSE(menus::isSkipped(QStringLiteral("einstellun"), 3));
    app().ilogin = true;
    app().skipmenu();
    EXPECT_FALSE(menus::isSkipped(QStringLiteral("einstellun"), 2));

    app().ilogin = false;
    app().skipmenu();
    load(QStringLiteral("mv_menu"));
    // The flag is still false here, yet the bar is not skipped: loading built a new popup without
    // the earlier state, and skipmenu() has not run since.
    EXPECT_FALSE(menus::isSkipped(QStringLiteral("einstellun"), 2));
    // The popups of the bar before are gone from the lookup.
    QCoreApplication::processEvents();
    // The search goes through all descendants of the menu bar, so an old popup that was merely
    // hidden would make the count 2. The old one has to be destroyed.
    EXPECT_EQ(bar()->findChildren<QMenu*>(QStringLiteral("einstellun")).size(), 1);
}

// The mark is state that code sets, not a toggle: choosing the entry runs its action and leaves
// the mark as it was.
TEST_F(MenuBars, CheckMarkOfTheLetterEditorsToolbarBarChangesOnlyByCode) {
    auto* set = new menustest::FakeFormSet(QStringLiteral("frm_txteditor"));
    set->addForm(QStringLiteral("myForm"));
    // The bar's action is "m_txted (myForm, 23)", so a form of that name has to be known to the
    // registry before the entry is chosen.
    ui::FormRegistry::instance().track(set->findChild<QWidget*>(QStringLiteral("myForm")));
    load(QStringLiteral("mv_editor"));
    EXPECT_FALSE(menus::isMarked(QStringLiteral("ansicht"), 3));
    EXPECT_TRUE(menus::setMark(QStringLiteral("ansicht"), 3, true));
    EXPECT_TRUE(menus::isMarked(QStringLiteral("ansicht"), 3));
    choose(QStringLiteral("ansicht"), 3);
    EXPECT_TRUE(menus::isMarked(QStringLiteral("ansicht"), 3));
    // Exactly one code arrives, the second argument of the action, passed on as text.
    EXPECT_EQ(set->textCodes, QStringList{QStringLiteral("23")});
    // The return value tells whether a mark was set: true for bar 3 above, false for bar 4.
    EXPECT_FALSE(menus::setMark(QStringLiteral("ansicht"), 4, true));
    delete set;
}

// Follows the text in parentheses from the listing to the receiver: "form frm_import (V)" opens
// frm_import with the one argument "V", and "mv_backup (Sicherung durch Benutzer)" calls the
// procedure with that sentence as a single argument.
TEST_F(MenuBars, EntriesOpenFormsWithTheirArgumentsAndRunProcedures) {
    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frm_import"));
    forms.record(QStringLiteral("frm_beitrag_prot"));
    QVariantList backupArgs;
    // The procedure writes into a local variable by reference, so the registration must not
    // outlive this test; the last line takes it back.
    Procedures::registerProcedure(QStringLiteral("mv_backup"), [&backupArgs](const QVariantList& args) {
        backupArgs = args;
        return QVariant(true);
    });
    load(QStringLiteral("mv_menu"));
    choose(QStringLiteral("uebernahme"), 1);
    EXPECT_EQ(forms.opened(QStringLiteral("frm_import")), 1);
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_import")), QVariantList{QStringLiteral("V")});
    // The same form is opened with "StornoSoll" from the popup beitrag, so it is the argument that
    // tells the two entries apart.
    choose(QStringLiteral("beitrliste"), 2);
    EXPECT_EQ(forms.lastArgs(QStringLiteral("frm_beitrag_prot")), QVariantList{QStringLiteral("Protokoll")});
    choose(QStringLiteral("dbtools"), 1);
    EXPECT_EQ(backupArgs, QVariantList{QStringLiteral("Sicherung durch Benutzer")});

    // A form or procedure nobody provides says so and opens nothing (another test of this process
    // may have run the program's wiring, which provides both).
    ui::FormRegistry::instance().unregisterForm(QStringLiteral("frm_zip"));
    // An empty function counts as no procedure, which leads to the message expected further down.
    Procedures::registerProcedure(QStringLiteral("tools"), {});
    // Expectations have to stand before the choice, because the message comes up while the entry's
    // action runs.
    dialogs.expectMessage(QStringLiteral("Das Formular frm_zip ist noch nicht verfügbar."),
                          QStringLiteral("Hinweis"));
    // ZIP-Assistent is number 5 although it is the fourth caption, since the separator in place 4
    // counts.
    choose(QStringLiteral("dbtools"), 5);
    dialogs
        .expectMessage(QStringLiteral("Die Funktion tools ist noch nicht verfügbar."),
                       QStringLiteral("Hinweis"))
        .withIcon(ui::Icon::Information);
    choose(QStringLiteral("dbtools"), 2);
    // Drops the function that refers to backupArgs before that variable goes out of scope.
    Procedures::registerProcedure(QStringLiteral("mv_backup"), {});
}

// Contrasts the same form reached from two bars: mv_main goes through "menu_allgem (4)", which
// does not open it a second time, while mv_menu names the form directly and opens it on every
// choice.
TEST_F(MenuBars, HelpPadOfTheReducedBarRunsAtOnceAndTheAreaFormOpensOnce) {
    menustest::FormRecorder forms;
    forms.record(QStringLiteral("frmopt"));
    load(QStringLiteral("mv_main"));
    // Index 1 is the second pad, as QAction lists count from 0, unlike bar numbers. It has no
    // popup, so triggering the pad itself runs its action.
    QAction* help = bar()->actions().at(1);
    ASSERT_EQ(help->menu(), nullptr);
    dialogs
        .expectMessage(QStringLiteral("Hilfe noch nicht verfügbar."), QStringLiteral("Mitgliederverwaltung"))
        .withIcon(ui::Icon::Information);
    help->trigger();
    QCoreApplication::processEvents();

    choose(QStringLiteral("datenbank"), 1);
    choose(QStringLiteral("datenbank"), 1);
    EXPECT_EQ(forms.opened(QStringLiteral("frmopt")), 1);

    // In the main bar both entries open the area form without such a test.
    load(QStringLiteral("mv_menu"));
    choose(QStringLiteral("datenbank"), 1);
    choose(QStringLiteral("einstellun"), 2);
    // One opening from mv_main plus two from mv_menu make 3; the recorder keeps counting across
    // the change of bar.
    EXPECT_EQ(forms.opened(QStringLiteral("frmopt")), 3);
}

// Runs every entry of the popup against a real text editor. The popup gets no pointer to the
// editor; the entries have to find it by the form name myForm and the control name oTextEditor.
TEST_F(MenuBars, ShortcutMenuOfALetterInsertsThePlaceholdersOfTheMailMerge) {
    const menus::MenuDef* def = menus::find(QStringLiteral("mv_txted"));
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(def->shortcut);
    QWidget editor;
    editor.setObjectName(QStringLiteral("myForm"));
    auto* text = new QTextEdit(&editor);
    text->setObjectName(QStringLiteral("oTextEditor"));
    // Registered under its object name, which therefore has to be set first.
    ui::FormRegistry::instance().track(&editor);

    // Built without a parent, so the unique_ptr is the sole owner and frees the popup at the end
    // of the test.
    std::unique_ptr<QMenu> menu(menus::buildPopup(def->name, def->entries, nullptr));
    // Captions and words are parallel lists: the same index belongs to the same entry, and an
    // empty string in both, at indices 9 and 12, marks a separator. The word is not always the
    // caption: "Straße" inserts Strasse, "Postleitzahl" PLZ and "Betrag 1" Betrag1 without the
    // blank.
    const QStringList captions{
        "Absender",     "Anrede",   "Vorname",  "Name",         "Zusatz",         "Straße", "Land",
        "Postleitzahl", "Ort",      "",         "Geburtsdatum", "Eintrittsdatum", "",       "Beitrag",
        "Betrag 1",     "Betrag 2", "Betrag 3", "Betrag 4",     "Betrag 5"};
    const QStringList words{"Absender", "Anrede",  "Vorname", "Name",    "Zusatz",      "Strasse", "Land",
                            "PLZ",      "Ort",     "",        "Geboren", "Eingetreten", "",        "Beitrag",
                            "Betrag1",  "Betrag2", "Betrag3", "Betrag4", "Betrag5"};
    const QList<QAction*> actions = menu->actions();
    // Has to hold before the loop, which uses the index of an action to read both lists.
    ASSERT_EQ(actions.size(), captions.size());
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(actions[i]->isSeparator(), captions[i].isEmpty());
        if (captions[i].isEmpty())
            continue;
        EXPECT_EQ(ui::shownText(actions[i]->text()), captions[i]);
        text->clear();
        text->setPlainText(QStringLiteral("Sehr geehrte X,"));
        QTextCursor cursor = text->textCursor();
        // "Sehr geehrte " is 13 characters long, so the X lies between positions 13 and 14. Moving
        // with KeepAnchor leaves the anchor at 13 and selects that one character.
        cursor.setPosition(13);
        cursor.setPosition(14, QTextCursor::KeepAnchor); // the X is selected
        // textCursor() returns a copy, so the selection takes effect in the editor only when it is
        // handed back.
        text->setTextCursor(cursor);
        actions[i]->trigger();
        QCoreApplication::processEvents();
        // The placeholder replaces the selection and leaves the rest alone: choosing
        // "Postleitzahl" gives "Sehr geehrte <<PLZ>>,", with the comma still in place.
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Sehr geehrte <<%1>>,").arg(words[i]));
    }
}

} // namespace
