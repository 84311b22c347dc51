// The compiled-in catalogue of the area tables: completeness, creation order, sample layouts,
// tag expressions and the consistency rules every layout must keep.
#include "datastore/area_schema.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using datastore::area_table;
using datastore::area_tables;
using engine::Collation;
using engine::FieldType;
using engine::TableDef;
using engine::TagDef;
using engine::TagKind;
using engine::TagPart;

namespace {

// Checks the table definitions that area_tables() lists and area_table() finds by name, without
// opening a database. Some tests walk the whole catalogue and collect the names that have a
// property, so an unexpected addition fails as much as a missing one. Others compare single tables
// with expected values, reaching them through table(), which reports an unknown name and carries
// on with an empty definition. The last test holds rules instead of names and so covers a newly
// added table without being edited.
QStringList tagNames(const TableDef& t) {
    QStringList names;
    for (const auto& tag : t.tags)
        names << tag.name;
    return names;
}

// Returns a reference in every case: an unknown name records a failure without stopping the test
// and yields an empty definition. That object is static because the reference has to outlive the
// call.
const TableDef& table(const char* name) {
    const TableDef* t = area_table(name);
    if (!t)
        ADD_FAILURE() << "no table " << name;
    static const TableDef empty;
    return t ? *t : empty;
}

} // namespace

// The lists are compared element by element, so a table in the wrong place fails just like a
// missing one. A new table has to be entered here at its position in the catalogue, not at the end
// by habit.
TEST(AreaSchema, HoldsTheFiftyThreeTablesInCreationOrder) {
    const QStringList expected = {
        "wkmeldg", "a_satz",  "abt",     "adr",     "ak",      "akhg",     "as",       "blz",      "c_satz",
        "dz",      "wkort",   "wa",      "eh",      "fkt",     "grp",      "la",       "li",       "lidz",
        "lvve",    "mitgl",   "mitglbu", "mitgldz", "mitgleh", "mitglfkt", "mitglli",  "mitglll",  "mitgltel",
        "mitglve", "mitglwk", "mitglak", "mldg",    "order",   "org",      "plz",      "sb",       "sk",
        "status",  "tbl_def", "telbez",  "ueb",     "vb",      "ve",       "wbk",      "wbkeintr", "konfig",
        "beitrag", "feinst",  "buchung", "konten",  "steuer",  "wkausw",   "erlwaffg", "mitglbh"};
    QStringList actual;
    for (const auto& t : area_tables())
        actual << t.name;
    EXPECT_EQ(actual, expected);
}

// Both spellings must give the same pointer, that is one shared definition and not a copy per
// lookup. Only case is forgiven: an empty name or a trailing blank finds nothing, and the name
// held in the definition stays lower case whatever was asked for.
TEST(AreaSchema, LooksTablesUpCaseInsensitively) {
    ASSERT_NE(area_table("MITGL"), nullptr);
    EXPECT_EQ(area_table("MITGL"), area_table("mitgl"));
    EXPECT_EQ(area_table("Order")->name, "order");
    EXPECT_EQ(area_table("user"), nullptr); // a global table, not an area table
    EXPECT_EQ(area_table(""), nullptr);
    EXPECT_EQ(area_table("mitgl "), nullptr);
}

TEST(AreaSchema, OnlyFourTablesHaveNoTags) {
    QStringList untagged;
    for (const auto& t : area_tables())
        if (t.tags.empty())
            untagged << t.name;
    // Sorted before comparing, so that this test depends on which tables lack tags and not on
    // their place in the catalogue.
    untagged.sort();
    EXPECT_EQ(untagged, (QStringList{"mitglbu", "order", "tbl_def", "wkort"}));
}

TEST(AreaSchema, PrimaryKeysOnlyOnDzWbkWbkeintrKonfig) {
    QStringList withPrimary;
    for (const auto& t : area_tables()) {
        int primaries = 0;
        // The comparison counts as 0 or 1, so the sum is the number of primary tags of this table.
        for (const auto& tag : t.tags)
            primaries += tag.kind == TagKind::Primary;
        // Checked for each table on its own, because the list of names below would look the same
        // for a table with two primary tags.
        EXPECT_LE(primaries, 1) << t.name.toStdString();
        if (primaries)
            withPrimary << t.name;
    }
    withPrimary.sort();
    EXPECT_EQ(withPrimary, (QStringList{"dz", "konfig", "wbk", "wbkeintr"}));
}

// The result is left unsorted on purpose of the comparison: it follows the catalogue, so wkmeldg
// comes before mitgl, and within a table the order of its tags. Moving a tag therefore changes the
// expected list as well.
TEST(AreaSchema, NameCollationOnlyOnTheNameTagsOfMitglAndWkmeldg) {
    QStringList uniqwt;
    for (const auto& t : area_tables())
        for (const auto& tag : t.tags) {
            // Every tag has to state a collation; None is not accepted even where plain byte order
            // would do.
            EXPECT_NE(tag.collation, Collation::None)
                << t.name.toStdString() << "." << tag.name.toStdString();
            if (tag.collation == Collation::Uniqwt)
                uniqwt << t.name + "." + tag.name;
        }
    EXPECT_EQ(uniqwt, (QStringList{"wkmeldg.fname", "wkmeldg.vname", "mitgl.fname", "mitgl.vname",
                                   "mitgl.fname_vnam", "mitgl.wizard_2"}));
}

// Field count and tag order of each table whose layout states them, with a few fields checked
// exactly (position, type, width, decimals, NULL).
struct FieldCase {
    // Counted from 1, so the test subtracts 1 before indexing; a 0 here would not be caught by its
    // upper bound check.
    int position; // 1-based
    const char* name;
    FieldType type;
    // Given for Char and Numeric; the cases of the other types, such as Integer, Date, Logical,
    // Currency and Memo, expect 0.
    int width;
    int decimals;
    bool nullable;
};

// fieldCount and tags describe the table completely, while fields is only a sample and may be
// empty. A change to a field outside the sample is noticed here only if it alters the count or
// shifts a sampled position.
struct TableCase {
    const char* table;
    int fieldCount;
    QStringList tags;
    std::vector<FieldCase> fields;
};

class AreaTableLayout : public ::testing::TestWithParam<TableCase> {};

// Runs once per TableCase. The count and tag comparisons do not stop the run, so a wrong count is
// reported together with the sampled fields that moved because of it.
TEST_P(AreaTableLayout, MatchesItsLayout) {
    const TableCase& c = GetParam();
    const TableDef& t = table(c.table);
    EXPECT_EQ(static_cast<int>(t.fields.size()), c.fieldCount);
    EXPECT_EQ(tagNames(t), c.tags);
    for (const auto& f : c.fields) {
        SCOPED_TRACE(f.name);
        // Fatal, because the next line indexes the vector without a check. With 56 fields,
        // position 56 reads index 55 and position 57 has to stop here.
        ASSERT_LE(f.position, static_cast<int>(t.fields.size()));
        const auto& actual = t.fields[static_cast<size_t>(f.position - 1)];
        // Decoded as UTF-8 because a field name can hold letters outside ASCII, as "straße" in
        // mitgl does.
        EXPECT_EQ(actual.name, QString::fromUtf8(f.name));
        EXPECT_EQ(actual.type, f.type);
        EXPECT_EQ(actual.width, f.width);
        EXPECT_EQ(actual.decimals, f.decimals);
        EXPECT_EQ(actual.nullable, f.nullable);
    }
}

using FT = FieldType;

// The last argument names each run after its table, so a failure shows up under mitgl or wkmeldg
// instead of a number. GoogleTest needs these names unique and made of letters, digits and
// underscores, hence one case per table at most. Not every table has a case: akhg and grp, for
// example, are covered only by the tests that walk the catalogue.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AreaTableLayout,
    ::testing::Values(
        TableCase{"mitgl",
                  56,
                  {"mkqnr", "fname", "geboren", "vname", "fname_vnam", "zahler", "wizard_2", "mid"},
                  {{1, "mid", FT::Integer, 0, 0, false},
                   {3, "mkqnr", FT::Char, 12, 0, true},
                   {7, "straße", FT::Char, 35, 0, true},
                   {27, "beitrag", FT::Currency, 0, 0, true},
                   {50, "sonstiges", FT::Memo, 0, 0, true},
                   {56, "abt_id", FT::Integer, 0, 0, true}}},
        TableCase{"mitglve", 7, {"mkqnr", "venr", "venrmnr"}, {{7, "mibuch", FT::Logical, 0, 0, true}}},
        TableCase{"mitglwk", 25, {"mkqnr"}, {{11, "akwahl_j", FT::Numeric, 4, 0, true}}},
        TableCase{"mitgldz", 8, {"mkqnr", "venr", "venrmkqnrd", "dz"}, {{3, "dz", FT::Char, 10, 0, true}}},
        TableCase{"mitgleh", 4, {"ehrung", "eh", "mkqnr"}, {{3, "ehjahr", FT::Integer, 0, 0, true}}},
        TableCase{"mitglfkt", 7, {"mkqnr", "venr", "fkt"}, {{6, "orgebene", FT::Char, 4, 0, true}}},
        TableCase{"mitglli", 6, {"mkqnr"}, {}},
        TableCase{"mitglll", 6, {"id", "mid"}, {{5, "memo", FT::Char, 254, 0, true}}},
        TableCase{"mitgltel", 7, {"mkqnr", "adr_id", "venr"}, {{1, "id", FT::Integer, 0, 0, false}}},
        TableCase{"mitglak",
                  7,
                  {"mkqnr", "akprim"},
                  {{2, "akprim", FT::Char, 5, 0, false},
                   {5, "dateintr", FT::Date, 0, 0, true},
                   {7, "hinweis", FT::Char, 50, 0, false}}},
        TableCase{"mitglbh",
                  4,
                  {"mkqnr"},
                  {{3, "sagruppe", FT::Char, 30, 0, true}, {4, "wert", FT::Char, 100, 0, false}}},
        TableCase{"mldg",
                  22,
                  {"mid"},
                  {{16, "geboren", FT::Char, 10, 0, true}, {22, "wkpass", FT::Char, 2, 0, true}}},
        TableCase{"wbk", 8, {"id", "mkqvenr"}, {{4, "vertreter", FT::Memo, 0, 0, true}}},
        TableCase{"wbkeintr", 13, {"id", "wbk_id"}, {{13, "abgabean", FT::Char, 100, 0, true}}},
        TableCase{"wa", 10, {"wid"}, {}}, TableCase{"ueb", 7, {"uid"}, {}},
        TableCase{"ve",
                  41,
                  {"venr"},
                  {{34, "telefon", FT::Char, 50, 0, true}, {41, "venrdsb", FT::Char, 10, 0, true}}},
        TableCase{"lvve",
                  23,
                  {"venr"},
                  {{7, "fname", FT::Char, 45, 0, true}, {23, "venrdsb", FT::Char, 8, 0, true}}},
        TableCase{"vb", 26, {"vb"}, {{26, "ap3_email", FT::Char, 100, 0, true}}},
        TableCase{"adr",
                  14,
                  {"adresse", "adr_id"},
                  {{6, "vname", FT::Char, 45, 0, true}, {7, "fname", FT::Char, 30, 0, true}}},
        TableCase{"abt", 2, {"abt"}, {}},
        TableCase{"ak", 18, {"akprim", "ak", "akhg"}, {{9, "akog", FT::Integer, 0, 0, true}}},
        TableCase{"as", 4, {"as"}, {{4, "asbez", FT::Char, 50, 0, true}}}, TableCase{"dz", 8, {"dz"}, {}},
        TableCase{"lidz", 3, {"lidz", "li"}, {}},
        TableCase{"plz", 5, {"plz", "plzort"}, {{1, "plzid", FT::Integer, 0, 0, false}}},
        TableCase{"blz", 2, {"blz", "bank"}, {}},
        TableCase{"status",
                  2,
                  {"status"},
                  {{1, "statusbez", FT::Char, 30, 0, true}, {2, "status", FT::Integer, 0, 0, false}}},
        TableCase{"fkt", 5, {"fkt", "fkt_org"}, {}}, TableCase{"eh", 5, {"eh"}, {}},
        TableCase{"erlwaffg", 7, {"id"}, {{3, "disz", FT::Char, 100, 0, true}}},
        TableCase{"mitglbu",
                  18,
                  {},
                  {{17, "fuer_mitgl", FT::Char, 60, 0, true}, {18, "aus_feld", FT::Integer, 0, 0, true}}},
        TableCase{"beitrag",
                  4,
                  {"id"},
                  {{2, "bid", FT::Integer, 0, 0, false},
                   {3, "bezeichn", FT::Char, 50, 0, false},
                   {4, "betrag", FT::Currency, 0, 0, false}}},
        TableCase{"a_satz", 10, {"id"}, {{6, "a_empf", FT::Char, 27, 0, true}}},
        TableCase{"c_satz",
                  32,
                  {"id"},
                  {{12, "c_betr_eur", FT::Char, 11, 0, true}, {32, "f_32", FT::Char, 12, 0, true}}},
        TableCase{"buchung", 15, {"id", "konto", "gkonto"}, {{15, "steuerart", FT::Char, 15, 0, true}}},
        TableCase{"konten", 5, {"id", "kontonr"}, {}}, TableCase{"steuer", 4, {"id"}, {}},
        TableCase{"feinst", 3, {"id"}, {}},
        TableCase{"wkmeldg",
                  52,
                  {"mldgid", "mkqnr", "fname", "vname", "st_venr", "wkbid", "dz_mldg", "ak_mldg"},
                  {{1, "mldgid", FT::Char, 16, 0, false},
                   {6, "mldg_wkt", FT::Date, 0, 0, false},
                   {11, "abmldg_dat", FT::Date, 0, 0, true},
                   {25, "man_mldg", FT::Logical, 0, 0, true},
                   {28, "erge_mldg", FT::Numeric, 6, 0, true},
                   {47, "wktagid", FT::Char, 29, 0, true},
                   {52, "durchl", FT::Logical, 0, 0, false}}},
        TableCase{"wkausw",
                  13,
                  {"auswid", "mkqnr", "venr", "dz", "ak"},
                  {{8, "dzak_m", FT::Char, 6, 0, false}, {9, "man_nr", FT::Integer, 0, 0, true}}},
        TableCase{"konfig",
                  16,
                  {"zedkl"},
                  {{7, "zedzeit", FT::Date, 0, 0, true}, {16, "zeow", FT::Logical, 0, 0, true}}},
        TableCase{"wkort", 7, {}, {{4, "plzid", FT::Integer, 0, 0, true}}},
        TableCase{"order", 2, {}, {{1, "calias", FT::Char, 50, 0, true}, {2, "ctag", FT::Char, 10, 0, true}}},
        TableCase{"tbl_def", 6, {}, {}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.table); });

// Compares the structure of a key, part by part and in order, not the text of an expression. The
// order of parts is significant: venrmnr of mitglve is venr and then mkqnr, and swapping them
// would sort by the member column first.
TEST(AreaSchema, TagExpressionsBuildTheOriginalKeys) {
    using K = TagPart::Kind;
    struct PartCase {
        K kind;
        const char* field;
        // Length argument of the part: 40 characters for Left on fname, 4 for Digits on fkt, and 0
        // for the Field and Trim parts, which take none.
        int n;
    };
    struct Case {
        const char* table;
        const char* tag;
        std::vector<PartCase> parts;
        Collation collation;
        TagKind kind;
    };
    // A tag need not be called after the field it indexes: abt of table abt is built on abt_id,
    // and mkqvenr of wbk on mkqnr_venr. The cases therefore state both names.
    const std::vector<Case> cases = {
        {"mitgl",
         "fname_vnam",
         {{K::Field, "fname", 0}, {K::Field, "vname", 0}},
         Collation::Uniqwt,
         TagKind::Regular},
        {"mitgl", "wizard_2", {{K::Left, "fname", 40}}, Collation::Uniqwt, TagKind::Regular},
        {"mitgl", "mid", {{K::Field, "mid", 0}}, Collation::Machine, TagKind::Candidate},
        {"mitglve",
         "venrmnr",
         {{K::Field, "venr", 0}, {K::Field, "mkqnr", 0}},
         Collation::Machine,
         TagKind::Regular},
        {"mitgldz",
         "venrmkqnrd",
         {{K::Field, "venr", 0}, {K::Field, "mkqnr", 0}, {K::Field, "dz", 0}},
         Collation::Machine,
         TagKind::Regular},
        {"mitgleh",
         "ehrung",
         {{K::Field, "mkqnr", 0}, {K::Trim, "ehjahr", 0}},
         Collation::Machine,
         TagKind::Regular},
        {"fkt",
         "fkt_org",
         {{K::Trim, "orgebene", 0}, {K::Digits, "fkt", 4}},
         Collation::Machine,
         TagKind::Regular},
        {"adr", "adresse", {{K::Trim, "adresse", 0}}, Collation::Machine, TagKind::Regular},
        {"abt", "abt", {{K::Field, "abt_id", 0}}, Collation::Machine, TagKind::Candidate},
        {"wbk", "id", {{K::Field, "id", 0}}, Collation::Machine, TagKind::Primary},
        {"wbk", "mkqvenr", {{K::Field, "mkqnr_venr", 0}}, Collation::Machine, TagKind::Regular},
        {"dz", "dz", {{K::Field, "dz", 0}}, Collation::Machine, TagKind::Primary},
        {"konfig", "zedkl", {{K::Field, "zedkl", 0}}, Collation::Machine, TagKind::Primary},
        {"wkmeldg", "mldgid", {{K::Field, "mldgid", 0}}, Collation::Machine, TagKind::Candidate},
        {"wkausw", "auswid", {{K::Field, "auswid", 0}}, Collation::Machine, TagKind::Candidate},
    };
    for (const auto& c : cases) {
        // Names the table and tag in every failure below, since the checks themselves print only
        // values or a part's index.
        SCOPED_TRACE(std::string(c.table) + "." + c.tag);
        const TagDef* tag = table(c.table).tag(c.tag);
        // Ends the whole test, not just this case, because the pointer is used right after; later
        // cases stay unchecked until the tag exists again.
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->collation, c.collation);
        EXPECT_EQ(tag->kind, c.kind);
        // Has to be fatal and come before the loop, which uses the expected count to index the
        // actual parts.
        ASSERT_EQ(tag->parts.size(), c.parts.size());
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(tag->parts[i].kind, c.parts[i].kind) << i;
            EXPECT_EQ(tag->parts[i].field, c.parts[i].field) << i;
            EXPECT_EQ(tag->parts[i].n, c.parts[i].n) << i;
        }
    }
}

// A default counts as present when its QVariant is valid, whatever its value. This is why wahlak
// with false and betrag with 0 are in the list, while a field without a default holds an invalid
// QVariant.
TEST(AreaSchema, DefaultsOnlyWhereTheLayoutNamesThem) {
    QStringList withDefault;
    for (const auto& t : area_tables())
        for (const auto& f : t.fields)
            if (f.defaultValue.isValid())
                withDefault << t.name + "." + f.name;
    withDefault.sort();
    EXPECT_EQ(withDefault,
              (QStringList{"beitrag.betrag", "mitglak.hauptak", "mitglak.hinweis", "mitglak.wahlak"}));

    const TableDef& ak = table("mitglak");
    EXPECT_EQ(ak.field("hauptak")->defaultValue, QVariant(true));
    EXPECT_EQ(ak.field("wahlak")->defaultValue, QVariant(false));
    // The angle brackets belong to the stored default text.
    EXPECT_EQ(ak.field("hinweis")->defaultValue.toString(), "<Hinweis>");
    // Compared as a number, which leaves open the type in which the zero is held.
    EXPECT_EQ(table("beitrag").field("betrag")->defaultValue.toInt(), 0);
    // A field that refuses NULL does not get a default by that alone: bid is not nullable, yet it
    // has none.
    EXPECT_FALSE(table("beitrag").field("bid")->defaultValue.isValid());
}

TEST(AreaSchema, OnlyWbkCarriesFieldComments) {
    // One entry per field in layout order; the leading empty string stands for the first field,
    // which has no comment. A field added to wbk needs an entry at the same position, even if it
    // is an empty one.
    const QStringList expected = {"",
                                  "Nummer der WBK",
                                  "MitgliedsNr",
                                  "Vertreten durch (bei VE)",
                                  "Ausstellungsort",
                                  "Ausstellungsdatum",
                                  "Ausstellendes Amt",
                                  "Amtlicher Eintrag"};
    QStringList comments;
    for (const auto& f : table("wbk").fields)
        comments << f.comment;
    EXPECT_EQ(comments, expected);
    for (const auto& t : area_tables())
        if (t.name != "wbk") {
            // The reverse direction: a comment on a field of another table fails here, with table
            // and field named.
            for (const auto& f : t.fields)
                EXPECT_TRUE(f.comment.isEmpty()) << t.name.toStdString() << "." << f.name.toStdString();
        }
}

// Collects the fields with autoInc set from the whole catalogue. The type and NULL checks run for
// each of them as it is found, so a new one has to be a non-nullable Integer as well as being
// added to the list.
TEST(AreaSchema, AutoIncrementFieldsAreTheStatedKeys) {
    QStringList autoInc;
    for (const auto& t : area_tables())
        for (const auto& f : t.fields)
            if (f.autoInc) {
                EXPECT_EQ(f.type, FieldType::Integer) << t.name.toStdString();
                EXPECT_FALSE(f.nullable) << t.name.toStdString();
                autoInc << t.name + "." + f.name;
            }
    // Sorting by "table.field" makes the comparison independent of the catalogue order.
    autoInc.sort();
    EXPECT_EQ(autoInc,
              (QStringList{"a_satz.id", "abt.abt_id",    "adr.adr_id", "beitrag.id",  "buchung.id",
                           "c_satz.id", "erlwaffg.id",   "feinst.id",  "grp.grp_id",  "konten.id",
                           "mitgl.mid", "mitglbu.id",    "mitglll.id", "mitgltel.id", "mldg.mldg",
                           "plz.plzid", "status.status", "steuer.id",  "wbk.id",      "wbkeintr.id"}));
}

// Rules every layout keeps, so that the DDL and the index expressions generated from it are valid.
TEST(AreaSchema, EveryLayoutIsConsistent) {
    // Checks the definitions against each other and not against fixed values. Most checks let the
    // loop go on, so one run can report several broken layouts; the two ASSERT lines end the test,
    // as nothing after them could be evaluated.
    for (const auto& t : area_tables()) {
        SCOPED_TRACE(t.name.toStdString());
        // Stored names must already be lower case. The same rule for field names below also means
        // that the duplicate check cannot miss two names differing only in case.
        EXPECT_EQ(t.name, t.name.toLower());

        QSet<QString> fieldNames;
        for (const auto& f : t.fields) {
            EXPECT_EQ(f.name, f.name.toLower());
            EXPECT_FALSE(fieldNames.contains(f.name)) << "duplicate field " << f.name.toStdString();
            fieldNames.insert(f.name);
            // Only Char and Numeric need a width; the other types pass with 0.
            if (f.type == FieldType::Char) {
                EXPECT_GT(f.width, 0) << f.name.toStdString();
            }
            if (f.type == FieldType::Numeric) {
                // At least one digit has to remain before the decimals: width 6 with 0 or 5
                // decimals passes, width 6 with 6 does not.
                EXPECT_TRUE(f.width > 0 && f.decimals >= 0 && f.decimals < f.width) << f.name.toStdString();
            }
        }

        // Kept apart from fieldNames, because a tag may share its name with a field, as mid does
        // in mitgl; only two tags of one table must differ. The set starts empty for each table,
        // so mkqnr can be a tag in many of them.
        QSet<QString> tagNamesSeen;
        for (const auto& tag : t.tags) {
            SCOPED_TRACE(tag.name.toStdString());
            EXPECT_FALSE(tagNamesSeen.contains(tag.name)) << "duplicate tag";
            tagNamesSeen.insert(tag.name);
            EXPECT_LE(tag.name.size(), 10); // tag names of the original store have at most 10 characters
            // An empty key would slip through the loop over its parts without a single check.
            ASSERT_FALSE(tag.parts.empty());
            for (const auto& p : tag.parts) {
                const auto* f = t.field(p.field);
                // Fatal because f is dereferenced from the next line on. A renamed field is caught
                // here if a tag still uses the old name.
                ASSERT_NE(f, nullptr) << "tag part names unknown field " << p.field.toStdString();
                // Compares the exact spelling after the lookup, so a part that differs from the
                // layout only in case is rejected however the lookup treats case.
                EXPECT_EQ(f->name, p.field) << "tag part must spell the field as the layout does";
                const bool text = f->type == FieldType::Char;
                // A Numeric without decimals counts as an integer, so it may be trimmed or turned
                // into digits like one. A Numeric with decimals is neither text nor integer and
                // can only be used as a plain Field.
                const bool integer =
                    f->type == FieldType::Integer || (f->type == FieldType::Numeric && f->decimals == 0);
                // The switch has no default branch: a kind added to TagPart would run through
                // without a check until it gets a case here.
                switch (p.kind) {
                case TagPart::Kind::Field:
                    // A number orders naturally only as the sole part of a key.
                    if (!text && f->type != FieldType::Date) {
                        // mid of mitgl is an Integer and stands alone, which is fine. In a joined
                        // key numbers would be compared as text, where "10" comes before "9", so
                        // there they have to go through Digits, Str or Trim instead.
                        EXPECT_EQ(tag.parts.size(), 1u);
                    }
                    // Needed on its own, because a Memo as the sole part would pass the check
                    // above.
                    EXPECT_NE(f->type, FieldType::Memo);
                    break;
                case TagPart::Kind::Trim:
                    // The integer half of this is in use: ehrung of mitgleh joins mkqnr with the
                    // trimmed Integer ehjahr.
                    EXPECT_TRUE(text || integer); // an integer trimmed is its digits without blanks
                    break;
                case TagPart::Kind::Upper:
                    EXPECT_TRUE(text);
                    break;
                case TagPart::Kind::Left:
                    EXPECT_TRUE(text);
                    // The prefix has to be between 1 and the full width of the field; wizard_2
                    // takes 40 characters of fname, so narrowing that field below 40 fails here.
                    EXPECT_TRUE(p.n > 0 && p.n <= f->width);
                    break;
                case TagPart::Kind::Digits:
                // Both kinds turn a number into text of a stated length, so they share the rule:
                // an integer field and a length above 0, such as the 4 used for fkt.
                case TagPart::Kind::Str:
                    EXPECT_TRUE(integer);
                    EXPECT_GT(p.n, 0);
                    break;
                }
            }
        }
    }
}
