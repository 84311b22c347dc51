/*
 * Builds the surroundings of an import run and gives the tests the means to change its source,
 * start it and compare the result. SetUp opens a fresh target area and then creates the source
 * database, whose path sourceSql() and importAccess() share through source_. Tests that expect
 * nothing to change alter the source first, take a snapshot(), run the import and compare with a
 * second snapshot. TearDown removes the registered data sources before the base fixture cleans up.
 */
#include "exchange/legacy_fixture.h"

#include "app/procedures.h"
#include "app/user_table.h"
#include "common/ProgramWiring.h"
#include "datastore/gen_mv_dbc.h"
#include "frame/ben_table.h"
#include "frame/password_hash.h"
#include "platform/Odbc.h"

#include <sqlite3.h>

#include <QDir>

namespace xtest {

void LegacyTest::SetUp() {
    AreaTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a machine without the driver
    // gets this one clear message.
    ASSERT_FALSE(odbc.sqliteDriver().isEmpty()) << "SQLite ODBC driver (libsqliteodbc) not installed";
    vtest::wireProgram();
    const QString folder = homeFile(QStringLiteral("Daten%1").arg(kBid));
    ASSERT_TRUE(QDir().mkpath(folder));
    // make_db() reports its success in a dialog, which has to be expected before the call.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_TRUE(datastore::make_db(db(), kBid, folder));
    ASSERT_TRUE(app().opendb(folder, kBid));
    app().aktbereich = kBid;
    app().venr = QStringLiteral("0815");
    if (!app::user_rows::tableExists(db())) {
        ASSERT_TRUE(app::user_rows::create(db()).ok());
    }
    sql("INSERT INTO main.user (o_bid, o_bereich, o_nutzer, o_venr, o_used, o_wkjahr) VALUES (?, 'SV "
        "Mühlbach', "
        "'VE', '0815', 1, 2024)",
        {kBid});
    ASSERT_TRUE(frame::ben_rows::ensure(db()).ok());
    source_ = homeFile(QStringLiteral("Altdaten/DATEN07/data.mdb"));
    ASSERT_EQ(vtest::OdbcConfig::makeDatabase(source_, QStringLiteral("predecessor.sql")), QString());
    // The version the import accepts; the refusal tests change it and put this value back.
    sourceSql("UPDATE tblVersion SET DtaVersion = '02.12.0003'");
}

void LegacyTest::TearDown() {
    // Data sources are registered for the user and not in the test's folder, so they would outlive
    // the test and spoil the next one's checks for their absence.
    for (const char* dsn : {"ZORV_Access", "ZORV_PRG_A20"})
        (void)platform::Odbc::removeUserDataSource(QString::fromLatin1(dsn));
    AreaTest::TearDown();
}

void LegacyTest::sourceSql(const QString& statement) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source_).constData(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free() releases it, and the handle is closed before the
    // ASSERT, which leaves the function on failure.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

QVariant LegacyTest::importAccess(const QVariantMap& values) {
    QVariantMap args{{QStringLiteral("txt_file"), source_},
                     {QStringLiteral("_importtyp"), QStringLiteral("M")},
                     {QStringLiteral("optImpBereich"), 1},
                     {QStringLiteral("optBeitrag"), 0},
                     {QStringLiteral("driver"), odbc.sqliteDriver()}};
    // insert() replaces a key that is already there, so a passed optBeitrag of 1 overrides the 0
    // above.
    for (auto it = values.begin(); it != values.end(); ++it)
        args.insert(it.key(), it.value());
    // The users' password hashes are made with few rounds, to keep the tests short.
    frame::password::ScopedIterations fast(1000);
    return app::Procedures::call(QStringLiteral("ImportFromAccess20"), {args}).value_or(QVariant());
}

QStringList LegacyTest::snapshot() {
    QStringList out;
    auto tables = db().tableNames(engine::kAreaSchema);
    EXPECT_TRUE(tables.ok());
    if (!tables.ok())
        return out;
    // The table name goes before each row, so equal rows of different tables stay apart, and the
    // rowid order makes two snapshots comparable.
    for (const QString& t : *tables)
        for (const QString& r : rows(QStringLiteral("SELECT * FROM area.\"%1\" ORDER BY rowid").arg(t)))
            out << t + u':' + r;
    out << rows(QStringLiteral("SELECT * FROM main.user WHERE o_bid = ?"), {kBid});
    out << rows(QStringLiteral("SELECT * FROM main.ben ORDER BY rowid"));
    // Asked for only if the table exists, because the query would fail in an area without it.
    if (value("SELECT count(*) FROM area.sqlite_master WHERE name = '_remote_views'").toInt() > 0)
        out << rows(QStringLiteral("SELECT name FROM area._remote_views"));
    return out;
}

} // namespace xtest
