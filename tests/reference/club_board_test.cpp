// The board viewer: its fixed-width lines, which office counts as current, and the tree read from
// the view for the club the toolbar's "Vorstand" passes.
#include "ClubFixture.h"

#include "forms/tree_nodes.h"
#include "reference/frm_vevorstand.h"
#include "ui/FormRegistry.h"

#include <QTreeWidget>

namespace {

using engine::Date;
using reference::BoardRow;

// The office takes 20 characters and the name 50. "Oberschützenmeister1" fills its 20 exactly, and
// 24 + 1 + 25 fills the 50. With two names of 30 the line keeps 30 + 1 + 19 characters, so the
// last name loses 11. Blanks around the office are removed before padding.
TEST(BoardLine, NamesArePaddedOrCutToTheirWidthsWithUmlautsAsOneCharacter) {
    const struct {
        QString bez, vname, fname;
        QString office, holder;
    } cases[] = {
        {"Kassier", "Jürgen", "Müller", "Kassier", "Jürgen Müller"},
        {"Oberschützenmeister1", "A", "B", "Oberschützenmeister1", "A B"},
        {"Erster Vorsitzender des Vereins", "Ännchen", "Öztürk-Übelacker", "Erster Vorsitzender ",
         "Ännchen Öztürk-Übelacker"},
        {" Jugendleiter ", QString(24, u'ä'), QString(25, u'ü'), "Jugendleiter",
         QString(24, u'ä') + u' ' + QString(25, u'ü')},
        {"Schriftführer", QString(30, u'ß'), QString(30, u'x'), "Schriftführer",
         QString(30, u'ß') + u' ' + QString(19, u'x')},
    };
    for (const auto& c : cases) {
        // The same row is printed both ways: the second argument of boardLine() selects the form,
        // not the row's own end date. The current form leaves out 31.12.2023 although the row has
        // it.
        const BoardRow row{c.bez, c.vname, c.fname, Date::of(2019, 3, 1), Date::of(2023, 12, 31), true};
        const QString current = reference::boardLine(row, true);
        const QString past = reference::boardLine(row, false);
        EXPECT_EQ(current,
                  c.office.leftJustified(20) + ": " + c.holder.leftJustified(50) + " seit: 01.03.2019")
            << c.bez.toStdString();
        EXPECT_EQ(past, c.office.leftJustified(20) + ": " + c.holder.leftJustified(50) +
                            " von : 01.03.2019 bis: 31.12.2023");
        EXPECT_EQ(current.mid(20, 2), ": ");
        // The office ends at 20 and the separator at 22; 50 characters of name bring the date part
        // to column 72, whatever the lengths of the values.
        EXPECT_EQ(current.mid(72, 7), " seit: ");
        EXPECT_EQ(past.mid(72, 7), " von : ");
    }
}

// The end date has to lie after today: with today at 15.06.2024, an end on the 16th is current and
// one on the 15th is not. An empty or null end date means the term is open. Without the aktiv flag
// an office is not current, even with an end in 2030.
TEST(BoardLine, AnOfficeIsCurrentWhileHeldAndNotEndedByToday) {
    const Date today = Date::of(2024, 6, 15);
    const struct {
        bool aktiv;
        Date bisdat;
        bool current;
    } cases[] = {
        {true, Date::empty(), true},          {true, Date::null(), true},
        {true, Date::of(2024, 6, 16), true},  {true, Date::of(2024, 6, 15), false},
        {true, Date::of(2020, 1, 1), false},  {false, Date::empty(), false},
        {false, Date::of(2030, 1, 1), false},
    };
    for (const auto& c : cases) {
        const BoardRow row{"Kassier", "A", "B", Date::of(2019, 1, 1), c.bisdat, c.aktiv};
        EXPECT_EQ(reference::isCurrentOffice(row, today), c.current)
            << c.aktiv << ' ' << c.bisdat.toGerman().toStdString();
    }
}

// Fixture for the board viewer. The set has to be open before openBoard() is called, since the
// viewer is reached through the club toolbar and gets its club from there.
class ClubBoard : public rtest::ClubTest {
protected:
    reference::FrmVevorstand* openBoard() {
        pressClubTool("cmdVorstand");
        return qobject_cast<reference::FrmVevorstand*>(ui::FormRegistry::instance().find("frm_vevorstand"));
    }
    // Flattens the tree, parents before children, into "parent key>office|last part". The line for
    // Kassier, ending in " seit: 01.01.2018", becomes "A_>Kassier|01.01.2018"; a past line gives
    // its end date, as that follows the last colon. A top node has no colon, so its whole text
    // appears on both sides, after an empty parent key.
    static QStringList nodes(QTreeWidget* tree) {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out << forms::nodeKey((*it)->parent()) + u'>' +
                       (*it)->text(0).trimmed().section(u':', 0, 0).trimmed() + u'|' +
                       (*it)->text(0).section(u':', -1).trimmed();
        return out;
    }
};

TEST_F(ClubBoard, TodaysHoldersAreCurrentAndEndedTermsHistoryInViewOrder) {
    fill();
    // The viewer judges terms by the real date, so the two terms near the boundary are computed
    // from today; fixed dates would change sides as time passes.
    const QDate today = QDate::currentDate();
    auto iso = [&](int days) { return today.addDays(days).toString(Qt::ISODate); };
    sql("INSERT INTO area.fkt (fkt, bez) VALUES (1, 'Vorsitzender'), (2, 'Kassier'), (3, 'Jugendleiter'), "
        "(4, 'Sportleiter')");
    sql("INSERT INTO area.mitgl (mkqnr, fname, vname) VALUES ('KQ2', 'Schmitz', 'Anna'), ('KQ3', 'Öz', "
        "'Ülkü')");
    // One row for each case: open end, ended yesterday but still flagged aktiv, ending in 30 days,
    // and ended with the flag cleared. The row for club 2102 must not appear in the tree. The two
    // placeholders take yesterday and the date 30 days ahead, in that order.
    sql("INSERT INTO area.mitglfkt (venr, fkt, mkqnr, vondat, bisdat, aktiv) VALUES "
        "('2101', 2, 'KQ2', '2018-01-01', '', 1), "
        "('2101', 1, 'KQ1', '2010-01-01', ?, 1), "
        "('2101', 3, 'KQ3', '2015-01-01', ?, 1), "
        "('2101', 4, 'KQ2', '2012-01-01', '2016-12-31', 0), "
        "('2102', 1, 'KQ3', '2000-01-01', '', 1)",
        {engine::Value(iso(-1)), engine::Value(iso(30))});
    ASSERT_NE(openSet(), nullptr);
    reference::FrmVevorstand* board = openBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->windowTitle(), "Vereinsvorstand");
    QTreeWidget* tree = board->oTree;
    EXPECT_TRUE(forms::findNode(tree, "A_")->isExpanded());
    EXPECT_TRUE(forms::findNode(tree, "H_")->isExpanded());
    const QString endedYesterday = today.addDays(-1).toString("dd.MM.yyyy");
    // Vorsitzender lands under the history despite aktiv = 1, because its term ended yesterday.
    // Jugendleiter is still current and therefore shows its start, not the end 30 days ahead.
    EXPECT_EQ(nodes(tree), QStringList({">Aktuelle Vorstandschaft|Aktuelle Vorstandschaft",
                                        "A_>Kassier|" + QStringLiteral("01.01.2018"),
                                        "A_>Jugendleiter|01.01.2015", ">Historie|Historie",
                                        "H_>Vorsitzender|" + endedYesterday, "H_>Sportleiter|31.12.2016"}));
    EXPECT_EQ(forms::findNode(tree, "1_")->text(0), QString("Vorsitzender").leftJustified(20) + ": " +
                                                        QString("Jürgen Müller").leftJustified(50) +
                                                        " von : 01.01.2010 bis: " + endedYesterday);
    EXPECT_EQ(forms::findNode(tree, "2_")->text(0), QString("Kassier").leftJustified(20) + ": " +
                                                        QString("Anna Schmitz").leftJustified(50) +
                                                        " seit: 01.01.2018");
    // The view is read without being left open in the application's session.
    EXPECT_FALSE(app().datasession().isOpen("v_vevorstand"));
    board->findChild<QPushButton*>("cmdSchliessen")->click();
    settle();
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_vevorstand"), nullptr);
}

TEST_F(ClubBoard, AClubWithoutOfficesShowsOnlyTheTwoTopNodes) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    reference::FrmVevorstand* board = openBoard();
    ASSERT_NE(board, nullptr);
    // Both top nodes are there without any office rows, so code that looks up A_ or H_ finds them
    // for an empty board too.
    EXPECT_EQ(nodes(board->oTree),
              QStringList({">Aktuelle Vorstandschaft|Aktuelle Vorstandschaft", ">Historie|Historie"}));
}

} // namespace
