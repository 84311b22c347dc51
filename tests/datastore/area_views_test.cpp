// The nine views of a new area database: they exist, join and filter as the shorter-operand rules
// say, and their parameters are bound values.
#include "common/AppTest.h"
#include "datastore/gen_mv_dbc.h"
#include "engine/Database.h"

#include <gtest/gtest.h>

using namespace datastore;
using engine::Value;

namespace {

class AreaViews : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        ASSERT_TRUE(db.open(homeFile("tblglb.db"), homeFile("tblsys.db")).ok());
        dialogs.expectMessage("Datenbank erfolgreich angelegt.", "Mitgliderverwaltung");
        ASSERT_TRUE(make_db(db, 7, homeFile("Daten7")));
        ASSERT_TRUE(db.attachArea(homeFile("Daten7/mv7.dbc")).ok());
    }
    void TearDown() override {
        db.close();
        vtest::AppTest::TearDown();
    }
    void exec(const QString& sql, const std::vector<Value>& params = {}) {
        const engine::Status st = db.exec(sql, params);
        ASSERT_TRUE(st.ok()) << st.error().detail.toStdString();
    }
    // The rows of a view as its opener sees them: parameter conditions added, values bound.
    QStringList rows(const QString& view, const QString& column, const std::vector<Value>& params = {}) {
        const engine::ViewDef* def = area_view(view);
        EXPECT_NE(def, nullptr);
        QString sql = QStringLiteral("SELECT %1 FROM area.%2").arg(column, view);
        QStringList conditions;
        for (const auto& p : def->params)
            conditions << '(' + p.condition + ')';
        if (!conditions.isEmpty())
            sql += " WHERE " + conditions.join(" AND ");
        if (!def->orderBy.isEmpty())
            sql += " ORDER BY " + def->orderBy;
        auto r = db.query(sql, params);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().detail.toStdString());
        QStringList out;
        if (r.ok())
            for (const auto& row : *r)
                out << (row[0].isNull() ? QStringLiteral("<null>") : row[0].toText());
        return out;
    }

    engine::Database db;
};

TEST_F(AreaViews, AllNineExistAsRealViews) {
    for (const char* name : {"vmitglve", "vmitgleh", "vdtaus_prot", "vfunktionen", "v_wkmitgl", "v_wbk_eintr",
                             "v_vevorstand", "v_wbk_ve", "v_ligadz"})
        EXPECT_TRUE(db.hasView("area", name)) << name;
}

TEST_F(AreaViews, ClubTextsFollowTheShortNameRules) {
    exec("INSERT INTO area.lvve(venr, kurzbez1, kurzbez2) VALUES ('1001', NULL, '  Schützen Nord'),"
         " ('1002', '', 'SV Süd'), ('1003', 'SG', 'Tell')");
    exec("INSERT INTO area.mitglve(mkqnr, venr) VALUES ('KQ1', '1001'), ('KQ2', '1002'), ('KQ3', '1003'),"
         " ('KQ4', '9999')");
    exec("INSERT INTO area.fkt(fkt, bez) VALUES (10, 'Vorsitzender')");
    exec("INSERT INTO area.mitglfkt(venr, fkt, mkqnr) VALUES ('1001', 10, 'KQ1'), ('1002', 10, 'KQ2'),"
         " ('1003', 10, 'KQ3'), ('9999', 10, 'KQ4')");

    // A membership or office of a club missing from lvve is left out.
    EXPECT_EQ(rows("vmitglve", "verein"),
              (QStringList{"1001 - Schützen Nord", "1002 -  SV Süd", "1003 - SG Tell"}));
    EXPECT_EQ(rows("vfunktionen", "verein"), (QStringList{"<null>", "SV Süd", "SG Tell"}));
}

TEST_F(AreaViews, BoardOfOneClubComparesAsFarAsTheParameterReaches) {
    exec("INSERT INTO area.fkt(fkt, bez) VALUES (20, 'Kassierer'), (10, 'Vorsitzender')");
    exec("INSERT INTO area.mitgl(mkqnr, fname, vname) VALUES ('KQ1', 'Müller', 'Jürgen'),"
         " ('KQ2', 'Bauer', 'Anna'), ('KQ3', 'Zöller', 'Eva')");
    exec("INSERT INTO area.mitglfkt(venr, fkt, mkqnr) VALUES ('1001', 20, 'KQ2'), ('1001', 10, 'KQ1'),"
         " ('1002', 10, 'KQ3'), ('1001', 30, 'KQ1'), ('1001', 10, 'KQ9')");

    // Ordered by office code; an office missing from fkt or a member missing from mitgl is left out.
    EXPECT_EQ(rows("v_vevorstand", "fname", {Value("1001")}), (QStringList{"Müller", "Bauer"}));
    EXPECT_EQ(rows("v_vevorstand", "fname", {Value("")}).size(), 3);
    EXPECT_TRUE(rows("v_vevorstand", "fname", {Value("1003")}).isEmpty());
    // A value holding SQL text is only a value.
    EXPECT_TRUE(rows("v_vevorstand", "fname", {Value("' OR 1=1 --")}).isEmpty());
}

TEST_F(AreaViews, FirearmCardsOfAClubMatchTheOwnerKeyOnTheClubNumbersWidth) {
    exec("INSERT INTO area.lvve(venr, kurzbez1, kurzbez2) VALUES ('1001', 'SG', 'Tell'), ('12', 'X', 'Y')");
    exec("INSERT INTO area.wbk(wbknr, mkqnr_venr) VALUES ('W-1', '1001'), ('W-2', 'KQ0000000001'),"
         " ('W-3', '12')");
    EXPECT_EQ(rows("v_wbk_ve", "wbknr", {Value("1001")}), QStringList{"W-1"});
    // "12" in the 12-character owner key is "12" followed by blanks: it is not club "1234".
    EXPECT_TRUE(rows("v_wbk_ve", "wbknr", {Value("1234")}).isEmpty());
    EXPECT_EQ(rows("v_wbk_ve", "wbknr", {Value("12")}), QStringList{"W-3"});
}

TEST_F(AreaViews, PassHoldersNeedAHomeClubAndDebitsNeedTheirBank) {
    exec(
        "INSERT INTO area.mitgl(mkqnr, fname, vname) VALUES ('KQ1', 'Österreich', 'A'), ('KQ2', 'Adam', 'B'),"
        " ('KQ3', 'Ärmel', 'C')");
    exec("INSERT INTO area.mitglwk(mkqnr, wkpass) VALUES ('KQ1', 1), ('KQ2', 1), ('KQ3', 1)");
    exec("INSERT INTO area.mitglve(mkqnr, venr, stve) VALUES ('KQ1', '1001', 1), ('KQ1', '1002', 1),"
         " ('KQ2', '1001', 1), ('KQ3', '1001', 0)");
    // Twice for two home clubs; not at all without one; names in German order.
    EXPECT_EQ(rows("v_wkmitgl", "fname"), (QStringList{"Adam", "Österreich", "Österreich"}));

    exec("INSERT INTO area.a_satz(a_empf) VALUES ('Lauf 1'), ('Lauf 2')");
    exec("INSERT INTO area.blz(blz, bank) VALUES ('10020030', 'Sparkasse')");
    exec("INSERT INTO area.c_satz(a_id, c_blz_za, c_name_za) VALUES (1, '10020030', 'Müller'),"
         " (1, '99999999', 'Ohne Bank')");
    EXPECT_EQ(rows("vdtaus_prot", "c_name_za", {Value(1)}), QStringList{"Müller"});
    EXPECT_TRUE(rows("vdtaus_prot", "c_name_za", {Value(2)}).isEmpty());
}

} // namespace
