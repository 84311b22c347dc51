// A letter to every member: the members marked in the member editor, a letter with placeholders
// written in the letter editor and stored (its RTF read back by unrtf), and the mail merge printed
// into one PDF document with one letter for each marked member, each with his own name and street.
#include "roads/member_editor.h"
#include "roads/readers.h"

#include "app/app.h"
#include "app/mainwindow.h"

#include <QAction>
#include <QFile>
#include <QTextEdit>
#include <QToolBar>

namespace {

// The letter editor's own toolbar button.
bool editorButton(road::Road& road, const QString& name) {
    // The main window can hold several toolbars, so each is searched in turn; the first one with
    // an action of this name is used and the rest are left alone.
    for (QToolBar* bar : road.app().window()->findChildren<QToolBar*>())
        if (QAction* action = bar->findChild<QAction*>(name)) {
            // True only tells the caller that the action was found and triggered. What it did has
            // to be checked afterwards, through the expected messages or the database.
            action->trigger();
            road.settle();
            return true;
        }
    // ADD_FAILURE notes the failure but doesn't leave the function; the callers wrap the call in
    // ASSERT_TRUE so that the step stops there.
    ADD_FAILURE() << "no button " << name.toStdString() << " on the letter editor's toolbar";
    return false;
}

} // namespace

ROAD_STEP(65, "letters: marked members, a stored letter, the mail merge into one PDF") {
    // Kept as text because it goes into the message texts and is compared with other query
    // results; 30 members give "> 30 <".
    const QString members = road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl"));
    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);
    // The expectation has to be queued before the click, since the message comes up while the
    // click is being handled.
    road.dialogs.expectMessage(QStringLiteral("Es wurden > %1 < Datensätze markiert.").arg(members),
                               QStringLiteral("Mitglied"));
    road.click(editor, QStringLiteral("cmdMarkAll"));
    road.dialogs.verifyAllConsumed();
    road.click(editor, QStringLiteral("Command3"));
    // Every member must carry the mark here, because the page and word counts of the merge below
    // are compared with the number of all members.
    ASSERT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl WHERE markiert = 1")), members);

    // "Schreiben": a new letter with its settings, its text typed with placeholders, stored.
    ASSERT_TRUE(road.toolbar(QStringLiteral("Schreiben")));
    ASSERT_TRUE(editorButton(road, QStringLiteral("cmdNew")));
    QWidget* settings = road.form(QStringLiteral("frm_Einstellungen"));
    ASSERT_NE(settings, nullptr);
    road.type(settings, QStringLiteral("txtBezeichnung"), QStringLiteral("Einladung"), false);
    road.type(settings, QStringLiteral("txtLinks"), QStringLiteral("2,50"), false);
    road.type(settings, QStringLiteral("txtRechts"), QStringLiteral("2,00"), false);
    road.type(settings, QStringLiteral("txtAbsender"), QStringLiteral("SV Tell Holzhausen e.V."), false);
    road.click(settings, QStringLiteral("cmdUebernehmen"));
    road.click(settings, QStringLiteral("cmdAbbrechen")); // now "OK"
    QWidget* letter = road.form(QStringLiteral("myForm"));
    ASSERT_NE(letter, nullptr);
    auto* text = letter->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    text->setFocus();
    vtest::typeText(text,
                    QStringLiteral("<<Vorname>> <<Name>>\n<<Strasse>>\n<<PLZ>> <<Ort>>\n\nEinladung zur "
                                   "Jahreshauptversammlung des Schützenvereins."));
    road.dialogs.expectMessage(QStringLiteral("Daten gespeichert."), QStringLiteral("Speichern"));
    ASSERT_TRUE(editorButton(road, QStringLiteral("cmdSave")));
    road.dialogs.verifyAllConsumed();
    const QStringList stored = road.global(QStringLiteral("SELECT rtftext FROM briefe"));
    // Exactly one row may be in briefe, so that front() is surely the letter just typed.
    ASSERT_EQ(stored.size(), 1);
    // The reader takes a path, so the column's text is first written to a file. The inner block
    // ends the QFile's life, which flushes and closes it before the reader opens the same path.
    const QString rtf = road.homeFile(QStringLiteral("einladung.rtf"));
    {
        QFile file(rtf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored.front().toUtf8());
    }
    const QString plain = road::readers::rtfText(rtf);
    // The placeholders must come through the RTF with their angle brackets unchanged.
    EXPECT_TRUE(plain.contains(QStringLiteral("<<Vorname>> <<Name>>"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Jahreshauptversammlung"))) << plain.toStdString();

    // "Seriendruck" in the standard order (name, first name), on the PDF printer.
    road.whenModal(QStringLiteral("frm_sbsort"),
                   [&road](QWidget* sort) { road.click(sort, QStringLiteral("cmdStandard")); });
    // The answers for the sort form, the printer and the closing message are all set up before
    // cmdSPrint, because they are needed while that one trigger runs.
    road.dialogs.expectPrinter(QStringLiteral("Drucken"));
    road.dialogs.expectMessage(QStringLiteral("Druck Serienbrief abgeschlossen."),
                               QStringLiteral("Seriendruck"));
    ASSERT_TRUE(editorButton(road, QStringLiteral("cmdSPrint")));
    road.dialogs.verifyAllConsumed();
    // Holds only while each letter fits on one page: 30 marked members, 30 pages.
    EXPECT_EQ(QString::number(road::readers::pdfPages(road.printed())), members);
    const QString letters = road::readers::pdfText(road.printed());
    for (const char* line :
         {"Anna Adler", "Am Anger 2", "Zeno Zimmermann", "Grabenstraße 26", "35041 Holzhausen"})
        EXPECT_TRUE(letters.contains(QString::fromUtf8(line))) << line << "\n" << letters.toStdString();
    // Adler before Zimmermann shows the order by name. A missing name would give -1, which the
    // loop above has already reported.
    EXPECT_LT(letters.indexOf(QStringLiteral("Anna Adler")),
              letters.indexOf(QStringLiteral("Zeno Zimmermann")));
    // The word stands once in the typed text, so its count in the PDF is the number of letters.
    EXPECT_EQ(letters.count(QStringLiteral("Jahreshauptversammlung")), members.toInt());
    ASSERT_TRUE(editorButton(road, QStringLiteral("cmdClose")));

    // The marks are taken off again.
    editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);
    road.dialogs.expectMessage(
        QStringLiteral("Es wurden bei > %1 < Datensätzen die Markierung entfernt.").arg(members),
        QStringLiteral("Mitglied"));
    road.click(editor, QStringLiteral("cmdUndoMark"));
    road.click(editor, QStringLiteral("Command3"));
    // Zero rows, so later steps start with no member marked.
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl WHERE markiert = 1")),
              QStringLiteral("0"));
}
