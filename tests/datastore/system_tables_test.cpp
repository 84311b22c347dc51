// Seeded system tables: the shipped list loads in order, a newer seed version replaces the rows,
// other tables of the system file stay, a faulty seed file changes nothing.
#include "datastore/system_tables.h"

#include "common/AppTest.h"
#include "engine/Database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace datastore;

namespace {

class SystemTables : public vtest::AppTest {
protected:
    // Opens just the global and the system file. No area container is attached, as these tests
    // read and write only `sys`.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(db.open(homeFile("tblglb.db"), homeFile("tblsys.db")).ok());
        seeds = homeFile("seeds");
        QDir().mkpath(seeds);
    }
    // WriteOnly truncates, so a second call replaces the file. The QFile closes on return, which
    // puts the content on disk before the seeding reads it.
    void write(const QString& name, const QByteArray& content) {
        QFile f(seeds + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Sorted by rowid, so the answer shows the order in which the rows were inserted.
    QStringList names() {
        QStringList out;
        auto rows = db.query("SELECT tblname FROM sys.mvtbls ORDER BY rowid");
        EXPECT_TRUE(rows.ok());
        if (rows)
            for (const auto& r : *rows)
                out << r[0].toText();
        return out;
    }
    engine::Database db;
    QString seeds;
};

// The size is pinned to the shipped list: adding or removing a table there means changing 52 here.
TEST_F(SystemTables, TheShippedListLoadsInOrder) {
    ASSERT_TRUE(ensure_system_tables(db, VARENO_SHARE_DIR "/tblsys").ok());
    const QStringList n = names();
    EXPECT_EQ(n.size(), 52);
    EXPECT_EQ(n.first(), "wkmeldg");
    EXPECT_FALSE(n.contains("mitglbh"));
}

TEST_F(SystemTables, ANewerSeedVersionReplacesTheRowsAndKeepsOtherTables) {
    // The first seed has a comment line in VERSION and CRLF line ends in the list; the later ones
    // use bare line feeds without a comment. Both forms must load.
    write("VERSION", "# Saat\n1\n");
    write("mvtbls.txt", "tblname\r\nmitgl\r\nmitglve\r\n");
    ASSERT_TRUE(ensure_system_tables(db, seeds).ok());
    // This table has no seed file, so replacing the list must not touch it.
    ASSERT_TRUE(db.exec("CREATE TABLE sys.tbl_prot (txt TEXT)").ok());
    ASSERT_TRUE(db.exec("INSERT INTO sys.tbl_prot VALUES ('Protokoll')").ok());
    EXPECT_EQ(names(), (QStringList{"mitgl", "mitglve"}));

    // The list differs now but VERSION still says 1: the version decides about reloading, not the
    // content.
    write("mvtbls.txt", "tblname\nve\n");
    ASSERT_TRUE(ensure_system_tables(db, seeds).ok());
    EXPECT_EQ(names(), (QStringList{"mitgl", "mitglve"})) << "same version: rows stay";

    // Going from 1 to 2 replaces the rows: the answer is `ve` alone, not `ve` appended to the two
    // old names.
    write("VERSION", "2\n");
    ASSERT_TRUE(ensure_system_tables(db, seeds).ok());
    EXPECT_EQ(names(), QStringList{"ve"});
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM sys.tbl_prot")->toInt(), 1);
}

TEST_F(SystemTables, AFaultySeedFileChangesNothing) {
    write("VERSION", "1\n");
    write("mvtbls.txt", "tblname\nmitgl\n");
    ASSERT_TRUE(ensure_system_tables(db, seeds).ok());
    write("VERSION", "2\n");
    // Version 2 makes the seeding try this file, whose header names an unknown column. The error
    // must name that column, and the row of version 1 must survive the failed attempt.
    write("mvtbls.txt", "tblname;gibtsnicht\nve;x\n");
    const engine::Status s = ensure_system_tables(db, seeds);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().message.contains("gibtsnicht")) << s.error().message.toStdString();
    EXPECT_EQ(names(), QStringList{"mitgl"});
}

} // namespace
