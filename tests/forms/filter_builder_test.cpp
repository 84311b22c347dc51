// The filter builder page driven through its widgets: conditions by type, the three states and
// the buttons they enable, "Löschen...", "Anfügen...", the "wie" check and the value lists.
#include "common/AreaTest.h"
#include "datastore/area_schema.h"
#include "forms/filter_builder.h"
#include "forms/filter_builder_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace ftest {
namespace {

using forms::FilterBuilder;
using forms::FilterField;
using State = forms::FilterBuilder::State;

// Holds a builder page over the test database with one field for each kind of value and value
// list, and shortcuts that work its widgets as a user would.
class Builder : public vtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        b = std::make_unique<forms::FilterBuilder>(db(), datastore::area_table);
        // Each entry is the shown name, the expression, its table, the table its value list comes
        // from and the type letter. "Gruppe" names a list table that does not exist, to show that
        // its list stays empty.
        b->setFields({{"Bankeinzug", "mitgl.bankeinzug", "mitgl", "", "L"},
                      {"Beitrag", "mitgl.beitrag", "mitgl", "", "Y"},
                      {"Geburtsdatum", "mitgl.geboren", "mitgl", "", "D"},
                      {"Alter", "MIALTER", "mitgl", "mitgl", "N"},
                      {"Name", "mitgl.fname", "mitgl", "", "C"},
                      {"Telefonart", "MITGLTEL.TELBEZ_ID", "mitgl", "telbez", "N"},
                      {"Abteilung", "mitgl.abt_id", "mitgl", "abt", "N"},
                      {"Gruppe", "mitgl.abt_id", "mitgl", "unbekannt", "N"}});
    }
    void choose(const QString& field, const QString& comparison) { chooseCondition(*b, field, comparison); }
    void add(const QString& field, const QString& comparison, const QString& value) {
        addCondition(*b, field, comparison, value);
    }
    // Ties the buttons to the state: OK works while a condition is due, UND and ODER only while a
    // connector is due. _filter_append is false just for the first condition, when there is no
    // text yet to add to.
    void expectState(State s) {
        EXPECT_EQ(b->state(), s);
        EXPECT_EQ(b->_filter_append(), s != State::FirstCondition);
        EXPECT_EQ(b->cmdOK->isEnabled(), s != State::Connector);
        EXPECT_EQ(b->cmdUND->isEnabled(), s == State::Connector);
        EXPECT_EQ(b->cmdODER->isEnabled(), s == State::Connector);
    }
    std::unique_ptr<forms::FilterBuilder> b;
};

TEST_F(Builder, EachTypeWritesItsCondition) {
    struct Case {
        const char* field;
        const char* comparison;
        const char* value;
        const char* text;
    };
    // The typed value is trimmed and put into the form of its type: " Mül " with "wie" becomes
    // 'Mül%', the quote in O'Neil is doubled, "12,5" gets a decimal point and "Ja" becomes .t. For
    // the telephone kind 999 means no telephone, so "gleich" gives IS NULL and "nicht gleich" IS
    // NOT NULL, while 2 is compared as a plain number.
    const Case cases[] = {
        {"Name", "wie", " Mül ", "mitgl.fname like 'Mül%'"},
        {"Name", "nicht gleich", "O'Neil", "mitgl.fname != 'O''Neil'"},
        {"Geburtsdatum", "kleiner gleich", "24.12.1990", "mitgl.geboren <= CTOD('24.12.1990')"},
        {"Beitrag", "größer", "12,5", "mitgl.beitrag > 12.5"},
        {"Bankeinzug", "gleich", "Ja", "mitgl.bankeinzug == .t."},
        {"Alter", "größer gleich", "18", "YEAR(DATE())-YEAR(geboren) >= 18"},
        {"Telefonart", "gleich", "999", "MITGLTEL.TELBEZ_ID IS NULL"},
        {"Telefonart", "nicht gleich", "999", "MITGLTEL.TELBEZ_ID IS NOT NULL"},
        {"Telefonart", "kleiner", "2", "MITGLTEL.TELBEZ_ID < 2"},
        {"Abteilung", "kleiner", "3", "mitgl.abt_id < 3"},
    };
    for (const Case& c : cases) {
        // Needed between the cases: after a written condition OK is disabled, and clicking a
        // disabled button does nothing, so the next case would add no text.
        b->reset();
        add(c.field, c.comparison, c.value);
        EXPECT_EQ(b->filterText(), QString::fromUtf8(c.text)) << c.field << " " << c.comparison;
        expectState(State::Connector);
    }
}

TEST_F(Builder, ConditionsJoinWithSingleBlanksAndTheStatesFollow) {
    expectState(State::FirstCondition);
    // "Alle" stands for no condition; the first condition replaces it and is not joined to it.
    EXPECT_EQ(b->filterText(), "Alle");
    add("Name", "gleich", "A");
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A'");
    expectState(State::Connector);
    // Adds " AND" to the text and makes OK usable again, so the next condition can follow.
    b->cmdUND->click();
    expectState(State::Condition);
    add("Beitrag", "kleiner", "5");
    b->cmdODER->click();
    add("Bankeinzug", "gleich", "n");
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A' AND mitgl.beitrag < 5 OR mitgl.bankeinzug == .f.");
    // Typing in the box changes no state.
    b->txt_filter->setText("mitgl.fname == 'B'");
    // The state comes from the buttons pressed and is not worked out again from the text.
    expectState(State::Connector);
}

TEST_F(Builder, IncompleteAndRefusedValues) {
    choose("Name", "gleich");
    // Expected messages are registered before the click that raises them, because the box is
    // answered while the click is still running.
    dialogs.expectMessage("Bedingung nicht vollständig.", "Fehler").withIcon(ui::Icon::Information);
    b->cmdOK->click();
    EXPECT_EQ(b->filterText(), "Alle");
    expectState(State::FirstCondition);
    // A date that is no date adds nothing and keeps the state.
    add("Name", "gleich", "A");
    b->cmdUND->click();
    // 31.02.2000 has the form of a date but is no day of the calendar, so it is treated like a
    // missing value.
    dialogs.expectMessage("Bedingung nicht vollständig.", "Fehler");
    add("Geburtsdatum", "gleich", "31.02.2000");
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A' AND");
    expectState(State::Condition);
    // A yes/no word outside the accepted ones and "kein Telefon" with "kleiner" add nothing,
    // but a connector is asked for next.
    add("Bankeinzug", "gleich", "vielleicht");
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A' AND");
    expectState(State::Connector);
    b->cmdODER->click();
    add("Telefonart", "kleiner", "999");
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A' AND OR");
    expectState(State::Connector);
}

TEST_F(Builder, LoeschenCutsAtTheCursorOrStartsAgain) {
    add("Name", "gleich", "A");
    b->cmdUND->click();
    add("Beitrag", "kleiner", "5");
    // Position 18 is just behind the closing quote of "mitgl.fname == 'A'", 18 characters long.
    // The button keeps what stands left of the cursor, so the connector goes together with the
    // second condition.
    b->txt_filter->setCursorPosition(18);
    b->cmdReset->click();
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A'");
    expectState(State::Connector);
    // With nothing left of the cursor the builder starts again with "Alle" and a first condition.
    b->txt_filter->setCursorPosition(0);
    b->cmdReset->click();
    EXPECT_EQ(b->filterText(), "Alle");
    expectState(State::FirstCondition);
}

TEST_F(Builder, AnfuegenRepeatsTheMarkedPiece) {
    add("Name", "gleich", "A");
    b->cmdODER->click();
    add("Beitrag", "kleiner", "5");
    b->cmdUND->click();
    const QString text = b->filterText(); // "mitgl.fname == 'A' OR mitgl.beitrag < 5 AND"
    // Nothing marked: only the text is shown.
    dialogs.expectMessage(text, "Filterbedingung").withIcon(ui::Icon::None).withButtons(ui::Buttons::Ok);
    b->cmdAppend->click();
    EXPECT_EQ(b->filterText(), text);
    expectState(State::Condition);
    // The marked "mitgl.beitrag < 5" comes with the character in front of it, here a blank.
    const int start = int(text.indexOf("mitgl.beitrag"));
    // "mitgl.beitrag < 5" is 17 characters long, so exactly this condition is marked.
    b->txt_filter->setSelection(start, 17);
    // Two blanks stand before the repeated piece: the one that joins it to the text and the one
    // taken along from in front of the marking.
    const QString expected = text + "  mitgl.beitrag < 5";
    dialogs.expectMessage(expected, "Filterbedingung");
    b->cmdAppend->click();
    EXPECT_EQ(b->filterText(), expected);
    // The cursor stops one character before the end of the text.
    EXPECT_EQ(b->txt_filter->cursorPosition(), expected.size() - 1);
    // The repeated piece counts as a condition, so a connector is due next.
    expectState(State::Connector);
}

TEST_F(Builder, WieOnAFieldThatIsNoTextIsRefusedWhenTheValuesAreEntered) {
    // A widget gets the focus only once its window is shown, and the check of "wie" hangs on the
    // value list receiving it.
    b->show();
    choose("Beitrag", "wie");
    dialogs.expectMessage("Vergleich > wie < bei numerischen Werten nicht erlaubt.", "Fehler")
        .withIcon(ui::Icon::Information);
    b->lst_werte->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    // Makes sure the message has really come before the next part, which counts the messages shown
    // so far.
    dialogs.verifyAllConsumed();
    choose("Name", "wie");
    // A text field may be compared with "wie", so entering its values must leave this count as it
    // is.
    const size_t before = dialogs.shown().size();
    b->lst_werte->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shown().size(), before);
}

TEST_F(Builder, ValueListsByField) {
    // Empties the tables behind the lists, so that they show the rows inserted below and nothing
    // from the common test data.
    for (const char* t : {"mitgltel", "telbez", "abt", "mitgl"})
        sql(QStringLiteral("DELETE FROM area.%1").arg(QLatin1String(t)));
    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, '  Privat '), (2, 'Handy')");
    sql("INSERT INTO area.abt (abt_id, abteilung) VALUES (4, 'Bogen')");
    // The double "Alpha" and the empty birth date are there on purpose: names are listed once, and
    // a member without a date still gives an age.
    sql("INSERT INTO area.mitgl (fname, geboren) VALUES ('Zett', '2000-05-01'), ('Alpha', '1990-02-02'),"
        " ('Alpha', '')");
    auto shown = [&](const QString& field) { return shownValues(*b, field); };
    // "kein Telefon" with 999 comes before the real kinds and is no row of telbez; the blanks
    // around "Privat" are trimmed.
    EXPECT_EQ(shown("Telefonart"), (QStringList{"999|kein Telefon", "1|Privat", "2|Handy"}));
    EXPECT_EQ(shown("Abteilung"), QStringList{"4|Bogen"});
    EXPECT_EQ(shown("Bankeinzug"), (QStringList{"Ja", "Nein"}));
    EXPECT_EQ(shown("Name"), (QStringList{"Alpha", "Zett"}));
    // The builder reckons with today's year, so the expected ages do too. In 2026 they are 26, 36
    // and 2026: they rise as numbers, and an empty date counts as year 0.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(shown("Alter"), (QStringList{QString::number(year - 2000), QString::number(year - 1990),
                                           QString::number(year)}));
    EXPECT_TRUE(shown("Gruppe").isEmpty());
    // Clicking a value takes its first column; showing the page empties list and box.
    choose("Telefonart", "gleich");
    // The first column goes into the value box, the 999 and not the words beside it, because the
    // condition is written from the number.
    emit b->lst_werte->itemClicked(b->lst_werte->topLevelItem(0), 0);
    EXPECT_EQ(b->txt_wert->text(), "999");
    b->activate();
    EXPECT_EQ(b->lst_felder->currentRow(), 0);
    EXPECT_EQ(b->lst_werte->topLevelItemCount(), 0);
    EXPECT_TRUE(b->txt_wert->text().isEmpty());
}

} // namespace
} // namespace ftest
