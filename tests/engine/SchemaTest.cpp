/*
 * Checks tables, tags (the indexes over key expressions), views, containers, transactions and auto
 * numbers against SQLite files on disk. The key tests use the KeyTable fixture, which creates a
 * table from keyTable() and fills it from members(); originalKey() gives the expected key for a
 * row, and it is compared with the key from SQL, the key from padKey and the order of the index.
 * The order of members() fixes the mid numbers, so rows are matched by position. The other tests
 * use EngineDb directly, open an area and create the small tables they need, partly writing to the
 * __del shadow tables by plain SQL.
 */
#include "EngineFixture.h"

#include "engine/TagSql.h"
#include "engine/Text.h"
#include "engine/Transaction.h"

#include <QFile>
#include <algorithm>

using namespace engine;

namespace {

// A table with the kinds of fields tag expressions are built on.
TableDef keyTable() {
    // Field order matters: the fixture skips field 0, the auto field mid, and the catalogue test
    // compares fields by position. The eleven tags are counted in several tests, so a new one here
    // changes the numbers expected there.
    return TableDef{
        "mitgl",
        {IAuto("mid"), C("mkqnr", 12), C("venr", 4), C("orgebene", 4), I("fkt"), C("fname", 45),
         C("vname", 30), I("ehjahr"), D("geboren"), C("straße", 35)},
        {tag("mkqnr"), tag("fname", Collation::Uniqwt), tag("venrmnr", {part("venr"), part("mkqnr")}),
         tag("fkt_org", {trimmed("orgebene"), digits("fkt", 4)}), tag("fkt4", {digits("fkt", 4)}),
         tag("wizard_2", {left("fname", 40)}, Collation::Uniqwt),
         tag("fname_vnam", {part("fname"), part("vname")}, Collation::Uniqwt),
         tag("ehjahr", {part("mkqnr"), str("ehjahr", 6)}), tag("gebmkq", {part("mkqnr"), part("geboren")}),
         tag("vup", {upper("vname")}), tag("mid", Collation::Machine, TagKind::Candidate)}};
}

// Fills with blanks on the right up to n characters. A longer string comes back whole, because
// QString makes an empty fill from a negative count, so callers cut first where a field is
// narrower than the value.
QString pad(const QString& s, int n) {
    return s + QString(n - s.size(), u' ');
}

// One row before forField cuts or trims it. The members follow the field order of keyTable() from
// field 1 on; mid and straße are left out.
struct Member {
    QString mkqnr, venr, orgebene;
    int fkt;
    QString fname, vname;
    int ehjahr;
    Date geboren;
};

// One character more than the 45 of fname, so storing it and padKey must both cut it; wizard_2
// keeps only the first 40.
const QString longName = QString("Schmidt-Müller-Lüdenscheidt von und zu Ober") + "xyz"; // 46 characters

// Insert order gives mid 1 to 6. The edge cases are blanks before and after orgebene, an mkqnr
// shorter than 12, an empty date, a four-digit fkt, and ehjahr values of six and seven digits.
// Three rows share fkt 7 and so have equal fkt4 keys.
std::vector<Member> members() {
    return {
        {"KQ0000000002", "1234", " VE", 7, "Muller", "Zoe", 2009, Date::of(1970, 5, 1)},
        {"KQ0000000001", "0010", "LV", 12, "Müller", "Adam", 1999, Date::empty()},
        {"17", "1234", "KR  ", 3, "Mull", "Zoe", 12, Date::of(2001, 1, 31)},
        {"KQ0000000003", "99", "VE", 1234, longName, "über", 123456, Date::of(1950, 12, 24)},
        {"KQ0000000010", "1234", "BE", 7, "Ärmel", "Eva", 7, Date::of(1970, 5, 2)},
        {"KQ000000000", "1234", "VE", 7, "Zöller", "Ägidius", 1234567, Date::of(1970, 5, 3)},
    };
}

// The keys as the original built them, written out by hand per tag (not derived from the engine).
QString originalKey(const QString& tagName, const Member& m) {
    // Both parts keep their full width, so venr "99" gives "99  KQ0000000003" and mkqnr begins at
    // the fifth character whatever the length of venr.
    if (tagName == "venrmnr")
        return pad(m.venr, 4) + pad(m.mkqnr, 12);
    // The blanks around orgebene go before the number is joined: " VE" and 7 give "VE0007".
    if (tagName == "fkt_org")
        return m.orgebene.trimmed() + QString("%1").arg(m.fkt, 4, 10, QChar('0'));
    if (tagName == "fkt4")
        return QString("%1").arg(m.fkt, 4, 10, QChar('0'));
    if (tagName == "wizard_2")
        return pad(m.fname.left(40), 40);
    if (tagName == "fname_vnam")
        return pad(m.fname.left(45), 45) + pad(m.vname, 30);
    // The number is right-aligned in six places: 2009 gets two blanks in front, 123456 just fits,
    // and 1234567 becomes six asterisks rather than a cut number.
    if (tagName == "ehjahr") {
        const QString s = QString::number(m.ehjahr);
        return pad(m.mkqnr, 12) + (s.size() > 6 ? QString("******") : QString(6 - s.size(), u' ') + s);
    }
    // An empty date still takes eight blanks, so the key stays 20 characters long and sorts before
    // the same mkqnr with a date.
    if (tagName == "gebmkq")
        return pad(m.mkqnr, 12) +
               (m.geboren.hasValue() ? m.geboren.qdate().toString("yyyyMMdd") : QString(8, u' '));
    // QString::toUpper turns ß into SS and the replace turns it back, which keeps the length at
    // 30. A real double s in vname would be changed as well; no row in members() has one.
    if (tagName == "vup")
        return pad(m.vname, 30).toUpper().replace("SS", "ß"); // ß has no one-letter capital here
    // An unknown tag name gives an empty key, so a tag added to the test loop needs its own branch
    // above.
    return {};
}

} // namespace

// Holds the filled mitgl table for the key and catalogue tests. The table is created from def, so
// tests can compare what the database reports with def.
class KeyTable : public EngineDb {
protected:
    // The order is fixed: base setup, then the area, then the table inside it, then the rows. A
    // failed ASSERT_OK ends SetUp, and GoogleTest then skips the test body.
    void SetUp() override {
        EngineDb::SetUp();
        openArea();
        ASSERT_OK(db.createTable(kAreaSchema, def));
        for (const Member& m : members()) {
            std::vector<Value> v{Value(m.mkqnr), Value(m.venr),  Value(m.orgebene), Value(m.fkt),
                                 Value(m.fname), Value(m.vname), Value(m.ehjahr),   Value(m.geboren)};
            // v starts at field 1, hence i + 1. forField brings each value to its stored form, so
            // longName goes in with 45 characters. The order in v, in def.fields and in the column
            // list below must stay the same.
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = forField(def.fields[i + 1], v[i]).value();
            ASSERT_OK(
                db.exec(QString("INSERT INTO area.mitgl (mkqnr, venr, orgebene, fkt, fname, vname, ehjahr, "
                                "geboren) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        v));
        }
    }

    // The tag comes from def, not from the database, and must exist there because the pointer is
    // used unchecked. The text serves in ORDER BY and WHERE: SQLite uses an index on an expression
    // only if the query contains the same expression.
    QString keySql(const QString& tagName) { return tagKeySql(def, *def.tag(tagName)).value(); }

    // EXPLAIN QUERY PLAN returns one row per step with the readable text in its last column. The
    // steps are joined so that one indexOf searches the whole plan.
    QString plan(const QString& sql, const std::vector<Value>& params = {}) {
        QStringList out;
        for (const Row& r : rows("EXPLAIN QUERY PLAN " + sql, params))
            out << r.back().toText();
        return out.join(" / ");
    }

    TableDef def = keyTable();
};

// The SQL key of every expression tag is exactly the original key, its index order is the order of
// those keys, and padKey builds the same key for a seek.
TEST_F(KeyTable, ExpressionKeysEqualTheOriginalKeysAndSortLikeThem) {
    const std::vector<Member> ms = members();
    for (const char* tagName :
         {"venrmnr", "fkt_org", "fkt4", "wizard_2", "fname_vnam", "ehjahr", "gebmkq", "vup"}) {
        SCOPED_TRACE(tagName);
        const TagDef& t = *def.tag(tagName);
        // Each row's key.
        auto keys =
            rows(QString("SELECT mid, %1 FROM area.mitgl ORDER BY mid").arg(tagKeyExpr(def, t).value()));
        // ORDER BY mid returns the rows in insert order, so row i belongs to ms[i]. The loops
        // below rely on that and on the equal size.
        ASSERT_EQ(keys.size(), ms.size());
        for (size_t i = 0; i < ms.size(); ++i) {
            EXPECT_EQ(keys[i][1].toText().toStdString(), originalKey(tagName, ms[i]).toStdString())
                << "row " << i;
            const Member& m = ms[i];
            std::vector<Value> parts;
            // padKey gets the raw values from members(), not the result of forField, so it has to
            // pad and cut by itself: for fname_vnam the 46 characters of longName must shrink to
            // 45 before vname follows. A field not named in the chain would fall through to
            // geboren.
            for (const TagPart& p : t.parts) {
                const QString f = p.field;
                parts.push_back(f == "mkqnr"      ? Value(m.mkqnr)
                                : f == "venr"     ? Value(m.venr)
                                : f == "orgebene" ? Value(m.orgebene)
                                : f == "fkt"      ? Value(m.fkt)
                                : f == "fname"    ? Value(m.fname)
                                : f == "vname"    ? Value(m.vname)
                                : f == "ehjahr"   ? Value(m.ehjahr)
                                                  : Value(m.geboren));
            }
            EXPECT_EQ(padKey(def, t, parts)->toText().toStdString(), originalKey(tagName, m).toStdString());
        }
        // Index order = order of the original keys under the tag's collation.
        std::vector<std::pair<QString, int64_t>> expected;
        for (size_t i = 0; i < ms.size(); ++i)
            expected.push_back({originalKey(tagName, ms[i]), keys[i][0].toInt()});
        // A stable sort leaves equal keys in mid order, just as ", mid" does in the query below:
        // "0007" is the fkt4 key of mid 1, 5 and 6. Other tags compare as UTF-8 bytes, where Ü
        // lies after Z, so "ÜBER" follows "ZOE".
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            return t.collation == Collation::Uniqwt ? uniqwtCompare(a.first, b.first) < 0
                                                    : a.first.toUtf8() < b.first.toUtf8();
        });
        const QString order = QString("SELECT mid FROM area.mitgl ORDER BY %1, mid").arg(keySql(tagName));
        const auto got = rows(order);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i][0].toInt(), expected[i].second) << "position " << i;
        // The same order comes straight from the index.
        auto viaIndex = rows(QString("SELECT mid FROM area.mitgl INDEXED BY %1 ORDER BY %2")
                                 .arg(quoteIdent("mitgl__" + t.name), keySql(tagName)));
        // INDEXED BY makes the statement fail if SQLite cannot use that index. The query has no
        // mid as tie-break; entries with equal keys lie in an SQLite index in rowid order, which
        // must therefore agree with mid.
        ASSERT_EQ(viaIndex.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(viaIndex[i][0].toInt(), got[i][0].toInt()) << "index position " << i;
    }
}

TEST_F(KeyTable, UniqwtTagOrdersTheWholeKey) {
    // Müller/Adam before Muller/Zoe: the umlaut counts as its base letter, then the first name decides;
    // Mull/Zoe first because the padded surname ends before "Muller".
    auto got = rows(
        QString("SELECT fname, vname FROM area.mitgl WHERE fname LIKE 'mu%' OR fname LIKE 'mü%' ORDER BY %1")
            .arg(keySql("fname_vnam")));
    // SQLite's own LIKE ignores case for ASCII letters only, so 'mu%' finds Mull and Muller, while
    // Müller needs its own pattern. Mull and Muller are both Zoe, so the surname is checked at
    // position 0.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0][0].toText().toStdString(), "Mull");
    EXPECT_EQ(got[1][1].toText().toStdString(), "Adam");
    EXPECT_EQ(got[2][1].toText().toStdString(), "Zoe");
}

// Reads the plans and not only the results, because a query whose expression misses the index
// would still return the right rows, just by scanning and sorting the table.
TEST_F(KeyTable, QueryPlansUseTheTagIndexes) {
    const QString eq = plan("SELECT mid FROM area.mitgl WHERE mkqnr = ?", {Value("KQ0000000001")});
    // For a tag on a bare field the plan names the column, which proves a lookup by value and not
    // just a walk through the index.
    EXPECT_NE(eq.indexOf("INDEX mitgl__mkqnr (mkqnr=?)"), -1) << eq.toStdString();
    for (const char* t : {"fname", "fname_vnam", "wizard_2", "venrmnr", "fkt_org"}) {
        const QString order = plan(QString("SELECT mid FROM area.mitgl ORDER BY %1").arg(keySql(t)));
        EXPECT_NE(order.indexOf(QString("INDEX mitgl__%1").arg(t)), -1) << t << ": " << order.toStdString();
        // TEMP B-TREE would mean that SQLite sorts the rows itself; without it the order comes
        // from the index.
        EXPECT_EQ(order.indexOf("TEMP B-TREE"), -1) << t << ": " << order.toStdString();
        const QString seek =
            plan(QString("SELECT mid FROM area.mitgl WHERE %1 = ?").arg(keySql(t)), {Value("x")});
        EXPECT_NE(seek.indexOf(QString("INDEX mitgl__%1").arg(t)), -1) << t << ": " << seek.toStdString();
    }
    // A seek with a key from the catalogue finds its row.
    auto key = db.padKey(kAreaSchema, "mitgl", "fname_vnam", {Value("Müller"), Value("Adam")});
    // The key is "Müller" padded to 45 plus "Adam" padded to 30, 75 characters in all; the bare
    // "MüllerAdam" would equal no stored key. Müller/Adam is second in members(), hence mid 2.
    ASSERT_OK(key);
    auto mid = db.queryValue(QString("SELECT mid FROM area.mitgl WHERE %1 = ?")
                                 .arg(*db.tagKeySql(kAreaSchema, "mitgl", "fname_vnam")),
                             {key.value()});
    EXPECT_EQ(mid->toInt(), 2);
    // A partial key is the leading part of the key.
    EXPECT_EQ(db.padKey(kAreaSchema, "mitgl", "venrmnr", {Value("12")})->toText().toStdString(), "12  ");
}

TEST_F(KeyTable, CatalogueKeepsLayoutAndTagOrder) {
    // The table was created as mitgl and is looked up as MITGL: names are found regardless of
    // case.
    auto back = db.tableDef(kAreaSchema, "MITGL");
    ASSERT_OK(back);
    ASSERT_EQ(back->fields.size(), def.fields.size());
    for (size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(back->fields[i].name, def.fields[i].name);
        EXPECT_EQ(back->fields[i].type, def.fields[i].type);
        EXPECT_EQ(back->fields[i].width, def.fields[i].width);
        EXPECT_EQ(back->fields[i].autoInc, def.fields[i].autoInc);
    }
    auto tags = db.listTags(kAreaSchema, "mitgl");
    ASSERT_OK(tags);
    ASSERT_EQ(tags->size(), def.tags.size());
    for (size_t i = 0; i < def.tags.size(); ++i) {
        // Positions count from 1, the vector from 0.
        EXPECT_EQ((*tags)[i].position, int(i) + 1);
        EXPECT_EQ((*tags)[i].def.name, def.tags[i].name);
        EXPECT_EQ((*tags)[i].def.collation, def.tags[i].collation);
        EXPECT_EQ((*tags)[i].def.kind, def.tags[i].kind);
        // The catalogue must hold the very text tagKeySql builds from the definition, since SQL is
        // written from either source and has to match the same index.
        EXPECT_EQ((*tags)[i].expression, keySql(def.tags[i].name));
    }
    EXPECT_EQ(*db.tagCount(kAreaSchema, "mitgl"), 11);
    // createTable also made the shadow table for rows marked deleted. A second createTable with
    // the same name is refused.
    EXPECT_TRUE(db.hasTable(kAreaSchema, "mitgl__del"));
    EXPECT_EQ(db.createTable(kAreaSchema, def).number(), ErrFileExists);
}

TEST_F(KeyTable, UniqueTagsRefuseDuplicatesWith1884) {
    // mid 1 already belongs to the first row from SetUp, and mid is a candidate tag.
    const auto dup = db.exec("INSERT INTO area.mitgl (mid, mkqnr) VALUES (1, 'X')");
    EXPECT_EQ(dup.number(), ErrUniqueViolated) << describe(dup);
    // A candidate tag over existing duplicates cannot be added; nothing is left behind.
    const auto add = db.addTag(kAreaSchema, "mitgl",
                               tag("venr_u", {part("venr")}, Collation::Machine, TagKind::Candidate));
    // venr 1234 occurs in four of the six rows, so the unique index cannot be built. The catalogue
    // must not keep an entry for it either, hence the count of 11 below.
    EXPECT_EQ(add.number(), ErrUniqueViolated) << describe(add);
    EXPECT_FALSE(db.hasTag(kAreaSchema, "mitgl", "venr_u"));
    EXPECT_EQ(*db.tagCount(kAreaSchema, "mitgl"), 11);
}

TEST_F(KeyTable, TagMaintenance) {
    // Add only when missing: the structure update's check.
    EXPECT_FALSE(db.hasTag(kAreaSchema, "mitgl", "strasse"));
    ASSERT_OK(db.addTag(kAreaSchema, "mitgl", tag("strasse", {part("straße")})));
    EXPECT_TRUE(db.hasTag(kAreaSchema, "mitgl", "STRASSE"));
    EXPECT_EQ(db.addTag(kAreaSchema, "mitgl", tag("strasse", {part("straße")})).number(), ErrFileExists);
    // A new tag goes to the end, here to position 12.
    EXPECT_EQ(db.listTags(kAreaSchema, "mitgl")->back().def.name.toStdString(), "strasse");
    // Dropping keeps the order of the others without gaps.
    ASSERT_OK(db.dropTag(kAreaSchema, "mitgl", "fname"));
    auto tags = db.listTags(kAreaSchema, "mitgl").value();
    // Eleven tags, one added, one dropped. With fname gone from second place, venrmnr moves up
    // from third.
    ASSERT_EQ(tags.size(), 11u);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(tags[i].position, int(i) + 1);
    EXPECT_EQ(tags[1].def.name.toStdString(), "venrmnr");
    EXPECT_EQ(db.dropTag(kAreaSchema, "mitgl", "fname").number(), ErrNotFound);
    // A lost index is reported and rebuilt by reindex.
    ASSERT_OK(db.exec("DROP INDEX area.mitgl__vup"));
    // The index was dropped by plain SQL, past the catalogue. The tag is thus still listed while
    // its index is gone, and missingTags reports that difference.
    EXPECT_EQ(db.missingTags(kAreaSchema, "mitgl")->join(",").toStdString(), "vup");
    ASSERT_OK(db.reindex(kAreaSchema, "mitgl"));
    EXPECT_TRUE(db.missingTags(kAreaSchema, "mitgl")->isEmpty());
    ASSERT_OK(db.dropAllTags(kAreaSchema, "mitgl"));
    EXPECT_EQ(*db.tagCount(kAreaSchema, "mitgl"), 0);
    // In LIKE an underscore matches any single character, so both are escaped, with each backslash
    // doubled for C++. tbl_name limits the count to indexes on mitgl itself.
    EXPECT_EQ(
        db.queryValue("SELECT count(*) FROM area.sqlite_master WHERE type = 'index' AND tbl_name = 'mitgl' "
                      "AND name LIKE 'mitgl\\_\\_%' ESCAPE '\\'")
            ->toInt(),
        0);
}

TEST_F(EngineDb, AddFieldKeepsRowsAndTheShadow) {
    openArea();
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"mldg", {IAuto("mldg"), C("fname", 45)}, {}}));
    ASSERT_OK(db.exec("INSERT INTO area.mldg (fname) VALUES ('Bauer')"));
    EXPECT_FALSE(db.hasField(kAreaSchema, "mldg", "titel"));
    ASSERT_OK(db.addField(kAreaSchema, "mldg", C("titel", 30)));
    // aktiv does not allow NULL, so the row already present needs the default: it reads 1 below,
    // while titel, which allows NULL, stays NULL.
    ASSERT_OK(db.addField(kAreaSchema, "mldg", withDefault(L("aktiv", false), true)));
    EXPECT_TRUE(db.hasField(kAreaSchema, "mldg", "TITEL"));
    EXPECT_EQ(db.addField(kAreaSchema, "mldg", C("titel", 30)).number(), ErrFileExists);
    auto r = rows("SELECT fname, titel, aktiv FROM area.mldg");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0][1].isNull());
    EXPECT_EQ(r[0][2].toInt(), 1);
    // SELECT * matches columns by position, so SQLite would refuse this insert if addField had
    // changed only the live table.
    ASSERT_OK(db.exec("INSERT INTO area.mldg__del SELECT * FROM area.mldg")); // shadow has the same columns
    auto def = db.tableDef(kAreaSchema, "mldg");
    // Added fields go to the end, so index 3 is aktiv after mldg, fname and titel.
    ASSERT_EQ(def->fields.size(), 4u);
    EXPECT_EQ(def->fields[3].defaultValue, QVariant(true));
}

// as and order are SQL keywords and straße is not plain ASCII, so the statements here pass such
// names through quoteIdent or qualified.
TEST_F(EngineDb, KeywordAndUmlautNamesWork) {
    openArea();
    ASSERT_OK(db.createTable(kAreaSchema,
                             TableDef{"as",
                                      {I("as"), C("straße", 35)},
                                      {tag("as", Collation::Machine, TagKind::Candidate), tag("straße")}}));
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"order", {C("calias", 50), C("ctag", 10)}, {}}));
    ASSERT_OK(db.exec(QString("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                          .arg(qualified(kAreaSchema, "as"), quoteIdent("as"), quoteIdent("straße")),
                      {Value(1), Value("Hauptstraße")}));
    ASSERT_OK(db.exec(QString("INSERT INTO %1 VALUES (?, ?)").arg(qualified(kAreaSchema, "order")),
                      {Value("mitgl"), Value("fname")}));
    EXPECT_EQ(
        db.queryValue(QString("SELECT ctag FROM %1 WHERE calias = ?").arg(qualified(kAreaSchema, "order")),
                      {Value("mitgl")})
            ->toText()
            .toStdString(),
        "fname");
    // Only the two tables created here are listed, with no __del table among them.
    EXPECT_EQ(db.tableNames(kAreaSchema)->join(",").toStdString(), "as,order");
    // A double quote would end a quoted identifier early, so a name containing one is refused.
    EXPECT_EQ(db.createTable(kAreaSchema, TableDef{"bad\"name", {I("x")}, {}}).number(), ErrGeneric);
}

// pack empties the shadow table and keeps the live rows; zap empties both. The shadow rows are
// inserted directly, without deleting anything from the live table.
TEST_F(EngineDb, PackAndZap) {
    openArea();
    ASSERT_OK(
        db.createTable(kAreaSchema, TableDef{"mitglve", {C("mkqnr", 12), C("venr", 4)}, {tag("mkqnr")}}));
    for (int i = 0; i < 3; ++i)
        ASSERT_OK(db.exec("INSERT INTO area.mitglve VALUES (?, '1234')", {Value(QString("KQ%1").arg(i))}));
    ASSERT_OK(db.exec("INSERT INTO area.mitglve__del VALUES ('KQ9', '1234')"));
    ASSERT_OK(db.pack(kAreaSchema, "mitglve"));
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitglve__del")->toInt(), 0);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitglve")->toInt(), 3);
    ASSERT_OK(db.exec("INSERT INTO area.mitglve__del VALUES ('KQ9', '1234')"));
    ASSERT_OK(db.zap(kAreaSchema, "mitglve"));
    // Counts cannot be negative, so a sum of 0 means both tables are empty.
    EXPECT_EQ(
        db.queryValue("SELECT (SELECT count(*) FROM area.mitglve) + (SELECT count(*) FROM area.mitglve__del)")
            ->toInt(),
        0);
    EXPECT_EQ(db.pack(kAreaSchema, "nix").number(), ErrNotFound);
}

TEST_F(EngineDb, PackVacuumsOnlyWhenFreePagesAreWorthIt) {
    openArea();
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"mitglbu", {M("text")}, {}}));
    const QString big(4000, u'x');
    // The lambda returns nothing because a failed ASSERT leaves its function with a bare return;
    // that ends fill, not the whole test. One transaction around the loop saves a commit per row.
    auto fill = [&](int n) {
        Transaction tx(db);
        for (int i = 0; i < n; ++i)
            ASSERT_OK(db.exec("INSERT INTO area.mitglbu__del VALUES (?)", {Value(big)}));
        ASSERT_OK(tx.commit());
    };
    // Twenty rows of 4000 characters make about 80 KB. SQLite keeps the pages of deleted rows in
    // the file, so the free list is above 0 after this pack.
    fill(20); // a few pages: not worth a VACUUM
    ASSERT_OK(db.pack(kAreaSchema, "mitglbu"));
    EXPECT_GT(db.queryValue("PRAGMA area.freelist_count")->toInt(), 0);
    // Two thousand rows make about 8 MB. A VACUUM rewrites the file without free pages, so the
    // count drops to 0.
    fill(2000); // megabytes of free pages: VACUUM
    ASSERT_OK(db.pack(kAreaSchema, "mitglbu"));
    EXPECT_EQ(db.queryValue("PRAGMA area.freelist_count")->toInt(), 0);
}

TEST_F(EngineDb, AttachDetachAndNewContainerWhileAnAreaIsOpen) {
    EXPECT_TRUE(db.hasSchema(kSysSchema));
    // SQLite commits several attached files as one unit only with a rollback journal, not in WAL
    // mode, and the engine's transactions span files.
    EXPECT_EQ(db.queryValue("PRAGMA sys.journal_mode")->toText().toStdString(), "delete");
    EXPECT_EQ(db.queryValue("PRAGMA foreign_keys")->toInt(), 0);
    // Attaching does not create a missing file.
    EXPECT_EQ(db.attachArea(path("mv1.dbc")).number(), ErrFileNotFound);
    openArea("mv1.dbc");
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"ve", {C("venr", 4)}, {tag("venr")}}));
    // A second container is built beside the open one, which stays attached.
    ASSERT_OK(db.createContainer(path("mv2.dbc"), [&](const QString& schema) -> Status {
        // The callback fills the new file under the schema name it is given. That name cannot be
        // the area's, which mv1.dbc still holds. EXPECT is needed here because ASSERT does not
        // compile in a lambda that returns a Status.
        EXPECT_NE(schema, kAreaSchema);
        if (Status s = db.createTable(schema, TableDef{"lvve", {C("venr", 4)}, {tag("venr")}}); !s)
            return s;
        // The view names lvve without a schema, since the file is built under one schema name and
        // read as area later; SQLite looks such a name up in the view's own file.
        return db.createView(schema, ViewDef{"v_lvve",
                                             "SELECT venr FROM lvve",
                                             {{"v_venr", "venr = :v_venr"}},
                                             "venr",
                                             true,
                                             "lvve",
                                             {"venr"},
                                             {}});
    }));
    EXPECT_EQ(db.areaPath(), path("mv1.dbc"));
    EXPECT_TRUE(db.hasTable(kAreaSchema, "ve"));
    EXPECT_EQ(db.createContainer(path("mv2.dbc")).number(), ErrFileExists);
    // Switching areas: the new one has its own catalogue and views; the global files stay.
    ASSERT_OK(db.attachArea(path("mv2.dbc")));
    // attachArea replaced mv1.dbc without a detachArea before it, so names under area now mean
    // mv2.dbc.
    EXPECT_FALSE(db.hasTable(kAreaSchema, "ve"));
    EXPECT_TRUE(db.hasTable(kAreaSchema, "lvve"));
    ASSERT_OK(db.exec("INSERT INTO area.lvve VALUES ('1234')"));
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.v_lvve")->toInt(), 1);
    auto view = db.viewDef(kAreaSchema, "v_lvve");
    ASSERT_OK(view);
    EXPECT_EQ(view->params.at(0).condition.toStdString(), "venr = :v_venr");
    EXPECT_EQ(view->keyFields.at(0).toStdString(), "venr");
    EXPECT_TRUE(view->updatable);
    ASSERT_OK(db.detachArea());
    EXPECT_FALSE(db.hasSchema(kAreaSchema));
    EXPECT_TRUE(db.hasSchema(kSysSchema));
    // A file that is no database is refused and nothing stays attached.
    QFile junk(path("junk.dbc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite accepts an empty file as an empty database, so the file needs content; 5000 times x
    // has no SQLite header. Closing it writes the bytes out before the attach.
    junk.write(QByteArray(5000, 'x'));
    junk.close();
    EXPECT_EQ(db.attachArea(path("junk.dbc")).number(), ErrNotATable);
    EXPECT_FALSE(db.hasSchema(kAreaSchema));
}

TEST_F(EngineDb, TransactionSpansAllFilesAndNests) {
    openArea();
    ASSERT_OK(db.createTable(kMainSchema, TableDef{"user", {I("o_bid")}, {}}));
    ASSERT_OK(db.createTable(kSysSchema, TableDef{"tbl_prot", {C("text", 50)}, {}}));
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"ve", {C("venr", 4)}, {}}));
    // Adds up one table from each of the three files, so a row left behind in any of them shows.
    auto count = [&] {
        return db
            .queryValue("SELECT (SELECT count(*) FROM main.user) + (SELECT count(*) FROM sys.tbl_prot) + "
                        "(SELECT count(*) FROM area.ve)")
            ->toInt();
    };
    {
        Transaction tx(db);
        // A constructor cannot return a status, so begun() tells whether the transaction started.
        ASSERT_OK(tx.begun());
        ASSERT_OK(db.exec("INSERT INTO main.user VALUES (1)"));
        ASSERT_OK(db.exec("INSERT INTO sys.tbl_prot VALUES ('x')"));
        ASSERT_OK(db.exec("INSERT INTO area.ve VALUES ('1234')"));
    } // no commit: all three roll back
    EXPECT_EQ(count(), 0);
    {
        Transaction outer(db);
        ASSERT_OK(db.exec("INSERT INTO area.ve VALUES ('1')"));
        {
            // Its rollback must take back only '2' and leave the '1' written by the outer
            // transaction.
            Transaction inner(db);
            ASSERT_OK(db.exec("INSERT INTO area.ve VALUES ('2')"));
        } // inner rolled back alone
        {
            Transaction inner(db);
            ASSERT_OK(db.exec("INSERT INTO sys.tbl_prot VALUES ('3')"));
            ASSERT_OK(inner.commit());
        }
        EXPECT_EQ(db.detachArea().number(), ErrGeneric); // not inside a transaction
        ASSERT_OK(outer.commit());
    }
    // What remains is '1' in ve and '3' in tbl_prot.
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(db.inTransaction());
}

// A reserved number must lie above those in the live table, those in the shadow table and those
// handed out before. The steps below raise one of these at a time.
TEST_F(EngineDb, AutoIncrementValuesAreReservedOnAppend) {
    openArea();
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"plz", {IAuto("plzid"), C("plz", 5)}, {}}));
    EXPECT_EQ(*db.reserveAutoInc(kAreaSchema, "plz"), 1);
    EXPECT_EQ(*db.reserveAutoInc(kAreaSchema, "plz"), 2); // 1 was never written: a gap
    ASSERT_OK(db.exec("INSERT INTO area.plz (plzid, plz) VALUES (2, '12345')"));
    ASSERT_OK(db.exec("INSERT INTO area.plz (plz) VALUES ('99999')")); // a plain insert continues after 2
    EXPECT_EQ(db.queryValue("SELECT max(plzid) FROM area.plz")->toInt(), 3);
    // A number of a row marked deleted is not handed out again before the pack.
    ASSERT_OK(db.exec("INSERT INTO area.plz__del (plzid, plz) VALUES (10, '1')"));
    EXPECT_EQ(*db.reserveAutoInc(kAreaSchema, "plz"), 11);
    // Raised numbers in the table and rows marked deleted by another instance count as well.
    ASSERT_OK(db.exec("UPDATE area.plz SET plzid = 20 WHERE plzid = 3"));
    // The highest live number is now 20, above the 11 reserved last, so 21 follows.
    EXPECT_EQ(*db.reserveAutoInc(kAreaSchema, "plz"), 21);
    {
        Database other;
        ASSERT_OK(other.open(path("tblglb.db"), path("tblsys.db")));
        // mv9999.dbc has to be the file openArea() opens by default, or the 40 would land in
        // another area. db must look into the file again to see it; counting on from its own last
        // number would give 22.
        ASSERT_OK(other.attachArea(path("mv9999.dbc")));
        ASSERT_OK(other.exec("INSERT INTO area.plz__del (plzid, plz) VALUES (40, '1')"));
    }
    EXPECT_EQ(*db.reserveAutoInc(kAreaSchema, "plz"), 41);
    ASSERT_OK(db.createTable(kAreaSchema, TableDef{"sb", {I("sb")}, {}}));
    // Without an auto field there is no number to reserve, and the call fails.
    EXPECT_FALSE(db.reserveAutoInc(kAreaSchema, "sb").ok());
}

TEST_F(KeyTable, QualifiedKeyExpressionStillUsesTheIndex) {
    // The third argument is the alias put before each field. The self-join needs it, as a bare
    // fname would be ambiguous between m and n.
    const QString key = tagKeySql(def, *def.tag("fname_vnam"), "m").value();
    EXPECT_NE(key.indexOf("\"m\".\"fname\""), -1);
    const QString p = plan(
        QString("SELECT m.mid FROM area.mitgl m JOIN area.mitgl n ON n.mid = m.mid ORDER BY %1").arg(key));
    // SQLite must still recognise the aliased expression as the one the index was built on.
    EXPECT_NE(p.indexOf("INDEX mitgl__fname_vnam"), -1) << p.toStdString();
}

// A double-quoted name that names no column is an error, not a text constant: a misspelt field in
// a condition must not turn into a comparison that holds for every row.
TEST_F(KeyTable, AQuotedUnknownNameIsAnErrorNotAText) {
    // By default SQLite reads an unknown double-quoted name as text. 'fnmae' > '' would then hold
    // for all six rows.
    auto wrong = db.query(QStringLiteral("SELECT count(*) FROM area.mitgl WHERE \"fnmae\" > ''"));
    EXPECT_FALSE(wrong.ok());
    // The same query with the right name works, so it is the name that was refused and not the
    // quotes.
    auto right = db.query(QStringLiteral("SELECT count(*) FROM area.mitgl WHERE \"fname\" > ''"));
    EXPECT_TRUE(right.ok());
}
