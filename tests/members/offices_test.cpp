// The member's offices: the office list (placeholder dates, deleting or ending a row) and the
// dialog "Funktion zuordnen..." (levels, offices and units, the holder status, assigning and
// handing over), reached by name through the program's own wiring.
#include "datastore/index_rebuild.h"
#include "engine/Cursor.h"
#include "forms/input_boxes.h"
#include "forms/nav.h"
#include "members/frm_edit_mitgl_fkt.h"
#include "members/frm_edit_mitgl_fkt_add.h"
#include "members/members_fixture.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace mtest {
namespace {

using engine::Value;
using members::frm_edit_mitgl_fkt;
using members::frm_edit_mitgl_fkt_add;
using ui::Answer;

// Fixture for the office list and the assigning dialog. The base fixture supplies the members, the
// script for message boxes and the SQL helpers; this class adds the catalogue of levels and
// offices and four holder rows that tests can restore with resetOffices().
class OfficesTest : public MembersTest {
protected:
    // The base SetUp comes first because the inserts need its database. Registering the program
    // parts lets openList() find the list form by its name.
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        // Level XX gets no office below, so the dialog has to leave it out of its list of levels.
        sql("INSERT INTO area.org (orgebene, bez) VALUES ('VE', 'Verein'), ('BE', 'Bezirk'), ('KR', "
            "'Kreis'), "
            "('LV', 'Landesverband'), ('SO', 'Sonstige'), ('XX', 'Ohne Funktion')");
        // mfzuord = 1 marks an office that several members may hold: number 5 is the only one
        // here, and its status reads "mehrfach möglich" instead of a holder's name. Office 1 is
        // not inserted here, yet the tests find it as "Schützenmeister".
        sql("INSERT INTO area.fkt (fkt, bez, orgebene, mfzuord) VALUES (2, 'Bezirksschützenmeister', 'BE', "
            "0), "
            "(3, 'Kreisjugendleiter', 'KR', 0), (4, 'Präsident', 'LV', 0), (5, 'Kampfrichter', 'KR', 1), "
            "(6, 'Helfer', 'SO', 0)");
        // A second circle unit beside 0111, so that one office of level KR can be held in one unit
        // and free in the other. Its two short names together form the text "0112 Kreis2 Süd" in
        // the unit box.
        sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, langbez, sk, sb) VALUES "
            "('0112', 'Kreis2', 'Süd', 'Kreis Südheim', 12, 1)");
        resetOffices();
    }

    // Anna: club office 1 since 2015 and a district office with a placeholder end; Bernd: the circle
    // office 3 in 0111 with placeholder dates only; Carl once held office 3 in 0112 (ended).
    void resetOffices() {
        // Emptying the table first lets a test call this at the start of every loop round,
        // whatever the round before has written.
        sql("DELETE FROM area.mitglfkt");
        sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, bisdat, orgebene, aktiv) VALUES "
            "('1234', 1, ?1, '2015-01-01', '', 'VE', 1), ('0100', 2, ?1, '2010-01-01', '1970-01-01', 'BE', "
            "1), "
            "('0111', 3, ?2, '1970-01-01', '', 'KR', 1), ('0112', 3, ?3, '2018-01-01', '2019-12-31', 'KR', "
            "0)",
            {Value(kAnna), Value(kBernd), Value(kCarl)});
    }
    // A full picture of the table for a before-and-after comparison. A missing end reads 'NULL'
    // and so differs from an empty one, and the fixed order keeps two pictures comparable.
    QStringList offices() {
        return rows("SELECT trim(mkqnr), trim(venr), fkt, vondat, coalesce(bisdat, 'NULL'), aktiv, "
                    "coalesce(trim(orgebene), '') FROM area.mitglfkt ORDER BY mkqnr, fkt, venr");
    }
    // Opens the list by name with the member's number and the window title as parameters. The cast
    // gives nullptr both when no form was opened and when the form is of another class, so callers
    // check the result before using it.
    frm_edit_mitgl_fkt* openList(const QString& mkqnr) {
        return qobject_cast<frm_edit_mitgl_fkt*>(
            ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_mitgl_fkt"), {mkqnr, "Mitglied"}));
    }
    // Picks an entry by its data, not by its text. A failed ASSERT leaves only this helper, so the
    // calling test goes on with the old choice and a recorded failure. QComboBox reports an index
    // change only when the index differs, so choosing the current entry again sets nothing off.
    static void choose(QComboBox* box, const QVariant& value) {
        const int at = box->findData(value);
        ASSERT_GE(at, 0) << value.toString().toStdString();
        box->setCurrentIndex(at);
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// Opening empties the 1970-01-01 dates in the form's cursor for the whole table, not just for the
// member shown, and leaves the database alone. Whether closing asks depends on the shown row:
// Bernd's only row has a cleared start, while Anna's first row, office 1, has nothing cleared.
TEST_F(OfficesTest, OpeningClearsPlaceholderDatesOfAllRowsAsPendingChanges) {
    struct {
        QString member;
        int shownRows;
        bool asked; // the shown row carries a cleared date
    } cases[] = {{kBernd, 1, true}, {kAnna, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member.toStdString());
        resetOffices();
        frm_edit_mitgl_fkt* list = openList(c.member);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), "Mitglied");
        EXPECT_EQ(list->grdFkt->model()->rowCount(), c.shownRows);
        // The two rows are Anna's district office, with the placeholder as its end, and Bernd's
        // circle office, with it as its start.
        EXPECT_EQ(
            count("SELECT count(*) FROM area.mitglfkt WHERE vondat = '1970-01-01' OR bisdat = '1970-01-01'"),
            2)
            << "nothing is written on opening";
        if (c.asked)
            dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes)
                .withButtons(ui::Buttons::YesNoCancel);
        list->Nav1->click("cmdClose");
        // Yes on Bernd's list also writes Anna's cleared end, so the count falls from 2 to 0.
        // Anna's list closes without a question and writes nothing, so both placeholders remain
        // stored.
        EXPECT_EQ(
            count("SELECT count(*) FROM area.mitglfkt WHERE vondat = '1970-01-01' OR bisdat = '1970-01-01'"),
            c.asked ? 0 : 2);
        dialogs.verifyAllConsumed();
    }
}

// Checks what the user sees for Anna's two offices: stored dates appear as day.month.year, and the
// unit comes with its long name rather than the short one used in the dialog.
TEST_F(OfficesTest, TheGridShowsTheOfficeAndUnitBesideTheRowAndTheBarsDisabledButtons) {
    frm_edit_mitgl_fkt* list = openList(kAnna);
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* m = list->grdFkt->model();
    QStringList headers, first, second;
    for (int c = 0; c < m->columnCount(); ++c) {
        headers << m->headerData(c, Qt::Horizontal).toString();
        first << m->index(0, c).data().toString();
        second << m->index(1, c).data().toString();
    }
    EXPECT_EQ(headers,
              (QStringList{"FKT", "Bezeichnung", "Im", "Verein / Kreis / Bezirk...", "Seit", "Bis"}));
    EXPECT_EQ(first, (QStringList{"1", "Schützenmeister", "VE", "Schützengesellschaft Nord e.V.",
                                  "01.01.2015", ""}));
    // The stored end of this row is 1970-01-01; the last column is empty because opening has
    // already cleared it in the cursor.
    EXPECT_EQ(second,
              (QStringList{"2", "Bezirksschützenmeister", "BE", "Bezirk Oberland", "01.01.2010", ""}));
    for (const char* b : {"cmdSave", "cmdUndo", "cmdPrint", "cmdSort", "cmdFilter"})
        EXPECT_FALSE(list->Nav1->button(b)->isEnabled()) << b;
    EXPECT_TRUE(list->Nav1->button("cmdDelete")->isEnabled());
    // The list opens on its first row, so there is nothing to go back to, but one more row to go
    // on to.
    EXPECT_FALSE(list->Nav1->button("cmdTop")->isEnabled());
    EXPECT_TRUE(list->Nav1->button("cmdNext")->isEnabled());
    list->Nav1->click("cmdNext");
    EXPECT_EQ(list->grdFkt->currentIndex().row(), 1);
    delete list;
}

// With an empty member number the form reports the missing parameter and doform gives no form,
// which openList() passes on as nullptr.
TEST_F(OfficesTest, WithoutAMemberNumberTheListDoesNotOpen) {
    dialogs.expectMessage("Übergabewert fehlt.", "Memo");
    EXPECT_EQ(openList(QString()), nullptr);
}

// The three answers to the delete question: Yes removes the row, No keeps it as an ended office,
// Cancel changes nothing. A second message then tells the outcome.
TEST_F(OfficesTest, DeleteRemovesEndsOrKeepsTheShownRow) {
    // The shown row is office 1 in 1234. On No it gets the end 2024-06-14, the test's current day,
    // and aktiv goes from 1 to 0. On Yes and No the district office also loses its placeholder end
    // in the database; on Cancel it is still stored.
    struct {
        Answer answer;
        QString message;
        QStringList annasRows;
    } cases[] = {
        {Answer::Yes, "Datensatz endgültig gelöscht.", {"KQ0000000001|0100|2|2010-01-01||1|BE"}},
        {Answer::No,
         "Bei gewählter Funktion Bis-Datum gesetzt.",
         {"KQ0000000001|1234|1|2015-01-01|2024-06-14|0|VE", "KQ0000000001|0100|2|2010-01-01||1|BE"}},
        {Answer::Cancel,
         "Löschen abgebrochen.",
         {"KQ0000000001|1234|1|2015-01-01||1|VE", "KQ0000000001|0100|2|2010-01-01|1970-01-01|1|BE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        resetOffices();
        frm_edit_mitgl_fkt* list = openList(kAnna);
        ASSERT_NE(list, nullptr);
        dialogs.expectMessage("Datensatz endgültig löschen?", "Löschen", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
        // Both messages are scripted before the click, since the whole exchange runs inside it.
        dialogs.expectMessage(c.message, "Löschen").withIcon(ui::Icon::Information);
        list->Nav1->click("cmdDelete");
        // Sorting by rowid keeps the order of insertion, so the club office comes before the
        // district office as in the expected rows.
        EXPECT_EQ(rows("SELECT trim(mkqnr), trim(venr), fkt, vondat, bisdat, aktiv, trim(orgebene) FROM "
                       "area.mitglfkt WHERE mkqnr = ? ORDER BY rowid",
                       {Value(kAnna)}),
                  c.annasRows);
        // Yes and No write every pending change, the cleared dates of other members too.
        EXPECT_EQ(count("SELECT count(*) FROM area.mitglfkt WHERE vondat = '1970-01-01'"),
                  c.answer == Answer::Cancel ? 1 : 0);
        // An ended office stays in the list: two rows after No and after Cancel, one after Yes.
        EXPECT_EQ(list->grdFkt->model()->rowCount(), int(c.annasRows.size()));
        dialogs.verifyAllConsumed();
        delete list;
    }
}

// The write is refused after the user chose to end the office. The new end must not be lost: it
// stays in the cursor and is offered for saving when the list closes.
TEST_F(OfficesTest, AnEndThatCannotBeWrittenIsReportedAndStaysPending) {
    frm_edit_mitgl_fkt* list = openList(kAnna);
    ASSERT_NE(list, nullptr);
    failWrites("mitglfkt");
    dialogs.expectMessage("Datensatz endgültig löschen?", "Löschen", Answer::No);
    dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Löschen");
    list->Nav1->click("cmdDelete");
    // The database still has the empty end, while the cursor read below already has the new one.
    EXPECT_EQ(value("SELECT bisdat FROM area.mitglfkt WHERE mkqnr = ? AND fkt = 1", {Value(kAnna)}).toText(),
              "");
    engine::Cursor* c = list->cursor("mitglfkt");
    EXPECT_EQ(c->value("bisdat").toText(), "2024-06-14") << "the change waits to be saved";
    // Writing must work again before the close, because the Yes below repeats the same write and
    // is expected to succeed.
    heal("mitglfkt");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    list->Nav1->click("cmdClose");
    EXPECT_EQ(value("SELECT bisdat FROM area.mitglfkt WHERE mkqnr = ? AND fkt = 1", {Value(kAnna)}).toText(),
              "2024-06-14");
}

// Runs the dialog as the user reaches it, from the list's New button, and checks that the list
// shows the new row without being reopened.
TEST_F(OfficesTest, NewOpensTheDialogAndTheListShowsWhatItAdded) {
    frm_edit_mitgl_fkt* list = openList(kCarl);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->grdFkt->model()->rowCount(), 1);
    bool ran = false;
    // The click on cmdAddNew returns only after the modal dialog has ended, so the steps inside it
    // are queued beforehand and run in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frm_edit_mitgl_fkt_add*>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the lambda. The flag ran is set after it, so the check
        // below also catches a dialog that never appeared.
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->_mid, kCarl);
        // The level comes first because choosing it fills the office and unit boxes that the next
        // two lines pick from.
        choose(dialog->cboOrg, "LV");
        choose(dialog->cboFkt, 4);
        choose(dialog->cboVe, "0000");
        dialogs.expectMessage("Funktion hinzugefügt.", "Funktion zuordnen");
        dialog->cmdOK->click();
        // Ends the modal dialog after the assignment; without this the click on cmdAddNew would
        // not return.
        dialog->cmdCancel->click();
    });
    list->Nav1->click("cmdAddNew");
    EXPECT_TRUE(ran);
    EXPECT_EQ(list->grdFkt->model()->rowCount(), 2);
    // Row 0 is Carl's ended circle office, so the added one is expected at row 1.
    EXPECT_EQ(list->grdFkt->model()->index(1, 1).data().toString(), "Präsident");
    delete list;
}

// The dialog is built directly here, without the list. Its date box starts with the current day,
// and the levels are sorted by their code.
TEST_F(OfficesTest, DialogListsLevelsWithOfficesAndUnitsByTheLevelsLetter) {
    frm_edit_mitgl_fkt_add dialog(db(), kCarl);
    EXPECT_EQ(dialog.windowTitle(), "Funktion zuordnen...");
    EXPECT_EQ(dialog.txtDatum->text(), "14.06.2024");
    EXPECT_EQ(items(dialog.cboOrg),
              (QStringList{"BE Bezirk", "KR Kreis", "LV Landesverband", "SO Sonstige", "VE Verein"}));
    // Level KR offers both circle units, while SO offers units of every kind, even 1235, which
    // level VE does not list.
    struct {
        const char* level;
        QStringList offices;
        QStringList units;
    } cases[] = {
        {"VE", {"1 Schützenmeister VE"}, {"1234 SG Nord"}},
        {"BE", {"2 Bezirksschützenmeister BE"}, {"0100 Bezirk"}},
        {"KR", {"3 Kreisjugendleiter KR", "5 Kampfrichter KR"}, {"0111 Kreis", "0112 Kreis2 Süd"}},
        {"LV", {"4 Präsident LV"}, {"0000 LV"}},
        {"SO",
         {"6 Helfer SO"},
         {"0000 LV", "0100 Bezirk", "0111 Kreis", "0112 Kreis2 Süd", "1234 SG Nord", "1235 SV Süd"}},
    };
    // One dialog serves all levels, so each choice has to replace the entries of the level before,
    // not add to them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        choose(dialog.cboOrg, QLatin1String(c.level));
        EXPECT_EQ(items(dialog.cboFkt), c.offices);
        EXPECT_EQ(items(dialog.cboVe), c.units);
        // After a change of level no office is preselected; the user has to choose one.
        EXPECT_EQ(dialog.cboFkt->currentIndex(), -1);
    }
}

// The status text is worked out anew on each choice of an office or a unit, and the later choice
// decides: an office alone is looked up across the units, a unit narrows the search to itself.
TEST_F(OfficesTest, StatusFollowsTheLastChoiceOfOfficeOrUnit) {
    // Gives the office with several holders an open row in 0111, so that it can be tested both in
    // a unit where it is held and in one where it is free.
    sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, bisdat, aktiv) VALUES "
        "('0111', 5, ?, '2020-01-01', '', 1)",
        {Value(kAnna)});
    // Office 2 reads "frei" although Anna has a row for it: its stored end is 1970-01-01, and no
    // list was opened to clear that, so the row counts as ended. Carl's row in 0112 ended in 2019
    // and leaves that unit free, too.
    struct {
        const char* name;
        const char* level;
        int office;
        const char* unit; // chosen after the office; nullptr: none
        QString status;
    } cases[] = {
        {"club level", "VE", 1, nullptr, "Verein wählen..."},
        {"no holder anywhere", "BE", 2, nullptr, "frei"},
        {"several holders allowed", "KR", 5, nullptr, "mehrfach möglich"},
        {"open row in some unit", "KR", 3, nullptr, "Bernd Berg"},
        {"unit with an open row", "KR", 3, "0111", "Bernd Berg"},
        {"unit with ended rows only", "KR", 3, "0112", "frei"},
        {"several allowed, unit held", "KR", 5, "0111", "Anna Adler"},
        {"several allowed, unit free", "KR", 5, "0112", "mehrfach möglich"},
        {"club level, unit chosen last", "VE", 1, "1234", "Anna Adler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that no status text is left over from the case before.
        frm_edit_mitgl_fkt_add dialog(db(), kCarl);
        choose(dialog.cboOrg, QLatin1String(c.level));
        choose(dialog.cboFkt, c.office);
        if (c.unit)
            choose(dialog.cboVe, QLatin1String(c.unit));
        EXPECT_EQ(dialog.txtStatus->text(), c.status);
    }

    // An office that went from the catalogue meanwhile: told, the status keeps its text.
    frm_edit_mitgl_fkt_add dialog(db(), kCarl);
    choose(dialog.cboOrg, "KR");
    choose(dialog.cboFkt, 3);
    // The row goes only after the office was chosen: the box still offers number 3, and the lookup
    // on choosing the unit no longer finds it. Unit 0112 would otherwise give "frei", so the
    // unchanged name shows that the lookup stopped.
    sql("DELETE FROM area.fkt WHERE fkt = 3");
    dialogs.expectMessage("Funktion nicht in Tabelle.", "Funktion");
    choose(dialog.cboVe, "0112");
    EXPECT_EQ(dialog.txtStatus->text(), "Bernd Berg");
}

// Runs the OK button through its outcomes and compares the stored rows of offices 3 and 4, the
// message and the caption of the cancel button.
TEST_F(OfficesTest, UebernehmenAddsHandsOverOrRefuses) {
    // In the hand-over Anna takes office 3 in 0111 from 01.03.2024: Bernd's row gets that day as
    // its end and aktiv 0, and her own row starts on the same day. With unit 0112 Bernd's row must
    // stay open, since he holds the office in 0111 only.
    struct {
        const char* name;
        QString member;
        const char* level;
        QVariant office; // invalid: none chosen
        const char* unit;
        bool unitFirst;
        QString date;
        QString message;
        QString cancelCaption;
        QStringList changed; // rows of office 3 and 4 afterwards
    } cases[] = {
        {"incomplete",
         kCarl,
         "KR",
         3,
         nullptr,
         false,
         "14.06.2024",
         "Angaben nicht vollständig.",
         "Abbrechen",
         {"KQ0000000002|0111|3|||1|KR", "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
        {"free",
         kCarl,
         "LV",
         4,
         "0000",
         false,
         "14.06.2024",
         "Funktion hinzugefügt.",
         "Abbrechen",
         {"KQ0000000002|0111|3|||1|KR", "KQ0000000003|0000|4|2024-06-14||1|LV",
          "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
        {"hand-over",
         kAnna,
         "KR",
         3,
         "0111",
         false,
         "01.03.2024",
         "Funktion hinzugefügt.",
         "Abbrechen",
         {"KQ0000000001|0111|3|2024-03-01||1|KR", "KQ0000000002|0111|3||2024-03-01|0|KR",
          "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
        {"same member",
         kBernd,
         "KR",
         3,
         "0111",
         false,
         "14.06.2024",
         "Funktion bereits beim Mitglied eingetragen.",
         "Abbrechen",
         {"KQ0000000002|0111|3|||1|KR", "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
        {"no holder in the unit",
         kAnna,
         "KR",
         3,
         "0112",
         true,
         "14.06.2024",
         "Funktion hinzugefügt.",
         "Schließen",
         {"KQ0000000001|0112|3|2024-06-14||1|KR", "KQ0000000002|0111|3|||1|KR",
          "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
        {"date in the future",
         kCarl,
         "LV",
         4,
         "0000",
         false,
         "15.06.2024",
         "Datum in der Zukunft nicht möglich.",
         "Abbrechen",
         {"KQ0000000002|0111|3|||1|KR", "KQ0000000003|0112|3|2018-01-01|2019-12-31|0|KR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetOffices();
        // No list is opened here, so the placeholder start is emptied by SQL; that is why Bernd's
        // row shows an empty start in the expected rows.
        sql("UPDATE area.mitglfkt SET vondat = '' WHERE vondat = '1970-01-01'");
        frm_edit_mitgl_fkt_add dialog(db(), c.member);
        choose(dialog.cboOrg, QLatin1String(c.level));
        // One case chooses the unit before the office, so that the office is the last choice made.
        // It is also the only case where the cancel button changes to "Schließen".
        if (c.unitFirst && c.unit)
            choose(dialog.cboVe, QLatin1String(c.unit));
        choose(dialog.cboFkt, c.office);
        if (!c.unitFirst && c.unit)
            choose(dialog.cboVe, QLatin1String(c.unit));
        // 15.06.2024 is one day after the test's current day, the smallest date that has to be
        // refused.
        dialog.txtDatum->setText(c.date);
        // The refusal of the date has its own caption; the other outcomes use the dialog's.
        dialogs.expectMessage(c.message, c.message.startsWith(u"Datum") ? "Hinweis" : "Funktion zuordnen");
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.cmdCancel->text(), c.cancelCaption);
        EXPECT_EQ(rows("SELECT trim(mkqnr), trim(venr), fkt, vondat, bisdat, aktiv, trim(orgebene) FROM "
                       "area.mitglfkt WHERE fkt IN (3, 4) ORDER BY mkqnr, venr"),
                  c.changed);
        dialogs.verifyAllConsumed();
    }
}

// The date is checked when its box loses the focus, and a refused date brings the focus back. An
// empty box passes the check.
TEST_F(OfficesTest, AFutureTakeOverDateKeepsTheFocusInItsBox) {
    frm_edit_mitgl_fkt_add dialog(db(), kCarl);
    dialog.show();
    // Qt gives a widget the keyboard focus only in an active window. Without it the box would
    // never have the focus, so it could not lose it either.
    QApplication::setActiveWindow(&dialog);
    dialog.txtDatum->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.txtDatum->hasFocus());
    dialog.txtDatum->setText("15.06.2024");
    // Scripted before the focus moves, because moving it sets off the check.
    dialogs.expectMessage("Datum in der Zukunft nicht möglich.", "Hinweis");
    dialog.cboOrg->setFocus();
    // Lets waiting focus events run before the result is looked at.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.txtDatum->hasFocus());
    dialog.txtDatum->setText("");
    dialog.cboOrg->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.cboOrg->hasFocus()) << "the box may stay empty";
}

// A hand-over ends the old holder's row and adds a new one. If the second write is refused, the
// first must not remain, or the office would be left without a holder.
TEST_F(OfficesTest, AHandOverTheStoreRefusesLeavesBothRowsAsTheyWere) {
    // The member held the office in this unit before; after the index rebuild the store keeps one
    // row per member, unit and office.
    sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, bisdat, orgebene, aktiv) VALUES "
        "('0111', 3, ?, '2000-01-01', '2005-12-31', 'KR', 0)",
        {Value(kAnna)});
    // The rebuild comes after the insert; the five rows differ in member, unit or office, so it
    // succeeds. A new row for Anna, 0111 and office 3 would then repeat her ended one.
    ASSERT_TRUE(datastore::rebuild_indexes(db(), "area", {"mitglfkt"}).ok());
    const QStringList before = offices();
    frm_edit_mitgl_fkt_add dialog(db(), kAnna);
    choose(dialog.cboOrg, "KR");
    choose(dialog.cboFkt, 3);
    choose(dialog.cboVe, "0111");
    // Makes sure that the case really is a hand-over: Bernd holds the office in this unit when OK
    // is pressed.
    EXPECT_EQ(dialog.txtStatus->text(), "Bernd Berg");
    dialogs.expectMessage("Funktion bereits beim Mitglied eingetragen.", "Funktion zuordnen");
    dialog.cmdOK->click();
    // Bernd's row is still open and Anna has only her old, ended row.
    EXPECT_EQ(offices(), before);
    EXPECT_EQ(dialog.cmdCancel->text(), "Abbrechen");
}

} // namespace
} // namespace mtest
