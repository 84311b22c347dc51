/*
 * Builds the state the exchange tests start from and reads it back as text. SetUp fixes the area's
 * parameters, lets the base class open the area, then adds system tables, program wiring and the
 * user row, in that order. snapshot and filesBelow turn the database and a folder into ordered
 * string lists, so two states compare with one EXPECT_EQ.
 */
#include "exchange/exchange_fixture.h"

#include "app/user_table.h"
#include "common/ProgramWiring.h"
#include "datastore/area_schema.h"
#include "datastore/system_tables.h"
#include "engine/Sql.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace xtest {

void ExchangeTest::SetUp() {
    area.venr = QStringLiteral("9999");
    area.seeded = false;
    AreaTest::SetUp();
    // A fatal failure in the base returns from the base's function alone, so this one has to stop
    // by itself.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
    vtest::wireProgram();
    if (!app::user_rows::tableExists(db())) {
        ASSERT_TRUE(app::user_rows::create(db()).ok());
    }
    // The area's row, as the program adds a new area: the open one, both number options on.
    app::Bereich b;
    b.o_bid = app().aktbereich;
    b.o_bereich = QStringLiteral("Testverein");
    b.o_nutzer = area.kind;
    b.o_venr = area.venr;
    b.o_datendir = QFileInfo(app().aktdb).absolutePath();
    b.o_kqnr = 1;
    b.o_kqdat = 1;
    b.o_arch = area.larchivflag;
    b.o_used = 1;
    b.o_wkjahr = area.nwkjahr;
    b.o_archverz = app().carchivfolder;
    ASSERT_TRUE(app::user_rows::append(db(), b).ok());
    // The running program holds its own copies of these options; they must match the row.
    app()._o_kqnr = b.o_kqnr;
    app()._o_kqdat = b.o_kqdat;
    app()._anzahlbackup = b.o_anzbak;
}

QStringList ExchangeTest::snapshot() {
    QStringList out;
    for (const engine::TableDef& t : datastore::area_tables())
        for (const QString& r : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                         .arg(engine::qualified(engine::kAreaSchema, t.name))))
            out << t.name + u':' + r;
    out << rows(QStringLiteral("SELECT * FROM main.\"user\" ORDER BY rowid"));
    // The counters belong to the state too: an undone insert must not leave them advanced.
    out << rows(QStringLiteral("SELECT name, seq FROM area.sqlite_sequence ORDER BY name"));
    return out;
}

QStringList ExchangeTest::filesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two listings comparable.
    out.sort();
    return out;
}

} // namespace xtest
