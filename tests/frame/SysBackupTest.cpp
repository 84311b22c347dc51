// The system copy at every opening and the repair of a container that cannot be opened.
#include "FrameTest.h"

#include "app/constants.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace app;

namespace {

class SysBackup : public vtest::FrameTest {
protected:
    QString folder() { return path("Daten9999"); }
    QString container() { return folder() + "/mv9999.dbc"; }
    QString copy() { return folder() + "/SysBackup/mv9999.dbc"; }

    // Rows of mitgl in a file, read by an independent reader (which also proves the file is whole).
    QString countIn(const QString& file) {
        QProcess p;
        p.start("sqlite3", {file, "SELECT count(*) FROM mitgl;"});
        if (!p.waitForFinished(10000))
            return "no sqlite3";
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void addMember(const QString& name) {
        sql("INSERT INTO area.mitgl (fname) VALUES (?)", {engine::Value(name)});
    }
    void damage(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(16384, '\x5a'));
    }
};

TEST_F(SysBackup, EveryOpeningCopiesTheFolderFilesButNotItsSubfolders) {
    firstStart();
    addMember("Erster");
    QFile ini(folder() + "/MV.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BackUp]\r\nLastBackUp=2\r\n");
    ini.close();
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(countIn(copy()), "1");
    EXPECT_TRUE(QFileInfo(folder() + "/SysBackup/MV.INI").isFile());
    EXPECT_FALSE(QFileInfo::exists(folder() + "/SysBackup/Listen"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/SysBackup/SysBackup"));
    EXPECT_TRUE(app().m_get_optionen());
    EXPECT_EQ(app()._lastbackup, 2);

    // The next opening refreshes the copy with the current rows.
    addMember("Zweiter");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(countIn(copy()), "2");
    EXPECT_EQ(countIn(container()), "2");
}

TEST_F(SysBackup, DamagedContainerIsRepairedFromTheCopyAndSaysSo) {
    firstStart();
    addMember("Erster");
    ASSERT_EQ(app().openbereich(), DB_OK); // copy holds one member
    app().closedb();
    damage(container());

    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    dialogs.expectMessage(
        "Die Datenbank\n" + container() +
            "\nkonnte nicht geöffnet werden und wurde aus der Systemsicherung wiederhergestellt.",
        "OpenBereich");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(countIn(container()), "1");
    EXPECT_EQ(sqlValue("SELECT fname FROM area.mitgl").toText(), "Erster");
    EXPECT_EQ(countIn(copy()), "1");
}

TEST_F(SysBackup, SoundContainerIsNeverReplacedByTheCopy) {
    firstStart();
    ASSERT_EQ(app().openbereich(), DB_OK); // copy without members
    addMember("Neu");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(sqlValue("SELECT count(*) FROM area.mitgl").toInt(), 1);
}

TEST_F(SysBackup, DamagedContainerNeverOverwritesAGoodCopy) {
    firstStart();
    addMember("Erster");
    ASSERT_EQ(app().openbereich(), DB_OK);
    app().closedb();
    damage(container());
    QFile::remove(copy()); // no copy: the repair fails, the damaged file stays out of SysBackup
    QFile good(folder() + "/SysBackup/mv.ini");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.close();
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    dialogs.expectMessage(container() + " ist nicht vorhanden.", "Fehler");
    EXPECT_EQ(app().openbereich(), CANCEL_PROG);
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

} // namespace
