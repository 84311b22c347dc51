// The sort dialog (fixed orders, "Standardsort" into table `order`, cancel) and the filter dialog
// (each comparison per type group, text without its leading and trailing blanks, values bound
// literally, UND before ODER, list checks, no match).
#include "list_forms_fixture.h"

#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/filter_dialog.h"
#include "forms/sort_dialog.h"

#include <QListWidget>
#include <QPushButton>

namespace {

using engine::Value;
using ltest::CallerForm;

// Each test starts with the same seven members and a caller form whose session holds the cursors
// that the dialogs work on. The expected row lists name the members by mkqnr, so a change to this
// data affects nearly every test below.
class SortFilterTest : public ltest::ListFormsTest {
protected:
    void SetUp() override {
        ListFormsTest::SetUp();
        struct M {
            const char* mkqnr;
            const char* fname;
            const char* geboren;
            const char* zahl1; // in ten-thousandths
            int status;
            int markiert;
        };
        // The names include a single quote, a piece of SQL and a percent sign. "1000" stands
        // beside "100%" so that a percent sign taken as a wildcard would be noticed. Amounts are
        // in ten-thousandths, so 125000 is 12,5. Just the first member is marked, and the first
        // two have a status below 3.
        for (M m :
             {M{"1", "Müller", "1980-05-01", "125000", 1, 1}, M{"2", "Meier", "1990-01-02", "30000", 2, 0},
              M{"3", "Zorn", "1970-03-04", "0", 3, 0}, M{"4", "O'Neill", "1985-06-07", "0", 3, 0},
              M{"5", "x' OR '1'='1", "1975-01-01", "0", 3, 0}, M{"6", "100%", "1960-01-01", "0", 3, 0},
              M{"7", "1000", "1961-01-01", "0", 3, 0}})
            exec(QStringLiteral(
                     "INSERT INTO area.mitgl (mkqnr, fname, vname, geboren, zahl1, status, markiert) "
                     "VALUES (?, ?, 'V', ?, ?, ?, ?)"),
                 {Value(m.mkqnr), Value(m.fname), Value(m.geboren),
                  Value(QString::fromLatin1(m.zahl1).toLongLong()), Value(m.status), Value(m.markiert)});
        exec(QStringLiteral("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Nord')"));
        form = std::make_unique<CallerForm>(db);
        ASSERT_TRUE(form->session().openTable(engine::kAreaSchema, "sb", "sb").ok());
        ASSERT_TRUE(
            form->session().openTable(engine::kAreaSchema, "mitgl", "mitgl", engine::Buffering::Table).ok());
        // The filter dialog offers the tables of this list in this order, with "mitgl" first.
        form->_acheckAlias = {"mitgl", "sb"};
        ASSERT_TRUE(mitgl().goTop().ok());
        // A condition on sb is decided by the current row of that cursor, so it has to stand on
        // its single row.
        ASSERT_TRUE(form->session().cursor("sb")->goTop().ok());
    }

    engine::Cursor& mitgl() { return *form->session().cursor("mitgl"); }

    std::unique_ptr<forms::_sort> sortDialog() {
        auto d = std::make_unique<forms::_sort>(form->session(), "mitgl", "mitgl", "mitgl");
        d->show();
        return d;
    }

    // Chooses table, field, comparison and value and presses "Hinzufügen".
    static void addCondition(forms::_filterdialog& d, const QString& field, const QString& op,
                             const QString& value, const QString& table = "mitgl") {
        // The table comes first because the list of fields belongs to the chosen table.
        choose(d.lstTabelle, table);
        choose(d.lstFields, field, false);
        choose(d.lstOP, op);
        d.FilterValue->clear();
        d.FilterValue->setFocus();
        // The value is typed key by key into the focused box instead of being set, so it passes
        // through the same input handling as a user's typing.
        vtest::typeText(d.FilterValue, value);
        click(d, "cmdAdd");
    }

    std::unique_ptr<CallerForm> form;
};

// ---- sort dialog ------------------------------------------------------------------------------

TEST_F(SortFilterTest, OrderListOffersTheFixedOrdersByCaptionWithNothingChosen) {
    auto d = sortDialog();
    EXPECT_EQ(d->windowTitle(), "Sortieren...");
    ASSERT_EQ(d->lstOrder->count(), 10);
    EXPECT_EQ(d->lstOrder->itemText(0), "Geburtsdatum");
    EXPECT_EQ(d->lstOrder->itemText(9), "Zusatz 1");
    // Nothing is chosen beforehand, which is why pressing cmdSort at once has to bring the message
    // and not a sort by the first entry.
    EXPECT_EQ(d->lstOrder->currentIndex(), -1);
    EXPECT_EQ(d->height(), forms::_sort::main_height);

    dialogs.expectMessage("Keine Auswahl getroffen.", "Sortieren").withIcon(ui::Icon::None);
    click(*d, "cmdSort");
    EXPECT_TRUE(d->isVisible()); // stays open
}

TEST_F(SortFilterTest, SortOrdersAndDirections) {
    struct Case {
        const char* caption;
        bool descending;
        const char* tag;   // the order the table has afterwards
        const char* first; // fname of the first row
    };
    // "100%" comes before "1000" because the percent sign sorts before the digit. Descending,
    // "Zorn" comes before the name that begins with a small x, which a plain comparison of bytes
    // would put the other way round. By birth date descending, Meier of 1990 is first.
    for (Case c : {Case{"Name", false, "fname", "100%"}, Case{"Name", true, "fname", "Zorn"},
                   Case{"Geburtsdatum", true, "geboren", "Meier"},
                   // The member table has no such tag: its natural order.
                   Case{"Geschlecht", false, "", "Müller"}}) {
        SCOPED_TRACE(c.caption);
        // Another order and the last row are set first, so neither the order nor the row found
        // afterwards can be left over from the case before.
        ASSERT_TRUE(mitgl().setOrder("mkqnr").ok());
        ASSERT_TRUE(mitgl().goBottom().ok());
        auto d = sortDialog();
        choose(d->lstOrder, c.caption);
        if (c.descending)
            d->cmdDesc->click();
        click(*d, "cmdSort");
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(mitgl().order(), c.tag);
        // Where the table has no matching tag there is no order to reverse, so descending is
        // expected only together with a tag that is not empty.
        EXPECT_EQ(mitgl().descending(), c.descending && *c.tag);
        EXPECT_EQ(mitgl().value("fname").toText(), QString::fromUtf8(c.first)); // the first row is current
    }
    // Plain sorting affects just the open cursor; the table that stores default orders stays
    // empty.
    EXPECT_TRUE(column("SELECT calias FROM area.\"order\"").isEmpty());
}

TEST_F(SortFilterTest, StandardsortWritesOneRowPerAliasWithTheLastTag) {
    {
        // Without a choice cmdMore only shows a message, leaves the dialog open and stores
        // nothing. The block ends this dialog before the loop opens others on the same cursor.
        auto d = sortDialog();
        dialogs.expectMessage("Keine Sortierung gewählt.", "Hinweis").withIcon(ui::Icon::Information);
        click(*d, "cmdMore");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(column("SELECT calias FROM area.\"order\"").isEmpty());
    }
    // Both passes store an order for the same alias, so the second has to replace the row of the
    // first and not add another.
    for (const char* caption : {"Name", "Vorname"}) {
        auto d = sortDialog();
        choose(d->lstOrder, caption);
        click(*d, "cmdMore");
        EXPECT_FALSE(d->isVisible());
    }
    // Alias and tag are stored in capitals, while the cursor reports its order in small letters.
    EXPECT_EQ(column("SELECT calias || '|' || ctag FROM area.\"order\""), QStringList{"MITGL|VNAME"});
    EXPECT_EQ(mitgl().order(), "vname");
    // The stored order is what the edit forms apply when they open.
}

TEST_F(SortFilterTest, CancelChangesNothing) {
    ASSERT_TRUE(mitgl().setOrder("fname", true).ok());
    ASSERT_TRUE(mitgl().goTop().ok());
    // Moves away from the top, because applying a sort ends on the first row; a cancel that sorted
    // anyway would show in the record number.
    ASSERT_TRUE(mitgl().skip(2).ok());
    const int64_t row = mitgl().recNo();
    auto d = sortDialog();
    // Order and direction are both touched before leaving, so the dialog must not pass either on
    // to the cursor while the user is still choosing.
    choose(d->lstOrder, "Vorname");
    d->cmdDesc->click();
    click(*d, "Cmd_exit1");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mitgl().order(), "fname");
    EXPECT_TRUE(mitgl().descending());
    EXPECT_EQ(mitgl().recNo(), row);
    EXPECT_TRUE(column("SELECT calias FROM area.\"order\"").isEmpty());
}

// ---- filter dialog ----------------------------------------------------------------------------

TEST_F(SortFilterTest, FilterDialogOffersTheCallersTablesAndTypeHints) {
    forms::_filterdialog d(form.get());
    EXPECT_EQ(d.windowTitle(), "Filterbedingung");
    ASSERT_EQ(d.lstTabelle->count(), 2);
    EXPECT_EQ(d.lstTabelle->itemText(0), "mitgl");
    // Before a field is chosen the hint names no type; each choice below then replaces it with the
    // text for the type of that field.
    EXPECT_EQ(d.eFilterValueInfo->text(), "Eingabe:");
    EXPECT_GE(d.lstFields->findText("fname"), 0);
    for (auto [field, hint] : {std::pair{"fname", "Eingabe: Beliebiger Text"},
                               {"geboren", "Eingabe: Gültiges Datum (tt.mm.yyyy)"},
                               {"zahl1", "Eingabe: Numerischer Wert"},
                               {"markiert", "Eingabe: JA / NEIN"}}) {
        choose(d.lstFields, field, false);
        EXPECT_EQ(d.eFilterValueInfo->text(), hint);
    }
    choose(d.lstTabelle, "sb");
    // Changing the table replaces the list of fields instead of adding to it: just the two columns
    // of sb remain.
    EXPECT_EQ(d.lstFields->count(), 2);
}

TEST_F(SortFilterTest, EachComparisonPerTypeGroupMatchesTheRightRows) {
    // The rows are expected in mkqnr order, which is set before each case. An entry with nullptr
    // for the shown text checks the matching rows but not the wording.
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        QStringList rows;  // mkqnr of the rows that pass
        const char* shown; // the condition as the list shows it
    };
    // Values are typed in German form and shown in the notation of the expression: "12,5" becomes
    // 12.5 and matches the stored 125000, "01.05.1980" becomes {^1980-5-1}, and JA becomes .T. For
    // "größer gleich" 3, the amounts 12,5 and 3 pass and the zeros do not. In "wie" the asterisk
    // stands for any rest of the text.
    const Case cases[] = {
        {"fname", "gleich", "Müller", {"1"}, "ALLTRIM(mitgl.fname) == 'Müller'"},
        {"fname", "ungleich", "Müller", {"2", "3", "4", "5", "6", "7"}, "ALLTRIM(mitgl.fname) <> 'Müller'"},
        {"fname", "größer", "Q", {"3", "5"}, "ALLTRIM(mitgl.fname) > 'Q'"},
        {"fname", "wie", "M*", {"1", "2"}, "LIKE('M*', mitgl.fname)"},
        // Quotes and SQL text are values, compared literally.
        {"fname", "gleich", "O'Neill", {"4"}, "ALLTRIM(mitgl.fname) == 'O'Neill'"},
        {"fname", "gleich", "x' OR '1'='1", {"5"}, nullptr},
        {"fname", "wie", "100%", {"6"}, nullptr}, // "%" stands for itself
        {"fname", "wie", "1*", {"6", "7"}, nullptr},
        {"zahl1", "gleich", "12,5", {"1"}, "mitgl.zahl1 = 12.5"},
        {"zahl1", "größer gleich", "3", {"1", "2"}, nullptr},
        {"status", "kleiner", "3", {"1", "2"}, "mitgl.status < 3"},
        {"status", "kleiner gleich", "1", {"1"}, nullptr},
        {"geboren", "gleich", "01.05.1980", {"1"}, "mitgl.geboren = {^1980-5-1}"},
        {"geboren", "größer", "01.01.1985", {"2", "4"}, nullptr},
        {"markiert", "gleich", "JA", {"1"}, "mitgl.markiert = .T."},
        {"markiert", "ungleich", "JA", {"2", "3", "4", "5", "6", "7"}, nullptr},
        // A condition on another offered table is decided by that table's current row.
        {"sbbez", "gleich", "Nord", {"1", "2", "3", "4", "5", "6", "7"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.op + " " + c.value);
        // The cursor is shared by the cases, so the filter applied by the previous one has to go
        // first.
        ASSERT_TRUE(mitgl().setFilter({}).ok());
        ASSERT_TRUE(mitgl().setOrder("mkqnr").ok());
        forms::_filterdialog d(form.get());
        // The field sbbez belongs to the other offered table, so that case has to switch the table
        // before it chooses the field.
        addCondition(d, c.field, c.op, c.value, QString::fromLatin1(c.field) == "sbbez" ? "sb" : "mitgl");
        ASSERT_EQ(d.lstFilter->count(), 1);
        if (c.shown) {
            EXPECT_EQ(d.lstFilter->item(0)->text(), QString::fromUtf8(c.shown));
        }
        click(d, "Command1");
        EXPECT_EQ(values(mitgl(), "mkqnr"), c.rows);
    }
}

TEST_F(SortFilterTest, TextComparisonsIgnoreLeadingAndTrailingBlanksOfTheStoredText) {
    // Adds names with leading blanks and one without. The last of them joins a leading blank with
    // SQL text, so trimming and literal comparison are tested together.
    for (auto [mkqnr, fname] :
         {std::pair{"8", "  Muster"}, {"9", "Muster"}, {"10", "  Zeh"}, {"11", " x' OR 'a'='a"}})
        exec(QStringLiteral("INSERT INTO area.mitgl (mkqnr, fname, vname, status) VALUES (?, ?, 'V', 3)"),
             {Value(mkqnr), Value(fname)});
    struct Case {
        const char* op;
        const char* value;
        QStringList rows; // mkqnr of the rows that pass
    };
    // The numbers sort as text, so "10" and "11" come between "1" and "2". Member 10, stored as "
    // Zeh", passes "größer Q" only because its blanks are ignored; a blank would sort before Q.
    // The second case shows that blanks around the typed value are dropped as well.
    const Case cases[] = {
        {"gleich", "Muster", {"8", "9"}},
        {"gleich", "  Muster  ", {"8", "9"}},
        {"ungleich", "Muster", {"1", "10", "11", "2", "3", "4", "5", "6", "7"}},
        {"größer", "Q", {"10", "11", "3", "5"}},
        {"kleiner", "N", {"1", "2", "6", "7", "8", "9"}},
        // The typed text stays a value, also where the stored text begins with blanks.
        {"gleich", "x' OR 'a'='a", {"11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.value);
        ASSERT_TRUE(mitgl().setFilter({}).ok());
        ASSERT_TRUE(mitgl().setOrder("mkqnr").ok());
        forms::_filterdialog d(form.get());
        addCondition(d, "fname", c.op, c.value);
        click(d, "Command1");
        EXPECT_EQ(values(mitgl(), "mkqnr"), c.rows);
    }
}

TEST_F(SortFilterTest, RefusedValuesAndComparisonsLeaveTheListUnchanged) {
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        const char* text;
        const char* caption;
    };
    // A number may have neither a sign nor a second comma, the logical value has to be in
    // capitals, and a date has to exist in the calendar. "wie" is refused for numbers and dates,
    // and "größer" for logical fields.
    const Case cases[] = {
        {"zahl1", "gleich", "12a", "Kein numerischer Wert.", "Filtern..."},
        {"zahl1", "gleich", "-5", "Kein numerischer Wert.", "Filtern..."},
        {"zahl1", "gleich", "1,2,3", "Kein numerischer Wert.", "Filtern..."},
        {"markiert", "gleich", "ja", "Wert ist nicht logisch", "Filtern..."},
        {"geboren", "gleich", "31.02.2020", "Kein gültiges Datum.", "Filtern..."},
        {"zahl1", "wie", "1", "<LIKE> für numersiches Feld nicht möglich.", "Operator"},
        {"markiert", "größer", "JA", "Für logisches Feld ist nur <ungleich oder gleich> erlaubt.",
         "Operator"},
        {"geboren", "wie", "01.01.2000", "<LIKE> für Datumsfeld nicht möglich.", "Operator"},
        {"fname", "gleich", "", "Filterbedingung ist nicht vollständig.", "Filtern..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.op + " " + c.value);
        forms::_filterdialog d(form.get());
        // Announced before addCondition, because a comparison that does not suit the field is
        // refused inside it, at the moment it is chosen. Pressing cmdAdd afterwards finds no
        // comparison and brings the second message.
        dialogs.expectMessage(QString::fromUtf8(c.text), c.caption).withButtons(ui::Buttons::Ok);
        if (QString::fromLatin1(c.caption) == "Operator") // a refused comparison is not taken
            dialogs.expectMessage("Filterbedingung ist nicht vollständig.", "Filtern...");
        addCondition(d, c.field, c.op, c.value);
        EXPECT_EQ(d.lstFilter->count(), 0);
        dialogs.verifyAllConsumed();
    }
    // A comparison taken for a text field is checked again for the field chosen later.
    forms::_filterdialog d(form.get());
    // "wie" is accepted here because fname is text. The later change to zahl1 raises no message by
    // itself; the check when adding has to catch the pair.
    choose(d.lstFields, "fname", false);
    choose(d.lstOP, "wie");
    choose(d.lstFields, "zahl1", false);
    d.FilterValue->setFocus();
    vtest::typeText(d.FilterValue, "1");
    dialogs.expectMessage("<LIKE> für numersiches Feld nicht möglich.", "Operator");
    click(d, "cmdAdd");
    EXPECT_EQ(d.lstFilter->count(), 0);
}

TEST_F(SortFilterTest, GleichChosenForATextFieldComparesADateFieldAsADate) {
    ASSERT_TRUE(mitgl().setOrder("mkqnr").ok());
    forms::_filterdialog d(form.get());
    choose(d.lstFields, "fname", false);
    choose(d.lstOP, "gleich");
    choose(d.lstFields, "geboren", false);
    d.FilterValue->setFocus();
    // The digits are typed without dots and read as 02.01.1990. The comparison was chosen while a
    // text field was active, so the type has to be taken from the field current at the time of
    // adding; otherwise the condition would be shown as an ALLTRIM text comparison.
    vtest::typeText(d.FilterValue, "02011990");
    click(d, "cmdAdd");
    ASSERT_EQ(d.lstFilter->count(), 1);
    EXPECT_EQ(d.lstFilter->item(0)->text(), "mitgl.geboren = {^1990-1-2}");
    click(d, "Command1");
    EXPECT_EQ(values(mitgl(), "mkqnr"), QStringList{"2"});
}

TEST_F(SortFilterTest, ConnectorsKeepTheListAlternating) {
    forms::_filterdialog d(form.get());
    // With an empty list there is nothing to connect, so the connector is refused and the
    // condition after it becomes the first entry.
    dialogs.expectMessage("* UND * in erster Zeile nicht möglich.", "Filtern...")
        .withIcon(ui::Icon::Information);
    click(d, "cmdAddAnd");
    addCondition(d, "fname", "gleich", "Müller");
    // Two conditions in a row are refused; this attempt adds nothing, and Meier has to be entered
    // again after a connector.
    dialogs.expectMessage("Die Bedingung muss mit <UND> oder <ODER> verknüpft werden.", "Filtern...")
        .withIcon(ui::Icon::Information);
    addCondition(d, "fname", "gleich", "Meier");
    // A connector pressed after another replaces it, so three clicks leave a single entry, the
    // ODER pressed last.
    click(d, "cmdAddAnd");
    click(d, "cmdAddAnd");
    click(d, "cmdAddOR");
    ASSERT_EQ(d.lstFilter->count(), 2);
    EXPECT_EQ(d.lstFilter->item(1)->text(), "* ODER *");
    addCondition(d, "fname", "gleich", "Meier");
    click(d, "cmdAddOR"); // a connector in the last place is dropped
    // The filter is built from the list with the trailing ODER left out, so the expression ends
    // with the Meier condition and can be applied as it is.
    auto f = d._getfilterstring();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->display(), "ALLTRIM(mitgl.fname) == 'Müller' OR ALLTRIM(mitgl.fname) == 'Meier'");
    click(d, "Command1");
    EXPECT_EQ(values(mitgl(), "mkqnr"), (QStringList{"1", "2"}));
}

TEST_F(SortFilterTest, UndBindsBeforeOder) {
    ASSERT_TRUE(mitgl().setOrder("mkqnr").ok());
    forms::_filterdialog d(form.get());
    // Müller has status 1 and Meier status 2 in the data, so the first pair matches no row and the
    // result has to come from the part after ODER.
    addCondition(d, "fname", "gleich", "Müller");
    click(d, "cmdAddAnd");
    addCondition(d, "status", "gleich", "2");
    click(d, "cmdAddOR");
    addCondition(d, "fname", "gleich", "Meier");
    click(d, "Command1");
    // (Müller and status 2) or Meier; the other grouping would give no row.
    EXPECT_EQ(values(mitgl(), "mkqnr"), QStringList{"2"});
    // The text has no brackets, so it reads the same for either grouping; the row check before it
    // is what proves the precedence.
    EXPECT_EQ(mitgl().filter().display(),
              "ALLTRIM(mitgl.fname) == 'Müller' AND mitgl.status = 2 OR ALLTRIM(mitgl.fname) == 'Meier'");
}

TEST_F(SortFilterTest, AListBrokenByRemovalIsRefusedBeforeItIsApplied) {
    forms::_filterdialog d(form.get());
    addCondition(d, "fname", "gleich", "Müller");
    click(d, "cmdAddAnd");
    addCondition(d, "fname", "gleich", "Meier");
    // Removing the first condition leaves "* UND *" and the Meier condition. The list now begins
    // with a connector, a state that adding alone refuses, so applying has to check the list
    // again.
    d.lstFilter->item(0)->setSelected(true);
    click(d, "cmdDelete");
    ASSERT_EQ(d.lstFilter->count(), 2);
    // Shown so that the visibility check after the refusal means something: the dialog stays open
    // and the cursor gets no filter.
    d.show();
    dialogs.expectMessage("* UND * in erster Zeile nicht möglich.", "Filtern...");
    click(d, "Command1");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(mitgl().filter().isEmpty());
    d.lstFilter->clearSelection();
    click(d, "cmdDelete"); // nothing chosen: all go
    EXPECT_EQ(d.lstFilter->count(), 0);
}

TEST_F(SortFilterTest, NoMatchingRowRemovesTheFilterAndNamesTheExpression) {
    // A filter is already in place, so the test can tell whether it comes back. It does not: when
    // nothing matches, the cursor ends without any filter, shows all seven members and stands on a
    // row.
    ASSERT_TRUE(mitgl().setFilter(engine::Filter::equals("mkqnr", Value("3"))).ok());
    forms::_filterdialog d(form.get());
    addCondition(d, "fname", "gleich", "Niemand");
    dialogs
        .expectMessage("Kein entsprechender Datensatz gefunden.\n\nALLTRIM(mitgl.fname) == 'Niemand'",
                       "Filter anwenden")
        .withIcon(ui::Icon::Information);
    click(d, "Command1");
    EXPECT_TRUE(mitgl().filter().isEmpty());
    EXPECT_EQ(mitgl().rowCount(), 7);
    EXPECT_FALSE(mitgl().eof());
}

TEST_F(SortFilterTest, ResetAndAnEmptyListRemoveTheFilter) {
    // Applying an empty list does the same as cmdReset: the filter set before is removed and the
    // seven rows return.
    for (const char* button : {"cmdReset", "Command1"}) {
        ASSERT_TRUE(mitgl().setFilter(engine::Filter::equals("mkqnr", Value("3"))).ok());
        forms::_filterdialog d(form.get());
        click(d, button);
        EXPECT_TRUE(mitgl().filter().isEmpty()) << button;
        EXPECT_EQ(mitgl().rowCount(), 7);
    }
    // Closing without applying keeps the filter.
    ASSERT_TRUE(mitgl().setFilter(engine::Filter::equals("mkqnr", Value("3"))).ok());
    forms::_filterdialog d(form.get());
    // The new condition is in the list but was not applied, so leaving keeps the earlier filter
    // with its single row.
    addCondition(d, "fname", "gleich", "Müller");
    click(d, "Cmd_exit1");
    EXPECT_EQ(mitgl().rowCount(), 1);
}

TEST_F(SortFilterTest, ACallerWithSetFilterReceivesTheFilter) {
    // This caller takes the filter itself: it is called once with the finished filter, and the
    // dialog leaves the caller's cursor unfiltered.
    ltest::FilterTaker taker(db);
    ASSERT_TRUE(taker.session().openTable(engine::kAreaSchema, "mitgl", "mitgl").ok());
    taker._acheckAlias = {"mitgl"};
    forms::_filterdialog d(&taker);
    addCondition(d, "fname", "gleich", "Meier");
    click(d, "Command1");
    EXPECT_EQ(taker.calls, 1);
    EXPECT_EQ(taker.taken.display(), "ALLTRIM(mitgl.fname) == 'Meier'");
    EXPECT_TRUE(taker.session().cursor("mitgl")->filter().isEmpty());
}

TEST_F(SortFilterTest, WithoutACallerTheDialogSaysSoAndOffersNothing) {
    // Announced before the dialog is created, because the message comes from the constructor; the
    // object is still usable afterwards, with an empty table list.
    dialogs.expectMessage("Kein Object", "ZORV Mitgliederverwaltung");
    forms::_filterdialog d(nullptr);
    EXPECT_EQ(d.lstTabelle->count(), 0);
}

} // namespace
