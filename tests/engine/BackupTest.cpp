// Copies of open database files through the backup API, their check, and copies of closed files.
#include "engine/Backup.h"
#include "EngineFixture.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using engine::Value;

namespace {

class BackupTest : public EngineDb {
protected:
    void SetUp() override {
        EngineDb::SetUp();
        openArea();
        ASSERT_OK(db.exec("CREATE TABLE area.t(id INTEGER PRIMARY KEY, name TEXT)"));
        ASSERT_OK(db.exec("CREATE INDEX area.t__name ON t(name COLLATE UNIQWT)"));
        ASSERT_OK(db.exec("INSERT INTO area.t(name) VALUES ('Müller'), ('Schäfer')"));
        ASSERT_OK(db.exec("CREATE TABLE sys.s(v TEXT)"));
        ASSERT_OK(db.exec("INSERT INTO sys.s VALUES ('system')"));
    }

    // Rows of a copy, read over a connection of its own.
    QStringList names(const QString& file, const QString& sql) {
        engine::Database other;
        EXPECT_OK(other.open(path("other_glb.db"), path("other_sys.db")));
        EXPECT_OK(other.attachFile(file, "copy"));
        QStringList out;
        for (const auto& row : rowsOn(other, sql))
            out << row[0].toText();
        return out;
    }
    static std::vector<engine::Row> rowsOn(engine::Database& on, const QString& sql) {
        auto r = on.query(sql);
        EXPECT_TRUE(r.ok()) << describe(r);
        return r.ok() ? r.value() : std::vector<engine::Row>{};
    }
};

TEST_F(BackupTest, CopiesEachSchemaOfTheOpenConnection) {
    ASSERT_OK(engine::backupSchema(db, "area", path("copy.dbc")));
    ASSERT_OK(engine::backupSchema(db, "sys", path("copy_sys.db")));
    EXPECT_OK(engine::verifyDatabaseFile(path("copy.dbc")));
    EXPECT_EQ(names(path("copy.dbc"), "SELECT name FROM copy.t ORDER BY id"),
              (QStringList{"Müller", "Schäfer"}));
    EXPECT_EQ(names(path("copy_sys.db"), "SELECT v FROM copy.s"), QStringList{"system"});
    EXPECT_FALSE(QFileInfo::exists(path("copy.dbc.part")));
}

TEST_F(BackupTest, RefusesWhileTheConnectionHoldsATransaction) {
    ASSERT_OK(db.exec("BEGIN"));
    ASSERT_OK(db.exec("INSERT INTO area.t(name) VALUES ('ungespeichert')"));
    EXPECT_EQ(engine::backupSchema(db, "area", path("copy.dbc")).number(), engine::ErrFileInUse);
    EXPECT_FALSE(QFileInfo::exists(path("copy.dbc")));
    ASSERT_OK(db.exec("ROLLBACK"));
}

TEST_F(BackupTest, CopiesWhileAnotherConnectionHoldsTheFileOpen) {
    // A second program instance reading the area (shared lock) does not stop the copy.
    engine::Database other;
    ASSERT_OK(other.open(path("o_glb.db"), path("o_sys.db")));
    ASSERT_OK(other.attachArea(path("mv9999.dbc")));
    ASSERT_OK(other.exec("BEGIN"));
    ASSERT_EQ(rowsOn(other, "SELECT count(*) FROM area.t")[0][0].toInt(), 2);
    ASSERT_OK(engine::backupSchema(db, "area", path("copy.dbc")));
    ASSERT_OK(other.exec("COMMIT"));
    EXPECT_EQ(names(path("copy.dbc"), "SELECT name FROM copy.t ORDER BY id").size(), 2);
}

TEST_F(BackupTest, ACopyHoldsWhatIsCommittedAndWaitsForAWriterThatIsCommitting) {
    engine::Database other;
    ASSERT_OK(other.open(path("o_glb.db"), path("o_sys.db")));
    ASSERT_OK(other.attachArea(path("mv9999.dbc")));
    // A writer with rows not yet committed: both kinds of copy take the committed state.
    ASSERT_OK(other.exec("BEGIN IMMEDIATE"));
    ASSERT_OK(other.exec("INSERT INTO area.t(name) VALUES ('ungespeichert')"));
    ASSERT_OK(engine::backupSchema(db, "area", path("copy.dbc")));
    ASSERT_OK(engine::copyDatabaseFile(path("mv9999.dbc"), path("closed.dbc"), 200));
    for (const char* copy : {"copy.dbc", "closed.dbc"}) {
        EXPECT_OK(engine::verifyDatabaseFile(path(copy)));
        EXPECT_EQ(names(path(copy), "SELECT name FROM copy.t ORDER BY id"),
                  (QStringList{"Müller", "Schäfer"}))
            << copy;
    }
    // The copies let go of the file: the writer commits at once.
    ASSERT_OK(other.exec("COMMIT"));

    // A writer that holds the file for its commit is waited for, then the copy gives up as busy
    // and leaves nothing behind.
    ASSERT_OK(other.exec("BEGIN EXCLUSIVE"));
    ASSERT_OK(other.exec("INSERT INTO area.t(name) VALUES ('halb')"));
    EXPECT_EQ(engine::copyDatabaseFile(path("mv9999.dbc"), path("busy.dbc"), 200).number(),
              engine::ErrFileInUse);
    EXPECT_FALSE(QFileInfo::exists(path("busy.dbc")));
    EXPECT_FALSE(QFileInfo::exists(path("busy.dbc.part")));
    ASSERT_OK(other.exec("COMMIT"));
    ASSERT_OK(engine::copyDatabaseFile(path("mv9999.dbc"), path("busy.dbc"), 200));
    EXPECT_EQ(names(path("busy.dbc"), "SELECT name FROM copy.t ORDER BY id").size(), 4);
}

TEST_F(BackupTest, ReplacesAnExistingTargetAndLeavesNoPartOnFailure) {
    QFile old(path("copy.dbc"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup, not a database");
    old.close();
    ASSERT_OK(engine::backupSchema(db, "area", path("copy.dbc")));
    EXPECT_OK(engine::verifyDatabaseFile(path("copy.dbc")));

    // An unknown schema and a target folder that does not exist both fail without a trace.
    EXPECT_EQ(engine::backupSchema(db, "nosuch", path("x.dbc")).number(), engine::ErrNotFound);
    EXPECT_FALSE(engine::backupSchema(db, "area", path("missing/x.dbc")).ok());
    EXPECT_FALSE(QFileInfo::exists(path("x.dbc")));
    EXPECT_FALSE(QFileInfo::exists(path("missing/x.dbc.part")));
}

TEST_F(BackupTest, CopiesAClosedFileAndPutsItBack) {
    ASSERT_OK(engine::backupSchema(db, "area", path("saved.dbc")));
    ASSERT_OK(db.exec("DELETE FROM area.t"));
    db.close();

    ASSERT_OK(engine::copyDatabaseFile(path("saved.dbc"), path("mv9999.dbc")));
    ASSERT_OK(db.open(path("tblglb.db"), path("tblsys.db")));
    ASSERT_OK(db.attachArea(path("mv9999.dbc")));
    EXPECT_EQ(rows("SELECT count(*) FROM area.t")[0][0].toInt(), 2);
    EXPECT_EQ(engine::copyDatabaseFile(path("none.dbc"), path("y.dbc")).number(), engine::ErrFileNotFound);
}

TEST_F(BackupTest, VerifyRejectsMissingForeignAndDamagedFiles) {
    EXPECT_EQ(engine::verifyDatabaseFile(path("none.dbc")).number(), engine::ErrFileNotFound);

    QFile text(path("text.dbc"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    EXPECT_EQ(engine::verifyDatabaseFile(path("text.dbc")).number(), engine::ErrNotATable);

    // A copy cut short after its first page has a valid header but lost its table pages.
    ASSERT_OK(db.exec("CREATE TABLE area.big(v TEXT)"));
    for (int i = 0; i < 50; ++i)
        ASSERT_OK(db.exec("INSERT INTO area.big VALUES (?)", {Value(QString(400, QChar(u'a' + i % 26)))}));
    ASSERT_OK(engine::backupSchema(db, "area", path("cut.dbc")));
    QFile cut(path("cut.dbc"));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    const qint64 size = cut.size();
    cut.seek(size / 2);
    cut.write(QByteArray(int(size / 2), '\xff'));
    cut.close();
    EXPECT_FALSE(engine::verifyDatabaseFile(path("cut.dbc")).ok());
}

} // namespace
