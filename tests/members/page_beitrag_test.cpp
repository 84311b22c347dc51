// Pages "Telefon", "Beitrag", "Freifelder" and "Sonstiges" of the member editor: contacts, the
// dues amounts and their total, the payer, the bank code, the captions kept in MV.INI, and the
// button "Alle Selbstzahler".
#include "pages_fixture.h"

#include "members/texts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>

namespace mtest {
namespace {

using engine::Value;
using members::text::kNotSaved;

// Adds to the pages fixture what the caption tests need: labels by name, a double click on them,
// and reading and writing the area's MV.INI as raw bytes, so that line ends and character codes
// can be checked.
class PageBeitragTest : public PagesTest {
protected:
    QLabel* label(const char* name) { return w<QLabel>(QString::fromLatin1(name)); }
    // Waits after the double click, so that callers can look at the new caption right away.
    void doubleClick(QLabel* l) {
        QTest::mouseDClick(l, Qt::LeftButton);
        settle();
    }
    QString mvIni() { return homeFile("Daten4711/MV.INI"); }
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    QByteArray iniText() {
        QFile f(mvIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly alone truncates it. The folder must exist already;
    // a failed ASSERT leaves only this helper.
    void writeIni(const QByteArray& text) {
        QFile f(mvIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Scripts the answer to the rename box and has to be called before the double click. The
    // proposal must be the caption shown at that moment; std::nullopt stands for a cancelled
    // input.
    void expectRename(const QString& proposed, std::optional<QString> answer) {
        dialogs.expectInput("Geben Sie den neuen Feldbezeichner ein.", "Feldbezeichner ändern", answer)
            .withProposed(proposed);
    }
};

// Adding and deleting a contact differ in when they write: a new contact waits until the member is
// saved, a deletion goes to the database at once.
TEST_F(PageBeitragTest, ContactsAddAfterTheSaveQuestionAndDeleteAtOnce) {
    ASSERT_NE(open(3), nullptr);
    auto* grid = w<QTableView>("grdTel");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The model holds the stored kind of contact; the word the user reads is made by the column's
    // delegate, so the delegate is asked for it.
    EXPECT_EQ(static_cast<QStyledItemDelegate*>(grid->itemDelegateForColumn(0))
                  ->displayText(grid->model()->index(0, 0).data(), QLocale()),
              "Telefon");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Telefon/Fax/EMail...");

    // A pending change: the save question first; Cancel adds nothing.
    ASSERT_TRUE(mitgl().set("zusatz1", Value(QString("neu"))).ok());
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::Cancel);
    click("cmdAddTel");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    // With Yes the pending change of the member is written first and then the contact is added, so
    // zusatz1 is already stored when the grid has two rows.
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::Yes);
    click("cmdAddTel");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(value("SELECT zusatz1 FROM area.mitgl WHERE mid = 1").toText(), "neu");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The focus goes to the grid so that the user can go on typing there.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    engine::Cursor& tel = *form->cursor("mitgltel");
    EXPECT_EQ(tel.value("mkqnr").toText(), kAnna);
    EXPECT_TRUE(tel.hasChanges()) << "pending until the member is saved";
    // The grid shows two contacts, the database still has one.
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel"), 1);

    // Deleting writes at once, without a question; a later No does not bring it back.
    tel.revert();
    // revert() has dropped the new contact; the cursor must then stand on the stored one, because
    // the button deletes the current row.
    ASSERT_TRUE(tel.goTop().ok());
    click("cmdDelTel");
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel"), 0);
    // A new pending change makes the move to the next member ask. Answering No throws that change
    // away but must leave the deletion standing.
    ASSERT_TRUE(mitgl().set("zusatz1", Value(QString("wieder"))).ok());
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::No);
    click("cmdNext");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel"), 0);
    click("cmdDelTel"); // Bernd has no contact: nothing happens
}

// When the database refuses the deletion, the cursor has to take it back as well, or the grid
// would lack a contact that is still stored.
TEST_F(PageBeitragTest, RefusedContactDeletionIsReportedAndTheContactStays) {
    // The trigger refuses deletions only, so everything else on the page can still be read and
    // written.
    sql("CREATE TRIGGER area.keep_tel BEFORE DELETE ON mitgltel BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    ASSERT_NE(open(3), nullptr);
    dialogs.expectMessage(kNotSaved, "Mitglied");
    click("cmdDelTel");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgltel"), 1);
    EXPECT_EQ(w<QTableView>("grdTel")->model()->rowCount(), 1);
    EXPECT_FALSE(form->cursor("mitgltel")->hasChanges());
}

// Amounts are stored in ten-thousandths: 120000 is 12,00. The total is checked after each change,
// through the box and, once, through the cursor's field.
TEST_F(PageBeitragTest, RateCopiesItsAmountAndTheTotalFollowsEveryKeystroke) {
    sql("UPDATE area.mitgl SET beitrag = NULL, betrag1 = 120000, betrag2 = 55000, betrag3 = NULL, betragges "
        "= "
        "0 WHERE mid = 1");
    sql("UPDATE area.mitgl SET betragges = 99900 WHERE mid = 2");
    // A second rate, so that its amount of 48,00 can be told from an amount that was there before.
    sql("INSERT INTO area.beitrag (bezeichn, betrag) VALUES ('Jugend', 480000)");
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(box("txtBetrag3")->text(), "") << "an amount without value";
    auto* rate = w<QComboBox>("cboBeitrag");
    rate->setFocus();
    // Key presses count as a choice by the user. QComboBox does not send its activated signal when
    // the index is set by code.
    QTest::keyClick(rate, Qt::Key_Down);
    QTest::keyClick(rate, Qt::Key_Down); // "Jugend", 48,00
    EXPECT_EQ(rate->currentText(), "Jugend");
    EXPECT_EQ(box("txtBeitrag")->text(), "48,00");
    EXPECT_EQ(field("beitragid").toInt(),
              value("SELECT id FROM area.beitrag WHERE bezeichn = 'Jugend'").toInt());
    // 48,00 from the rate, 12,00 and 5,50 from the first two boxes; the box without a value adds
    // nothing.
    EXPECT_EQ(box("txtBetragges")->text(), "65,50");
    type("txtBetrag5", "1");
    EXPECT_EQ(box("txtBetragges")->text(), "66,50");
    // 65,50 without this box, so 10 gives 75,50. The focus is still in the box at that moment.
    type("txtBetrag5", "10");
    EXPECT_EQ(box("txtBetragges")->text(), "75,50") << "at once, before the box is left";
    EXPECT_EQ(field("betragges").toMoney(), engine::Money::fromCents(7550));
    // 75,50 less the rate's 48,00 leaves 27,50.
    type("txtBeitrag", "");
    EXPECT_EQ(box("txtBetragges")->text(), "27,50") << "an emptied amount counts as nothing";
    // Another member shows his stored total, not a recomputed one.
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::No);
    click("cmdNext");
    // Bernd's stored total was set to 99900, which is 9,99, an amount chosen apart from his single
    // amounts so that a recomputation on the move would show.
    EXPECT_EQ(box("txtBetragges")->text(), "9,99");
}

// Called by name while the page is out of sight, the total is taken from the member shown, not
// from the amounts the boxes showed when the page was last on screen.
TEST_F(PageBeitragTest, TotalByNameWhileThePageIsHiddenUsesTheMemberShown) {
    // Every member gets 10,00 and 2,00, in all 12,00. The next statement lowers Bernd's first
    // amount to 5,00, so his total is 7,00 and matches what is stored.
    sql("UPDATE area.mitgl SET beitrag = 100000, betrag1 = 20000, betrag2 = NULL, betrag3 = NULL, betrag4 = "
        "NULL, betrag5 = NULL, betragges = 120000");
    sql("UPDATE area.mitgl SET beitrag = 50000, betragges = 70000 WHERE mid = 2");
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(box("txtBetragges")->text(), "12,00");
    // Takes the dues page off the screen before the move, so its boxes may still hold Anna's
    // amounts when the method is called.
    w<QTabWidget>("pgf")->setCurrentIndex(0);
    click("cmdNext");
    ASSERT_EQ(field("mid").toInt(), 2);
    form->_berechne_gesamtbetrag();
    // With Anna's amounts the result would be 12,00 instead of Bernd's 7,00.
    EXPECT_EQ(field("betragges").toMoney(), engine::Money::fromCents(700));
    // The computed total equals the stored one, so the row must not count as changed and bring up
    // a save question.
    EXPECT_FALSE(mitgl().rowChanged());
}

// Follows the payer through choosing another member, the member himself, no choice and self-payer.
// The field holds the payer's mid, with 0 for a self-payer.
TEST_F(PageBeitragTest, PayerByTheExactMemberNumber) {
    // KQ12 is the beginning of KQ120, and the longer number has the lower mid. A search by the
    // beginning of the number could land on Hundert instead of Zwölf.
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, zahler) VALUES (10, 'KQ120', 'Hundert', 'Hugo', "
        "0), "
        "(11, 'KQ12', 'Zwölf', 'Zora', 0)");
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(box("txtZahler")->text(), "< Selbstzahler >");
    EXPECT_EQ(form->_get_zahler_name(3), "Carl Conrad");
    // A mid that no member has gives the same text as 0.
    EXPECT_EQ(form->_get_zahler_name(999), "< Selbstzahler >");
    pickNext("frm_sel_mitgl", "Zwölf");
    click("cmdZahler");
    EXPECT_EQ(field("zahler").toInt(), 11);
    EXPECT_EQ(box("txtZahler")->text(), "Zora Zwölf");
    EXPECT_EQ(value("SELECT zahler FROM area.mitgl WHERE mid = 1").toInt(), 0) << "saved with the member";
    pickNext("frm_sel_mitgl", "Adler"); // the member himself
    click("cmdZahler");
    // A member chosen as his own payer is kept as his mid, not turned into 0, and the box shows
    // his name.
    EXPECT_EQ(field("zahler").toInt(), 1);
    EXPECT_EQ(box("txtZahler")->text(), "Anna Adler");
    pickNext("frm_sel_mitgl", ""); // closed without a choice
    click("cmdZahler");
    // Closing the selection without a choice keeps the payer set before.
    EXPECT_EQ(field("zahler").toInt(), 1);
    pickNext("frm_sel_mitgl", "SELBST");
    click("cmdZahler");
    EXPECT_EQ(field("zahler").toInt(), 0);
    EXPECT_EQ(box("txtZahler")->text(), "< Selbstzahler >");
    EXPECT_EQ(field("mkqnr").toText(), kAnna) << "the editor stays on its member";
    EXPECT_EQ(value("SELECT zahler FROM area.mitgl WHERE mid = 1").toInt(), 0);
    // The payer box follows the moves: Carl pays through Bernd.
    click("cmdNext");
    // The second move goes from Bernd to Carl.
    click("cmdNext");
    EXPECT_EQ(field("mkqnr").toText(), kCarl);
    EXPECT_EQ(box("txtZahler")->text(), "Bernd Berg");
}

// Leaving the bank-code box: length × direct debit × answer, and the bank looked up or added.
TEST_F(PageBeitragTest, BankCodeOnLeaving) {
    const QString incomplete = QStringLiteral("Bankleitzahl unvollständig\n\nBank auswählen?");
    // One row of the decision table: the state before leaving the box, the dialogs to script, and
    // what must hold afterwards for the focus, the debit mark, the bank shown and the number of
    // stored banks.
    struct Case {
        const char* name;
        bool debit;
        QString code;
        std::function<void(vtest::ScriptedDialogs&)> answers;
        bool focusStays;
        bool debitAfter;
        QString bankShown;
        int banks;
    };
    // The returned lambda copies the answer, because it runs only after ask() has returned and its
    // parameter is gone.
    auto ask = [&](ui::Answer a) {
        return [=](vtest::ScriptedDialogs& d) {
            d.expectMessage(incomplete, "Mitglied", a)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNoCancel);
        };
    };
    // Scripts the question for the name of an unknown bank; std::nullopt stands for a cancelled
    // input.
    auto name = [](std::optional<QString> answer) {
        return [=](vtest::ScriptedDialogs& d) {
            d.expectInput("Bankbezeichnung", "Unbekannte Bank", answer).withProposed("Unbekannte Bank");
        };
    };
    auto none = [](vtest::ScriptedDialogs&) {};
    // No keeps the focus in the box, Cancel switches the direct debit off. The proposed name
    // counts as no name, even with blanks around it or in other case. A real name is cut at 30
    // characters. The case that adds a bank stands last, since the table is not reset between the
    // rounds.
    const Case cases[] = {
        {"empty, debit, Yes", true, "", ask(ui::Answer::Yes), false, true, "", 1},
        {"short, debit, No", true, "7005", ask(ui::Answer::No), true, true, "", 1},
        {"short, debit, Cancel", true, "7005", ask(ui::Answer::Cancel), false, false, "", 1},
        {"empty, no debit", false, "", none, false, false, "", 1},
        {"known code", true, "70050000", none, false, true, "Landesbank", 1},
        {"unknown, proposed name in mixed case", true, "12345679", name(" unbekannte BANK "), false, true, "",
         1},
        {"unknown, cancelled", true, "12345670", name(std::nullopt), false, true, "", 1},
        {"unknown, named", true, "12345678", name("Sparkasse Nordheim und Umgebung eG"), false, true,
         "Sparkasse Nordheim und Umgebun", 2},
    };
    ASSERT_NE(open(9), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Throws away the edits of the round before, so that each case starts from the stored
        // member.
        click("cmdUndo");
        w<QCheckBox>("chkBankeinzug")->setChecked(c.debit);
        type("txtBlz", c.code);
        // The dialogs have to be scripted before leave(), because leaving the box is what sets off
        // the check.
        c.answers(dialogs);
        leave();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(QApplication::focusWidget() == box("txtBlz"), c.focusStays);
        EXPECT_EQ(field("bankeinzug").toBool(), c.debitAfter);
        EXPECT_EQ(w<QComboBox>("cboBank")->currentText(), c.bankShown);
        EXPECT_EQ(count("SELECT count(*) FROM area.blz"), c.banks);
        // The box still has the short code and the focus. A known code lets it be left without
        // another question, so the next case starts undisturbed.
        if (c.focusStays) {
            type("txtBlz", "70050000");
            leave();
        }
    }
    // The new bank was written at once: discarding the member keeps it, the list shows it.
    EXPECT_EQ(field("blz").toText(), "12345678");
    // The member still has the new code as a pending change; No discards it while the bank's own
    // row stays.
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::No);
    click("cmdNext");
    EXPECT_EQ(rows("SELECT blz, bank FROM area.blz WHERE blz = '12345678'"),
              QStringList{"12345678|Sparkasse Nordheim und Umgebun"});
    EXPECT_EQ(form->_abanken.shown, (QStringList{"Landesbank", "Sparkasse Nordheim und Umgebun"}));
    // Choosing in the list puts the code into the box.
    auto* bank = w<QComboBox>("cboBank");
    bank->setFocus();
    // Starts from no choice, so the first Down reaches "Landesbank" and the second the new bank.
    bank->setCurrentIndex(-1);
    QTest::keyClick(bank, Qt::Key_Down);
    QTest::keyClick(bank, Qt::Key_Down);
    EXPECT_EQ(box("txtBlz")->text(), "12345678");
}

// The refused bank must not stay pending in its cursor, where a later save would try it again. The
// code itself belongs to the member and is kept.
TEST_F(PageBeitragTest, RefusedNewBankIsReportedAndTheMemberKeepsTheCode) {
    failWrites("blz");
    ASSERT_NE(open(9), nullptr);
    type("txtBlz", "12345678");
    dialogs.expectInput("Bankbezeichnung", "Unbekannte Bank", "Sparkasse");
    dialogs.expectMessage(kNotSaved, "Mitglied");
    leave();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(field("blz").toText(), "12345678");
    EXPECT_EQ(count("SELECT count(*) FROM area.blz"), 1);
    EXPECT_FALSE(form->cursor("blz")->hasChanges());
}

// Captions come from two sections of the INI file, one for the amounts and one for the free
// fields. A double click on a label renames it there and on the screen.
TEST_F(PageBeitragTest, CaptionsAreReadFromAndRenamedIntoTheAreasIni) {
    // Covers four ways to read a caption: names in other case, a key without a value, a text
    // beyond the limit (120 characters, of which 99 are kept), and a key that is not there, such
    // as Betrag_2.
    writeIni("[BackUp]\r\nAnzahlBackUp=3\r\n[mitglbetraglabel]\r\nbetrag_1=Aufnahme\r\nBetrag_3=\r\n"
             "[MitglFreiFeldLabel]\r\nText2=" +
             QByteArray(120, 'x') + "\r\n");
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(label("lblBetrag1")->text(), "Aufnahme") << "names compare without case";
    EXPECT_EQ(label("lblBetrag2")->text(), "Betrag 2");
    EXPECT_EQ(label("lblBetrag3")->text(), "Betrag 3") << "an empty value leaves the built-in caption";
    EXPECT_EQ(label("lblText2")->text(), QString(99, 'x')) << "read cut at 99 characters";
    EXPECT_EQ(label("lblZahl1")->text(), "Zahlenfeld 1");
    EXPECT_EQ(label("lblBetrag2")->toolTip(), "Ändern des Feldbezeichners durch doppelklick möglich.");

    // The line break and the outer blanks are removed. A break inside the value would split the
    // entry into two lines of the INI file.
    expectRename("Betrag 2", " Schieß\r\ngeld ");
    doubleClick(label("lblBetrag2"));
    EXPECT_EQ(label("lblBetrag2")->text(), "Schießgeld");
    expectRename("Zahlenfeld 3", "Kilometer");
    // The free fields are on another page, which has to be in front before its label can be
    // double-clicked.
    form->pgf->setCurrentIndex(9);
    doubleClick(label("lblZahl3"));
    // Cancelled or emptied: nothing written, the caption stays.
    expectRename("Kilometer", std::nullopt);
    doubleClick(label("lblZahl3"));
    // An input of blanks only counts as emptied, and the proposal is still the caption from the
    // first renaming.
    expectRename("Kilometer", "  ");
    doubleClick(label("lblZahl3"));
    dialogs.verifyAllConsumed();
    EXPECT_EQ(label("lblZahl3")->text(), "Kilometer");

    // Read as Latin-1, so the check for "Schießgeld" passes only if the file holds the ß as a
    // single byte and not as UTF-8.
    const QString ini = QString::fromLatin1(iniText());
    EXPECT_TRUE(ini.contains(QString::fromUtf8("Betrag_2=Schießgeld\r\n"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[BackUp]\r\nAnzahlBackUp=3")) << "other sections kept";
    EXPECT_TRUE(ini.contains("Zahl3=Kilometer"));
    EXPECT_FALSE(ini.contains("geld \r\n"));

    // Reopened, the editor shows the new captions.
    form->release();
    // Drops the pointer to the released form before open() sets a new one.
    form = nullptr;
    QCoreApplication::processEvents();
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(label("lblBetrag2")->text(), "Schießgeld");
    EXPECT_EQ(label("lblZahl3")->text(), "Kilometer");
}

// The INI file is looked for beside the area's database, so a caption renamed in one area must not
// show in another.
TEST_F(PageBeitragTest, CaptionsBelongToTheirAreaAndAMissingFileIsCreated) {
    ASSERT_NE(open(9), nullptr);
    // Makes sure that the renaming below has to create the file.
    EXPECT_FALSE(QFile::exists(mvIni()));
    expectRename("Betrag 2", "Schießgeld");
    doubleClick(label("lblBetrag2"));
    EXPECT_TRUE(QFile::exists(mvIni()));
    form->release();
    form = nullptr;
    QCoreApplication::processEvents();
    // Another area's database lies in another folder, beside its own MV.INI.
    const QString other = homeFile("Daten4712");
    ASSERT_TRUE(QDir().mkpath(other));
    const QString aktdb = app().aktdb;
    // Only the path is switched. The new folder has no MV.INI, so the built-in caption is
    // expected.
    app().aktdb = other + "/mv4712.dbc";
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(label("lblBetrag2")->text(), "Betrag 2");
    // Puts the area's path back, because it belongs to the application object and not to the form.
    app().aktdb = aktdb;
}

// A folder in the file's place can be neither read nor written as a file. The new caption then
// lives only in the open editor, and the reopened one shows the built-in text again.
TEST_F(PageBeitragTest, ACaptionThatCannotBeWrittenShowsUntilTheEditorCloses) {
    ASSERT_TRUE(QDir().mkpath(mvIni())); // a folder where the file should be
    ASSERT_NE(open(9), nullptr);
    expectRename("Betrag 4", "Startgeld");
    doubleClick(label("lblBetrag4"));
    EXPECT_EQ(label("lblBetrag4")->text(), "Startgeld");
    form->release();
    form = nullptr;
    QCoreApplication::processEvents();
    ASSERT_NE(open(9), nullptr);
    EXPECT_EQ(label("lblBetrag4")->text(), "Betrag 4");
}

// Typing in the notes and choosing a department both reach the member's fields at once, without
// the page being left.
TEST_F(PageBeitragTest, NotesAndDepartment) {
    sql("UPDATE area.mitgl SET sonstiges = 'Schlüssel hat er' WHERE mid = 1");
    ASSERT_NE(open(11), nullptr);
    auto* notes = w<QPlainTextEdit>("edtSonstiges");
    EXPECT_EQ(notes->toPlainText(), "Schlüssel hat er");
    notes->setFocus();
    // Puts the text cursor behind the stored note, so that typing adds to it.
    notes->moveCursor(QTextCursor::End);
    vtest::typeText(notes, " zurückgegeben");
    EXPECT_EQ(field("sonstiges").toText(), "Schlüssel hat er zurückgegeben");
    auto* abt = w<QComboBox>("cboAbteilung");
    abt->setFocus();
    QTest::keyClick(abt, Qt::Key_Down);
    EXPECT_EQ(field("abt_id").toInt(), value("SELECT abt_id FROM area.abt").toInt());
    EXPECT_EQ(form->_aenderung_status, 0) << "nothing of these pages is reportable";
    // The list keeps to the notes box's left edge when the page grows.
    form->resize(900, 700);
    settle();
    // Both positions are taken relative to the form, since the two widgets may have different
    // parents. The layout must have settled first, or old positions would be compared.
    const int before = abt->mapTo(form, QPoint()).x() - notes->mapTo(form, QPoint()).x();
    form->resize(1200, 800);
    settle();
    EXPECT_EQ(abt->mapTo(form, QPoint()).x() - notes->mapTo(form, QPoint()).x(), before);
    EXPECT_EQ(before, 0);
}

// "Alle Selbstzahler": every stored member, whatever the editor's filter shows.
TEST_F(PageBeitragTest, AlleSelbstzahlerOverEveryMemberUnderAFilter) {
    // Together with Carl, who pays through Bernd, two members now have a payer.
    sql("UPDATE area.mitgl SET zahler = 1 WHERE mid = 2");
    ASSERT_NE(open(2), nullptr);
    // The filter leaves only Anna, who has no payer herself. Both members to be changed are
    // therefore out of the editor's sight.
    ASSERT_TRUE(mitgl().setFilter(engine::Filter::equals("mid", Value(int64_t(1)))).ok());
    const QString question = QStringLiteral("Wirklich alle als Selbstzahler markieren?");
    dialogs.expectMessage(question, "Frage", ui::Answer::Cancel).withButtons(ui::Buttons::OkCancel);
    click("cmdAlleSelbstzahler");
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE zahler <> 0"), 2);

    failWrites("mitgl");
    dialogs.expectMessage(question, "Frage", ui::Answer::Ok);
    dialogs.expectMessage(kNotSaved, "Mitglied");
    click("cmdAlleSelbstzahler");
    // After the refused write both payers are still stored; no member was changed on its own.
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE zahler <> 0"), 2);
    heal("mitgl");

    form->pgf->setCurrentIndex(8); // the button is below the pages, on every one
    dialogs.expectMessage(question, "Frage", ui::Answer::Ok);
    dialogs.expectMessage("Alle Mitglieder als Selbstzahler gekennzeichnet.", "Hinweis")
        .withIcon(ui::Icon::Information);
    click("cmdAlleSelbstzahler");
    dialogs.verifyAllConsumed();
    // Bernd and Carl are cleared although the filter hides them.
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE zahler <> 0"), 0);
    EXPECT_EQ(box("txtZahler")->text(), "< Selbstzahler >");
    EXPECT_EQ(w("cmdAlleSelbstzahler")->toolTip(), "Alle Mitglieder auf Sebstzahler setzen");
}

// A payer chosen but not saved exists only in the cursor. If the button changed the stored rows
// alone, the next save would write the payer back.
TEST_F(PageBeitragTest, AlleSelbstzahlerAlsoClearsAPayerChosenButNotSaved) {
    ASSERT_NE(open(9), nullptr);
    pickNext("frm_sel_mitgl", "Berg");
    click("cmdZahler");
    ASSERT_EQ(field("zahler").toInt(), 2);
    dialogs.expectMessage("Wirklich alle als Selbstzahler markieren?", "Frage", ui::Answer::Ok);
    dialogs.expectMessage("Alle Mitglieder als Selbstzahler gekennzeichnet.", "Hinweis");
    click("cmdAlleSelbstzahler");
    EXPECT_EQ(box("txtZahler")->text(), "< Selbstzahler >");
    // Saving after the button is the real test: no payer may return to the database with it.
    save();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(count("SELECT count(*) FROM area.mitgl WHERE zahler <> 0"), 0);
}

} // namespace
} // namespace mtest
