// The list queries over a small club: columns and their order per query, rows per pool (contact
// entries, active offices, chosen age classes), ages and membership years, the order from the
// sort and group fields, the group labels, the caption, and the refusal of keys the sort-field
// table does not offer.
#include "datastore/area_schema.h"
#include "list_fixture_rows.h"

#include "engine/DataSession.h"
#include "forms/filter_text.h"
#include "forms/frm_print_env.h"
#include "forms/report_files.h"
#include "lists/list_queries.h"
#include "lists/sort_fields.h"

#include "report/Layout.h"

#include <QDate>
#include <QSet>

namespace ltest {
namespace {

using lists::ListChoices;

// Choices as the wizard would hand them over, with ascending order by default; direction 2 means
// descending. Group keys are passed apart from the sort keys, and a grouped list needs both the
// flag and the key.
ListChoices choices(const QString& pool, const QString& type, bool grouped = false, QStringList keys = {},
                    int direction = 1, const QString& group = {}) {
    ListChoices c;
    c.pool = pool;
    c.listType = type;
    c.grouped = grouped;
    // Member lists apply a condition only when it comes from this table, so conditions set by the
    // tests work unless a test changes the name.
    c.filterTable = QStringLiteral("mitgl");
    c.sortKeys = std::move(keys);
    c.direction = direction;
    c.groupKey = group;
    // The ages and membership years are counted from this year, which is the same one year() gives
    // the expected values.
    c.currentYear = QDate::currentDate().year();
    return c;
}

// run() builds a query and opens it as the list cursor; values() reads such a cursor into
// comparable text. condition() turns filter text into the form that ListChoices carries.
class ListQueries : public ListRowsTest {
protected:
    // The last query that could be built, kept so that a test can check its builder, layout and
    // columns after run().
    lists::ListQuery built;

    // Returns null after a recorded failure. EXPECT is used because ASSERT cannot return from a
    // function with a result, so callers have to test the pointer.
    engine::Cursor* run(const ListChoices& c) {
        auto q = lists::buildListQuery(c);
        EXPECT_TRUE(q.ok()) << (q ? "" : q.error().message.toStdString());
        if (!q)
            return nullptr;
        built = *q;
        // The alias is the same for each run, so the previous cursor is closed first. A pointer
        // from an earlier run() must not be used after this.
        app().datasession().close(lists::kCurKurzListe);
        auto cursor = app().datasession().openQuery(q->query, lists::kCurKurzListe);
        EXPECT_TRUE(cursor.ok()) << q->query.sql.toStdString() << "\n"
                                 << (cursor ? "" : cursor.error().message.toStdString());
        return cursor ? *cursor : nullptr;
    }

    // The named columns of every row of the result, "a|b" (NULL as "NULL").
    QStringList values(const ListChoices& c, const QStringList& names) {
        QStringList out;
        engine::Cursor* cur = run(c);
        if (!cur)
            return out;
        // The results of goTop() and skip() are dropped on purpose; eof() alone ends the loop,
        // also at once for an empty result.
        for ((void)cur->goTop(); !cur->eof(); (void)cur->skip()) {
            QStringList cells;
            for (const QString& n : names) {
                const engine::FieldValue v = cur->value(n);
                EXPECT_TRUE(v.ok()) << n.toStdString();
                // NULL gets a text of its own so that it differs from an empty value in the
                // comparisons.
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toText());
            }
            out << cells.join(u'|');
        }
        return out;
    }

    // Parses the text with the expressions the pool knows. Text that does not parse is recorded as
    // a failure and gives an empty filter, so the query still runs.
    engine::Filter condition(const QString& pool, const QString& text) {
        auto f =
            forms::parseFilterText(text, *forms::PoolExpressions::of(pool, datastore::area_table), year());
        EXPECT_TRUE(f.ok()) << text.toStdString();
        return f ? *f : engine::Filter();
    }
};

TEST_F(ListQueries, EveryQueryAndEveryGroupCodeRunsWithItsColumnsInOrder) {
    struct Case {
        QString pool, type;
        bool grouped, forExport;
        QString builder, layout;
        QString columnsInOrder; // these columns, in this order (others may stand between)
        QStringList absent;
    };
    // The rows name only the telling columns of each query. For the office holders' phone list,
    // forExport changes the builder and drops the contact columns, while the layout name stays
    // tel_liste_fkt.
    const std::vector<Case> cases = {
        {"Mitglieder",
         "Kurzliste",
         false,
         false,
         "m_kurzliste",
         "kurz_liste",
         "fname vname nation geboren alter eintritt geschl MiGebMo MiGebDay mkqnr straße plz ort statusbez "
         "rptCaption",
         {"GroupField"}},
        {"Mitglieder",
         "Geburtstagsliste",
         true,
         false,
         "m_g_kurzliste",
         "kurz_liste_g",
         "geschl plz ort straße mkqnr statusbez GroupField rptCaption",
         {}},
        {"Mitglieder",
         "Adressliste",
         true,
         false,
         "m_g_adrliste",
         "adr_liste_g",
         "statusbez GroupField rptCaption",
         {"geboren", "geschlecht"}},
        {"Mitglieder",
         "Telefonliste",
         false,
         false,
         "m_telefonliste",
         "tel_liste",
         "mid titel alter MiGebDay tel_email bezeichn vermerk MiGebMo statusbez rptCaption",
         {}},
        {"Funktionsträger",
         "Adressliste",
         false,
         false,
         "m_funktionen",
         "adr_liste_fkt",
         "MiGebDay venr bez orgebene kurzbez1 kurzbez2 sb sk rptCaption",
         {"tel_email"}},
        {"Funktionsträger",
         "Geburtstagsliste",
         false,
         false,
         "m_funktionen",
         "kurz_gebliste_fkt",
         "geboren",
         {}},
        {"Funktionsträger",
         "Telefonliste",
         false,
         false,
         "m_funktionen_tel",
         "tel_liste_fkt",
         "MiGebDay tel_email bezeichn vermerk mid venr",
         {}},
        {"Funktionsträger",
         "Telefonliste",
         true,
         false,
         "m_g_funktionen_tel",
         "tel_liste_fkt_g",
         "zusatz2 mid MiGebDay tel_email GroupField rptCaption",
         {}},
        {"Funktionsträger",
         "Telefonliste",
         false,
         true,
         "m_funktionen",
         "tel_liste_fkt",
         "sk rptCaption",
         {"tel_email", "bezeichn", "vermerk", "mid"}},
        {"Ligaschützen",
         "Kurzliste",
         true,
         false,
         "m_g_ligen",
         "kurz_liste_li_g",
         "li lidz lidzbez libez venr kurzbez1 kurzbez2 GroupField rptCaption",
         {}},
        {"Mitgliederehrungen",
         "Kurzliste",
         false,
         false,
         "m_ehrungen",
         "kurz_liste_eh",
         "mid ehjahr eh ehbez vb",
         {}},
        {"Mitgliedschaften",
         "Kurzliste",
         false,
         false,
         "m_mitgliedschaften",
         "kurz_liste_ms",
         "eindat ausdat status stve venr",
         {}},
        {"Wettkampfdaten",
         "Kurzliste",
         false,
         false,
         "m_wettkampf",
         "kurz_liste_wk",
         "alter AK passnr wahlak wk_fern",
         {"hauptak"}},
        {"Wettkampfdaten",
         "Kurzliste",
         true,
         false,
         "m_g_wettkampf",
         "kurz_liste_wk_g",
         "wahlak hauptak wk_fern akbez GroupField rptCaption",
         {}},
        {"Startberechtigungen",
         "Kurzliste",
         false,
         false,
         "m_startberechtigung",
         "kurz_liste_dz",
         "wahlak hauptak sb venr dzbez dz dzfreigabe rptCaption",
         {"akbez"}},
        {"Mitgliedsjahre",
         "Kurzliste",
         true,
         false,
         "m_g_mitgliedseit",
         "kurz_liste_ja_g",
         "alter JahreVE JahreDSB JahreZORV geschl eintritt GroupField rptCaption",
         {}},
    };
    // Plain lists run once without keys. Grouped lists run once per offered code, used both as
    // group and as sort field.
    for (const Case& k : cases) {
        SCOPED_TRACE((k.pool + " " + k.type + (k.grouped ? " grouped" : "")).toStdString());
        const auto offered = lists::sort_fields(k.pool, k.type);
        // Grouped: each offered code in turn is the group field, so every label rule runs.
        for (size_t g = 0; g < (k.grouped ? offered.size() : 1); ++g) {
            // The choices are made anew for each code, so nothing of the previous grouping is
            // carried over.
            ListChoices c = choices(k.pool, k.type, k.grouped);
            c.forExport = k.forExport;
            if (k.grouped) {
                c.groupKey = offered[g].key;
                c.sortKeys = {offered[g].key};
            }
            engine::Cursor* cur = run(c);
            // Stops the test at the first query that fails, since the checks below read the
            // cursor.
            ASSERT_NE(cur, nullptr) << c.groupKey.toStdString();
            EXPECT_EQ(built.builder, k.builder);
            EXPECT_EQ(built.layout, k.layout);
            QStringList names;
            for (const auto& f : cur->layout().fields)
                names << f.name;
            // The cursor keeps its field names in lower case, so the query's list is lowered
            // before both are compared, order included.
            QStringList lower;
            for (const QString& n : built.columns)
                lower << n.toLower();
            EXPECT_EQ(names, lower); // the cursor has the listed columns and nothing else
            // Holds the position of the last column found; each further one must stand behind it.
            // A missing column gives -1, which is never greater than at, so it fails as well.
            qsizetype at = -1;
            for (const QString& col : k.columnsInOrder.split(u' ')) {
                const qsizetype i = built.columns.indexOf(col);
                EXPECT_GT(i, at) << col.toStdString();
                at = i;
            }
            for (const QString& col : k.absent)
                EXPECT_FALSE(built.columns.contains(col)) << col.toStdString();
        }
    }
}

TEST_F(ListQueries, MemberShortListComputesAgesAndCarriesTheTitle) {
    const int y = year();
    ListChoices c = choices("Mitglieder", "Kurzliste", false, {"fname"});
    // Ages are plain differences of years: Abel, born last December, is 1. A NULL birth date gives
    // NULL for age, month and day. An empty one counts as year 0, so Meyer's age is the current
    // year itself, with month and day 0. Meyer's status 9 has no text, and the member is listed
    // all the same.
    EXPECT_EQ(values(c, {"fname", "alter", "migebmo", "migebday", "geschl", "statusbez", "rptcaption"}),
              (QStringList{"Abel|1|12|31|M|Passiv|Kurzliste", "Berg|NULL|NULL|NULL|W|Aktiv|Kurzliste",
                           "Ernst|" + QString::number(y - 1991) + "|3|15|M|Aktiv|Kurzliste",
                           "Meyer|" + QString::number(y) + "|0|0|M|NULL|Kurzliste",
                           "Zeller|" + QString::number(y - 1980) + "|5|15|W|Aktiv|Kurzliste"}));
    // The title is a bound value: an apostrophe is part of the caption, not of the query.
    c.title = "  Annas' Liste ) OR 1=1 --  ";
    // Blanks around the title are trimmed; everything between them comes back unchanged.
    EXPECT_EQ(values(c, {"rptcaption"}).value(0), "Annas' Liste ) OR 1=1 --");
    // Still all five members, so the text had no effect on which rows are found.
    EXPECT_EQ(values(c, {"rptcaption"}).size(), 5);

    struct Caption {
        QString pool, type;
        bool grouped;
        QString caption;
    };
    // Without a title the query supplies its own caption, which is not always the list type: the
    // member phone list says Kurzliste, and the league list changes its caption when grouped.
    for (const Caption& k : std::vector<Caption>{{"Mitglieder", "Adressliste", false, "Adressliste"},
                                                 {"Mitglieder", "Adressliste", true, "Adressliste"},
                                                 {"Mitglieder", "Telefonliste", false, "Kurzliste"},
                                                 {"Ligaschützen", "Kurzliste", false, "Kurzliste"},
                                                 {"Ligaschützen", "Kurzliste", true, "Ligaschützen"},
                                                 {"Mitgliedsjahre", "Kurzliste", true, "Kurzliste"}}) {
        // The first code offered for the list is used, so the query accepts it whatever the pool
        // calls its fields.
        const QString key = lists::sort_fields(k.pool, k.type).front().key;
        ListChoices d = choices(k.pool, k.type, k.grouped, {key}, 1, k.grouped ? key : QString());
        EXPECT_EQ(values(d, {"rptcaption"}).value(0), k.caption) << (k.pool + k.type).toStdString();
    }

    // Sorted by name, so Zeller is the last row.
    const QStringList years = values(choices("Mitgliedsjahre", "Kurzliste", false, {"FName"}),
                                     {"fname", "jahreve", "jahredsb", "jahrezorv"});
    // Entry dates of 2000 and 2001 give the first two numbers. The third date is empty and counts
    // as year 0, which leaves the full current year.
    EXPECT_EQ(years.last(), "Zeller|" + QString::number(y - 2000) + "|" + QString::number(y - 2001) + "|" +
                                QString::number(y));
}

TEST_F(ListQueries, MemberListsTakeTheConditionOnlyFromTheMemberTable) {
    struct Case {
        QString pool;
        bool grouped;
        QString filterTable;
        int rows;
    };
    // The condition fits one member, so 1 row means it was applied and 5 that it was left out. The
    // member lists and the grouped membership years apply it only for mitgl, with blanks around
    // the name ignored. The plain membership years apply it whatever the filter table is.
    const std::vector<Case> cases = {
        {"Mitglieder", false, "mitgl", 1},     {"Mitglieder", false, "status", 5},
        {"Mitglieder", true, "status", 5},     {"Mitgliedsjahre", false, "status", 1},
        {"Mitgliedsjahre", true, "status", 5}, {"Mitgliedsjahre", true, " mitgl ", 1},
    };
    for (const Case& k : cases) {
        // The last offered code serves as sort field and, in grouped lists, as group field too.
        const QString key = lists::sort_fields(k.pool, "Kurzliste").back().key;
        ListChoices c = choices(k.pool, "Kurzliste", k.grouped, {key}, 1, k.grouped ? key : QString());
        c.filterTable = k.filterTable;
        c.condition = condition(k.pool, "mitgl.fname == 'Zeller'");
        EXPECT_EQ(values(c, {"fname"}).size(), k.rows) << (k.pool + " " + k.filterTable).toStdString();
    }
}

TEST_F(ListQueries, PhoneListHasARowPerContactEntryAndOneForAMemberWithout) {
    ListChoices c = choices("Mitglieder", "Telefonliste", false, {"fname"});
    const QStringList rows = values(c, {"fname", "tel_email", "bezeichn", "vermerk"});
    // Two phone numbers and one mail address.
    EXPECT_EQ(rows.filter("Zeller|").size(), 3);
    EXPECT_EQ(rows.filter("Abel|"), QStringList{"Abel|NULL|NULL|NULL"});
    // Three rows for Zeller and one each for Abel, Berg, Ernst and Meyer.
    EXPECT_EQ(rows.size(), 3 + 1 + 1 + 1 + 1);
    // Members without an entry have NULL in the joined columns, so this condition finds exactly
    // them. It works only because the contact table is joined in this list.
    c.condition = condition("Mitglieder", "mitgltel.telbez_id IS NULL");
    EXPECT_EQ(values(c, {"fname"}), (QStringList{"Abel", "Berg", "Meyer"}));
    // Without sort fields the phone list is in member order.
    EXPECT_EQ(values(choices("Mitglieder", "Telefonliste"), {"mid"}).join(u','), "1,1,1,2,3,4,5");
}

TEST_F(ListQueries, OfficeListsKeepOnlyActiveOfficesOfKnownUnitsAlsoUnderAnOrCondition) {
    ListChoices c = choices("Funktionsträger", "Kurzliste");
    // The condition names all four office holders. If its ORs were not kept together as one term,
    // Abel's inactive office or Meyer's with NULL could slip past the rule for active offices.
    // Ernst's office is active, but its unit 9999 is not in lvve.
    c.condition = condition("Funktionsträger",
                            "mitgl.fname == 'Zeller' OR mitgl.fname == 'Abel' OR mitgl.fname == 'Meyer' OR "
                            "mitgl.fname == 'Ernst'");
    // Default order: district, circle, unit, office, ascending also when "Absteigend" is set.
    c.direction = 2;
    // District 3 stands before 4 although the direction is 2.
    EXPECT_EQ(values(c, {"fname", "venr", "bez", "sb"}),
              (QStringList{"Zeller|0815|Schatzmeister|3", "Zeller|0816|Schriftführer|4"}));
    // With a sort field chosen the direction counts: sb 4 before sb 3 puts unit 0816 first.
    c.sortKeys = {"lvve.sb"};
    EXPECT_EQ(values(c, {"venr"}), (QStringList{"0816", "0815"}));
    // A sort code of a joined table that is no result column orders by that column.
    c.sortKeys = {"mitglfkt.fkt"};
    c.direction = 1;
    // Office 7 before office 8; fkt itself is not in the result.
    EXPECT_EQ(values(c, {"bez"}), (QStringList{"Schatzmeister", "Schriftführer"}));
}

TEST_F(ListQueries, CompetitionRowsPerChosenClassAndMembershipStartPermissionsPerClassAndDiscipline) {
    QStringList wk =
        values(choices("Wettkampfdaten", "Kurzliste", false, {"mitgl.fname"}), {"fname", "ak", "venr"});
    // The sort field fixes only the order of the members. Classes and units within a member may
    // come in another order, so the rows are sorted before comparing.
    wk.sort();
    // Each chosen class is combined with each membership: one class in two units for Ernst, two
    // classes in two units for Zeller. Abel is a member of a unit but has no chosen class.
    EXPECT_EQ(wk, (QStringList{"Ernst|LG|0815", "Ernst|LG|0816", "Zeller|LG|0815", "Zeller|LG|0816",
                               "Zeller|LP|0815", "Zeller|LP|0816"}));
    QStringList dz = values(choices("Startberechtigungen", "Kurzliste"), {"fname", "ak", "dz", "venr"});
    dz.sort();
    // Three start permissions times two classes. Only K1 has permissions, and the one with
    // dzfreigabe 0 is listed as well.
    EXPECT_EQ(dz, (QStringList{"Zeller|LG|LG|0815", "Zeller|LG|LG|0816", "Zeller|LG|LP|0815",
                               "Zeller|LP|LG|0815", "Zeller|LP|LG|0816", "Zeller|LP|LP|0815"}));
}

TEST_F(ListQueries, GroupedListsOrderByTheGroupFirstThenTheOtherSortFields) {
    // Group field second among the sort fields, descending: group key, then the others, all
    // descending; the phone list's last key mid stays ascending; a NULL part makes the label NULL.
    ListChoices c = choices("Mitglieder", "Telefonliste", true, {"ort", "plz"}, 2, "plz");
    // The group field plz leads although it was chosen second. Descending, 54321 comes first;
    // within it Berg's NULL town sorts behind Bdorf. The three in 12345 Adorf are equal in both
    // keys, so mid decides and Zeller's three contact rows come first. The town is padded to 30
    // characters: 5 letters and 25 blanks.
    EXPECT_EQ(values(c, {"fname", "groupfield"}),
              (QStringList{"Meyer|54321 Bdorf" + QString(25, u' '), "Berg|NULL",
                           "Zeller|12345 Adorf" + QString(25, u' '), "Zeller|12345 Adorf" + QString(25, u' '),
                           "Zeller|12345 Adorf" + QString(25, u' '), "Abel|12345 Adorf" + QString(25, u' '),
                           "Ernst|12345 Adorf" + QString(25, u' ')}));
    // The group moves from the middle of the sort fields to the front: w before m in descending
    // order, then the family names backwards within each.
    c = choices("Mitglieder", "Kurzliste", true, {"fname", "geschlecht", "vname"}, 2, "geschlecht");
    EXPECT_EQ(values(c, {"fname"}), (QStringList{"Zeller", "Berg", "Meyer", "Ernst", "Abel"}));
    // Day labels do not order: both members born on the 15th stand under day 15.
    c = choices("Mitglieder", "Geburtstagsliste", true, {"migebday"}, 1, "migebday");
    // Ordered by the day number, with NULL before the 0 of the empty birth date.
    EXPECT_EQ(values(c, {"migebday"}), (QStringList{"NULL", "0", "15", "15", "31"}));
}

TEST_F(ListQueries, GroupLabels) {
    struct Case {
        QString pool, type, group, member;
        QStringList labels; // the member's labels, sorted
    };
    // Fills a town name of five letters up to 30 characters.
    const QString pad25(25, u' ');
    // Labels have fixed widths: numbers stand right-aligned in 10 places, month names are filled
    // to 12, unit and office names to 30, disciplines to 40, leagues and honours to 50. For
    // example, Landesliga has 10 letters and gets 40 blanks. The weekday belongs to the date of
    // birth itself: 15 May 1980 was a Thursday, 15 March 1991 a Friday. A member has one label per
    // result row, so Zeller's two offices give two.
    const std::vector<Case> cases = {
        {"Mitglieder", "Kurzliste", "geboren", "Abel", {"         1 - Jahr"}},
        {"Mitglieder", "Geburtstagsliste", "alter", "Meyer", {QStringLiteral("%1 - Jahr").arg(year(), 10)}},
        {"Mitglieder", "Geburtstagsliste", "migebmo", "Zeller", {"Mai         "}},
        {"Mitglieder", "Geburtstagsliste", "migebmo", "Abel", {"Dezember    "}},
        {"Mitglieder", "Geburtstagsliste", "migebmo", "Berg", {"NULL"}},
        {"Mitglieder", "Geburtstagsliste", "migebday", "Zeller", {"        15 - Donnerstag"}},
        {"Mitglieder", "Geburtstagsliste", "migebday", "Ernst", {"        15 - Freitag"}},
        {"Mitglieder", "Kurzliste", "status", "Zeller", {"Aktiv"}},
        {"Mitglieder", "Kurzliste", "Nation", "Meyer", {"A"}},
        {"Mitglieder", "Adressliste", "plz", "Zeller", {"12345 Adorf" + pad25}},
        {"Mitglieder", "Telefonliste", "geboren", "Abel", {"         1 - Jahr"}},
        {"Funktionsträger", "Kurzliste", "lvve.sb", "Zeller", {"Bezirk - 3", "Bezirk - 4"}},
        {"Funktionsträger", "Kurzliste", "lvve.sk", "Zeller", {"Kreis - 7", "Kreis - 8"}},
        {"Funktionsträger",
         "Kurzliste",
         "mitglfkt.fkt",
         "Zeller",
         {"7 - Schatzmeister" + QString(17, u' '), "8 - Schriftführer" + QString(17, u' ')}},
        {"Funktionsträger",
         "Geburtstagsliste",
         "migebmo",
         "Zeller",
         {"tt.         5.jjjj", "tt.         5.jjjj"}},
        {"Funktionsträger",
         "Geburtstagsliste",
         "migebday",
         "Zeller",
         {"        15.mm.jjjj", "        15.mm.jjjj"}},
        {"Funktionsträger", "Geburtstagsliste", "mitgl.geboren", "Zeller", {"1980-05-15", "1980-05-15"}},
        {"Ligaschützen",
         "Kurzliste",
         "mitglli.venr",
         "Zeller",
         {"0816 SG       Schützengilde Bdorf" + QString(11, u' ')}},
        {"Ligaschützen", "Kurzliste", "mitglli.li", "Zeller", {"1 Landesliga" + QString(40, u' ')}},
        {"Ligaschützen", "Kurzliste", "mitglli.lidz", "Abel", {"11 Luftgewehr Liga" + QString(35, u' ')}},
        {"Mitgliederehrungen",
         "Kurzliste",
         "mitgleh.eh",
         "Zeller",
         {"5 Ehrennadel Gold" + QString(35, u' ')}},
        {"Mitgliederehrungen", "Kurzliste", "vb", "Zeller", {"DSB"}},
        {"Mitgliedschaften", "Kurzliste", "sb", "Zeller", {"3", "4"}},
        {"Mitgliedschaften",
         "Kurzliste",
         "mitglve.venr",
         "Abel",
         {"0815 SV       Schützenverein Adorf" + QString(10, u' ')}},
        {"Wettkampfdaten", "Kurzliste", "sb", "Ernst", {"Bezirk - 3", "Bezirk - 4"}},
        {"Startberechtigungen",
         "Kurzliste",
         "mitgldz.dz",
         "Zeller",
         {"LG         Luftgewehr" + QString(30, u' '), "LG         Luftgewehr" + QString(30, u' '),
          "LG         Luftgewehr" + QString(30, u' '), "LG         Luftgewehr" + QString(30, u' '),
          "LP         Luftpistole" + QString(29, u' '), "LP         Luftpistole" + QString(29, u' ')}},
        {"Startberechtigungen",
         "Kurzliste",
         "sk",
         "Zeller",
         {"Kreis - 7", "Kreis - 7", "Kreis - 7", "Kreis - 7", "Kreis - 8", "Kreis - 8"}},
        {"Mitgliedsjahre", "Kurzliste", "JahreVE", "Zeller", {QString::number(year() - 2000) + " - Jahre"}},
    };
    for (const Case& k : cases) {
        QStringList labels;
        // The group field is also the only sort field. Each row starts with the family name, which
        // picks out the member; the rest behind the first bar is the label, blanks included.
        for (const QString& row :
             values(choices(k.pool, k.type, true, {k.group}, 1, k.group), {"fname", "groupfield"}))
            if (row.startsWith(k.member + u'|'))
                labels << row.section(u'|', 1);
        // The order among one member's rows is not checked here, so the labels in the table above
        // have to be written in sorted order.
        labels.sort();
        EXPECT_EQ(labels, k.labels) << (k.pool + " " + k.group).toStdString();
    }
}

TEST_F(ListQueries, KeysOutsideTheSortFieldTableAreRefusedBeforeAnythingRuns) {
    struct Case {
        QString pool, type;
        QStringList keys;
        QString group;
    };
    // Whether a key is accepted depends on pool and list type: fname sorts the member short list
    // but is refused for the office holders, and plz belongs to the address list. A good key
    // before a bad one does not help, and a group key is checked as well as the sort keys.
    const std::vector<Case> cases = {
        {"Mitglieder", "Kurzliste", {"passnr"}, {}},
        {"Mitglieder", "Adressliste", {"geboren"}, {}},
        {"Funktionsträger", "Kurzliste", {"fname"}, {}},
        {"Mitglieder", "Kurzliste", {"fname; DELETE FROM mitgl"}, {}},
        {"Mitglieder", "Kurzliste", {"fname", "plz"}, {}},
        {"Mitglieder", "Kurzliste", {"fname"}, "plz"},
    };
    // A case with a group key is built as a grouped list, the others as plain ones.
    for (const Case& k : cases) {
        auto q = lists::buildListQuery(choices(k.pool, k.type, !k.group.isEmpty(), k.keys, 1, k.group));
        ASSERT_FALSE(q.ok()) << k.keys.join(',').toStdString();
        // Only the beginning is compared, so the rest of the message may name the field.
        EXPECT_TRUE(q.error().message.startsWith("Das Sortierfeld ")) << q.error().message.toStdString();
    }
    // The refusal comes from building the query, before a cursor is opened, and the members are
    // all still there.
    EXPECT_EQ(rows("SELECT count(*) FROM mitgl"), QStringList{"5"});
    // A pool without this list type is reported with a message of its own, even when no sort field
    // is given.
    auto unknown = lists::buildListQuery(choices("Ligaschützen", "Adressliste"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "Unbekannte Listenart.");
}

// Every list layout the queries name is shipped, loads, takes the left print margin, prints the
// heading and only columns of its own query (and the grouped ones a band on GroupField).
TEST_F(ListQueries, EachLayoutLoadsAndPrintsOnlyColumnsOfItsQuery) {
    // Gathers the layout names once each, since several lists share one: the members' birthday
    // list prints with the layout of their short list.
    QSet<QString> seen;
    for (const QString& pool : forms::PoolExpressions::pools())
        for (const QString type : {"Kurzliste", "Adressliste", "Geburtstagsliste", "Telefonliste"})
            for (bool grouped : {false, true}) {
                const auto offered = lists::sort_fields(pool, type);
                // A pool that offers no sort fields for a type does not have that list.
                if (offered.empty())
                    continue;
                const QString key = offered.front().key;
                auto q =
                    lists::buildListQuery(choices(pool, type, grouped, {key}, 1, grouped ? key : QString()));
                // A query that cannot be built is passed over here; the count at the end notices
                // if a layout is lost that way.
                if (!q)
                    continue;
                seen << q->layout;
                report::Layout layout;
                ASSERT_TRUE(layout.load(forms::findLayout(q->layout)).ok()) << q->layout.toStdString();
                // Without an entry in this list the layout would not take the left print margin.
                ASSERT_TRUE(forms::printMarginLayouts().contains(q->layout)) << q->layout.toStdString();
                bool heading = false, groupBand = false;
                for (const report::Record* r : layout.findAll(report::ObjType::Field)) {
                    // Club name, date and page number do not come from the query, so they are left
                    // out of the column check.
                    if (r->expr == u"_ve" || r->expr.startsWith(u"date") || r->expr.contains(u"_pageno"))
                        continue;
                    heading = heading || r->expr == u"rptCaption";
                    // Layouts may write a column in other case than the query does.
                    EXPECT_TRUE(q->columns.contains(r->expr, Qt::CaseInsensitive))
                        << q->layout.toStdString() << ": " << r->expr.toStdString();
                }
                for (const report::Record* r :
                     layout.findAll(report::ObjType::Band, int(report::BandCode::GroupHeader)))
                    groupBand = groupBand || r->expr == u"GroupField";
                EXPECT_TRUE(heading) << q->layout.toStdString();
                // Checked both ways: a grouped layout needs the band, and a plain one must not
                // have it, because its query has no GroupField.
                EXPECT_EQ(groupBand, grouped) << q->layout.toStdString();
            }
    // The number of different layouts the queries name. It has to be changed when a list gets a
    // new layout or loses one.
    EXPECT_EQ(seen.size(), 26);
}

} // namespace
} // namespace ltest
