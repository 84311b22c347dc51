// Member search and the pickers, opened by name through the program's own registration.
#include "common/TypeText.h"
#include "engine/Cursor.h"
#include "members/frm_search_mitgl.h"
#include "members/members_fixture.h"
#include "members/suchmuster.h"
#include "members/test_mitgl_form.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace mtest {
namespace {

using engine::Value;

// Works the search form and the two pickers as a user would, while their modal loop runs, and
// checks the pattern search on its own. SetUp registers the program's parts first, because run
// opens the forms by name. The search form moves the MITGL cursor of the form handed to it, so the
// tests read the hit from there, whereas a picker hands its choice back as the return value. Two
// further tests call members::suche directly and compare it with the slow but plain reading of the
// rule in expectTheRule.
class SearchTest : public MembersTest {
protected:
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        // Together with Anna, Bernd and Carl this makes eight members. Adler, adler and Adlerhorst
        // tell case and prefix apart, while Ad[m]in and Ad%_in hold signs that a pattern language
        // could take for wildcards.
        sql("INSERT INTO area.mitgl (mid, mkqnr, mnr, fname, vname) VALUES "
            "(4, 'KQ0000000004', '4', 'Adams', 'Bea'), (5, 'KQ0000000005', '5', 'adler', 'anna'), "
            "(6, 'KQ0000000006', '6', 'Ad[m]in', 'Zoe'), (7, 'KQ0000000007', '7', 'Ad%_in', 'Zoe'), "
            "(8, 'KQ0000000008', '8', 'Adlerhorst', 'Anton')");
    }
    // Opens the modal form by name and runs `drive` inside it; the form is closed afterwards.
    std::optional<QVariant> run(const QString& name, const QVariantList& args,
                                std::function<void(QDialog&)> drive) {
        // The opening call blocks until the form closes, so the work has to be scheduled before
        // it. A zero timer fires as soon as an event loop runs, here the form's own. The lambda
        // holds run's arguments by reference and therefore has to fire before run returns.
        QTimer::singleShot(0, [&] {
            // The form is found by its object name, which must equal the name it is registered
            // under; dialogs that are hidden or named otherwise are passed over.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) {
                    drive(*d);
                    // A form still open after drive would keep its modal loop running, and run
                    // would not return.
                    if (d->isVisible())
                        d->reject();
                    return;
                }
            ADD_FAILURE() << "no form " << name.toStdString();
        });
        return ui::FormRegistry::instance().doformreturnvalue(name, args);
    }
    static void typeInto(QDialog& d, const char* box, const QString& text) {
        auto* e = d.findChild<QLineEdit*>(QLatin1String(box));
        // ASSERT_NE returns from this helper only, so after a missing box the calling test carries
        // on with its next step.
        ASSERT_NE(e, nullptr) << box;
        e->setFocus();
        // A mask keeps its fixed characters, so such a box is not cleared. The cursor goes behind
        // the two-character prefix instead: 0000000003 typed into txtKqnr finds KQ0000000003.
        if (e->inputMask().isEmpty())
            e->clear();
        else
            e->setCursorPosition(2);
        vtest::typeText(e, text);
    }
    static void click(QDialog& d, const char* button) {
        d.findChild<QPushButton*>(QLatin1String(button))->click();
    }
    static bool nextEnabled(QDialog& d) { return d.findChild<QPushButton*>("cmdWeitersuchen")->isEnabled(); }
};

TEST_F(SearchTest, BoxesTextsAndCase) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed; // box, text in typing order
        bool filtered;                                          // only members with mid <> 1
        const char* message;                                    // "" when found
        const char* current;                                    // mkqnr afterwards
        bool next;                                              // "Weitersuchen" enabled
        bool closed;                                            // the form closed itself
    };
    // A hit by number closes the form, while a hit by name keeps it open and enables Weitersuchen.
    // A miss shows its message, keeps the form open and leaves the first member of the list
    // current: number 1, or number 2 when the filter drops mid 1. Names match from their beginning
    // and by case, so Adl finds Adler, adl finds adler and ADL finds nobody.
    const Case cases[] = {
        {{{"txtKqnr", "0000000003"}}, false, "", "KQ0000000003", false, true},
        {{{"txtKqnr", "0000000001"}},
         true,
         "Kein Mitglied mit der ZORV-NR > 0000000001 < gefunden.",
         "KQ0000000002",
         false,
         false},
        {{{"txtMnr", " 2 "}}, false, "", "KQ0000000002", false, true},
        {{{"txtMnr", "99"}},
         false,
         "Kein Mitglied mit der Mitglieds-NR > 99 < gefunden.",
         "KQ0000000001",
         false,
         false},
        {{{"txtFname", "Adl"}}, false, "", "KQ0000000001", true, false},
        {{{"txtFname", "adl"}}, false, "", "KQ0000000005", true, false},
        {{{"txtFname", "Adl"}}, true, "", "KQ0000000008", true, false},
        {{{"txtFname", "ADL"}},
         false,
         "Kein Mitglied mit dem Namen > ADL < gefunden.",
         "KQ0000000001",
         false,
         false},
        {{{"txtFname", "Ad?ms"}}, false, "", "KQ0000000004", true, false},
        {{{"txtFname", "*horst"}}, false, "", "KQ0000000008", true, false},
        {{{"txtFname", "Ad[m]"}}, false, "", "KQ0000000006", true, false},
        {{{"txtFname", "Ad%_"}}, false, "", "KQ0000000007", true, false},
        {{{"txtFname", "Ad%"}}, false, "", "KQ0000000007", true, false},
        {{{"txtFname", "A'd"}},
         false,
         "Kein Mitglied mit dem Namen > A'd < gefunden.",
         "KQ0000000001",
         false,
         false},
        {{{"txtFname", "Adler"}, {"txtVname", "Ant"}}, false, "", "KQ0000000008", true, false},
        {{{"txtFname", "Adler"}, {"txtVname", "X"}},
         false,
         "Kein Mitglied mit dem Namen > Adler, X < gefunden.",
         "KQ0000000001",
         false,
         false},
        {{{"txtVname", "Zo"}, {"txtFname", "Berg"}}, false, "", "KQ0000000002", true, false}, // surname alone
        {{{"txtVname", "Q"}},
         false,
         "Kein Mitglied mit dem Vornamen > Q < gefunden.",
         "KQ0000000001",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.back().second);
        TestMitglForm form(db());
        // Takes Anna out of the list: her number must then be reported as missing, and Adl must
        // pass on to Adlerhorst.
        if (c.filtered) {
            ASSERT_TRUE(form.c("MITGL")
                            .setFilter(engine::Filter::compare("mid", engine::Filter::Op::Ne, Value(1)))
                            .ok());
        }
        // Starts on Carl, so hits on Anna or Bernd, who stand before him, show that a new search
        // begins at the top and not at the current member.
        form.gotoMember(kCarl);
        if (*c.message)
            dialogs.expectMessage(QString::fromUtf8(c.message), "Suchen");
        bool closed = true, next = false;
        run("frm_search_mitgl", {"MITGL", QVariant::fromValue<QObject*>(&form)}, [&](QDialog& d) {
            // The typing order matters. Adler followed by Ant searches both names and finds member
            // 8, while Zo followed by Berg searches the surname alone and finds Bernd, whose first
            // name does not begin with Zo.
            for (const auto& [box, text] : c.typed)
                typeInto(d, box, QString::fromUtf8(text));
            click(d, "cmdAusfuehren");
            // Has to be read in here: run rejects a form left open, so afterwards it would look
            // closed in every case.
            closed = !d.isVisible();
            next = nextEnabled(d);
        });
        dialogs.verifyAllConsumed();
        EXPECT_EQ(form.c("MITGL").value("mkqnr").toText(), c.current);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(closed, c.closed);
    }
}

TEST_F(SearchTest, SearchNextToTheEndAndOrderRestored) {
    TestMitglForm form(db());
    // This is the order in force when the form opens. It must be back after closing, although the
    // order is switched to mkqnr in between.
    ASSERT_TRUE(form.c("MITGL").setOrder("fname").ok());
    run("frm_search_mitgl", {"MITGL", QVariant::fromValue<QObject*>(&form)}, [&](QDialog& d) {
        ASSERT_TRUE(form.c("MITGL").setOrder("mkqnr").ok()); // the order changes while it is open
        typeInto(d, "txtFname", "Adl");
        click(d, "cmdAusfuehren");
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 1);
        click(d, "cmdWeitersuchen");
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 8); // "adler" differs in case
        // Member 8 is the last one in mkqnr order, so nothing is left to look at and the end of
        // the list is reported. After Adams, number 4, members 5 to 8 still follow without a
        // match, which gives the other message.
        dialogs.expectMessage("Dateiende erreicht.", "Suchen");
        click(d, "cmdWeitersuchen");
        EXPECT_FALSE(nextEnabled(d));
        // Members follow, none matches: back where the search started.
        typeInto(d, "txtFname", "Adams");
        click(d, "cmdAusfuehren");
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 4);
        dialogs.expectMessage("Keine weitere Übereinstimmung gefunden.", "Suchen");
        click(d, "cmdWeitersuchen");
        EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 4);
        EXPECT_FALSE(nextEnabled(d));
        // Typing disables it again.
        click(d, "cmdAusfuehren");
        EXPECT_TRUE(nextEnabled(d));
        typeInto(d, "txtVname", "A");
        EXPECT_FALSE(nextEnabled(d));
        EXPECT_EQ(d.findChild<QLineEdit*>("txtKqnr")->text().mid(2).trimmed(), "");
        // The surname was typed before the first name, so both count. The unchecked cast holds
        // because run picked this dialog by the object name frm_search_mitgl.
        EXPECT_EQ(static_cast<members::frm_search_mitgl&>(d)._search_feld, "FNAME_VNAME");
        d.findChild<QPushButton*>("Cmd_exit1") ? click(d, "Cmd_exit1") : d.reject();
    });
    dialogs.verifyAllConsumed();
    EXPECT_EQ(form.c("MITGL").order(), "fname");
    EXPECT_EQ(form.c("MITGL").value("mid").toInt(), 4); // the member found stays current
}

using Patterns = std::vector<std::pair<QString, QString>>;

// The name search against a plain reading of its rule: from a position on, in the table's order and
// under its filter, the first member whose names match the patterns letter for letter. Checked in
// the orders of the editor, with and without a filter that leaves out the member `leftOut`, from
// the positions `froms` gives for a list of that size.
void expectTheRule(engine::Database& db, const std::vector<Patterns>& searches, int leftOut,
                   const std::function<std::vector<int>(int)>& froms) {
    // Turns a pattern into an expression that must cover the whole name: * stands for any run of
    // characters, ? for exactly one, and the rest is escaped. Ad[m]* thus means the literal text
    // Ad[m] with anything after it. The option lets both wildcards match line breaks as well.
    auto glob = [](const QString& pattern) {
        QString re;
        for (QChar ch : pattern)
            re += ch == u'*'   ? QStringLiteral(".*")
                  : ch == u'?' ? QStringLiteral(".")
                               : QRegularExpression::escape(ch);
        return QRegularExpression(QRegularExpression::anchoredPattern(re),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    struct Order {
        const char* tag;
        bool descending;
    };
    // fname is tried in both directions because a descending order turns round which end of a
    // prefix range comes first.
    for (const Order& o : {Order{"", false}, Order{"mkqnr", false}, Order{"fname", false},
                           Order{"fname", true}, Order{"vname", false}}) {
        for (bool filtered : {false, true}) {
            // Opened anew for each order and filter, so no filter or position carries over from
            // one combination to the next.
            auto opened = engine::Cursor::openTable(db, engine::kAreaSchema, "mitgl", "mitgl_suche",
                                                    engine::Buffering::Row);
            ASSERT_TRUE(opened.ok());
            engine::Cursor& c = **opened;
            ASSERT_TRUE(c.setOrder(o.tag, o.descending).ok());
            if (filtered) {
                ASSERT_TRUE(
                    c.setFilter(engine::Filter::compare("mid", engine::Filter::Op::Ne, Value(leftOut))).ok());
            }
            const int fname = c.fieldIndex("fname"), vname = c.fieldIndex("vname");
            for (const Patterns& patterns : searches) {
                std::vector<std::pair<int, QRegularExpression>> rules;
                // Patterns may name fname or vname only; any other field name would be checked
                // against vname.
                for (const auto& [field, pattern] : patterns)
                    rules.emplace_back(field == u"fname" ? fname : vname, glob(pattern));
                // Worked out once per search over the whole list, then reused for every start
                // position.
                std::vector<bool> matches;
                for (int p = 0; p < c.size(); ++p) {
                    bool all = true;
                    // All patterns of a search must hold for the same member: Weber* with Än*
                    // needs both the surname and the first name to fit.
                    for (const auto& [field, rule] : rules)
                        all = all && rule.match(c.valueAt(p, field).toText()).hasMatch();
                    matches.push_back(all);
                }
                for (int from : froms(c.size())) {
                    // -1 means no match. When from equals the size the loop does not run at all,
                    // so suche must answer -1 for a start behind the last row too.
                    int expected = -1;
                    for (int p = from; p < c.size() && expected < 0; ++p)
                        if (matches[size_t(p)])
                            expected = p;
                    // An assertion rather than an expectation: the first difference ends the whole
                    // comparison instead of repeating itself for thousands of positions. The
                    // message names the order, the filter, the first pattern and the start.
                    ASSERT_EQ(members::suche(c, patterns, from), expected)
                        << o.tag << (o.descending ? " desc" : "") << (filtered ? " filtered" : "") << " "
                        << patterns.front().second.toStdString() << " from " << from;
                }
            }
        }
    }
}

// Includes size itself, one past the last row: a list of three gives 0, 1, 2 and 3.
std::vector<int> everyPosition(int size) {
    std::vector<int> all;
    for (int p = 0; p <= size; ++p)
        all.push_back(p);
    return all;
}

// The names lie close around the prefixes, where a range of the German order could cut off a
// match: umlauts and ß, case, blanks, a tab and a hyphen after the prefix, and the prefix itself.
TEST_F(SearchTest, NamePatternsFindTheFirstMatchFromAnyPositionInEveryOrder) {
    const char* names[] = {"Webe",   "Weber", "Weber Hans", "Weber-Ost", "Weber\tTab", "Webers",  "Webes",
                           "weber",  "WEBER", "Wéber",      " Weber",    "Müller",     "Mueller", "Mül",
                           "Muller", "Groß",  "Gross",      "Grosz",     "Grot",       "Ad[m]in", "Zz"};
    int mid = 100;
    for (const char* n : names) {
        ++mid;
        // The numbers fall while mid rises, from KQ899 for 101 to KQ879 for 121, so the mkqnr
        // order runs against the order of entry. Odd mids are called Anna and even ones Ännchen,
        // which spreads the first names over the surnames.
        sql(QStringLiteral("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (%1, 'KQ%2', ?, ?)")
                .arg(mid)
                .arg(1000 - mid),
            {Value(QString::fromUtf8(n)),
             Value(mid % 2 ? QStringLiteral("Anna") : QStringLiteral("Ännchen"))});
    }
    // 102 is the plain Weber, left out in the filtered runs. The pattern Weber without a star
    // matches this member alone, so those runs expect -1 from every start, while Weber* has to
    // move on to another holder.
    expectTheRule(db(),
                  {
                      {{"fname", "Weber*"}},
                      {{"fname", "Webe*"}},
                      {{"fname", "Weber *"}},
                      {{"fname", "Weber"}},
                      {{"fname", "weber*"}},
                      {{"fname", "Wéb*"}},
                      {{"fname", "Mül*"}},
                      {{"fname", "Mu*"}},
                      {{"fname", "Groß*"}},
                      {{"fname", "Gros*"}},
                      {{"fname", "W*"}},
                      {{"fname", "*ber"}},
                      {{"fname", "We?er*"}},
                      {{"fname", "Ad[m]*"}},
                      {{"fname", "Zz*"}},
                      {{"fname", "Xy*"}},
                      {{"fname", "Weber*"}, {"vname", "Än*"}},
                      {{"vname", "Anna*"}},
                  },
                  102, everyPosition);
}

// On a large list the search takes other ways depending on how often a name occurs and where its
// holders stand in the order: a name held by every fifth member, one held by a block of members
// at the end of the number order (numbered against it, so the name order and the number order
// disagree), one held by three, and patterns without a leading text.
TEST_F(SearchTest, NamePatternsOnALargeListFindTheFirstMatchHoweverRareOrBunchedTheNameIs) {
    // One transaction around the 3000 inserts spares a commit for each row.
    ASSERT_TRUE(db().exec("BEGIN").ok());
    for (int i = 0; i < 3000; ++i) {
        // The first condition that fits decides. Multiples of five are Weber even above 2600, so
        // the block at the end has Kurz and Weber mixed. Kurz counts downwards, from Kurz3399 at
        // 2601 to Kurz3001 at 2999. The three Selten rows are neither multiples of five nor in
        // that block, so their branch is reached.
        const QString fname = i % 5 == 0                          ? QStringLiteral("Weber%1").arg(i)
                              : i >= 2600                         ? QStringLiteral("Kurz%1").arg(6000 - i)
                              : i == 17 || i == 1401 || i == 2503 ? QStringLiteral("Selten%1").arg(i)
                                                                  : QStringLiteral("Name%1").arg(i);
        // Padding to ten digits makes the text order of mkqnr equal the order of i. Since 7 and
        // 3000 share no factor, each Vorname number occurs once, in an order of its own: 428 gives
        // Vorname2996 and 429 gives Vorname3.
        sql(QStringLiteral("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (%1, 'KQ%2', ?, ?)")
                .arg(1000 + i)
                .arg(i, 10, 10, QLatin1Char('0')),
            {Value(fname), Value(QStringLiteral("Vorname%1").arg(i * 7 % 3000))});
    }
    ASSERT_TRUE(db().exec("COMMIT").ok());
    // Trying every start would be slow here, so steps of 97 cover the list and fixed positions add
    // neighbours, the last rows and the size itself. With 3008 members the steps run from 0 to
    // 3007.
    const auto froms = [](int size) {
        std::vector<int> some = {1, 2, 127, 128, 129, 2175, 2176, 2177, 2600, size - 2, size - 1, size};
        for (int p = 0; p < size; p += 97)
            some.push_back(p);
        return some;
    };
    // The filtered runs lack the member made from i = 2605. As a multiple of five it is Weber2605,
    // standing in the middle of the Kurz block.
    expectTheRule(db(),
                  {
                      {{"fname", "Weber*"}},
                      {{"fname", "Kurz*"}},
                      {{"fname", "Kurz3?5*"}},
                      {{"fname", "Selten*"}},
                      {{"fname", "*1"}},
                      {{"fname", "Weber*"}, {"vname", "Vorname1*"}},
                      {{"vname", "Vorname29*"}},
                  },
                  1000 + 2605, froms);
}

TEST_F(SearchTest, MemberPickerWithAndWithoutClub) {
    // Gives Bernd a second membership in club 1234, which is why he appears twice below: the list
    // has a row per membership, not per member. Adams belongs to 1235 and must stay out.
    sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES (?, '1234', 'L'), ('KQ0000000004', '1235', "
        "'A')",
        {Value(kBernd)});
    auto list = [](QDialog& d) {
        auto* g = d.findChild<QTableWidget*>("grdListe");
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cols;
            // Hidden columns are skipped, so the comparison covers what the user sees.
            for (int col = 0; col < g->columnCount(); ++col)
                if (!g->isColumnHidden(col))
                    cols << g->item(r, col)->text();
            out << cols.join('|');
        }
        return out;
    };
    auto answer = run("frm_sel_mitgl", {"1234", false, false}, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Mitglied wählen...");
        EXPECT_EQ(list(d),
                  (QStringList{"Adler|Anna|1234", "Berg|Bernd|1234", "Berg|Bernd|1234", "Conrad|Carl|1234"}));
        EXPECT_FALSE(d.findChild<QPushButton*>("cmdSelbstzahler")->isVisibleTo(&d));
        d.findChild<QTableWidget*>("grdListe")->setCurrentCell(1, 0);
        click(d, "cmdDo");
    });
    EXPECT_EQ(answer, QVariant(kBernd));
    // Without a club all eight members are listed, and the last column shows the member's number
    // in place of the club's. cmdSelbstzahler answers with the text SELBST instead of a number.
    answer = run("frm_sel_mitgl", {"", false, true}, [&](QDialog& d) {
        EXPECT_EQ(list(d).size(), 8);
        EXPECT_EQ(list(d).first(), "Ad%_in|Zoe|KQ0000000007");
        click(d, "cmdSelbstzahler");
    });
    EXPECT_EQ(answer, QVariant("SELBST"));
    // Leaving by the exit button answers false even though a row is selected.
    answer = run("frm_sel_mitgl", {"", false, true}, [&](QDialog& d) {
        d.findChild<QTableWidget*>("grdListe")->setCurrentCell(2, 0);
        click(d, "Cmd_exit1");
    });
    EXPECT_EQ(answer, QVariant(false));
    // cmdDo is clicked without choosing a row first, and that also answers false, so a caller must
    // tell this boolean from a member number.
    answer = run("frm_sel_mitgl", {"", false, false}, [&](QDialog& d) { click(d, "cmdDo"); });
    EXPECT_EQ(answer, QVariant(false));
}

TEST_F(SearchTest, PostcodePickerAndClosingTheCallersTable) {
    sql("INSERT INTO area.plz (plz, plzort, plzbereich) VALUES ('10115', 'Berlin', 'Mitte'), "
        "('83022', 'Rosenheim', 'Aising')");
    TestMitglForm form(db());
    // Opened in the calling form's session, since the picker's argument decides whether this very
    // table stays open.
    auto plz = form.session().openTable(engine::kAreaSchema, "plz", "plz");
    ASSERT_TRUE(plz.ok());
    ui::FormRegistry::instance().track(&form); // an open form, as the editor is
    auto answer = run("frm_sel_plz", {false}, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Ort wählen...");
        EXPECT_EQ(d.findChild<QPushButton*>("cmdDo")->text().remove('&'), "Ünbernehmen ");
        auto* g = d.findChild<QTableWidget*>("grdListe");
        EXPECT_TRUE(g->isColumnHidden(3));
        // Rosenheim has two rows: the one with an empty area was there before the inserts, and
        // Aising follows it. Berlin, with the lowest postcode, comes first and is the row chosen
        // below.
        EXPECT_EQ(g->item(1, 1)->text(), "Rosenheim");
        EXPECT_EQ(g->item(1, 2)->text(), "");
        EXPECT_EQ(g->item(2, 2)->text(), "Aising");
        g->setCurrentCell(0, 0);
        click(d, "cmdDo");
    });
    // The answer is the plzid and not the postcode, because one postcode can have several rows, as
    // 83022 does.
    EXPECT_EQ(answer, QVariant(value("SELECT plzid FROM area.plz WHERE plz = '10115'").toText()));
    EXPECT_TRUE(form.session().isOpen("plz"));
    // With true the picker closes the caller's plz table, even when it is left by the exit button;
    // after the call with false the table was still open.
    answer = run("frm_sel_plz", {true}, [&](QDialog& d) { click(d, "Cmd_exit1"); });
    EXPECT_EQ(answer, QVariant(false));
    EXPECT_FALSE(form.session().isOpen("plz"));
}

} // namespace
} // namespace mtest
