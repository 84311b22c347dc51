// The shipped field catalogue: every field a pool offers can be named in that pool's conditions,
// with the value type its column has and a lookup the builder knows.
#include "app/app.h"
#include "common/AppTest.h"
#include "datastore/area_schema.h"
#include "datastore/system_tables.h"
#include "forms/filter_text.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"

#include <QSet>
#include <gtest/gtest.h>

namespace ltest {
namespace {

// One catalogue row. shippedRows() fills the members by position, r[0] to r[5] as text and r[6],
// r[7] as flags, so the member order and those indices must change together.
struct Row {
    QString langbez, feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ;
    bool for_list = false, for_adr = false;
};

std::vector<Row> shippedRows() {
    const engine::TableDef* def = datastore::system_table("tblfields");
    EXPECT_NE(def, nullptr);
    // ASSERT_ macros work only in void functions, so this helper records failures with EXPECT_ and
    // returns an empty vector itself instead of going on with a null table definition.
    if (!def)
        return {};
    auto rows = datastore::read_seed_file(*def, VARENO_SHARE_DIR "/tblsys/tblfields.txt");
    EXPECT_TRUE(rows.ok());
    std::vector<Row> out;
    if (!rows)
        return out;
    for (const auto& r : rows.value())
        out.push_back({r[0].toText(), r[1].toText(), r[2].toText(), r[3].toText(), r[4].toText(),
                       r[5].toText(), r[6].toBool(), r[7].toBool()});
    return out;
}

// Upper and lower case count alike. Any letter but C, D, Y and L, and an empty text too, ends up
// as Number.
forms::ValueKind kindOfLetter(const QString& typ) {
    const QString t = typ.toUpper();
    if (t == "C")
        return forms::ValueKind::Text;
    if (t == "D")
        return forms::ValueKind::Date;
    if (t == "Y")
        return forms::ValueKind::Money;
    if (t == "L")
        return forms::ValueKind::Logical;
    return forms::ValueKind::Number;
}

TEST(FieldCatalogue, EveryFieldIsKnownToItsPool) {
    // The lookup names a row may carry in sub_tbl; an empty sub_tbl passes as well. A new lookup
    // in the seed file has to be entered here too.
    const QSet<QString> lookups = {"plz", "ak", "abt", "ve", "sb",       "sk",     "grp",   "fkt",    "org",
                                   "vb",  "li", "eh",  "dz", "v_ligadz", "telbez", "mitgl", "mitglak"};
    const auto rows = shippedRows();
    // An empty result would run the loop zero times and pass, so it ends the test here.
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) {
        const std::string what = (r.langbez + " / " + r.feld_lang).toStdString();
        const auto pool = forms::PoolExpressions::of(r.langbez, datastore::area_table);
        // Fatal, because the pool is dereferenced in the next step and again for
        // parseFilterText().
        ASSERT_TRUE(pool) << what;
        const forms::PoolExpression* e = pool->find(r.feld_kurz);
        ASSERT_NE(e, nullptr) << what << ": " << r.feld_kurz.toStdString();
        EXPECT_EQ(e->kind, kindOfLetter(r.feld_typ)) << what;
        EXPECT_TRUE(r.sub_tbl.isEmpty() || lookups.contains(r.sub_tbl)) << what;
        EXPECT_TRUE(r.for_list || r.for_adr) << what;
        // The main table holds the field; the member pools name mitgl throughout, so a
        // condition always applies there, and the office labels read the office rows.
        const QString table = e->column.section(u'.', 0, 0);
        // The table is the part of the column before its first dot: a column mitgl.fname gives
        // "mitgl". Rows of vfunktionen are the one group whose kurzbez differs from that table
        // name.
        if (r.langbez == "Mitglieder" || r.langbez == "Mitgliedsjahre")
            EXPECT_EQ(r.kurzbez, "mitgl") << what;
        else if (r.kurzbez == "vfunktionen")
            EXPECT_EQ(table, "mitglfkt") << what;
        else
            EXPECT_EQ(r.kurzbez, table) << what;
        // What the builder writes for the field is read back by its pool.
        const QString value = kindOfLetter(r.feld_typ) == forms::ValueKind::Date      ? "01.02.2003"
                              : kindOfLetter(r.feld_typ) == forms::ValueKind::Logical ? "Ja"
                                                                                      : "1";
        // The sample value follows the kind, a date for D, "Ja" for L and "1" for the rest, so
        // that the written condition can be read back by the same pool.
        const auto w =
            forms::writeCondition({r.feld_lang, r.feld_kurz, r.kurzbez, r.sub_tbl, r.feld_typ}, "==", value);
        ASSERT_EQ(w.outcome, forms::WriteOutcome::Written) << what;
        EXPECT_TRUE(forms::parseFilterText(w.text, *pool, 2026).ok()) << what << ": " << w.text.toStdString();
    }
}

TEST(FieldCatalogue, OffersTheListAndAddressPools) {
    // The sets fold the many rows of a pool into one name. They are compared for equality, so an
    // extra pool fails the test just like a missing one.
    QSet<QString> listPools, addressPools;
    for (const Row& r : shippedRows()) {
        if (r.for_list)
            listPools << r.langbez;
        if (r.for_adr)
            addressPools << r.langbez;
    }
    EXPECT_EQ(listPools, (QSet<QString>{"Mitglieder", "Funktionsträger", "Wettkampfdaten", "Ligaschützen",
                                        "Mitgliedschaften", "Mitgliederehrungen", "Startberechtigungen",
                                        "Mitgliedsjahre"}));
    EXPECT_EQ(addressPools, (QSet<QString>{"Mitglieder", "Funktionsträger", "Adressen", "Verbände"}));
}

class FieldCatalogueStart : public vtest::AppTest {};

TEST_F(FieldCatalogueStart, TheWorkingFolderSeedsFillTheCatalogue) {
    platform::AppPaths paths(QStringLiteral(VARENO_SHARE_DIR), home());
    // The order counts: the folder is set up first, then the application opens on it, and only
    // then are the system tables filled from the folder's tblsys.
    ASSERT_TRUE(platform::WorkingFolder::ensure(paths).ok);
    app::App a(paths);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(datastore::ensure_system_tables(a.db(), paths.tblsys()).ok());
    auto n = a.db().queryValue("SELECT count(*) FROM sys.tblfields WHERE langbez = ? AND for_list = 1",
                               {engine::Value("Mitglieder")});
    ASSERT_TRUE(n.ok());
    // The same number of fields that the wizard's builder holds for "Mitglieder" in
    // PoolAndTypeChoicesResetFilterSortAndTitle; a change to the seed rows of this pool touches
    // both tests.
    EXPECT_EQ(n.value().toInt(), 24);
}

} // namespace
} // namespace ltest
