// The system copy at every opening and the repair of a container that cannot be opened.
#include "FrameTest.h"

#include "app/constants.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <vector>

using namespace app;

namespace {

class SysBackup : public vtest::FrameTest {
protected:
    QString folder() { return path("Daten9999"); }
    QString container() { return folder() + "/mv9999.dbc"; }
    QString copy() { return folder() + "/SysBackup/mv9999.dbc"; }

    // Rows of mitgl in a file, read by an independent reader (which also proves the file is whole).
    QString countIn(const QString& file, const QString& table = "mitgl") {
        QProcess p;
        p.start("sqlite3", {file, "SELECT count(*) FROM " + table + ";"});
        if (!p.waitForFinished(10000))
            return "no sqlite3";
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void addMember(const QString& name) {
        sql("INSERT INTO area.mitgl (fname) VALUES (?)", {engine::Value(name)});
    }
    // A fresh working folder for the next case of a table.
    void startOver() {
        TearDown();
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        SetUp();
    }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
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

// One area with a member in its system copy and a second one only in the container. Each way the
// container can be damaged meets each state of the copy: only a copy that passes the check replaces
// the container, whose damaged file is kept aside; otherwise both stay exactly as they were.
TEST_F(SysBackup, ADamagedContainerIsReplacedOnlyByASoundCopyAndIsKeptAside) {
    enum class Copy { Sound, Damaged, Empty, Missing };
    struct Damage {
        const char* name;
        std::function<void(const QString&)> apply;
    };
    const std::vector<Damage> damages = {
        {"emptied", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, 0)); }},
        {"truncated", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, QFileInfo(f).size() / 2)); }},
        {"header damaged",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(QByteArray(100, '\x5a'));
         }},
    };
    const std::vector<std::pair<const char*, Copy>> copies = {{"sound copy", Copy::Sound},
                                                              {"damaged copy", Copy::Damaged},
                                                              {"emptied copy", Copy::Empty},
                                                              {"no copy", Copy::Missing}};
    const QString aside = container() + ".defekt-" + QDate::currentDate().toString("yyyyMMdd");
    for (const Damage& damage : damages) {
        for (const auto& [copyName, copyState] : copies) {
            SCOPED_TRACE(std::string(damage.name) + ", " + copyName);
            startOver();
            firstStart();
            addMember("Erster");
            ASSERT_EQ(app().openbereich(), DB_OK); // the copy holds "Erster"
            addMember("Zweiter");                  // only in the container
            app().closedb();
            damage.apply(container());
            if (copyState == Copy::Damaged)
                damages[2].apply(copy());
            if (copyState == Copy::Empty)
                damages[0].apply(copy());
            if (copyState == Copy::Missing) {
                ASSERT_TRUE(QFile::remove(copy()));
            }
            const QByteArray damagedBytes = bytes(container());
            const QByteArray copyBytes = bytes(copy());
            const QStringList copyFolder = QDir(folder() + "/SysBackup").entryList(QDir::Files);

            dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
            if (copyState == Copy::Sound) {
                dialogs.expectMessage("Die Datenbank\n" + container() +
                                          "\nkonnte nicht geöffnet werden und wurde aus der Systemsicherung "
                                          "wiederhergestellt.\nDie beschädigte Datei ist als\n" +
                                          aside + "\naufbewahrt.",
                                      "OpenBereich");
                ASSERT_EQ(app().openbereich(), DB_OK);
                EXPECT_EQ(sqlValue("SELECT group_concat(fname) FROM area.mitgl").toText(), "Erster");
                EXPECT_EQ(bytes(aside), damagedBytes) << "the damaged file is kept as it was";
                EXPECT_EQ(countIn(copy()), "1");
            } else {
                dialogs.expectMessage(
                    "Die Datenbank\n" + container() +
                        "\nist beschädigt und wurde nicht ersetzt, weil die Systemsicherung "
                        "keine fehlerfreie Kopie enthält.\nDie Datei bleibt unverändert.",
                    "Fehler");
                EXPECT_EQ(app().openbereich(), CANCEL_PROG);
                EXPECT_FALSE(db().areaAttached());
                EXPECT_EQ(bytes(container()), damagedBytes) << "the container stays as it was";
                EXPECT_EQ(bytes(copy()), copyBytes) << "and so does the copy";
                EXPECT_EQ(QDir(folder() + "/SysBackup").entryList(QDir::Files), copyFolder)
                    << "no copy of the damaged file is left beside it";
                EXPECT_FALSE(QFileInfo::exists(aside));
            }
            dialogs.verifyAllConsumed();
        }
    }
}

// A copy is refreshed only from a container that passes the check whole; a container that lost a
// table (the reorganisation makes it again, empty) leaves the last complete copy in place, and the
// member clean-up of the next starts keeps the members.
TEST_F(SysBackup, ALostTableKeepsTheMembersAndTheLastCompleteCopy) {
    firstStart();
    for (const char* k : {"KQ0000000001", "KQ0000000002"}) {
        sql("INSERT INTO area.mitgl (mkqnr, fname) VALUES (?, 'Name')", {engine::Value(k)});
        sql("INSERT INTO area.mitglve (mkqnr, venr) VALUES (?, '9999')", {engine::Value(k)});
    }
    ASSERT_EQ(app().openbereich(), DB_OK);
    ASSERT_EQ(countIn(copy(), "mitglve"), "2");
    sql("DROP TABLE area.mitglve");
    sql("DROP TABLE area.mitglve__del");
    sql("DELETE FROM area._fields WHERE tbl = 'mitglve'");
    sql("DELETE FROM area._tags WHERE tbl = 'mitglve'");

    dialogs.expectMessage("", "Datenbank öffnen/prüfen").textContaining("Tabelle wird angelegt.");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(sqlValue("SELECT count(*) FROM area.mitgl").toInt(), 2);
    EXPECT_EQ(sqlValue("SELECT count(*) FROM area.mitglve").toInt(), 0);
    EXPECT_EQ(countIn(copy(), "mitglve"), "2") << "the copy from before the loss stays";

    // The next start asks before it takes the members without membership; the default is No.
    dialogs.expectMessage("", "Reorg", ui::Answer::No)
        .textContaining("wurde am ")
        .withButtons(ui::Buttons::YesNo);
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(sqlValue("SELECT count(*) FROM area.mitgl").toInt(), 2);
    EXPECT_EQ(countIn(copy()), "2");
}

} // namespace
