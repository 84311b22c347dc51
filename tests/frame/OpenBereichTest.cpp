// Opening a data area: the first start, the area marked used, a moved container, the login, the
// caption, and every failure with its box and answer.
#include "FrameTest.h"

#include "app/bars.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "platform/VersionInfo.h"
#include "ui/FormRegistry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>

using namespace app;

namespace {

// Expected box texts and captions go through this because they show paths with the platform's
// separators. Values such as aktdb and o_datendir are compared unconverted, with forward slashes.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The tests share one course: firstStart() leaves area 9999 created and open, the test then
// changes rows of main."user" or files on disk, and calls openbereich() again. The last test
// leaves firstStart() out, so that openbereich() itself meets an empty table.
class OpenBereich : public vtest::FrameTest {
protected:
    QString caption() { return app().window()->windowTitle(); }
    // False means either not loaded or loaded but disabled. A test that must tell the two apart
    // has to ask m_is_toolbar_loaded itself.
    bool toolbarEnabled(const QString& name) {
        QToolBar* bar = app().m_is_toolbar_loaded(name);
        return bar && bar->isEnabled();
    }
};

TEST_F(OpenBereich, FirstStartCreatesArea9999AndOpensItAtOnce) {
    firstStart();

    const QString folder = homeFile(QStringLiteral("Daten9999"));
    EXPECT_TRUE(QFileInfo(folder + "/mv9999.dbc").isFile());
    EXPECT_EQ(app().aktdb, QFileInfo(folder + "/mv9999.dbc").absoluteFilePath());
    EXPECT_TRUE(db().areaAttached());
    EXPECT_EQ(app().c_listen_pfad, folder + "/Listen");
    EXPECT_TRUE(QFileInfo(folder + "/Listen").isDir());

    // The table belongs to the main database, not to the attached area. The column order here must
    // match the expected list below, value for value.
    auto rows = db().query(QStringLiteral(
        "SELECT o_bid, o_bereich, o_nutzer, o_venr, o_vename, o_datendir, o_login, o_fibu, o_etkabs, o_bkopf,"
        " o_kqdat, o_arch, o_plz, o_kqnr, o_used, o_intro, o_archverz, o_wkjahr, o_anzbak, o_abgldat, "
        "o_impvers"
        " FROM main.\"user\""));
    // Both checks must stop the test, because the loop below dereferences the result and takes its
    // first row.
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    QStringList got;
    // Turning every value into text lets one comparison cover numbers, texts and empty fields, and
    // a mismatch prints the whole row.
    for (const auto& v : rows->front())
        got << v.toText();
    // Read by position: the fourth value, 9999, is o_venr, the fifteenth, 1, is o_used, and the
    // nineteenth, 5, is o_anzbak. A column added to the query needs its value at the same place
    // here.
    EXPECT_EQ(got, (QStringList{"9999",
                                "<Name ändern>",
                                "VE",
                                "9999",
                                "<Name ändern>",
                                folder,
                                "0",
                                "0",
                                "0",
                                "0",
                                "1",
                                "1",
                                "",
                                "1",
                                "1",
                                "1",
                                folder + "/Archiv",
                                QString::number(QDate::currentDate().year()),
                                "5",
                                "",
                                "01.0002.01"}));

    // The values in memory must mirror the row just read: o_bid becomes the number 9999, while
    // o_venr stays the text "9999". o_wkjahr arrives in nwkjahr, o_arch in larchivflag and
    // o_anzbak in _anzahlbackup.
    EXPECT_EQ(app().aktbereich, 9999);
    EXPECT_EQ(app().aktbereichkz, "VE");
    EXPECT_EQ(app().venr, "9999");
    EXPECT_EQ(app().nwkjahr, QDate::currentDate().year());
    EXPECT_EQ(app().larchivflag, 1);
    EXPECT_EQ(app()._anzahlbackup, 5);
    EXPECT_EQ(app()._o_kqnr, 1);
    EXPECT_EQ(app()._o_kqdat, 1);
    // The row has o_intro 1 and o_login 0, hence one about screen and no login.
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(loginShown, 0);
    // No system copy; the full menu bar stands and the main toolbar works at once.
    EXPECT_FALSE(QFileInfo::exists(folder + "/SysBackup"));
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_menu");
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_TRUE(toolbarEnabled("tlb_mv"));
}

// The area now exists, so this opening takes the ordinary path. Unlike the first start, it leaves
// a system copy in SysBackup.
TEST_F(OpenBereich, SecondOpeningCopiesLogsInSwitchesBarsAndSetsCaption) {
    firstStart();
    ASSERT_EQ(app().openbereich(), DB_OK);

    const QString folder = homeFile(QStringLiteral("Daten9999"));
    EXPECT_TRUE(QFileInfo(folder + "/SysBackup/mv9999.dbc").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/Archiv").isDir());
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_menu");
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_TRUE(toolbarEnabled("tlb_mv"));
    // Asked directly, because toolbarEnabled("oTlb") would also be false for a bar that is still
    // loaded but disabled.
    EXPECT_EQ(app().m_is_toolbar_loaded("oTlb"), nullptr);
    // The area number is right-aligned: seven spaces stand before 9999 here and nine before 12 in
    // the next test, eleven characters in both cases.
    EXPECT_EQ(caption(), APPTITLE + " (" + platform::VersionInfo::current().productVersion +
                             ") - Bereich:       9999 - <Name ändern> / " + native(app().aktdb));
    // o_intro is still 1 in the row, so the second opening shows the about screen again.
    EXPECT_EQ(aboutShown, 2);
}

TEST_F(OpenBereich, OpensTheRowMarkedUsedElseTheFirst) {
    firstStart();
    // addArea leaves the new row marked used, so area 12 must win although 9999 is the first row.
    const Bereich kr = addArea(12, "Kreis");
    // Without this file the opening would not reach the area but ask the user to search for
    // MV12.DBC.
    makeContainer(12, kr.o_datendir);
    // o_nutzer and o_kqnr get values other than those of area 9999 (VE and 1), so a value left
    // over from the area open before would show up.
    sql("UPDATE main.\"user\" SET o_nutzer = 'KR', o_kqnr = 0, o_kqdat = 1, o_arch = 1, o_abgldat = "
        "'2023-05-06'"
        " WHERE o_bid = 12");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(app().aktbereich, 12);
    EXPECT_EQ(app().aktbereichkz, "KR");
    EXPECT_EQ(app().venr, "0815");
    EXPECT_EQ(app().nwkjahr, 2024);
    EXPECT_EQ(app()._anzahlbackup, 3);
    EXPECT_EQ(app()._o_kqnr, 0);
    EXPECT_EQ(app()._o_kqdat, 1);
    EXPECT_EQ(app().larchivflag, 1);
    EXPECT_EQ(app().abgldatum.toStorage(), "2023-05-06");
    EXPECT_EQ(app().carchivfolder, kr.o_archverz);
    EXPECT_EQ(app().aktdb, kr.o_datendir + "/mv12.dbc");
    EXPECT_EQ(caption(), APPTITLE + " (" + platform::VersionInfo::current().productVersion +
                             ") - Bereich:         12 - Kreis / " + native(app().aktdb));
    EXPECT_EQ(aboutShown, 1); // only the first start; area 12 has its intro off

    // No WHERE: the mark goes from every row, which leaves only the fallback to the first row,
    // 9999.
    sql("UPDATE main.\"user\" SET o_used = 0");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(app().aktbereich, 9999);
}

TEST_F(OpenBereich, LoginGetsTheAreaAndDecides) {
    firstStart();
    const Bereich b = addArea(12);
    makeContainer(12, b.o_datendir);
    sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
    // The login runs before the area opens: oApp still holds the previous area.
    int aktbereichDuringLogin = 0;
    // The lambda writes to a local variable by reference, which holds because the login runs
    // inside the openbereich() call below.
    onLogin = [&] { aktbereichDuringLogin = app().aktbereich; };
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(loginShown, 1);
    // The login is told the number of the area to be opened, 12, which it could not learn from
    // aktbereich, still 9999 at that moment.
    EXPECT_EQ(loginArgs, QVariantList{12});
    EXPECT_EQ(aktbereichDuringLogin, 9999);
    EXPECT_TRUE(app().ilogin);
    EXPECT_EQ(app().aktbereich, 12);
}

// The row names Daten12, but the container lies in Umzug/MeinOrdner. Once the user has picked it,
// the opening must store the new folder with its capitals unchanged and go on as usual.
TEST_F(OpenBereich, PickedContainerInAnotherFolderKeepsItsRealCase) {
    firstStart();
    const QString moved = homeFile("Umzug/MeinOrdner");
    const Bereich b = addArea(12, "Verein", homeFile("Daten12"));
    makeContainer(12, moved);
    // The box and the search dialog name the file in capitals, while the file on disk and aktdb
    // use mv12.dbc.
    const QString shownPath = native(homeFile("Daten12") + "/MV12.DBC");
    dialogs.expectMessage(
        "Datenbank:\n" + shownPath +
            "\nkonnte nicht gefunden werden.\n\nIm folgenden Dialog kann die Datei gesucht werden.",
        "Hinweis");
    dialogs.expectOpenFile("MV12.DBC suchen", moved + "/mv12.dbc");
    ASSERT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(sqlValue("SELECT o_datendir FROM main.\"user\" WHERE o_bid = 12").toText(), moved);
    EXPECT_EQ(app().aktdb, moved + "/mv12.dbc");
    // The system copy goes below the folder just picked, so the new path already counts within
    // this same opening.
    EXPECT_TRUE(QFileInfo(moved + "/SysBackup/mv12.dbc").isFile());
}

// ---- failures ---------------------------------------------------------------------------------

struct FailureCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // Prepares area 12 (already in the table, marked used, without container) and scripts the
    // dialogs the opening must show.
    std::function<void(vtest::FrameTest&, vtest::ScriptedDialogs&, const Bereich&)> prepare;
    // The test also derives the expected aktdb from this: CANCEL_NO stands for a previous area
    // already closed, the other codes for one still open.
    int answer;
};

class OpenBereichFailure : public OpenBereich, public ::testing::WithParamInterface<FailureCase> {};

// Built from the folder in b, so it fits only cases that leave o_datendir of area 12 as addArea
// set it.
QString missingBox(const Bereich& b) {
    return "Datenbank:\n" + native(b.o_datendir + "/MV12.DBC") +
           "\nkonnte nicht gefunden werden.\n\nIm folgenden Dialog kann die Datei gesucht werden.";
}

// Each prepare runs after firstStart() and addArea(12) but before openbereich(). It lists the
// boxes in the order in which the opening shows them. An ASSERT inside it leaves only the lambda,
// not the test.
const FailureCase kFailures[] = {
    // The folder box names only the folders that are missing, the data folder that exists not.
    {"EmptyArchiveFolder",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich&) {
         // With no path to name, the box shows a placeholder in its place.
         t.sql("UPDATE main.\"user\" SET o_archverz = '' WHERE o_bid = 12");
         d.expectMessage("Verzeichnis/e:\n(kein Archivverzeichnis angegeben)\nkonnte/n nich angelegt werden.",
                         "Fehler")
             .withIcon(ui::Icon::Information);
     },
     CANCEL_PROG},
    {"ArchiveFolderCannotBeMade",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich&) {
         // A plain file stands where a parent folder is needed, so Sperre/Archiv cannot be created
         // on any platform, whatever the user's rights. The file stays on disk after the QFile
         // object has gone.
         QFile blocker(t.path("Sperre"));
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         t.sql("UPDATE main.\"user\" SET o_archverz = ? WHERE o_bid = 12", {t.path("Sperre/Archiv")});
         d.expectMessage("Verzeichnis/e:\n" + native(t.path("Sperre/Archiv")) +
                             "\nkonnte/n nich angelegt werden.",
                         "Fehler");
     },
     CANCEL_PROG},
    {"DataFolderCannotBeMade",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich&) {
         QFile blocker(t.path("Sperre"));
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         // The archive path moves to a place where it can be created, so that only the data folder
         // appears in the box.
         t.sql("UPDATE main.\"user\" SET o_datendir = ?, o_archverz = ? WHERE o_bid = 12",
               {t.path("Sperre/Daten12"), t.path("Archiv12")});
         d.expectMessage("Verzeichnis/e:\n" + native(t.path("Sperre/Daten12")) +
                             "\nkonnte/n nich angelegt werden.",
                         "Fehler");
     },
     CANCEL_PROG},
    {"SearchCancelled",
     [](vtest::FrameTest&, vtest::ScriptedDialogs& d, const Bereich& b) {
         d.expectMessage(missingBox(b), "Hinweis");
         // nullopt is a cancelled file dialog. The opening then ends without a further box.
         d.expectOpenFile("MV12.DBC suchen", std::nullopt);
     },
     CANCEL_PROG},
    {"PickedFileNoDbc",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         const QString txt = t.path("notes.txt");
         // Opening for writing creates an empty file. The equally empty kopie.dbc in a later case
         // gets past this check, so the name's ending decides here, not the content.
         QFile f(txt);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         d.expectMessage(missingBox(b), "Hinweis");
         d.expectOpenFile("MV12.DBC suchen", txt);
         d.expectMessage(native(txt) + " ist keine gültige Datei.", "Fehler");
     },
     CANCEL_PROG},
    {"PickedFileMissing",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         // The name is right, but neither the folder nor the file is ever created.
         const QString gone = t.path("weg/mv12.dbc");
         d.expectMessage(missingBox(b), "Hinweis");
         d.expectOpenFile("MV12.DBC suchen", gone);
         d.expectMessage(native(gone) + " ist nicht vorhanden.", "Fehler");
     },
     CANCEL_PROG},
    {"PickedFileOtherName",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         const QString other = t.path("Anders");
         QDir().mkpath(other);
         // The picked file exists under another name. Only its folder is taken over, and mv12.dbc
         // is looked for there, which is why the box names that path and not kopie.dbc.
         QFile f(other + "/kopie.dbc");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         d.expectMessage(missingBox(b), "Hinweis");
         d.expectOpenFile("MV12.DBC suchen", other + "/kopie.dbc");
         d.expectMessage(native(other + "/mv12.dbc") + " ist nicht vorhanden.", "Fehler");
     },
     CANCEL_PROG},
    {"DamagedWithoutSystemCopy",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         QDir().mkpath(b.o_datendir);
         QFile f(b.o_datendir + "/mv12.dbc");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // These bytes carry no database header: the file is found, so no search starts, but it
         // cannot be opened as a database.
         f.write(QByteArray(8192, 'x'));
         f.close();
         (void)t;
         // Only the fixed start of the error text is checked, as the number and wording after it
         // come from the failed opening.
         d.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
         // Area 12 has never been opened, so its SysBackup holds nothing to restore from. The
         // damaged file must stay where it is.
         d.expectMessage("Die Datenbank\n" + native(b.o_datendir + "/mv12.dbc") +
                             "\nist beschädigt und wurde nicht ersetzt, weil die Systemsicherung keine "
                             "fehlerfreie Kopie enthält.\nDie Datei bleibt unverändert.",
                         "Fehler");
     },
     CANCEL_PROG},
    {"LoginRefused",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         // The container has to exist, or the opening would end in the file search before it came
         // to the login.
         t.makeContainer(12, b.o_datendir);
         t.sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
         t.loginAnswer = false;
         d.expectMessage("Sie haben keine Berechtigung für diesen Bereich.", "OpenBereich");
     },
     CANCEL_LOGIN},
    {"LoginFormNotAvailable",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         t.makeContainer(12, b.o_datendir);
         t.sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
         // A login that cannot be shown counts as refused: after the notice come the same box and
         // the same code as in the case before.
         ui::FormRegistry::instance().unregisterForm("frmLogin");
         d.expectMessage("Das Formular frmLogin ist noch nicht verfügbar.", "Hinweis");
         d.expectMessage("Sie haben keine Berechtigung für diesen Bereich.", "OpenBereich");
     },
     CANCEL_LOGIN},
    {"ContainerGoneAfterLogin",
     [](vtest::FrameTest& t, vtest::ScriptedDialogs& d, const Bereich& b) {
         t.makeContainer(12, b.o_datendir);
         t.sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
         const QString container = b.o_datendir + "/mv12.dbc";
         // The container passes the first check and vanishes during the login, so the opening
         // afterwards finds nothing. The path is captured by value because the callback runs after
         // prepare has returned.
         t.onLogin = [container] { QFile::remove(container); };
         d.expectMessage("Für diesen Bereich ist noch keine Datenbank angelegt.", "OpenBereich");
     },
     CANCEL_NO},
};

TEST_P(OpenBereichFailure, ShowsItsBoxAndAnswersItsCode) {
    firstStart();
    // Taken before prepare and the failing opening, while it still names the container of area
    // 9999.
    const QString openBefore = app().aktdb;
    const Bereich b = addArea(12);
    GetParam().prepare(*this, dialogs, b);
    EXPECT_EQ(app().openbereich(), GetParam().answer);
    dialogs.verifyAllConsumed();

    // The area values stay those of the area open before.
    EXPECT_EQ(app().aktbereich, 9999);
    // These hold even for CANCEL_NO, where aktdb is already empty: the values of area 12 may be
    // taken over only once its database is open.
    EXPECT_EQ(app().venr, "9999");
    EXPECT_EQ(app().aktbereichkz, "VE");
    EXPECT_EQ(app().nwkjahr, QDate::currentDate().year());
    // Up to the login the previous area stays open; the opening after the login closes it first.
    EXPECT_EQ(app().aktdb, GetParam().answer == CANCEL_NO ? QString() : openBefore);
    // Whatever the failure, the window falls back to the menu and caption for no open area,
    // although the values of 9999 are still in memory.
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_main");
    EXPECT_TRUE(caption().endsWith(") - Bereich: unbenannt...")) << caption().toStdString();
    EXPECT_FALSE(toolbarEnabled("oTlb"));
}

// The generator puts the case's name in place of its index, so a failing run reads SearchCancelled
// instead of 3.
INSTANTIATE_TEST_SUITE_P(Cases, OpenBereichFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// With an empty table the opening tries to create area 9999, finds its folder in use and asks.
// Cancel must leave the folder, the table and the values in memory as they were.
TEST_F(OpenBereich, FirstAreaNotCreatedWhenTheFolderIsKept) {
    QDir().mkpath(homeFile("Daten9999"));
    // A file in the folder is what brings up the question about overwriting.
    QFile keep(homeFile("Daten9999/wichtig.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    dialogs.expectMessage("Sollen die Dateien im Verzeichnis\n" + native(homeFile("Daten9999")) +
                              "\nüberschrieben werden?",
                          "Datenbank anlegen", ui::Answer::Cancel);
    dialogs.expectMessage("Dummy-Bereich konnte nicht angelegt werden.", "OpenBereich");
    EXPECT_EQ(app().openbereich(), CANCEL_PROG);
    // No row may stay behind for an area whose creation was cancelled.
    EXPECT_EQ(sqlValue("SELECT count(*) FROM main.\"user\"").toInt(), 0);
    EXPECT_TRUE(QFile::exists(homeFile("Daten9999/wichtig.txt")));
    EXPECT_EQ(app().aktbereich, 0);
    EXPECT_TRUE(app().aktdb.isEmpty());
}

} // namespace
