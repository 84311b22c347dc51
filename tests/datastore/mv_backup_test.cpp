// Rotating backups: folder rotation, MV.INI log entries, folder contents, refusals and errors.
#include "backup_fixture.h"
#include "common/OtherProgram.h"
#include "engine/Backup.h"
#include "ui/Status.h"

#include <QDate>
#include <QRegularExpression>
#include <QWidget>

using namespace datastore;

namespace {

class MvBackup : public vtest::BackupFixture {};

TEST(MvBackupNumber, RotatesAndWrapsWhenTheLastReachesOrPassesTheCount) {
    struct Case {
        int last, count, next;
    };
    for (const Case c : {Case{0, 5, 1}, Case{1, 5, 2}, Case{4, 5, 5}, Case{5, 5, 1}, Case{4, 3, 1},
                         Case{7, 3, 1}, Case{-1, 5, 1}, Case{2, 3, 3}})
        EXPECT_EQ(next_backup_number(c.last, c.count), c.next) << c.last << "/" << c.count;
}

TEST_F(MvBackup, SixBackupsOverFiveSlotsAndAfterLoweringTheCount) {
    for (int i = 1; i <= 6; ++i) {
        backup(QStringLiteral("Grund %1").arg(i));
        const int slot = i == 6 ? 1 : i;
        EXPECT_EQ(app->_lastbackup, slot);
        EXPECT_EQ(ini("BackUp", "LastBackUp"), QString::number(slot));
        EXPECT_EQ(ini(QStringLiteral("BackUp%1").arg(slot), "BackUpGrund"),
                  QStringLiteral("Grund %1").arg(i));
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(QFileInfo(inData(QStringLiteral("Backup%1").arg(i))).isDir()) << i;
    EXPECT_FALSE(QFileInfo::exists(inData("Backup6")));

    // Number lowered below the last folder written: the next backup wraps to Backup1.
    app->_lastbackup = 4;
    app->_anzahlbackup = 3;
    backup("nach Absenken");
    EXPECT_EQ(app->_lastbackup, 1);
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), QStringLiteral("nach Absenken"));
    EXPECT_EQ(ini("BackUp5", "BackUpGrund"), QStringLiteral("Grund 5"));
    EXPECT_FALSE(QFileInfo::exists(inData("Backup6")));
}

TEST_F(MvBackup, WritesTheLogAndACompleteCheckedCopy) {
    ASSERT_TRUE(app->db().areaAttached());
    backup("Sicherung durch Benutzer");
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    const QString folder = inData("Backup1");
    EXPECT_TRUE(app->_backupok);
    EXPECT_EQ(app->_backupdatum, today);
    EXPECT_EQ(ini("BackUp", "LastBackUp"), "1");
    EXPECT_EQ(ini("BackUp", "BackUpDatum"), today);
    EXPECT_EQ(ini("BackUp1", "BackUpPfad"), QDir::toNativeSeparators(folder));
    EXPECT_EQ(ini("BackUp1", "BackUpDatum"), today);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(ini("BackUp1", "BackUpZeit").value_or(""))
                    .hasMatch());
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), "Sicherung durch Benutzer");
    EXPECT_EQ(platform::IniFile(mvIni()).sections(), (QStringList{"BackUp", "BackUp1"}));
    EXPECT_EQ(platform::IniFile(mvIni()).keys(u"BackUp1"),
              (QStringList{"BackUpPfad", "BackUpDatum", "BackUpZeit", "BackUpGrund"}));

    // The three database files, each a sound copy; the area stays open; no staging folder is left.
    for (const QString& file : {QStringLiteral("mv9999.dbc"), QStringLiteral("TBLGLB/tblglb.db"),
                                QStringLiteral("TBLSYS/tblsys.db")})
        EXPECT_TRUE(engine::verifyDatabaseFile(QDir(folder).filePath(file)).ok()) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("MV.INI")));
    EXPECT_TRUE(app->db().areaAttached());
    EXPECT_EQ(QDir(data).entryList({"Backup*"}, QDir::Dirs), QStringList{"Backup1"});
    EXPECT_EQ(ui::Status::waitText(), QString());
}

TEST_F(MvBackup, AnExistingSlotKeepsNothingOfTheEarlierBackup) {
    backup("erste");
    touch(inData("Backup1/alt.dbc"));
    touch(inData("Backup1/TBLGLB/alt.txt"));
    app->_lastbackup = 5;
    backup("zweite");
    EXPECT_FALSE(QFileInfo::exists(inData("Backup1/alt.dbc")));
    EXPECT_FALSE(QFileInfo::exists(inData("Backup1/TBLGLB/alt.txt")));
    EXPECT_TRUE(QFileInfo::exists(inData("Backup1/mv9999.dbc")));
}

TEST_F(MvBackup, AnEmptyReasonIsWrittenAsAnEmptyValue) {
    backup("alter Grund");
    app->_lastbackup = 5;
    backup("");
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), QString(""));

    // Without a reason at all the automatic reason stands there.
    app->_lastbackup = 5;
    dialogs.expectMessage("Sichern erfolgreich.", "Sichern");
    ASSERT_TRUE(mv_backup());
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), QString("Automatische Datensicherung"));
}

TEST_F(MvBackup, RefusesWithOtherFormsOpenOrWithoutApplicationObject) {
    app->_backupok = true;
    QWidget editor;
    editor.setObjectName("frm_edit_mitgl");
    ui::FormRegistry::instance().track(&editor);
    dialogs.expectMessage("Bitte alle Fenster schließen.", "Sichern").withIcon(ui::Icon::Information);
    EXPECT_FALSE(mv_backup("Sicherung durch Benutzer"));
    dialogs.expectMessage("Bitte alle Fenster schließen.", "Sichern");
    tools(1);
    EXPECT_TRUE(app->_backupok);
    EXPECT_FALSE(QFileInfo::exists(inData("Backup1")));
    EXPECT_FALSE(QFileInfo::exists(mvIni()));
    ui::FormRegistry::instance().untrack(&editor);

    // The start screen, the area form and the index rebuild form do not count.
    QWidget start, opt, rebuild;
    start.setObjectName("frm_start");
    opt.setObjectName("FRMOPT");
    rebuild.setObjectName("a1_form");
    for (QWidget* w : {&start, &opt, &rebuild})
        ui::FormRegistry::instance().track(w);
    backup("mit Startbild");
    for (QWidget* w : {&start, &opt, &rebuild})
        ui::FormRegistry::instance().untrack(w);

    dialogs.expectMessage("Unbekannter Funktionsaufruf.", "TOOLS");
    tools(2);

    app::setOApp(nullptr);
    dialogs.expectMessage("Objekt 'oApp' nicht verfügbar.", "Sichern");
    EXPECT_FALSE(mv_backup("x"));
    dialogs.expectMessage("Objekt 'oApp' nicht verfügbar.", "Sichern");
    tools(1);
    app::setOApp(app.get());
}

TEST_F(MvBackup, AnErrorShowsTheErrorBoxSetsTheFormFlagAndLeavesNoSlot) {
    // A file of the global tables that claims to be a database but is damaged.
    touch(app->akt_tblglb + "/kaputt.db", QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\x7f'));
    QWidget form;
    form.setObjectName("a1_form");
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ").withIcon(ui::Icon::Information);
    dialogs.expectMessage("Fehler beim Sichern aufgetreten.", "Sichern");
    EXPECT_FALSE(mv_backup("Datensicherung vor Reorganisation", &form));
    EXPECT_TRUE(form.property("_error").toBool());
    EXPECT_FALSE(app->_backupok);
    EXPECT_EQ(app->_lastbackup, 0);
    EXPECT_TRUE(QDir(data).entryList({"Backup*"}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mvIni()));
    EXPECT_TRUE(app->db().areaAttached());
    EXPECT_EQ(text("SELECT v FROM area.probe"), "vorher");
}

// A run stopped between the swap of its slot and the log (simulated by putting the log of before
// back, with the earlier slot still moved aside) and one stopped in the middle of the swap: the next
// backup first makes the log agree with the slots and goes on after the newest.
TEST_F(MvBackup, TheNextBackupMakesALogLeftBehindByAStoppedRunAgreeWithTheSlots) {
    app->_anzahlbackup = 2;
    backup("eins");
    backup("zwei");
    const QByteArray logBefore = contents(mvIni());
    backup("drei"); // slot 1 again
    touch(mvIni(), logBefore);
    ASSERT_TRUE(QDir().mkpath(inData("Backup1.alt")));
    touch(inData("Backup1.alt/mv9999.dbc"));
    app->_lastbackup = 2; // as the next opening reads it from the log
    ASSERT_EQ(ini("BackUp1", "BackUpGrund"), "eins");

    backup("vier");
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), "drei") << "the log names what slot 1 holds";
    EXPECT_EQ(ini("BackUp2", "BackUpGrund"), "vier") << "the newest slot was not overwritten";
    EXPECT_EQ(ini("BackUp", "LastBackUp"), "2");
    EXPECT_EQ(app->_lastbackup, 2);
    EXPECT_FALSE(QFileInfo::exists(inData("Backup1.alt")));

    // Stopped between moving the earlier slot aside and putting the new one in: the earlier one
    // comes back, the half-done one goes, and the log still agrees.
    ASSERT_TRUE(QDir().rename(inData("Backup1"), inData("Backup1.alt")));
    ASSERT_TRUE(QDir().mkpath(inData("Backup1.neu")));
    backup("fünf"); // slot 1
    EXPECT_EQ(ini("BackUp1", "BackUpGrund"), "fünf");
    EXPECT_EQ(ini("BackUp2", "BackUpGrund"), "vier");
    EXPECT_EQ(QDir(data).entryList({"Backup*"}, QDir::Dirs), (QStringList{"Backup1", "Backup2"}));
}

// A character Windows-1252 lacks, in MV.INI or in a value of the log, costs that character only.
TEST_F(MvBackup, ACharacterOutsideTheCodePageNeverStopsABackup) {
    touch(mvIni(), QStringLiteral("[Notizen]\r\nOrt=Łódź\r\n").toUtf8());
    backup("eins");
    backup("zwei");
    EXPECT_EQ(ini("BackUp2", "BackUpGrund"), "zwei");
    EXPECT_EQ(ini("Notizen", "Ort"), QStringLiteral("Łódź")) << "the line the backup did not write stays";

    dialogs.expectMessage(QStringLiteral("Sichern erfolgreich.\n\nDas Zeichen \"Ł\" kann in der Datei \"%1\" "
                                         "nicht gespeichert werden und wurde durch \"?\" ersetzt.")
                              .arg(mvIni()),
                          "Sichern");
    ASSERT_TRUE(mv_backup(QStringLiteral("für Łukasz")));
    EXPECT_EQ(ini("BackUp3", "BackUpGrund"), QStringLiteral("für ?ukasz"));
    EXPECT_EQ(ini("BackUp", "LastBackUp"), "3");
}

TEST_F(MvBackup, WritesNothingWhileBackupsAreSwitchedOff) {
    app->_dobackup = 0;
    dialogs.expectMessage("Fehler beim Sichern aufgetreten.", "Sichern");
    EXPECT_FALSE(mv_backup("x"));
    EXPECT_FALSE(app->_backupok);
    EXPECT_FALSE(QFileInfo::exists(inData("Backup1")));
}

} // namespace

namespace {

// Another program writes into the area while this one makes its backup and still reads the area
// in a transaction of its own.
TEST_F(MvBackup, ABackupBesideAnotherProgramHoldsWhatIsCommittedAndKeepsThisProgramsLocks) {
    const QString container = inData(QStringLiteral("mv9999.dbc"));
    engine::Database reader;
    ASSERT_TRUE(reader.open(homeFile("r_glb.db"), homeFile("r_sys.db")).ok());
    ASSERT_TRUE(reader.attachArea(container).ok());
    ASSERT_TRUE(reader.exec(QStringLiteral("BEGIN")).ok());
    ASSERT_EQ(reader.queryValue(QStringLiteral("SELECT count(*) FROM area.probe"))->toInt(), 1);

    vtest::OtherProgram other;
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.send("db " + container), "ok");
    ASSERT_EQ(other.send("sql BEGIN IMMEDIATE; INSERT INTO probe VALUES ('ungespeichert')"), "ok");
    backup(QStringLiteral("neben einem anderen Programm"));
    const QString copy = inData(QStringLiteral("Backup1/mv9999.dbc"));
    EXPECT_TRUE(engine::verifyDatabaseFile(copy).ok());
    ASSERT_TRUE(app->db().attachFile(copy, QStringLiteral("kopie")).ok());
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(v) FROM kopie.probe")), QStringLiteral("vorher"));
    ASSERT_TRUE(app->db().detachFile(QStringLiteral("kopie")).ok());

    // The read transaction of this program still holds the area: the other program cannot commit
    // before it ends.
    EXPECT_TRUE(other.send("sql COMMIT").startsWith("error")) << "the reader's lock was lost";
    ASSERT_TRUE(reader.exec(QStringLiteral("COMMIT")).ok());
    EXPECT_EQ(other.send("sql COMMIT"), "ok");
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM area.probe")), QStringLiteral("2"));
}

} // namespace
