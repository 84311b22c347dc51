// The letter editor: opening and closing with its bars, the functions while no document is open,
// the document states through new, settings, save, open and delete, the save question, a failing
// store, margins, the picker, printing.
#include "lists/editor_fixture.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "datastore/remote_views.h"
#include "frame/dispatchers.h"
#include "frame/menu_builder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>

namespace ltest {
namespace {

// Drives the editor as a user would, through function numbers sent with code(), toolbar buttons
// and the settings fields, then checks the form, the document state and the rows of briefe. Code
// 11 begins a letter, 12 opens one, 13 saves, 14 deletes, 16 prints, 19 closes and 21 shows the
// settings. A dialog must be announced before the action that raises it, and several in the order
// in which they appear. After a close, settle() runs before the form is looked at again.
class LetterEditor : public EditorTest {
protected:
    // Gives one string per letter with its fields joined by "|", in the order of the ids, so a
    // comparison also shows which row was changed. The RTF column is left out; the test that needs
    // it reads it separately.
    QStringList stored() {
        return rows("SELECT bezeichn, vordruck, links, rechts, absender, text FROM briefe ORDER BY id");
    }
    QToolBar* editorBar() { return fs()->toolbar(); }
    // A missing action is reported as a failure of its own and then counts as disabled. Without
    // that report, EXPECT_FALSE(enabled(...)) would pass for a misspelt name.
    bool enabled(const char* name) {
        auto* a = editorBar()->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }
    // Announces the message of a successful save, so it has to come before the call that saves.
    void expectSaved() { dialogs.expectMessage("Daten gespeichert.", "Speichern"); }
};

TEST_F(LetterEditor, OpensFromSchreibenSwapsTheBarsAndGivesThemBackOnClose) {
    app::MainWindow* window = app().window();
    // The pointer is kept from before the close, so that the later checks can tell that this same
    // bar becomes visible again.
    QToolBar* modeBar = app().m_is_toolbar_loaded("tlb_mv");
    EXPECT_FALSE(modeBar->isVisible());
    EXPECT_EQ(app::Bars::loadedMenu(window), "mv_editor");
    // The mark on this "ansicht" entry follows the visibility of the editor's toolbar.
    EXPECT_TRUE(frame::menus::isMarked("ansicht", 3));
    ASSERT_NE(editorBar(), nullptr);
    EXPECT_EQ(editorBar()->objectName(), "tlb_editor");
    EXPECT_TRUE(editorBar()->isVisible());
    EXPECT_EQ(form()->windowTitle(), "Texteditor - Unbenannt");
    // No document: only new, open and close work.
    EXPECT_FALSE(text()->isEnabled());
    EXPECT_TRUE(enabled("cmdNew") && enabled("cmdOpen") && enabled("cmdClose"));
    EXPECT_FALSE(enabled("cmdSave") || enabled("cmdBold") || enabled("cmdSPrint"));

    // Code 23 switches the toolbar and its menu mark together. It is sent twice, so the bar is
    // visible again before the close is tested.
    code("23");
    EXPECT_FALSE(frame::menus::isMarked("ansicht", 3));
    EXPECT_FALSE(editorBar()->isVisible());
    code("23");
    EXPECT_TRUE(frame::menus::isMarked("ansicht", 3));
    EXPECT_TRUE(editorBar()->isVisible());

    // "Datei" > "Schließen" from the menu bar itself.
    frame::menus::barOf("datei", 9)->trigger();
    settle();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_editor"), nullptr);
    EXPECT_TRUE(modeBar->isVisible());
    // Visible is not enough: the mode bar must also be back in the top area of the main window.
    EXPECT_EQ(window->toolBarArea(modeBar), Qt::TopToolBarArea);
    EXPECT_EQ(app::Bars::loadedMenu(window), "mv_menu");
}

// Sends codes that act on an open letter elsewhere in these tests, such as 13 for saving or 313
// for bold, and a few more, to an editor in the state None. Text, change flag, settings window and
// table must all stay as they were.
TEST_F(LetterEditor, FunctionsWhileNoDocumentIsOpenChangeNothing) {
    // Any dialog here would fail the test.
    for (const char* c : {"13", "14", "16", "17", "21", "311", "313", "314", "315", "321", "322", "323",
                          "325", "326", "328", "99"})
        code(c);
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_FALSE(fs()->textChanged());
    EXPECT_FALSE(fs()->settings()->isVisible());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(LetterEditor, NewLetterBeginsOnlyWhenItsSettingsAreTakenOver) {
    code("11");
    QWidget* settings = fs()->settings();
    ASSERT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), "Einstellungen...");
    // The name proposed for a new letter is "Unbekannt", whereas the window title without a
    // document says "Unbenannt".
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtBezeichnung"))->text(), "Unbekannt");
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtVordruck"))->text(), "Blanko A4");
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtLinks"))->text(), "2,00");
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtAbsender"))->text(), "Absender");
    // "Abbrechen" leaves no document.
    click(settings, "cmdAbbrechen");
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::None);
    EXPECT_FALSE(text()->isEnabled());

    code("11");
    // The blanks around the name are there to be trimmed: the title below must read "Einladung"
    // without them.
    setField(settings, "txtBezeichnung", "  Einladung  ");
    click(settings, "cmdUebernehmen");
    // Once the settings are taken over, the same button reads "OK" and merely closes the window.
    // The click on cmdAbbrechen further down therefore does not discard the letter, while the same
    // click before the takeover did.
    EXPECT_EQ(settings->findChild<QPushButton*>("cmdAbbrechen")->text(), "OK");
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(form()->windowTitle(), "Texteditor - Einladung");
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::New);
    // A new letter counts as changed from the takeover on, before a character is typed, so closing
    // it or printing it raises the save question.
    EXPECT_TRUE(fs()->textChanged());
    EXPECT_TRUE(text()->isEnabled());
    EXPECT_TRUE(enabled("cmdSave") && enabled("cmdBold"));
    // The proposed "2,00" is in centimetres and reaches the paragraph as 2 * kUnitsPerCm.
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), 2 * lists::kUnitsPerCm);
    click(settings, "cmdAbbrechen");
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(stored().isEmpty()) << "nothing is stored before the save";
}

// The first save inserts a row and the second must update that row. The margins are typed with a
// decimal comma and stored as numbers, "2,5" as 2.5 and "1,2345" with all four decimals.
TEST_F(LetterEditor, SaveStoresTheLetterOnceAndThenItsOwnRow) {
    newLetter("Einladung", "2,5", "1,2345", "Verein - Hauptstr. 1");
    type("Hallo <<Vorname>>,");
    expectSaved();
    saveButton();
    EXPECT_FALSE(fs()->textChanged());
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::Stored);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front(), "Einladung|Blanko A4|2.5|1.2345|Verein - Hauptstr. 1|Hallo <<Vorname>>,");
    // The letter is stored twice, as plain text and as RTF. The placeholder must survive in the
    // RTF unbroken, with no control words between its brackets. No WHERE is needed, as the table
    // holds one row here.
    auto rtf = app().db().queryValue("SELECT rtftext FROM briefe");
    EXPECT_TRUE(rtf.value().toText().startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.value().toText().contains("Hallo <<Vorname>>,"));

    // "Datei" > "Speichern" on the unchanged letter shows nothing.
    code("13");
    type(" bis bald");
    // Code 13 asks before it saves a changed letter, unlike saveButton(), which saves at once. Two
    // dialogs are therefore announced, the question first and the confirmation after it.
    dialogs.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
    expectSaved();
    code("13");
    // Still one row: the state Stored makes the second save an update.
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored().front().endsWith("Hallo <<Vorname>>, bis bald"));
}

TEST_F(LetterEditor, FractionalMarginsReadBackUnchangedAndWholeOnesAsBefore) {
    // This row is written past the editor, with whole numbers as margins and a minimal RTF text.
    // It comes before "Neu" and so has the smaller id, which fixes the order of the final
    // comparison.
    sql("INSERT INTO briefe (bezeichn, vordruck, rtftext, text, links, rechts, absender)"
        " VALUES ('Alt', 'Blanko A4', '{\\rtf1 Alt}', 'Alt', 3, 2, 'Alter Absender')");
    newLetter("Neu", "2,5", "0,3333");
    expectSaved();
    saveButton();

    openLetter("Neu");
    // The margin in units is cut to a whole number, hence the int() around 2.5 * kUnitsPerCm.
    EXPECT_EQ(fs()->links(), int(2.5 * lists::kUnitsPerCm));
    code("21");
    // The settings show at least two decimals and more where the value has them: 2.5 becomes
    // "2,50", while 0.3333 stays "0,3333" and is not shortened to "0,33".
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtLinks"))->text(), "2,50");
    EXPECT_EQ(static_cast<QLineEdit*>(settingsField("txtRechts"))->text(), "0,3333");
    click(fs()->settings(), "cmdAbbrechen");
    EXPECT_FALSE(fs()->textChanged()) << "opening a stored letter marks nothing";

    openLetter("Alt");
    EXPECT_EQ(fs()->links(), 3 * lists::kUnitsPerCm);
    EXPECT_EQ(fs()->absender(), "Alter Absender");
    EXPECT_EQ(text()->toPlainText(), "Alt");
    type(" und neu");
    expectSaved();
    saveButton();
    // The whole margins come back as 3 and 2 after the save, not as 3.0 or in some other form, and
    // the plain text has followed the edit. "Neu" was saved without any text, so its last field is
    // empty.
    EXPECT_EQ(stored(), QStringList({"Alt|Blanko A4|3|2|Alter Absender|Alt und neu",
                                     "Neu|Blanko A4|2.5|0.3333|Absender|"}));
}

// Goes through the three answers to the question. Cancel keeps the editor open, No closes it
// without a row, and Yes saves first and then closes.
TEST_F(LetterEditor, SaveQuestionOnClose) {
    const struct {
        ui::Answer answer;
        bool open;
        int rows;
    } cases[] = {{ui::Answer::Cancel, true, 0}, {ui::Answer::No, false, 0}};
    for (const auto& c : cases) {
        // The No that ends the Cancel round closes the editor, so the next round has to open a new
        // one.
        if (!form_)
            form_ = openEditor();
        newLetter("Brief");
        type("Text");
        dialogs.expectMessage("Änderungen speichern?", "Schließen", c.answer);
        code("19");
        settle();
        EXPECT_EQ(form_ != nullptr, c.open);
        EXPECT_EQ(stored().size(), c.rows);
        if (form_) {
            // Stays as it was, text and all.
            EXPECT_EQ(text()->toPlainText(), "Text");
            EXPECT_TRUE(fs()->textChanged());
            // The letter is still unsaved after Cancel, so closing again asks again. No clears the
            // way for the next round without storing anything.
            dialogs.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::No);
            code("19");
            settle();
        }
        // Checked in every round, so that a question which never came is reported for the answer
        // it belongs to.
        dialogs.verifyAllConsumed();
    }
    form_ = openEditor();
    newLetter("Brief");
    type("Text");
    dialogs.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::Yes);
    expectSaved();
    code("19");
    settle();
    EXPECT_EQ(form_, nullptr);
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(LetterEditor, AFailingStoreKeepsTheChangeFlagAndTheText) {
    // The trigger aborts each INSERT into briefe, so the first save of a new letter fails inside
    // the database while reading the table still works.
    sql("CREATE TRIGGER main.briefe_voll BEFORE INSERT ON briefe BEGIN SELECT RAISE(ABORT, 'voll'); END");
    newLetter("Brief");
    type("Wichtiger Text");
    dialogs.expectMessage("Speichern fehlgeschlagen.", "Speichern");
    saveButton();
    EXPECT_TRUE(fs()->textChanged());
    EXPECT_EQ(text()->toPlainText(), "Wichtiger Text");
    // The state must stay New. If it became Stored, the next attempt would look for a row that was
    // never written.
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::New);
    // Closing still asks; "Ja" fails again and the editor stays open.
    dialogs.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::Yes);
    dialogs.expectMessage("Speichern fehlgeschlagen.", "Speichern");
    code("19");
    settle();
    ASSERT_NE(form_, nullptr);
    EXPECT_EQ(text()->toPlainText(), "Wichtiger Text");
    sql("DROP TRIGGER main.briefe_voll");
}

// Puts the cursor of the picker on the second letter and cancels, then saves. If the picker
// changed the current letter as soon as a row was selected, "eins mehr" would end up in the row of
// "Zweiter".
TEST_F(LetterEditor, PickerCancelKeepsTheOpenLetterAsTheOneSaved) {
    newLetter("Erster");
    type("eins");
    expectSaved();
    saveButton();
    newLetter("Zweiter");
    type("zwei");
    expectSaved();
    saveButton();
    openLetter("Erster");
    // The handler has to be registered before code("12"), because it works on the picker while
    // that dialog is open. Row 1 is the second letter, as rows count from 0.
    onModal("frm_Briefe", [](QWidget* picker) {
        auto* grid = picker->findChild<QTableWidget*>("grdBriefe");
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 1)->text(), "Blanko A4");
        grid->setCurrentCell(1, 0);
        click(picker, "cmdAbbrechen");
    });
    code("12");
    EXPECT_EQ(text()->toPlainText(), "eins");
    // A new letter abandoned in its settings changes nothing either.
    code("11");
    click(fs()->settings(), "cmdAbbrechen");
    type(" mehr");
    expectSaved();
    saveButton();
    EXPECT_EQ(stored(), QStringList({"Erster|Blanko A4|2|2|Absender|eins mehr",
                                     "Zweiter|Blanko A4|2|2|Absender|zwei"}));
}

// Deleting always asks first, even for a letter without a row. What goes from the table depends on
// the stored letter, not on the name currently in the settings.
TEST_F(LetterEditor, DeleteRemovesOnlyTheStoredLetterUnderItsStoredName) {
    newLetter("Behalten");
    expectSaved();
    saveButton();
    newLetter("Weg");
    expectSaved();
    saveButton();
    ASSERT_EQ(stored().size(), 2);

    // Renamed but not saved: the row stays, the editor is cleared.
    openLetter("Behalten");
    code("21");
    // Taking the settings over changes the name in the editor alone; the row is still called
    // "Behalten" when the delete runs.
    setField(fs()->settings(), "txtBezeichnung", "Umbenannt");
    click(fs()->settings(), "cmdUebernehmen");
    click(fs()->settings(), "cmdAbbrechen");
    dialogs.expectMessage("Aktuelles Dokument löschen?", "Löschen", ui::Answer::Ok)
        .withButtons(ui::Buttons::OkCancel);
    code("14");
    EXPECT_EQ(stored().size(), 2);
    // After the delete the editor is back in its empty state: no document, no change flag, the
    // neutral title and saving disabled.
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::None);
    EXPECT_FALSE(fs()->textChanged());
    EXPECT_EQ(form()->windowTitle(), "Texteditor - Unbenannt");
    EXPECT_FALSE(enabled("cmdSave"));

    // A new letter has no row.
    newLetter("Nie gespeichert");
    dialogs.expectMessage("Aktuelles Dokument löschen?", "Löschen", ui::Answer::Ok);
    code("14");
    EXPECT_EQ(stored().size(), 2);

    openLetter("Weg");
    // Cancel must leave the letter open as Stored, so that the same delete can be repeated at once
    // with OK.
    dialogs.expectMessage("Aktuelles Dokument löschen?", "Löschen", ui::Answer::Cancel);
    code("14");
    EXPECT_EQ(fs()->document(), lists::FsEditor::Document::Stored);
    dialogs.expectMessage("Aktuelles Dokument löschen?", "Löschen", ui::Answer::Ok);
    code("14");
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored().front().startsWith("Behalten|"));
}

// A sender line stored for the club wins over its name. Without one, the line is put together from
// name, street, country with postcode, and town, as in "Anna Berg - Hauptstr. 1 - D 12345 - Elm".
// With neither a line nor a name there is a message instead.
TEST_F(LetterEditor, SenderButtonProposesTheClubsLine) {
    const struct {
        const char* absender;
        const char* vname;
        const char* fname;
        const char* ort;
        std::optional<QString> expected; // nullopt: the message, field kept
    } cases[] = {
        {"SV Tell - Schießstand 1", "Anna", "Berg", "Elm", QString("SV Tell - Schießstand 1")},
        {"", "Anna", "Berg", "Elm", QString("Anna Berg - Hauptstr. 1 - D 12345 - Elm")},
        {"", "", "", "Elm", std::nullopt},
    };
    for (const auto& c : cases) {
        // The table is emptied first, so that the record of the current case is the one the button
        // finds.
        sql("DELETE FROM area.ve");
        sql("INSERT INTO area.ve (venr, absender, vname, fname, \"straße\", land, plz, ort)"
            " VALUES ('0001', ?, ?, ?, 'Hauptstr. 1', 'D', '12345', ?)",
            {QString::fromUtf8(c.absender), QString::fromUtf8(c.vname), QString::fromUtf8(c.fname),
             QString::fromUtf8(c.ort)});
        code("11");
        auto* field = static_cast<QLineEdit*>(settingsField("txtAbsender"));
        // "vorher" stands for whatever the user typed. It makes an untouched field recognisable in
        // the case that ends with the message.
        field->setText("vorher");
        if (!c.expected)
            dialogs.expectMessage(
                "Absenderdaten nicht verfügbar.\n\nBitte prüfen Sie die Daten Ihres Vereines...", "Fehler");
        click(fs()->settings(), "cmdAbsender");
        EXPECT_EQ(field->text(), c.expected.value_or("vorher"));
        // The settings are cancelled, so no document comes into being and the next round can begin
        // a letter without a save question.
        click(fs()->settings(), "cmdAbbrechen");
    }
}

TEST_F(LetterEditor, FormattingIndentsAndBulletsWorkOnTheSelection) {
    newLetter("Format", "1,00", "1,00");
    type("Zeile");
    dialogs.verifyAllConsumed();
    QTextCursor all = text()->textCursor();
    // This cursor over the whole text is used again further down to restore the selection before
    // the font dialog.
    all.select(QTextCursor::Document);
    text()->setTextCursor(all);
    // 313 makes the selection bold and 322 centres it.
    code("313");
    code("322");
    EXPECT_GE(text()->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(text()->textCursor().blockFormat().alignment() & Qt::AlignHCenter);
    // The indent never goes below the letter's left margin.
    const qreal margin = text()->textCursor().blockFormat().leftMargin();
    // The paragraph already stands at the margin of 1 cm, so moving it out has no effect. Two
    // steps in and one out must then leave exactly one kIndentStep.
    code("325");
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), margin);
    code("326");
    code("326");
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), margin + 2 * lists::kIndentStep);
    code("325");
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), margin + lists::kIndentStep);
    code("328");
    ASSERT_NE(text()->textCursor().currentList(), nullptr);
    // Qt counts the indent of a list in steps of the document's indentWidth, so the product gives
    // the distance that is compared with kBulletIndent.
    EXPECT_EQ(text()->textCursor().currentList()->format().indent() * text()->document()->indentWidth(),
              lists::kBulletIndent);
    // The same code switches the bullets off again when the paragraph is already in a list.
    code("328");
    EXPECT_EQ(text()->textCursor().currentList(), nullptr);
    EXPECT_TRUE(fs()->textChanged());
    // The font dialog sets name, whole size and style of the selection; the boxes follow.
    text()->setTextCursor(all);
    // The string is in the format of QFont::toString(): family, point size, then further on the
    // weight 700 and the 1 for italic. The size 14.5 reaches the text and the size box as 14.
    dialogs.expectFont("Schriftart", QString("Liberation Serif,14.5,-1,5,700,1,0,0,0,0"));
    code("311");
    const QTextCharFormat chosen = text()->textCursor().charFormat();
    EXPECT_EQ(chosen.fontFamilies().toStringList().value(0), "Liberation Serif");
    EXPECT_EQ(chosen.fontPointSize(), 14);
    EXPECT_TRUE(chosen.fontWeight() >= QFont::Bold && chosen.fontItalic());
    EXPECT_EQ(editorBar()->findChild<QComboBox*>("cboFontName")->currentText(), "Liberation Serif");
    EXPECT_EQ(editorBar()->findChild<QComboBox*>("cboFontSize")->currentText(), "14");
    // nullopt stands for a cancelled font dialog, which must leave the format alone.
    dialogs.expectFont("Schriftart", std::nullopt);
    code("311");
    EXPECT_EQ(text()->textCursor().charFormat().fontPointSize(), 14);
    // The placeholder entries of the shortcut menu insert at the cursor.
    QTextCursor end = text()->textCursor();
    end.movePosition(QTextCursor::End);
    text()->setTextCursor(end);
    EXPECT_TRUE(frame::m_txted({"MyForm", "Eingetreten"}));
    EXPECT_TRUE(text()->toPlainText().endsWith("Zeile<<Eingetreten>>"));
}

TEST_F(LetterEditor, WindowStatusRulerAndFontBoxesFollowTheText) {
    auto* sub = qobject_cast<QMdiSubWindow*>(form()->parentWidget());
    ASSERT_NE(sub, nullptr);
    settle();
    EXPECT_TRUE(sub->isMaximized());
    // 741 is the marker's position without a document, and also the furthest right that it can be
    // dragged, as the last drag shows.
    EXPECT_EQ(form()->rightMarker()->x(), 741);

    newLetter("Lineal", "1,00", "1,00");
    type("eins\nzwei");
    auto* line = form()->findChild<QLineEdit*>("txtZeile");
    auto* chars = form()->findChild<QLineEdit*>("txtZeichen");
    EXPECT_EQ(line->text(), "Zeile : 2");
    EXPECT_EQ(chars->text(), "Zeichen : 9 / 9");
    // Markers at the margins of the paragraph.
    EXPECT_EQ(form()->leftMarker()->x(), lists::kUnitsPerCm + 6);
    EXPECT_EQ(form()->rightMarker()->x(),
              lists::kMaxTextBreite - lists::kMarkerWidth - lists::kUnitsPerCm + 6);
    // The marker sits 6 to the right of the margin it shows, so 100 gives a margin of 94. A drag
    // to 3 would give -3; the margin stops at 0 and the marker returns to 6.
    form()->dragLeft(100, false);
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), 94);
    form()->dragLeft(3, true);
    EXPECT_EQ(text()->textCursor().blockFormat().leftMargin(), 0);
    EXPECT_EQ(form()->leftMarker()->x(), 6);
    // A drag to 700 places the marker at 696 and gives a right margin of 50, which both paragraphs
    // receive although the cursor is in the second.
    form()->dragRight(700, false);
    EXPECT_EQ(form()->rightMarker()->x(), 696);
    EXPECT_EQ(text()->document()->begin().blockFormat().rightMargin(), 50) << "the whole text";
    EXPECT_EQ(text()->document()->lastBlock().blockFormat().rightMargin(), 50);
    form()->dragRight(770, true);
    EXPECT_EQ(form()->rightMarker()->x(), 741);

    auto* sizes = editorBar()->findChild<QComboBox*>("cboFontSize");
    fs()->_fillfontsize(QFontDatabase::families().value(0));
    // The sizes 1 to 24 are expected for a scalable font. The sizes of other fonts depend on the
    // font installed, so they are not checked.
    if (QFontDatabase::isScalable(QFontDatabase::families().value(0))) {
        ASSERT_EQ(sizes->count(), 24);
        EXPECT_EQ(sizes->itemText(0), "1");
        EXPECT_EQ(sizes->itemText(23), "24");
    }
    // An empty family name empties the box, so no sizes of the previous font remain.
    fs()->_fillfontsize(QString());
    EXPECT_EQ(sizes->count(), 0);
}

TEST_F(LetterEditor, ShortcutMenuAndMenuBarEntriesReachTheEditor) {
    newLetter("Menü");
    // The signal is emitted directly in place of a right click. The menu can be looked up
    // afterwards, so showing it does not block.
    emit text()->customContextMenuRequested(QPoint(5, 5));
    auto* popup = form()->findChild<QMenu*>("mv_txted");
    ASSERT_NE(popup, nullptr);
    QAction* street = nullptr;
    // The entry is found by its label without the "&" of the shortcut key. The label is "Straße",
    // but the placeholder it inserts is spelt "<<Strasse>>".
    for (QAction* a : popup->actions())
        if (a->text().remove('&') == "Straße")
            street = a;
    ASSERT_NE(street, nullptr);
    street->trigger();
    settle();
    EXPECT_EQ(text()->toPlainText(), "<<Strasse>>");
    // The selection covers the inserted placeholder, so the two menu bar entries that follow have
    // text to format.
    QTextCursor all = text()->textCursor();
    all.select(QTextCursor::Document);
    text()->setTextCursor(all);
    frame::menus::barOf("schrift", 5)->trigger(); // "Unterstrichen"
    frame::menus::barOf("absatz", 2)->trigger();  // "Rechts ausrichten"
    settle();
    EXPECT_TRUE(text()->textCursor().charFormat().fontUnderline());
    EXPECT_TRUE(text()->textCursor().blockFormat().alignment() & Qt::AlignRight);
    // The store carries the fields of the letter view, so the view can be made over it.
    EXPECT_TRUE(datastore::MakeView_VBRIEF(app().db(), engine::kMainSchema).ok());
}

TEST_F(LetterEditor, PrintsTheSelectionOrTheWholeLetterAndCancelsQuietly) {
    newLetter("Druck");
    type("Erster Absatz\nZweiter Absatz");
    const QString pdf = homeFile("druck.pdf");
    // From here on the dialogs are announced on this object, which also sends what is printed to
    // the given PDF file.
    PdfPrinterDialogs printers(pdf);
    // With unsaved changes the question comes first; printing follows whatever the answer.
    printers.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::No);
    // false stands for a cancelled printer dialog, after which no file may exist.
    printers.expectPrinter("Drucken", false);
    code("16");
    EXPECT_FALSE(QFile::exists(pdf));
    // The No given before did not clear the change flag, so each further print asks again.
    printers.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::No);
    printers.expectPrinter("Drucken", true);
    code("16");
    // The letter alone, all its pages: no page range to choose, no page number under the text.
    EXPECT_EQ(printers.lastPrintPages(), ui::PrintPages::All);
    QStringList lines;
    // Blank lines and surrounding spaces are dropped, so the layout of the PDF does not matter. A
    // printed page number would still show up as an extra line.
    for (const QString& line : pdfText(pdf).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    EXPECT_EQ(lines, (QStringList{"Erster Absatz", "Zweiter Absatz"}));

    QTextCursor second = text()->textCursor();
    second.movePosition(QTextCursor::End);
    // Going back from the end with KeepAnchor selects the last paragraph. The print that follows
    // replaces the earlier PDF, so the first paragraph has to be gone from it.
    second.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    text()->setTextCursor(second);
    printers.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::No);
    printers.expectPrinter("Drucken", true);
    code("16");
    EXPECT_FALSE(pdfText(pdf).contains("Erster Absatz"));
    EXPECT_TRUE(pdfText(pdf).contains("Zweiter Absatz"));
    printers.verifyAllConsumed();
}

} // namespace
} // namespace ltest
