// The member statistics: one fixture of memberships counted by every kind with and without the
// leavers of the year, the scope lists and their conditions in association, circle and club
// areas, the caption, the HTML outputs and the selection texts of the printout.
#include "lists/lists_fixture.h"

#include "frame/menu_builder.h"
#include "lists/frm_statistik.h"
#include "report/ReportPreview.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <optional>
#include <tuple>

namespace ltest {
namespace {

using engine::Value;
using lists::FrmStatistik;

// Ages and leaving dates are built from the current year, so the expected counts and averages stay
// the same whichever year the tests run in.
const int kYear = QDate::currentDate().year();

// The expected ages are plain year differences, so born(30) means 30 on every day of the year,
// before and after 15 June alike.
QString born(int age) {
    return QStringLiteral("%1-06-15").arg(kYear - age);
}

// Each entry becomes "text=data", so one comparison covers the order, the shown text and the key
// behind it, as in "Kreis Drei=3".
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i) + u'=' + box->itemData(i).toString();
    return out;
}

class Statistik : public ListsTest {
protected:
    // The fixture deletes the form itself in TearDown, before the application object goes. It
    // stays null until open has found a form, and deleting null is harmless.
    FrmStatistik* f = nullptr;

    void SetUp() override {
        ListsTest::SetUp();
        for (const char* t :
             {"as", "akhg", "ak", "lvve", "ve", "sk", "mitgl", "mitglve", "mitglak", "mitglwk"})
            sql(QStringLiteral("DELETE FROM area.\"%1\"").arg(QString::fromUtf8(t)));
        // The level from 200 to 210 matches nobody. It shows that an empty group still gives a
        // row, with zeros for the counts and the average.
        sql("INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (1, 0, 17, 'Jugend'),"
            " (2, 18, 40, 'Erwachsene'), (3, 41, 60, 'Senioren'), (4, 200, 210, 'Leer')");
        sql("INSERT INTO area.akhg (akhg, akhgbez, akhgug, akhgog) VALUES (1, 'Schüler', 0, 14),"
            " (2, 'Aktive', 15, 99)");
        // Class 20 is inserted before class 10, while the expected rows start with 10, so the
        // result cannot simply follow the order of insertion.
        sql("INSERT INTO area.ak (ak, akbez, akug, akog, akhg, akgrp, akbogen, akprim) VALUES"
            " ('20', 'Jugend', 0, 17, 1, '0', '0', 'A20'), ('10', 'Schützen', 21, 45, 2, '0', '0', 'A10'),"
            " ('90', 'Behinderte', 0, 99, 2, '0', '0', 'A90'), ('30', 'Bogen', 0, 99, 2, '0', '1', 'A30')");
        // Circle 12 must not appear in the circle list: the association test expects only 3, 5 and
        // the entry for all.
        sql("INSERT INTO area.sk (sk, skbez) VALUES (3, 'Kreis Drei'), (5, 'Kreis Fünf'), (12, 'Außerhalb')");
        // Clubs 1100 and 7000 belong to circle 3 like 1201 but are expected in no club list. The
        // NULL in the first name part of 1301 must give "1301 - Zwei", without a gap or a lost
        // name.
        sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, sk) VALUES ('1201', 'SV', 'Eins', 3),"
            " ('1301', NULL, 'Zwei', 5), ('1100', 'SV', 'Grenze', 3), ('7000', 'SV', 'Oben', 3)");
        // mkqnr, sex, age, class, status, club, leaving date, disabled, active, pass
        member("m1", "M", 30, "A10", "A", "1201", "", false, true, true);
        member("m2", "W", 10, "A20", "A", "1201");
        member("m3", "M", 25, "A10", "L", "1201", QStringLiteral("%1-03-01").arg(kYear));
        member("m4", "W", 50, "A10", "L", "1201", QStringLiteral("%1-03-01").arg(kYear - 1));
        // Members m6 and m7 share class 90 and differ in the disabled flag, which decides whether
        // that class counts them.
        member("m5", "X", 35, "A10", "A", "1301");
        member("m6", "M", 40, "A90", "A", "1201", "", true, false, true);
        member("m7", "W", 45, "A90", "A", "1201");
        // The small "m" here and the small "a" in the next row must count like capitals. The
        // second membership makes this one person count twice, since memberships are counted and
        // not people.
        member("m8", "m", 20, "A10", "A", "1201");
        sql("INSERT INTO area.mitglve (mkqnr, venr, status, ausdat) VALUES ('m8', '1301', 'a', '')");
        member("m9", "M", 33, "A10", "", "1201");
        member("m10", "M", 33, "A30", "A", "1201");
        member("m11", "W", 11, "A20", "A", "1301");
        app().pdf_printer_treiber_ok = false;
    }
    void TearDown() override {
        delete f;
        ListsTest::TearDown();
    }

    // Writes one member over four tables joined by mkqnr. The id also serves as the name, and the
    // defaults describe a member who has not left and has no flags set.
    void member(const QString& id, const QString& sex, int age, const QString& akprim, const QString& status,
                const QString& club, const QString& left = QString(), bool disabled = false,
                bool active = false, bool pass = false) {
        sql("INSERT INTO area.mitgl (mkqnr, fname, geschlecht, geboren) VALUES (?, ?, ?, ?)",
            {Value(id), Value(id), Value(sex), Value(born(age))});
        sql("INSERT INTO area.mitglve (mkqnr, venr, status, ausdat) VALUES (?, ?, ?, ?)",
            {Value(id), Value(club), Value(status), Value(left)});
        // A second class row that is not the chosen one must not count.
        sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, 1, 1), (?, 'A20', 1, 0)",
            {Value(id), Value(akprim), Value(id)});
        sql("INSERT INTO area.mitglwk (mkqnr, behindert, wk_aktiv, wkpass) VALUES (?, ?, ?, ?)",
            {Value(id), Value(disabled), Value(active), Value(pass)});
    }

    // The form opened through "Statistik" > "Statistik" in an area of the given kind.
    void open(const QString& kind) {
        // The area kind is set before the menu entry is triggered, because the circle and club
        // lists the tests expect right after opening depend on it.
        app().aktbereichkz = kind;
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = frame::menus::barOf(QStringLiteral("statistik"), 1);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
        f = qobject_cast<FrmStatistik*>(ui::FormRegistry::instance().find(QStringLiteral("frm_statistik")));
        ASSERT_NE(f, nullptr);
    }

    // Runs a kind; answers the rows of curAusgabe as "bez|mann|frau|gesamt|mittel|ug|og".
    QStringList run(int kind, bool leavers = false) {
        f->findChild<QRadioButton*>(QStringLiteral("optStatistik%1").arg(kind))->click();
        f->optAustritte->setChecked(leavers);
        // After an earlier run the form still shows page 2, the result. It has to go back before
        // the next run, which lets a test call this several times on one form.
        if (f->page() == 2)
            f->cmdZurueck->click();
        f->cmdAusfuehren->click();
        EXPECT_EQ(f->page(), 2);
        engine::Cursor* out = f->session().cursor("curAusgabe");
        QStringList rows;
        if (!out)
            return rows;
        // The loop stops at the end of the cursor and also on a failed step. A failure therefore
        // shows up as missing rows in the caller's comparison.
        for (auto s = out->goTop(); s.ok() && !out->eof(); s = out->skip()) {
            QStringList cells;
            for (const char* c : {"bez", "mann", "frau", "gesamt", "mittel", "ug", "og"})
                cells << out->value(QString::fromUtf8(c)).toText();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // These are the texts of the sum fields, not numbers, so large values carry the thousands
    // separator: "1.204" and not "1204".
    QString totals() const {
        return QStringList{f->txtSumMann->text(), f->txtSumFrau->text(), f->txtSumGesamt->text(),
                           f->txtSumMittel->text()}
            .join(u'|');
    }
    // Reads the cursor that the last run left behind, so a run has to come first. The three
    // columns belong to the selection texts of the printout.
    QStringList selectionTexts() {
        engine::Cursor* out = f->session().cursor("curAusgabe");
        QStringList texts;
        for (auto s = out->goTop(); s.ok() && !out->eof(); s = out->skip())
            texts << out->value("ListBE").toText() + u'|' + out->value("ListKR").toText() + u'|' +
                         out->value("ListVE").toText();
        return texts;
    }
    void print() {
        bool shown = false;
        // The click below does not return while the modal preview is open. The timer is therefore
        // set beforehand and fires inside the preview's event loop, where it notes the window and
        // closes it.
        QTimer::singleShot(0, [&] {
            if (auto* p = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget())) {
                shown = true;
                p->reject();
            }
        });
        f->cmdDrucken->click();
        EXPECT_TRUE(shown);
    }
};

// Counted memberships (no leavers): m1 M30, m2 W10, m5 X35, m6 M40 (disabled, class 90), m7 W45
// (class 90, not disabled), m8 M20 twice (two clubs), m11 W11. Not counted: m3 and m4 (left), m9
// (no status), m10 (bow class).
TEST_F(Statistik, EveryKindCountsTheFixtureAsTheRulesSay) {
    // One form serves all cases, so the results also show that a run leaves nothing behind for the
    // next one. In kind 1 the adults are 30, 35, 40 and twice 20: 145 / 5 = 29. Member m5, with
    // sex X, is in that average but in neither sex count, which is why the total is 4 and not 5.
    // With m3 it becomes 170 / 6, rounded to 28. The young ones give 21 / 2 = 10.5, rounded up to
    // 11.
    open("LV");
    struct Case {
        int kind;
        bool leavers;
        QStringList rows;
        QString totals;
    };
    const Case cases[] = {
        {1,
         false,
         {"Jugend|0|2|2|11|0|17", "Erwachsene|4|0|4|29|18|40", "Senioren|0|1|1|45|41|60",
          "Leer|0|0|0|0|200|210"},
         "4|3|7|26"},
        // m3 (left this year, age 25) joins; m4 left last year and stays out.
        {1,
         true,
         {"Jugend|0|2|2|11|0|17", "Erwachsene|5|0|5|28|18|40", "Senioren|0|1|1|45|41|60",
          "Leer|0|0|0|0|200|210"},
         "5|3|8|26"},
        {2, false, {"Schüler|0|2|2|11|0|14", "Aktive|4|1|5|32|15|99"}, "4|3|7|26"},
        // Class 90 counts the disabled member only; the bow class is no row.
        {3,
         false,
         {"10 - Schützen|3|0|3|26|21|45", "20 - Jugend|0|2|2|11|0|17", "90 - Behinderte|1|0|1|40|0|99"},
         "4|2|6|26"},
        // Kind 4: ug counts active competitors, og pass holders; m7 and m5 are in the average.
        {4, false, {"Mitgliederbestand|4|3|7|26|1|2"}, "4|3|7|26"},
    };
    // In kind 3 member m8, aged 20, counts in class 10 although that class starts at 21: the
    // stored class decides, not the age. The average of 26 in the totals matches 211 / 8 with m7
    // included; the seven memberships in the rows alone would give 166 / 7, about 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (c.leavers ? " with leavers" : ""));
        EXPECT_EQ(run(c.kind, c.leavers), c.rows);
        EXPECT_EQ(totals(), c.totals);
    }
    // 99 is the key of the "< Alle >" circle. The club part is empty because no circle was chosen
    // and the club list has no entries yet.
    EXPECT_EQ(f->windowTitle(), "Statistik - Mitgliederbestand  / Bezirk -  / Kreis - 99 / Verein - ");
}

// A generated club in which some members have no birth date (NULL) and some an empty one: a
// member without a birth date counts by sex and in the total, but in no age group and no
// average; an empty birth date is the year 0 (age: the current year, in no group here).
TEST_F(Statistik, MembersWithoutBirthDateFallInNoAgeGroupAndNoAverage) {
    // Only the members go; the levels, groups, classes and clubs of the fixture stay and are used
    // below.
    for (const char* t : {"mitgl", "mitglve", "mitglak", "mitglwk"})
        sql(QStringLiteral("DELETE FROM area.\"%1\"").arg(QString::fromUtf8(t)));
    struct Gen {
        QString sex;
        std::optional<int> age; // nullopt: no birth date
        Value geboren;
    };
    std::vector<Gen> club;
    for (int i = 0; i < 150; ++i) {
        Gen g;
        // Every seventh member has no sex; of the others, odd numbers are men and even ones women.
        // Member 0, for example, has no sex and age 0, so it enters an average but no count.
        g.sex = i % 7 == 0 ? QString() : i % 2 ? QStringLiteral("M") : QStringLiteral("W");
        if (i % 10 == 3) {
            g.geboren = Value();
        } else if (i % 10 == 7) {
            g.geboren = Value(QString());
            // The empty date counts as year 0, so these 15 members raise the overall average
            // strongly although they are in no group.
            g.age = kYear;
        } else {
            // The factor 37 shares no divisor with 70, so the ages spread over the range up to 68
            // instead of repeating a few values. Those over 60 lie above the last level but still
            // inside the group from 15 to 99.
            g.age = (i * 37) % 70;
            g.geboren = Value(born(*g.age));
        }
        const QString id = QStringLiteral("g%1").arg(i);
        sql("INSERT INTO area.mitgl (mkqnr, fname, geschlecht, geboren) VALUES (?, ?, ?, ?)",
            {Value(id), Value(id), Value(g.sex), g.geboren});
        sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '1201', 'A')", {Value(id)});
        // Neither class is the bow class, so no generated member drops out because of its class.
        sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, 1, 1)",
            {Value(id), Value(i % 2 ? "A10" : "A20")});
        // Only the key is given. The flags keep the column defaults, and kind 4 below accordingly
        // expects 0 for both active competitors and pass holders.
        sql("INSERT INTO area.mitglwk (mkqnr) VALUES (?)", {Value(id)});
        club.push_back(g);
    }
    // The rows and totals counted here, over the groups of the fixture.
    const auto expected = [&](const std::vector<std::tuple<QString, int, int>>& groups, QString* totalsOut) {
        QStringList rows;
        int m = 0, w = 0;
        for (const auto& [bez, ug, og] : groups) {
            int gm = 0, gw = 0, n = 0, sum = 0;
            for (const Gen& g : club) {
                // The missing birth date is tested first, since reading an empty optional would be
                // undefined.
                if (!g.age || *g.age < ug || *g.age > og)
                    continue;
                gm += g.sex == "M";
                gw += g.sex == "W";
                // This counts members without a sex too, so the divisor of the average can be
                // larger than gm + gw.
                ++n;
                sum += *g.age;
            }
            m += gm;
            w += gw;
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(bez)
                        .arg(gm)
                        .arg(gw)
                        .arg(gm + gw)
                        .arg(n ? qRound(double(sum) / n) : 0)
                        .arg(ug)
                        .arg(og);
        }
        // The average of the totals runs over the whole club with an age, not over the groups. It
        // is therefore the same for levels and groups, although their counts differ by the members
        // over 60.
        int n = 0, sum = 0;
        for (const Gen& g : club)
            if (g.age) {
                ++n;
                sum += *g.age;
            }
        *totalsOut = QStringLiteral("%1|%2|%3|%4").arg(m).arg(w).arg(m + w).arg(qRound(double(sum) / n));
        return rows;
    };
    open("LV");
    QString levelTotals, groupTotals;
    const QStringList levels = expected(
        {{"Jugend", 0, 17}, {"Erwachsene", 18, 40}, {"Senioren", 41, 60}, {"Leer", 200, 210}}, &levelTotals);
    EXPECT_EQ(run(1), levels);
    EXPECT_EQ(totals(), levelTotals);
    const QStringList groups = expected({{"Schüler", 0, 14}, {"Aktive", 15, 99}}, &groupTotals);
    EXPECT_EQ(run(2), groups);
    EXPECT_EQ(totals(), groupTotals);
    // The total counts every member by sex, with or without a birth date.
    int m = 0, w = 0;
    for (const Gen& g : club) {
        m += g.sex == "M";
        w += g.sex == "W";
    }
    // The average is the fourth part of the totals. Kind 4 must show the same one, because it does
    // not depend on how the members are grouped.
    const QString average = groupTotals.section(u'|', 3);
    EXPECT_EQ(run(4),
              QStringList{
                  QStringLiteral("Mitgliederbestand|%1|%2|%3|%4|0|0").arg(m).arg(w).arg(m + w).arg(average)});
    EXPECT_EQ(totals(), QStringLiteral("%1|%2|%3|%4").arg(m).arg(w).arg(m + w).arg(average));
}

TEST_F(Statistik, GridAndTotalsShowLargeCountsWithTheThousandsSeparator) {
    // 1 200 further men of 30 in club 1201 beside the fixture's four counted men.
    const char* more = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) ";
    // The recursive query yields 1 to 1200, and each statement derives the same ids x1 to x1200
    // from it, so the rows of the four tables belong together.
    sql(QString::fromUtf8(more) + "INSERT INTO area.mitgl (mkqnr, fname, geschlecht, geboren) "
                                  "SELECT 'x' || i, 'x' || i, 'M', ? FROM n",
        {Value(born(30))});
    sql(QString::fromUtf8(more) + "INSERT INTO area.mitglve (mkqnr, venr, status, ausdat) "
                                  "SELECT 'x' || i, '1201', 'A', '' FROM n");
    sql(QString::fromUtf8(more) + "INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) "
                                  "SELECT 'x' || i, 'A10', 1, 1 FROM n");
    sql(QString::fromUtf8(more) + "INSERT INTO area.mitglwk (mkqnr, behindert, wk_aktiv, wkpass) "
                                  "SELECT 'x' || i, 0, 0, 0 FROM n");
    open("LV");
    // 1200 + 4 men and 3 women make 1207. The average is (211 + 36000) / 1208, rounded to 30,
    // where the divisor includes m5. The cursor holds plain numbers; only the grid and the sum
    // fields below format them.
    ASSERT_EQ(run(4), QStringList{"Mitgliederbestand|1204|3|1207|30|1|2"});
    QAbstractItemModel* grid = f->grdAusgabe->model();
    ASSERT_NE(grid, nullptr);
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << grid->index(0, c).data().toString();
    // The grid has five columns: ug and og are in the cursor but not shown.
    EXPECT_EQ(cells, (QStringList{"Mitgliederbestand", "1.204", "3", "1.207", "30"}));
    // The role can combine a horizontal and a vertical flag, so only the right-hand bit is
    // compared.
    EXPECT_EQ(grid->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    EXPECT_EQ(totals(), "1.204|3|1.207|30");
}

TEST_F(Statistik, AssociationAreaOffersCirclesAndNarrowsToTheChosenCircleAndClub) {
    open("LV");
    EXPECT_EQ(f->windowTitle(), "Statistik...");
    EXPECT_EQ(entries(f->lstKreis), (QStringList{"Kreis Drei=3", "Kreis Fünf=5", "< Alle >=99"}));
    EXPECT_EQ(f->lstKreis->currentText(), "< Alle >");
    EXPECT_EQ(f->lstVerein->count(), 0);

    // QComboBox sends activated only for a choice made by the user, so the test emits it with the
    // row number to get the club list filled.
    emit f->lstKreis->activated(0);
    EXPECT_EQ(entries(f->lstVerein), (QStringList{"1201 - SV Eins=1201", "< Alle >=9999"}));
    // Club 1201 has m1, m2, m6, m7 and m8: 145 / 5 = 29. The second membership of m8 is in circle
    // 5 and stays out.
    EXPECT_EQ(run(4), QStringList{"Mitgliederbestand|3|2|5|29|1|2"});

    f->cmdZurueck->click();
    emit f->lstKreis->activated(1);
    EXPECT_EQ(entries(f->lstVerein), (QStringList{"1301 - Zwei=1301", "< Alle >=9999"}));
    // For the club no signal is needed: the run picks up the index that is set here.
    f->lstVerein->setCurrentIndex(0);
    EXPECT_EQ(run(4), QStringList{"Mitgliederbestand|1|1|2|22|0|0"}); // m5 (no sex code), m8, m11
    EXPECT_EQ(f->windowTitle(), "Statistik - Mitgliederbestand  / Bezirk -  / Kreis - 5 / Verein - 1301");

    f->cmdZurueck->click();
    // Row 2 is the entry for all circles, which offers the clubs of both circles together.
    emit f->lstKreis->activated(2);
    EXPECT_EQ(entries(f->lstVerein),
              (QStringList{"1201 - SV Eins=1201", "1301 - Zwei=1301", "< Alle >=9999"}));
}

TEST_F(Statistik, CircleAndClubAreasCountTheirOwnScope) {
    struct Case {
        const char* kind;
        const char* ve; // venr, kurzbez1 (NULL when empty), kurzbez2, sk
        QStringList circles;
        QStringList clubs;
        QString total;
    };
    const Case cases[] = {
        {"KR",
         "0300|Kreis|Drei|3",
         {"0300 - Kreis Drei=3"},
         {"1201 - SV Eins=1201", "< Alle >=9999"},
         "Mitgliederbestand|3|2|5|29|1|2"},
        {"VE", "1301||Zwei|5", {}, {"1301 - Zwei=1301"}, "Mitgliederbestand|1|1|2|22|0|0"},
        // The club's own number 9999 sets no club condition.
        {"VE", "9999|SV|Alle|0", {}, {"9999 - SV Alle=9999"}, "Mitgliederbestand|4|3|7|26|1|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ve);
        // The split keeps empty parts, so "1301||Zwei|5" still gives four fields and the empty one
        // can be stored as NULL.
        const QStringList ve = QString::fromUtf8(c.ve).split(u'|');
        // The table must hold one row only, the area's own circle or club, from which the lists
        // take their first entry.
        sql("DELETE FROM area.ve");
        sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2, sk) VALUES (?, ?, ?, ?)",
            {Value(ve[0]), ve[1].isEmpty() ? Value() : Value(ve[1]), Value(ve[2]), Value(ve[3].toInt())});
        open(QString::fromUtf8(c.kind));
        EXPECT_EQ(entries(f->lstKreis), c.circles);
        // isHidden reports the widget's own state, which does not depend on whether the parent
        // window is visible.
        EXPECT_EQ(f->lstKreis->isHidden(), c.circles.isEmpty());
        EXPECT_EQ(entries(f->lstVerein), c.clubs);
        EXPECT_EQ(run(4), QStringList{c.total});
        delete f;
        // Without this, a later open that fails before it assigns f would leave TearDown deleting
        // the same form twice.
        f = nullptr;
    }
}

TEST_F(Statistik, HtmlTableGoesToTheClipboardAndTheDocumentToTheChosenFile) {
    // The name contains characters with a meaning in HTML, so the table shows whether cell texts
    // are escaped.
    sql("UPDATE area.akhg SET akhgbez = 'Kind & <Jug>' WHERE akhg = 1");
    open("LV");
    run(2);
    // The answers are queued before the click, because the message boxes open while the click is
    // still being handled.
    dialogs
        .expectMessage(
            "Diese Funktion erzeugt eine HTML-Tabelle.\nDiese kann in ein beliebiges HTML-Dokument\n"
            "eingefügt werden.\n\nZum Einfügen verwenden Sie die Funktion\nBearbeiten->Einfügen\n"
            "oder die Tastenfunktion [STRG] [V]",
            "HTML-Tabelle erzeugen")
        .withIcon(ui::Icon::Information);
    dialogs.expectMessage("HTML-Tabelle in die Zwischenablage kopiert.", "HTML-Tabelle erzeugen");
    f->cmdHtmlTab->click();
    const QString table = QGuiApplication::clipboard()->text();
    for (const char* heading : {"Gruppe", "Männlich", "Weiblich", "Gesamt"})
        EXPECT_TRUE(table.contains(QStringLiteral("<TH>%1</TH>").arg(QString::fromUtf8(heading)))) << heading;
    EXPECT_TRUE(table.contains("<TD>Kind &amp; &lt;Jug&gt;</TD>")) << table.toStdString();
    // The average age is in the grid and the cursor but must not be in the copied table.
    EXPECT_FALSE(table.contains("D.-Alter"));

    const QString file = homeFile("stat.html");
    dialogs.expectSaveFile("Speichern unter", file);
    dialogs.expectMessage("HTML-Dokument gespeichert.", "HTML-Dokument");
    f->cmdHtmlDok->click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray page = written.readAll();
    EXPECT_TRUE(page.contains("<TD>Aktive</TD>"));
    EXPECT_TRUE(page.contains("Tahoma"));

    // A cancelled save says nothing.
    dialogs.expectSaveFile("Speichern unter", std::nullopt);
    f->cmdHtmlDok->click();
}

TEST_F(Statistik, SelectionTextsArePrintedOnlyWhileTicked) {
    open("LV");
    emit f->lstKreis->activated(1);
    f->lstVerein->setCurrentIndex(0);
    run(1);
    f->optPrintKrit->setChecked(true);
    print();
    // Only the first of the four level rows carries the texts. The first column stays empty, as no
    // district was chosen.
    EXPECT_EQ(selectionTexts(), (QStringList{"|Kreis - Kreis Fünf|Verein - 1301 - Zwei", "||", "||", "||"}));
    f->optPrintKrit->setChecked(false);
    // There is no new run in between, so printing itself has to clear the texts that the first
    // print left in the cursor.
    print();
    EXPECT_EQ(selectionTexts(), (QStringList{"||", "||", "||", "||"}));
}

} // namespace
} // namespace ltest
