/*
 * Seeds the club area for the ranking and list tests and writes their rows straight into the
 * tables, without going through a form. member() has to run before add(), because add() looks the
 * name up in area.mitgl. add() then writes a pair of rows, one in area.wkmeldg and one in
 * area.wkausw, whose keys share the prefix mkqnr + dz. placeRows() reads the places back from the
 * second table.
 */
#include "competitions/ergebnis_fixture.h"

#include "common/ProgramWiring.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Money.h"

namespace ctest {

using engine::Value;

void ErgebnisTest::SetUp() {
    AreaTest::SetUp();
    vtest::wireProgram();
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('1.20', 'Luftpistole'), ('6.10', 'Recurvebogen')");
    // Women's class 30 beside the men's one: two rows of one code and bow flag.
    sql("INSERT INTO area.ak (ak, akbez, akgesch, akgrp, akbogen, akprim) VALUES "
        "('30', 'Damenklasse', 'W', '0', '0', '3000W')");
}

QString ErgebnisTest::member(int nn, const QString& fname, const QString& vname) {
    // Pads to two digits: 5 gives KQ0000000005 and 10 gives KQ0000000010. A three-digit nn would
    // make the number one character longer.
    const QString mkqnr = QStringLiteral("KQ00000000%1").arg(nn, 2, 10, QLatin1Char('0'));
    sql("INSERT INTO area.mitgl (mkqnr, mnr, fname, vname, nation, geschlecht, geboren) VALUES "
        "(?, ?, ?, ?, 'D', 'M', '1985-01-01')",
        {Value(mkqnr), Value(QString::number(nn)), Value(fname), Value(vname)});
    return mkqnr;
}

// Returns nothing, as the ASSERT macros need. A failed one leaves add() but not the calling test,
// which runs on with the row missing.
void ErgebnisTest::add(const Start& s) {
    // For member 10 with "1.10" and "3000M" the class code is "30", the entry's key
    // "KQ00000000101.10" and the evaluation row's key "KQ00000000101.1030".
    const QString ak = s.akprim.left(2);
    const QString dz = s.dz;
    const QString mldgid = s.mkqnr + dz;
    auto name =
        db().query(QStringLiteral("SELECT fname, vname FROM area.mitgl WHERE mkqnr = ?"), {Value(s.mkqnr)});
    ASSERT_TRUE(name.ok() && !name->empty()) << s.mkqnr.toStdString();
    auto entries = engine::Cursor::openTable(db(), engine::kAreaSchema, QStringLiteral("wkmeldg"));
    ASSERT_TRUE(entries.ok());
    const bool inTeam = s.team > 0;
    ASSERT_TRUE((*entries)
                    ->appendRow({{"mldgid", mldgid},
                                 {"mkqnr", s.mkqnr},
                                 {"mldg_wkj", QStringLiteral("2024")},
                                 {"fname", (*name)[0][0]},
                                 {"vname", (*name)[0][1]},
                                 {"mldg_valid", s.valid},
                                 {"dz_mldg", dz},
                                 {"dzak_mldg", dz + ak},
                                 {"ak_mldg", ak},
                                 {"dzak_wa_e", s.akprim},
                                 {"st_venr", QStringLiteral("1234")},
                                 {"man_mldg", inTeam},
                                 {"man_nr", s.team},
                                 {"man_chk", s.teamReported},
                                 {"wkbid", s.wkbid},
                                 {"erge_mldg", s.result},
                                 {"ergs_mldg", s.result},
                                 {"ergm_mldg", inTeam ? s.teamResult : 0},
                                 {"dzak_st_m", s.teamClass},
                                 {"wkstand", QStringLiteral("D")}})
                    .ok());
    auto rows = engine::Cursor::openTable(db(), engine::kAreaSchema, QStringLiteral("wkausw"));
    ASSERT_TRUE(rows.ok());
    // ergebnis_e is left out on purpose of the pairing: the individual result stands in the entry
    // alone until an evaluation carries it over. The team result is money, so 840 is stored as
    // 8400000, and both places start at 0, meaning unplaced.
    ASSERT_TRUE((*rows)
                    ->appendRow({{"auswid", mldgid + ak},
                                 {"mkqnr", s.mkqnr},
                                 {"venr", QStringLiteral("1234")},
                                 {"wkjahr", QStringLiteral("2024")},
                                 {"dz", dz},
                                 {"ak", ak},
                                 {"dzak_e", dz + ak},
                                 {"man_nr", s.team},
                                 {"dzak_m", inTeam ? s.teamClass : QString()},
                                 {"ergebnis_m", engine::Money::fromWhole(inTeam ? s.teamResult : 0)},
                                 {"platz_e", 0},
                                 {"platz_m", 0}})
                    .ok());
}

QStringList ErgebnisTest::placeRows() {
    return rows(QStringLiteral("SELECT auswid, platz_e, platz_m FROM area.wkausw ORDER BY auswid"));
}

} // namespace ctest
