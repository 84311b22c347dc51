// The member export's filter builder driven through its widgets: each field type, pseudo field
// and contact kind with its operators gives the filter text shown, the pieces the query is built
// from, and the members the run selects, compared with hand-written SQL over the same area.
#include "exchange/mitgl_export_fixture.h"

#include "common/SqlRows.h"
#include "datastore/area_schema.h"
#include "forms/filter_builder.h"
#include "forms/filter_builder_driver.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace xtest {
namespace {

using forms::FilterBuilder;
using forms::FilterPiece;
using State = FilterBuilder::State;

// Each test gets a fresh builder fed with the fixture's catalogue. The usual check runs the
// builder's pieces through the export and compares the member numbers with those from plain SQL
// over the same rows.
class ExportBuilder : public MitglExportTest {
protected:
    // The base SetUp comes first because it opens the database and loads `catalogue`. A failed
    // ASSERT there only leaves the base method, so HasFatalFailure() has to stop this one too.
    void SetUp() override {
        MitglExportTest::SetUp();
        if (HasFatalFailure())
            return;
        b = std::make_unique<FilterBuilder>(db(), datastore::area_table, nullptr,
                                            FilterBuilder::Variant::Export);
        b->setFields(catalogue);
    }
    void choose(const QString& field, const QString& comparison) {
        ftest::chooseCondition(*b, field, comparison);
    }
    void add(const QString& field, const QString& comparison, const QString& value) {
        ftest::addCondition(*b, field, comparison, value);
    }
    // The member numbers the run selects with the builder's pieces.
    QStringList selected() {
        // Nothing here sorts or removes duplicates, so a comparison with byHand() also demands
        // that the run lists each member once and in mkqnr order.
        QStringList out;
        const auto rows = run({"MITGL.MKQNR"}, b->pieces());
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    }
    // The left join keeps KQ01, who has no phone row, and DISTINCT folds the three phone rows of
    // KQ02 into one. The condition may use m for the member and t for the phone row.
    QStringList byHand(const QString& where) {
        return vtest::sqlRows(db(), "SELECT DISTINCT m.mkqnr FROM area.mitgl m LEFT JOIN area.mitgltel t"
                                    " ON t.mkqnr = m.mkqnr WHERE " +
                                        where + " ORDER BY m.mkqnr");
    }
    std::unique_ptr<FilterBuilder> b;
};

// Three things are checked per row: the text shown, the single piece behind it, and the members
// found. The last catches a filter that reads well but selects wrongly.
TEST_F(ExportBuilder, EachFieldKindWritesItsTextAndSelectsItsMembers) {
    struct Case {
        const char* field;
        const char* comparison;
        const char* value;
        const char* text;
        const char* where;
    };
    // `value` is what the user types, `text` the filter shown, `where` the same condition by hand.
    // Beitrag is stored in ten-thousandths, so 12,4 becomes 124000 and KQ01 with 125000 passes.
    // Alter counts from 2024: KQ02, born 1990, is exactly 34 and passes, and KQ04 passes too
    // because an empty birth date counts as a match.
    const Case cases[] = {
        {"Name", "wie", " M ", "mitgl.fname like 'M%'", "m.fname LIKE 'M%'"},
        {"Name", "gleich", "O'Neil & <Söhne> \"x\"", "mitgl.fname == 'O''Neil & <Söhne> \"x\"'", "m.mid = 2"},
        {"Name", "gleich", "müller", "mitgl.fname == 'müller'", "0"},
        {"Ort", "gleich", "Bonn;Süd", "mitgl.ort == 'Bonn;Süd'", "m.ort = 'Bonn;Süd'"},
        {"Ort", "gleich", "100%", "mitgl.ort == '100%'", "m.mid = 3"},
        {"Ort", "wie", "Au_", "mitgl.ort like 'Au_%'", "m.mid = 4"},
        {"Ort", "kleiner", "Köln", "mitgl.ort < 'Köln'", "m.ort < 'Köln'"},
        {"Geburtsdatum", "kleiner", "01.01.1990", "mitgl.geboren < CTOD('01.01.1990')",
         "m.geboren < '1990-01-01'"},
        {"Beitrag", "größer", "12,4", "mitgl.beitrag > 12.4", "m.beitrag > 124000"},
        {"Alter", "größer gleich", "34", "YEAR(DATE())-YEAR(geboren) >= 34",
         "2024 - CAST(substr(m.geboren, 1, 4) AS INTEGER) >= 34 OR m.geboren = ''"},
        {"Geburtsmonat", "gleich", "2", "MONTH(geboren) == 2", "substr(m.geboren, 6, 2) = '02'"},
        {"Jahre im Verein", "kleiner", "20", "JAHREVE < 20", "m.eintritt > '2004'"},
        {"Status", "gleich", "2", "STATUS == 2", "m.status = 2"},
        {"Abteilung", "gleich", "1", "mitgl.abt_id == 1", "m.abt_id = 1"},
        {"Bankeinzug", "gleich", ".T.", "mitgl.bankeinzug == .T.", "m.bankeinzug = 1"},
        {"Telefonart", "gleich", "999", "MITGLTEL.TELBEZ_ID IS NULL", "t.id IS NULL"},
        {"Telefonart", "kleiner gleich", "999", "MITGLTEL.TELBEZ_ID IS NULL", "t.id IS NULL"},
        {"Telefonart", "größer gleich", "999", "MITGLTEL.TELBEZ_ID NOT IS NULL", "t.id IS NOT NULL"},
        {"Telefonart", "gleich", "2", "MITGLTEL.TELBEZ_ID == 2", "t.telbez_id = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.comparison + " " + c.value);
        // The builder is shared by all rows and stands at Connector after each condition, so it
        // must be reset before it can take the next one.
        b->cmdReset->click();
        add(c.field, c.comparison, c.value);
        EXPECT_EQ(b->filterText(), QString::fromUtf8(c.text));
        // An ASSERT, because the next line reads the first piece and must not do so on an empty
        // list.
        ASSERT_EQ(b->pieces().size(), 1u);
        EXPECT_EQ(b->pieces()[0].field.feld_lang, QString::fromUtf8(c.field));
        EXPECT_EQ(b->state(), State::Connector);
        EXPECT_EQ(selected(), byHand(QString::fromUtf8(c.where)));
    }
}

TEST_F(ExportBuilder, KeinTelefonWithOtherComparisonsAddsNothingButMovesOn) {
    // These are the three comparisons for which 999 has no meaning; the other three become IS NULL
    // or NOT IS NULL in the table above.
    for (const char* comparison : {"kleiner", "größer", "wie"}) {
        b->cmdReset->click();
        add("Telefonart", comparison, "999");
        EXPECT_EQ(b->filterText(), "Alle") << comparison;
        EXPECT_TRUE(b->pieces().empty());
        EXPECT_EQ(b->state(), State::Connector);
        // With no piece the run filters nobody out, not even KQ04, who has a leaving date.
        EXPECT_EQ(selected(), (QStringList{"KQ01", "KQ02", "KQ03", "KQ04"}));
    }
}

// KQ02 decides this test. It has status 2 but no name in M, so it is selected only if the AND pair
// is grouped first; grouping the OR first would leave just KQ01 and KQ04.
TEST_F(ExportBuilder, AndBindsCloserThanOr) {
    add("Name", "wie", "M");
    b->cmdUND->click();
    add("Bankeinzug", "gleich", ".t.");
    b->cmdODER->click();
    add("Status", "gleich", "2");
    EXPECT_EQ(b->filterText(), "mitgl.fname like 'M%' AND mitgl.bankeinzug == .t. OR STATUS == 2");
    // Connectors are pieces of their own: condition, And, condition, Or, condition.
    ASSERT_EQ(b->pieces().size(), 5u);
    EXPECT_EQ(b->pieces()[1].kind, FilterPiece::Kind::And);
    EXPECT_EQ(b->pieces()[3].kind, FilterPiece::Kind::Or);
    EXPECT_EQ(selected(), byHand("(m.fname LIKE 'M%' AND m.bankeinzug = 1) OR m.status = 2"));
}

TEST_F(ExportBuilder, StatesButtonsAndTheReducedBuilder) {
    // OK and the two connector buttons are never enabled together: a condition can be added only
    // where one is due, a connector only after a condition.
    auto expectState = [&](State s) {
        EXPECT_EQ(b->state(), s);
        EXPECT_EQ(b->cmdOK->isEnabled(), s != State::Connector);
        EXPECT_EQ(b->cmdUND->isEnabled(), s == State::Connector);
        EXPECT_EQ(b->cmdODER->isEnabled(), s == State::Connector);
    };
    QStringList comparisons;
    for (int i = 0; i < b->lst_vergleiche->count(); ++i)
        comparisons << b->lst_vergleiche->item(i)->text();
    EXPECT_EQ(comparisons,
              (QStringList{"gleich", "kleiner", "kleiner gleich", "größer", "größer gleich", "wie"}));
    EXPECT_TRUE(b->txt_filter->isReadOnly());
    // isHidden() tells that the button itself was hidden. isVisible() would be false for every
    // child here, since this test does not show the window.
    EXPECT_TRUE(b->cmdAppend->isHidden());
    expectState(State::FirstCondition);
    add("Name", "gleich", "A");
    expectState(State::Connector);
    b->cmdUND->click();
    expectState(State::Condition);
    EXPECT_EQ(b->filterText(), "mitgl.fname == 'A' AND");
    // "Löschen..." goes back to "Alle" wherever the cursor stands.
    b->txt_filter->setCursorPosition(5);
    b->cmdReset->click();
    EXPECT_EQ(b->filterText(), "Alle");
    EXPECT_TRUE(b->pieces().empty());
    expectState(State::FirstCondition);
    // An incomplete condition changes nothing.
    choose("Name", "gleich");
    // A value of blanks counts as missing, so the message appears and the state stays put.
    b->txt_wert->setText("  ");
    dialogs.expectMessage("Bedingung nicht vollständig.", "Fehler").withIcon(ui::Icon::Information);
    b->cmdOK->click();
    expectState(State::FirstCondition);
}

TEST_F(ExportBuilder, ValueListsByLookupTableAndPseudoField) {
    auto shown = [&](const QString& field) { return ftest::shownValues(*b, field); };
    // The entry 999 stands first and comes from no telbez row; the fixture fills that table with 1
    // to 5 only.
    EXPECT_EQ(shown("Telefonart"),
              (QStringList{"999|kein Telefon", "1|Telefonnummer", "2|EMailAdresse", "3|Internetseite",
                           "4|Telefon/Fax (d)", "5|Telefon/fax (d)"}));
    EXPECT_EQ(shown("Abteilung"), (QStringList{"1|Gewehr", "2|Bogen"}));
    EXPECT_EQ(shown("Status"), (QStringList{"1|aktiv", "2|passiv"}));
    EXPECT_EQ(shown("Bankeinzug"), (QStringList{".F.", ".T."}));
    // The value lists count from the calendar's year, as the list wizard's do.
    const int year = QDate::currentDate().year();
    // The numbers ascend by value, not as text. KQ03 has no entry date and counts from year 0,
    // which gives the year itself: in 2024 the list would be 14, 24, 25, 2024.
    EXPECT_EQ(shown("Jahre im Verein"),
              (QStringList{QString::number(year - 2010), QString::number(year - 2000),
                           QString::number(year - 1999), QString::number(year)}));
    // The catalogue's age names the member table as its lookup table, which has no value list.
    EXPECT_TRUE(shown("Alter").isEmpty());
    // Choosing a value takes its first column.
    choose("Status", "gleich");
    // The signal names column 1, the one with "passiv", to show that the value still comes from
    // column 0.
    emit b->lst_werte->itemClicked(b->lst_werte->topLevelItem(1), 1);
    EXPECT_EQ(b->txt_wert->text(), "2");
}

TEST_F(ExportBuilder, WieOnAFieldThatIsNoTextIsRefused) {
    // The window has to be shown, because the check hangs on the focus moving from one widget to
    // another.
    b->show();
    choose("Beitrag", "wie");
    dialogs.expectMessage("Vergleich > wie < bei numerischen Werten nicht erlaubt.", "Fehler")
        .withIcon(ui::Icon::Information);
    b->lst_werte->setFocus();
    // Two rounds give work posted by the focus change, and whatever that posts in turn, a chance
    // to run before the check.
    QApplication::processEvents();
    QApplication::processEvents();
    dialogs.verifyAllConsumed();
}

} // namespace
} // namespace xtest
