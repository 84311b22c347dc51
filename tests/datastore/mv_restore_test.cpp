// Restore: the list of backups, the dialog, refusals, the round trip and the failures that must
// leave the current data as they are.
#include "backup_fixture.h"
#include "datastore/frm_restore.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace datastore;

namespace {

// Takes real backups of a small data directory, changes the live data, and checks what mv_restore
// and the FrmRestore dialog do with them. A test queues the messages it expects first and then
// calls the restore, because the dialogs appear while the call runs. changeEverything and
// expectUnchanged form a pair: the first writes the state that the second looks for, so a change
// to one needs the same change in the other. The caption here serves both the messages and the
// window title.
const QString kCap = QStringLiteral("Wiederherstellen");

class MvRestore : public vtest::BackupFixture {
protected:
    // The question before a restore, answered with `answer`.
    void expectQuestion(int n, ui::Answer answer = ui::Answer::Yes) {
        // The date is read from section BackUp1 for n = 1 at the moment the expectation is queued,
        // so the backup has to be taken before this call. A missing entry becomes empty text.
        const QString date = ini(QStringLiteral("BackUp%1").arg(n), "BackUpDatum").value_or(QString());
        dialogs
            .expectMessage(
                QStringLiteral("Sicherung %1 vom %2 wiederherstellen?\n\nDabei werden auch die globalen "
                               "Tabellen (Bereiche, Benutzer, Etiketten, Briefe, Listen) aller Bereiche "
                               "durch den Stand der Sicherung ersetzt.")
                    .arg(n)
                    .arg(date),
                kCap, answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNo);
    }
    // Changes in all three files after the backup, and a container that the backup did not have.
    void changeEverything() {
        // The backup holds 'vorher' in this row, so one word tells which side of the restore the
        // area file is on.
        sql("UPDATE area.probe SET v = 'nachher'");
        sql("UPDATE main.\"user\" SET o_venr = '4711', o_anzbak = 3, o_wkjahr = 2031 WHERE o_bid = 9999");
        // For the sys file the marker is the table itself: a count of 1 in sqlite_master means the
        // later state, 0 the state of the backup.
        sql("CREATE TABLE sys.probe(v TEXT)");
        // The size is given because the 16-byte SQLite header ends in a zero byte: 15 characters
        // plus the NUL. Built from the literal alone, the array would stop at 15.
        touch(inData("mv1234.dbc"), QByteArray("SQLite format 3\0", 16));
    }
    // Makes sense only after changeEverything, since it expects 'nachher' and 4711 and not the
    // values of the backup. It also asks that the area is attached, because a refused or failed
    // restore must leave a usable connection.
    void expectUnchanged() {
        EXPECT_EQ(text("SELECT v FROM area.probe"), "nachher");
        EXPECT_EQ(text("SELECT o_venr FROM main.\"user\" WHERE o_bid = 9999"), "4711");
        EXPECT_EQ(text("SELECT count(*) FROM sys.sqlite_master WHERE name = 'probe'"), "1");
        EXPECT_TRUE(QFileInfo::exists(inData("mv1234.dbc")));
        EXPECT_TRUE(app->db().areaAttached());
        // No folder with this prefix may stay behind in the data directory, whether the restore
        // succeeded, was refused or failed.
        EXPECT_EQ(QDir(data).entryList({"VorWiederherstellung*"}, QDir::Dirs), QStringList());
    }
};

TEST_F(MvRestore, RoundTripBringsBackAllThreeFilesAndReopens) {
    backup("vor Test");
    changeEverything();
    // Kept to show that the restore reopens main under the same path and not from inside the
    // backup folder.
    const QString mainPath = app->db().mainPath();
    expectQuestion(1);
    dialogs.expectMessage("Daten sind wieder hergestellt.", kCap);
    ASSERT_TRUE(mv_restore(1));

    EXPECT_EQ(text("SELECT v FROM area.probe"), "vorher");
    EXPECT_EQ(text("SELECT o_venr FROM main.\"user\" WHERE o_bid = 9999"), "0815");
    EXPECT_EQ(text("SELECT count(*) FROM sys.sqlite_master WHERE name = 'probe'"), "0");
    EXPECT_FALSE(QFileInfo::exists(inData("mv1234.dbc"))); // a container the backup did not hold
    EXPECT_TRUE(app->db().areaAttached());
    EXPECT_EQ(app->db().mainPath(), mainPath);
    EXPECT_EQ(app->aktdb, QFileInfo(inData("mv9999.dbc")).absoluteFilePath());
    // The application object has to match the restored user row: 0815, 5 and 2024, not the 4711, 3
    // and 2031 that changeEverything wrote there.
    EXPECT_EQ(app->venr, "0815");
    EXPECT_EQ(app->_anzahlbackup, 5);
    EXPECT_EQ(app->nwkjahr, 2024);
    EXPECT_EQ(QDir(data).entryList({"VorWiederherstellung*"}, QDir::Dirs), QStringList());
    // The restored connection writes as before.
    sql("INSERT INTO area.probe VALUES ('danach')");
}

TEST_F(MvRestore, RefusalsChangeNothing) {
    backup("vor Test");
    changeEverything();
    dialogs.expectMessage("Keine Backup-Nummer übergeben.", kCap);
    EXPECT_FALSE(mv_restore());
    dialogs.expectMessage("Daten- oder Sicherungsverzeichnis nicht gefunden.", kCap);
    // Only backup 1 was taken, so number 4 has no folder. This refusal comes before the question,
    // which is why no question is queued.
    EXPECT_FALSE(mv_restore(4));
    expectQuestion(1, ui::Answer::No);
    EXPECT_FALSE(mv_restore(1));
    // Only the global pointer is cleared; the fixture keeps its object in app, so it can be
    // registered again below and expectUnchanged can still query through it.
    app::setOApp(nullptr);
    dialogs.expectMessage("Objekt 'oApp' nicht verfügbar.", kCap);
    EXPECT_FALSE(mv_restore(1));
    app::setOApp(app.get());
    expectUnchanged();
}

// An emptied file opens as an empty database and passes quick_check; each file of the set is
// checked for what it must hold, and one emptied file refuses the whole restore.
TEST_F(MvRestore, ABackupWithAnyFileEmptiedIsRefusedAndNothingChanges) {
    backup("vor Test");
    changeEverything();
    for (const char* file : {"Backup1/mv9999.dbc", "Backup1/TBLGLB/tblglb.db", "Backup1/TBLSYS/tblsys.db"}) {
        SCOPED_TRACE(file);
        const QString path = inData(file);
        // The good bytes are written back at the end of the round, so that each round has exactly
        // one emptied file and the message can name only that one.
        const QByteArray good = contents(path);
        ASSERT_TRUE(QFile::resize(path, 0));
        expectQuestion(1);
        dialogs.expectMessage(QStringLiteral("Die Sicherung 1 ist unvollständig oder beschädigt. Es wurde "
                                             "nichts verändert.\n%1")
                                  .arg(QDir::toNativeSeparators(path)),
                              kCap);
        EXPECT_FALSE(mv_restore(1));
        // Checked inside the loop so that a dialog that did not appear is reported with the file
        // of this round.
        dialogs.verifyAllConsumed();
        expectUnchanged();
        touch(path, good);
    }
}

TEST_F(MvRestore, AnIncompleteOrDamagedBackupIsRefusedBeforeAnythingChanges) {
    backup("vor Test");
    changeEverything();
    // The file stays in its folder under another name, which makes the set incomplete now and lets
    // the second half of the test put it back.
    const QString saved = inData("Backup1/TBLSYS/tblsys.db.keep");
    ASSERT_TRUE(QFile::rename(inData("Backup1/TBLSYS/tblsys.db"), saved));
    expectQuestion(1);
    dialogs.expectMessage(QStringLiteral("Die Sicherung 1 ist unvollständig oder beschädigt. Es wurde nichts "
                                         "verändert.\n%1")
                              .arg(QDir::toNativeSeparators(inData("Backup1/TBLSYS/tblsys.db"))),
                          kCap);
    EXPECT_FALSE(mv_restore(1));
    expectUnchanged();

    // The container is there but damaged halfway.
    ASSERT_TRUE(QFile::rename(saved, inData("Backup1/TBLSYS/tblsys.db")));
    QFile container(inData("Backup1/mv9999.dbc"));
    ASSERT_TRUE(container.open(QIODevice::ReadWrite));
    // Overwrites the second half and keeps the length: of 8192 bytes, 4096 to 8191 become 0xEE.
    // The header in front stays valid, so a check of size or header alone would accept the file.
    container.seek(container.size() / 2);
    container.write(QByteArray(int(container.size() / 2), '\xee'));
    container.close();
    expectQuestion(1);
    // Here only a part of the text is compared; the rest of the message is left open.
    dialogs.expectMessage("", kCap).textContaining("Die Sicherung 1 ist unvollständig oder beschädigt.");
    EXPECT_FALSE(mv_restore(1));
    expectUnchanged();
}

TEST_F(MvRestore, AFailureWhileCopyingPutsTheHeldFilesBack) {
    // Written before the backup so that the backup contains it. Otherwise the restore would have
    // no reason to write notiz.txt and the obstacle below would block nothing.
    touch(app->akt_tblglb + "/notiz.txt", "vorher");
    backup("vor Test");
    changeEverything();
    // Something in the way of a file the backup brings back: the copy fails halfway.
    ASSERT_TRUE(QFile::remove(app->akt_tblglb + "/notiz.txt"));
    // A directory now has the name of the file, and a file copy cannot replace a directory.
    ASSERT_TRUE(QDir().mkpath(app->akt_tblglb + "/notiz.txt"));
    expectQuestion(1);
    // Two messages follow the question: first the error itself, whose number is left open, then
    // the notice that the old data are still in place.
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    dialogs.expectMessage("Die Sicherung konnte nicht wiederhergestellt werden. Die bisherigen Daten sind "
                          "unverändert.",
                          kCap);
    EXPECT_FALSE(mv_restore(1));
    expectUnchanged();
}

TEST_F(MvRestore, TheListShowsExistingFoldersUpToTheNumberOfBackups) {
    app->_anzahlbackup = 3;
    backup("eins");
    backup("zwei");
    backup("drei");
    ASSERT_TRUE(QDir(inData("Backup2")).removeRecursively());
    // A folder in another case is found; a section missing from MV.INI shows empty values.
    ASSERT_TRUE(QDir().rename(inData("Backup3"), inData("BACKUP3")));
    // A fixed time lets the third line be compared in full, while the first is checked only at its
    // start and end.
    platform::IniFile(mvIni()).write(u"BackUp3", u"BackUpZeit", u"12:00:00");
    const QString d = ini("BackUp1", "BackUpDatum").value_or("");
    const QStringList lines = FrmRestore::backupLines();
    // Backup 2 has no folder and gets no line. The others keep their own numbers, so the second
    // line begins with 3 and not with 2.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1. Sicherung - vom %1 / gesichert am: ").arg(d)));
    EXPECT_TRUE(lines[0].endsWith(" / Grund: eins"));
    EXPECT_EQ(lines[1],
              QStringLiteral("3. Sicherung - vom %1 / gesichert am: 12:00:00 / Grund: drei").arg(d));

    // The folders alone decide which lines appear; without MV.INI the same two remain with blank
    // values.
    ASSERT_TRUE(QFile::remove(mvIni()));
    EXPECT_EQ(FrmRestore::backupLines(), (QStringList{"1. Sicherung - vom  / gesichert am:  / Grund: ",
                                                      "3. Sicherung - vom  / gesichert am:  / Grund: "}));
    // The folders still exist, but a limit of 0 leaves no number to look for.
    app->_anzahlbackup = 0;
    EXPECT_TRUE(FrmRestore::backupLines().isEmpty());
}

TEST_F(MvRestore, TheDialogRestoresTheSelectedLineAndStaysOpen) {
    app->_anzahlbackup = 3;
    backup("eins");
    backup("zwei");
    // Backups 1 and 2 hold 'vorher', backup 3 holds 'nach zwei' and the live row ends as
    // 'zuletzt', so the value after the restore shows that the third was used.
    sql("UPDATE area.probe SET v = 'nach zwei'");
    backup("drei");
    sql("UPDATE area.probe SET v = 'zuletzt'");

    FrmRestore form;
    EXPECT_EQ(form.windowTitle(), kCap);
    EXPECT_EQ(form.objectName(), "frm_restore");
    auto* list = form.findChild<QListWidget*>("lstBackups");
    auto* run = form.findChild<QPushButton*>("cmdAusfuehren");
    // An assertion, because the pointers are used right below and a renamed widget would give
    // null.
    ASSERT_TRUE(list && run && form.findChild<QPushButton*>("cmdSchliessen"));
    EXPECT_EQ(run->text(), "&Ausführen");
    EXPECT_EQ(form.findChild<QPushButton*>("cmdSchliessen")->text(), "&Schließen");
    ASSERT_EQ(list->count(), 3);
    form.show();

    // Nothing is selected when the dialog opens, so the first click must end in this message
    // without a question.
    dialogs.expectMessage("Keine Auswahl getroffen.", kCap);
    run->click();

    // Rows count from 0: row 2 is the third line and stands for backup 3.
    list->setCurrentRow(2);
    expectQuestion(3);
    dialogs.expectMessage("Daten sind wieder hergestellt.", kCap);
    run->click();
    EXPECT_EQ(text("SELECT v FROM area.probe"), "nach zwei");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MvRestore, ToolsOpensTheDialogThroughTheFormRegistry) {
    QString seen;
    // Has to be set up before tools(1), which blocks while the modal dialog is open. The lambda
    // then runs in the dialog's event loop, notes its name and closes it; without the click the
    // test would hang.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal ? modal->objectName() : QString("none");
        if (modal)
            modal->findChild<QPushButton*>("cmdSchliessen")->click();
    });
    tools(1);
    EXPECT_EQ(seen, "frm_restore");
}

} // namespace
