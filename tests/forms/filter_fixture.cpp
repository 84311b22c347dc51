/*
 * Builds a throw-away database with five members and two status rows, then runs WHERE conditions
 * against it and gives back the numbers of the members found. The tests compare these lists for a
 * parsed filter and for hand-written SQL. SetUp has to open the database and create the catalogue
 * and tables before the rows go in.
 */
#include "forms/filter_fixture.h"

#include "datastore/area_schema.h"

namespace ftest {

using engine::Value;

void FilterFixture::SetUp() {
    vtest::AppTest::SetUp();
    ASSERT_TRUE(db.open(homeFile("glb.db"), homeFile("sys.db")));
    ASSERT_TRUE(db.ensureCatalogue(engine::kMainSchema));
    for (const char* t : {"mitgl", "status"})
        ASSERT_TRUE(db.createTable(engine::kMainSchema, *datastore::area_table(t)));
    // Rows written past the engine, so that one name keeps trailing blanks.
    const char* rows[] = {
        "INSERT INTO mitgl (mid, fname, vname, geboren, eintritt, status, beitrag, bankeinzug)"
        " VALUES (1, 'Müller', 'Hans', '1980-05-10', '2000-01-01', 1, 500000, 1)",
        "INSERT INTO mitgl (mid, fname, vname, geboren, eintritt, status, beitrag, bankeinzug)"
        " VALUES (2, 'O''Neil', 'Anna', '1990-12-31', '2010-06-01', 2, 125000, 0)",
        "INSERT INTO mitgl (mid, fname, vname, geboren, eintritt, status, beitrag, bankeinzug)"
        " VALUES (3, 'Mahler', 'Anna', '1975-01-20', '', 1, 0, 0)",
        "INSERT INTO mitgl (mid, fname, vname, geboren, eintritt, status, beitrag, bankeinzug)"
        " VALUES (4, 'MÜLLER', 'Otto', '', '1999-03-03', 7, 0, 0)",
        "INSERT INTO mitgl (mid, fname, vname, geboren, eintritt, status, beitrag, bankeinzug)"
        " VALUES (5, 'Maier  ', 'Eva', '2001-05-03', '2020-05-05', 2, 30000, 1)",
        "INSERT INTO status (status, statusbez) VALUES (1, 'aktiv'), (2, 'passiv')",
    };
    for (const char* r : rows)
        ASSERT_TRUE(db.exec(QString::fromUtf8(r))) << r;
}

QList<qlonglong> FilterFixture::mids(const QString& where, const std::vector<Value>& params) {
    // The LEFT JOIN keeps member 4, whose status 7 has no row in the status table, so that
    // conditions on a missing status can find him. The condition stands alone behind WHERE and
    // needs no brackets around an OR.
    auto rows =
        db.query(QStringLiteral("SELECT mitgl.mid FROM mitgl LEFT JOIN status ON mitgl.status = status.status"
                                " WHERE ") +
                     where + QStringLiteral(" ORDER BY mitgl.mid"),
                 params);
    QList<qlonglong> out;
    if (!rows) {
        // ASSERT works only in functions that return void, so a failed query is noted here and an
        // empty list returned.
        ADD_FAILURE() << where.toStdString() << ": " << rows.error().detail.toStdString();
        return out;
    }
    for (const auto& r : rows.value())
        out << r[0].toInt();
    return out;
}

} // namespace ftest
