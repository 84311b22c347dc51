// The area form: save question, data check, new area with its database, saving options,
// activation, deletion with its refusals, and the login that protected areas ask for.
#include "AreaUsersFixture.h"
#include "common/TrashLookup.h"

#include "app/bars.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "frame/frmopt.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

using namespace frame;
using namespace app;

namespace {

// Every test starts with area 9999 open and a second area 12, "Verein", that has its own data
// folder and container. The form is not opened in SetUp, because several tests first alter the
// area rows it will load. Results are read back from the user table and the disk rather than from
// the form alone.
class AreaForm : public vtest::AreaUsersTest {
protected:
    void SetUp() override {
        AreaUsersTest::SetUp();
        firstStart();
        ASSERT_EQ(app().openbereich(), DB_OK); // full menu bar and main toolbar
        const Bereich b = addArea(12, "Verein");
        makeContainer(12, b.o_datendir);
        // Leaves the mark on 9999 alone, whatever adding the area did to it. The activation tests
        // watch this mark move to 12 or come back.
        sql("UPDATE main.\"user\" SET o_used = CASE WHEN o_bid = 9999 THEN 1 ELSE 0 END");
    }
    void TearDown() override {
        form.reset();
        AreaUsersTest::TearDown();
    }
    // May be called again within a test. The new form is constructed before the assignment
    // destroys the earlier one, so a test that needs the old form gone beforehand must reset it
    // first.
    void open() {
        form = std::make_unique<FrmOpt>(app());
        ASSERT_TRUE(form->ok());
        form->show();
    }
    // Finds the row by the number in column 0 instead of by position, so tests do not depend on
    // the sort order. A missing number is recorded as a failure, but the test runs on.
    void select(int bid) {
        auto* grid = child<QTableView>(form.get(), "grdUser");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toInt() == bid) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return;
            }
        ADD_FAILURE() << "no row " << bid;
    }
    // A column name cannot be bound as a parameter, so it is put into the statement text, while
    // the area number is bound. The value comes back as text, so numbers are compared as "1" or
    // "5".
    QString stored(int bid, const char* field) {
        return sqlValue(QStringLiteral("SELECT %1 FROM main.\"user\" WHERE o_bid = ?").arg(field), {bid})
            .toText();
    }
    int areaCount() { return int(sqlValue("SELECT count(*) FROM main.\"user\"").toInt()); }
    // Fills the data page of a new area.
    void enterNewArea(const QString& number, const QString& name) {
        type(form.get(), "txt_o_bid", number);
        // The signal is emitted by hand so that the check of the number runs, as it does when a
        // user leaves the field.
        child<QLineEdit>(form.get(), "txt_o_bid")->editingFinished();
        type(form.get(), "ebereich", name);
        auto* kind = child<QComboBox>(form.get(), "lstNutzer");
        kind->setCurrentIndex(1);
        // setCurrentIndex changes the selection but does not emit activated, which Qt reserves for
        // a choice made by the user. It is emitted here so that the form takes the choice over; a
        // later check finds "KR" stored for this entry.
        kind->activated(1);
    }
    // False both for a toolbar that is not loaded and for one that is loaded but disabled.
    bool toolbarEnabled() {
        QToolBar* bar = app().m_is_toolbar_loaded("tlb_mv");
        return bar && bar->isEnabled();
    }

    std::unique_ptr<FrmOpt> form;
};

TEST_F(AreaForm, OpensOnTheFirstAreaWithTheReducedMenuAndGivesTheFullOneBackOnClose) {
    open();
    EXPECT_EQ(form->windowTitle(), "Bereich bearbeiten...");
    // The menu bar and the toolbar belong to the main window, not to the form. The form swaps and
    // disables them while it is open, and closing has to undo both, which the end of this test
    // checks.
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_main");
    EXPECT_FALSE(toolbarEnabled());
    // Area 12 comes up first although 9999 is the open area: the form starts on the first row, not
    // on the area in use.
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_bid")->text(), "12");
    // The number of an existing area is locked; it can be typed just for a new one.
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txt_o_bid")->isReadOnly());
    auto* pages = child<QTabWidget>(form.get(), "Pageframe1");
    EXPECT_EQ(pages->tabText(0), "Bereichsdaten");
    EXPECT_EQ(pages->tabText(1), "Bereichsoptionen");
    auto* grid = child<QTableView>(form.get(), "grdUser");
    // The leading blank is part of the expected heading.
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), " Datenverzeichnis");
    select(9999);
    EXPECT_EQ(child<QLineEdit>(form.get(), "ebereich")->text(), "<Name ändern>");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_bid")->text(), "9999");

    click(form.get(), "cmdClose");
    EXPECT_TRUE(form->released());
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_menu");
    EXPECT_TRUE(toolbarEnabled());
}

TEST_F(AreaForm, SaveQuestionSavesDiscardsOrStops) {
    open();
    const struct {
        ui::Answer answer;
        const char* name;
        int todo;
    } cases[] = {
        {ui::Answer::Cancel, "Verein", 0},
        {ui::Answer::No, "Verein", 1},
        {ui::Answer::Yes, "Schützen Süd", 1},
    };
    for (const auto& c : cases) {
        // Puts the form back from the round before, which ended either with a pending change or in
        // the mode for a new area.
        click(form.get(), "cmdRevert");
        select(12);
        type(form.get(), "ebereich", "Schützen Süd");
        dialogs.expectMessage("Änderung speichern?", "Speichern", c.answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
        // Starting a new area would leave the changed row, so this click is what brings up the
        // question.
        click(form.get(), "cmdAdd");
        EXPECT_EQ(stored(12, "o_bereich"), c.name);
        EXPECT_EQ(form->todo(), c.todo);
    }
    // The data check stands before the question.
    click(form.get(), "cmdRevert");
    select(12);
    type(form.get(), "ebereich", "");
    // Just this one message is expected. If the question came first, an empty name could be
    // confirmed with Yes before it was checked.
    dialogs.expectMessage("Bereichname nicht angegeben.", "Bereich").withIcon(ui::Icon::Information);
    click(form.get(), "cmdAdd");
    EXPECT_EQ(form->todo(), 0);
}

// Cancelling the data folder picker of an existing area changes nothing, so closing asks nothing.
TEST_F(AreaForm, CancelledFolderPickerLeavesTheAreaAsItWas) {
    open();
    select(12);
    const QString folder = stored(12, "o_datendir");
    // std::nullopt stands for a cancelled picker.
    dialogs.expectFolder("Verein", std::nullopt);
    click(form.get(), "cmdDatendir");
    // Opening and cancelling the picker must not even mark the row as changed; otherwise the close
    // below would ask whether to save.
    EXPECT_FALSE(form->cursor()->rowChanged());
    // The field may show the separators of the platform while the table holds forward slashes, so
    // the text is converted before the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(child<QLineEdit>(form.get(), "txt_o_datendir")->text()), folder);
    click(form.get(), "cmdClose");
    EXPECT_TRUE(form->released());
    EXPECT_EQ(stored(12, "o_datendir"), folder);
}

TEST_F(AreaForm, NewAreaIsCheckedThenSavedWithItsDatabase) {
    open();
    click(form.get(), "cmdAdd");
    EXPECT_EQ(form->todo(), 1);
    // A new area starts with number 0, which the check refuses, so a number has to be entered
    // before it can be saved. The backup count starts at 5.
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_bid")->text(), "0");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_anzbak")->text(), "5");

    dialogs.expectMessage("Bereich muss > Null sein.", "Bereich");
    click(form.get(), "cmdSave");
    // A number another area has is refused.
    dialogs.expectMessage("Bereich bereits angelegt.", "Hinweis").withIcon(ui::Icon::Information);
    type(form.get(), "txt_o_bid", "12");
    // This refusal comes when the field is left, not on saving. The number falls back to 0 in the
    // cursor, so 12 cannot reach the table by a later save.
    child<QLineEdit>(form.get(), "txt_o_bid")->editingFinished();
    EXPECT_EQ(form->cursor()->value("o_bid").toInt(), 0);

    enterNewArea("15", "Neuer Verein");
    // Number, name and kind are now filled in, so the check gets as far as the folder, the next
    // thing missing.
    dialogs.expectMessage("Datenverzeichnis nicht angegeben.", "Bereich");
    click(form.get(), "cmdSave");

    // The folder dialog: the chosen folder plus DATEN<number>; a cancelled one changes nothing.
    dialogs.expectFolder("Neuer Verein", std::nullopt).withText(app().cprogdir);
    click(form.get(), "cmdDatendir");
    EXPECT_EQ(form->cursor()->value("o_datendir").toText(), "");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_datendir")->text(), "");
    // The parent folder has to exist for the picker. The DATEN15 folder below it does not exist
    // yet and is at first just a name in the field.
    QDir().mkpath(homeFile("MV"));
    // The chosen path ends in a slash on purpose: "MV/" plus DATEN15 must give "MV/DATEN15", with
    // no doubled separator.
    dialogs.expectFolder("Neuer Verein", homeFile("MV/"));
    click(form.get(), "cmdDatendir");
    const QString folder = homeFile("MV/DATEN15");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_datendir")->text(), folder);

    // One click leads to both messages. A new row is stored after the question is answered with
    // Yes, and its database is created in the same run.
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage("Datenbank erfolgreich angelegt.", "Mitgliderverwaltung");
    click(form.get(), "cmdSave");
    EXPECT_EQ(stored(15, "o_bereich"), "Neuer Verein");
    EXPECT_EQ(stored(15, "o_nutzer"), "KR");
    EXPECT_EQ(stored(15, "o_anzbak"), "5");
    // The file name is built from the area number: area 15 gets mv15.dbc.
    EXPECT_TRUE(QFileInfo(folder + "/mv15.dbc").isFile());
    // Archiving is off, and the area still gets the archive folder its opening makes.
    EXPECT_EQ(stored(15, "o_arch"), "0");
    EXPECT_EQ(stored(15, "o_archverz"), folder + "/Archiv");

    // The form now shows the saved area in normal mode: a second "Speichern" saves its data and
    // never asks to overwrite its files.
    EXPECT_EQ(form->todo(), 0);
    EXPECT_EQ(child<QLineEdit>(form.get(), "eBID")->text(), "15");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_bid")->text(), "15");
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txt_o_bid")->isReadOnly());
    // A file that creating the database anew could wipe out. It must still be there after the
    // second save.
    QFile marker(folder + "/Listen.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    type(form.get(), "eanwVe", "Neuer Verein e.V.");
    // No question and no report of a new database this time. A form still in the mode for a new
    // area would go through the creation again.
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(form.get(), "cmdSave");
    EXPECT_EQ(stored(15, "o_vename"), "Neuer Verein e.V.");
    EXPECT_TRUE(QFileInfo(folder + "/Listen.txt").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/mv15.dbc").isFile());

    // With "Löschungen archivieren" off the new area can be activated.
    dialogs.expectMessage("Bereich Neuer Verein eingebunden.", "Bereich wechseln");
    click(form.get(), "cmd_activate");
    EXPECT_EQ(app().aktbereich, 15);
    EXPECT_TRUE(QFileInfo(folder + "/Archiv").isDir());

    // No to the question discards the new row and makes no database.
    click(form.get(), "cmdRevert");
    click(form.get(), "cmdAdd");
    enterNewArea("16", "Verworfen");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    // The folder is typed directly, without the picker, so the path is taken as it stands and no
    // DATEN16 is added.
    type(form.get(), "txt_o_datendir", homeFile("D16"));
    click(form.get(), "cmdSave");
    // The three areas are 9999, 12 and the 15 saved above; 16 must not be among them.
    EXPECT_EQ(areaCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(homeFile("D16")));
}

TEST_F(AreaForm, SavingWritesTheBackupCountIntoThatAreasIniAndAddsTheDefaultUserOnce) {
    open();
    select(12);
    type(form.get(), "txt_o_anzbak", "7");
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern").withIcon(ui::Icon::Information);
    click(form.get(), "cmdSave");
    EXPECT_EQ(stored(12, "o_anzbak"), "7");
    // The count goes to two places: the area row, and the MV.INI in the data folder of the area
    // being edited. As 9999 is the open area, writing to its folder instead would be an easy
    // mistake, which the next check catches.
    EXPECT_EQ(platform::IniFile(homeFile("Daten12/MV.INI")).read(u"BackUp", u"AnzahlBackUp"), "7");
    EXPECT_FALSE(QFileInfo::exists(homeFile("Daten9999/MV.INI")));
    // Area 12 had no users before. Saving gives it one, so that somebody can log in to it.
    EXPECT_EQ(userCount(12), 1);
    EXPECT_EQ(app()._anzahlbackup, 5); // not the open area

    // A changed default user is not joined by a second one.
    sql("UPDATE main.ben SET b_kwort = ? WHERE o_bid = 12", {password::hash("Anders1")});
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(form.get(), "cmdSave");
    // The password was replaced in between, so this user no longer matches the default one. The
    // test for an existing user must not depend on the password.
    EXPECT_EQ(userCount(12), 1);
}

TEST_F(AreaForm, ActivationOpensTheAreaAndMarksIt) {
    open();
    select(12);
    dialogs.expectMessage("Bereich Verein eingebunden.", "Bereich wechseln").withIcon(ui::Icon::Information);
    click(form.get(), "cmd_activate");
    EXPECT_EQ(app().aktbereich, 12);
    // The path of the open container is compared in its absolute form, since that is how the
    // application keeps it.
    EXPECT_EQ(app().aktdb, QFileInfo(homeFile("Daten12/mv12.dbc")).absoluteFilePath());
    // The mark moves: it is set on the new area and taken from the old one, so one area carries
    // it.
    EXPECT_EQ(stored(12, "o_used"), "1");
    EXPECT_EQ(stored(9999, "o_used"), "0");
    EXPECT_TRUE(form->closeUser());
    // After the switch the form still shows the area it has just activated.
    EXPECT_EQ(child<QLineEdit>(form.get(), "txt_o_bid")->text(), "12");
}

TEST_F(AreaForm, ActivatingAnAreaWithoutArchiveFolderGivesItTheOneInItsDataFolder) {
    // Runs before open(), so the form loads the row with the archive folder already empty.
    // Archiving is off too, which shows that the folder is supplied regardless of that option.
    sql("UPDATE main.\"user\" SET o_archverz = '', o_arch = 0 WHERE o_bid = 12");
    open();
    select(12);
    dialogs.expectMessage("Bereich Verein eingebunden.", "Bereich wechseln");
    click(form.get(), "cmd_activate");
    EXPECT_EQ(app().aktbereich, 12);
    // The folder is written back to the area row as well as created on disk, so later openings
    // find it there.
    EXPECT_EQ(stored(12, "o_archverz"), homeFile("Daten12/Archiv"));
    EXPECT_TRUE(QFileInfo(homeFile("Daten12/Archiv")).isDir());
}

TEST_F(AreaForm, FailedActivationNamesTheMissingFolderAndPutsTheOldMarkBack) {
    // An archive folder that cannot be made: the opening names it (not the data folder, which
    // exists) and stops; the form says the area is not in use, without the bare answer code.
    QFile blocker(homeFile("Sperre"));
    // An ordinary file with the name of the parent folder: no directory can be made below a file,
    // so creating Sperre/Archiv fails whatever rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sql("UPDATE main.\"user\" SET o_archverz = ? WHERE o_bid = 12", {homeFile("Sperre/Archiv")});
    open();
    select(12);
    // The opening reports the cause first and the form adds the outcome, so a single click brings
    // two messages.
    dialogs.expectMessage(QStringLiteral("Verzeichnis/e:\n%1\nkonnte/n nich angelegt werden.")
                              .arg(QDir::toNativeSeparators(homeFile("Sperre/Archiv"))),
                          "Fehler");
    dialogs.expectMessage("Bereich Verein nicht eingebunden.", "Bereich wechseln");
    click(form.get(), "cmd_activate");
    EXPECT_EQ(stored(12, "o_used"), "0");
    // The mark has to come back to 9999. Otherwise the table would name an area that could not be
    // opened.
    EXPECT_EQ(stored(9999, "o_used"), "1");
    // The failure came before the previous area was given up, so it is still the open one and
    // closing restores the full menu.
    EXPECT_EQ(app().aktbereich, 9999);
    click(form.get(), "cmdClose");
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_menu");

    // A refused login leaves no area open; closing keeps the reduced menu bar.
    sql("UPDATE main.\"user\" SET o_archverz = ?, o_login = 1 WHERE o_bid = 12",
        {homeFile("Daten12/Archiv")});
    // Makes the login answer no, now that area 12 asks for one and its archive folder can be
    // created again.
    loginAnswer = false;
    open();
    select(12);
    dialogs.expectMessage("Sie haben keine Berechtigung für diesen Bereich.", "OpenBereich");
    dialogs.expectMessage("Bereich Verein nicht eingebunden.", "Bereich wechseln");
    click(form.get(), "cmd_activate");
    // Though no area is open now, the mark in the table still returns to the previous one.
    EXPECT_EQ(stored(9999, "o_used"), "1");
    EXPECT_EQ(stored(12, "o_used"), "0");
}

TEST_F(AreaForm, DeleteRemovesTheFolderTreeTheRowAndTheAreasUsers) {
    const QString folder = homeFile("Daten12");
    // The tree has nested folders, one that holds files at depth and one, Listen, that stays
    // empty, so deletion has to work through more than a flat folder.
    for (const char* sub : {"Backup1/Tief", "SysBackup", "Listen"})
        ASSERT_TRUE(QDir().mkpath(folder + "/" + sub));
    for (const char* file : {"Backup1/Tief/a.txt", "SysBackup/mv12.dbc", "MV.INI"}) {
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // One user in each area: deleting 12 must take its own user along and leave the one of 9999.
    addUser(12, "Anna", "Geheim1");
    addUser(9999, "Bert", "Geheim2");
    open();
    select(12);
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    click(form.get(), "cmdDelete");
    // Cancel must leave both the files and the row.
    EXPECT_TRUE(QFileInfo(folder + "/mv12.dbc").isFile());
    EXPECT_EQ(areaCount(), 2);

    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage("Löschen erfolgreich.", "Löschen");
    click(form.get(), "cmdDelete");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(areaCount(), 1);
    EXPECT_EQ(userCount(12), 0);
    EXPECT_EQ(userCount(9999), 1);
    // The files are moved to the trash, not erased. Each is looked up by its former path,
    // including the container itself and the file two levels down.
    for (const char* file : {"Backup1/Tief/a.txt", "SysBackup/mv12.dbc", "MV.INI", "mv12.dbc"})
        EXPECT_TRUE(QFileInfo(vtest::trashedPath(folder + "/" + file)).isFile()) << file;
}

TEST_F(AreaForm, DeleteWithoutARecycleBinIsRefusedAndChangesNothing) {
    const QString folder = homeFile("Daten12");
    ASSERT_TRUE(QDir().mkpath(folder + "/Backup1"));
    // Opening for writing is enough to create the file; the temporary QFile closes it at the end
    // of the statement.
    QFile(folder + "/Backup1/MV.INI").open(QIODevice::WriteOnly);
    // No home folder to make a trash in: the data folder cannot be made.
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString current = QDir::currentPath();
    // An empty folder becomes the current one. If a trash path were built from an empty home path,
    // it would be relative and show up here.
    ASSERT_TRUE(QDir().mkpath(homeFile("aktuell")));
    QDir::setCurrent(homeFile("aktuell"));
    open();
    select(12);
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    // Three messages follow one another: the question, the reason, and the general failure.
    dialogs.expectMessage("Für \"" + QDir::toNativeSeparators(folder) +
                              "\" gibt es keinen Papierkorb: das Benutzerverzeichnis ist nicht bekannt.\n"
                              "Löschen nicht möglich.",
                          "Löschen");
    dialogs.expectMessage("Löschen fehlgeschlagen.", "Löschen");
    click(form.get(), "cmdDelete");
    // The folder and the environment belong to the whole process, so they are restored before the
    // checks and do not leak into later tests.
    QDir::setCurrent(current);
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_TRUE(QFileInfo(folder + "/mv12.dbc").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/Backup1/MV.INI").isFile());
    // Hidden entries are listed too, because a trash folder may have a name that begins with a
    // dot.
    EXPECT_EQ(QDir(homeFile("aktuell")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{}); // nothing made in the current folder
    EXPECT_EQ(areaCount(), 2);
}

TEST_F(AreaForm, DeleteRefusesFoldersThatAreNotThisAreasOwn) {
    const QString other = homeFile("Fremd");
    QDir().mkpath(other);
    // With this file present the program folder does contain a container for area 12, so its
    // refusal has to come from the rule about the program folder and not from a missing database.
    QFile(homeFile("mv12.dbc")).open(QIODevice::WriteOnly); // a container of area 12 in the working folder
    // Folders that must not be deleted, each with its own reason: a root, the program folder, its
    // parent, which contains it, and an existing folder without the container of area 12.
    const struct {
        QString folder;
        QString refusal;
    } cases[] = {
        {QStringLiteral("/"), "/ ist ein Laufwerk.\nLöschen nicht möglich."},
        {home(), QDir::toNativeSeparators(home()) +
                     " ist das Programmverzeichnis oder enthält es.\nLöschen nicht möglich."},
        {QFileInfo(home()).absolutePath(),
         QDir::toNativeSeparators(QFileInfo(home()).absolutePath()) +
             " ist das Programmverzeichnis oder enthält es.\nLöschen nicht möglich."},
        {other, "Im Verzeichnis\n" + QDir::toNativeSeparators(other) +
                    "\nliegt keine Datenbank MV12.DBC.\nLöschen nicht möglich."},
        {homeFile("Daten9999"), QString()}, // names the open area's folder: see below
    };
    for (const auto& c : cases) {
        if (c.refusal.isEmpty())
            continue;
        // Set before the form is opened, so that the form loads the row with this folder.
        sql("UPDATE main.\"user\" SET o_datendir = ? WHERE o_bid = 12", {c.folder});
        open();
        select(12);
        dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
        dialogs.expectMessage(c.refusal, "Löschen");
        dialogs.expectMessage("Löschen fehlgeschlagen.", "Löschen");
        click(form.get(), "cmdDelete");
        EXPECT_EQ(areaCount(), 2) << c.folder.toStdString();
        // The next round changes the row underneath, so the form is closed first.
        form.reset();
    }
    // Two files from the program folder, one directly in it and one deeper, show that no refusal
    // came after part of the deletion had already been done.
    EXPECT_TRUE(QFileInfo(homeFile("mv12.dbc")).isFile());
    EXPECT_TRUE(QFileInfo(homeFile("tblglb/tblglb.db")).isFile());

    // A folder that another area names.
    sql("UPDATE main.\"user\" SET o_datendir = ? WHERE o_bid = 12", {homeFile("Daten12")});
    // Area 13 lies in a subfolder of the one for area 12. The paths are not equal, yet deleting
    // Daten12 would take Daten12/Unter with it, so this counts as use by 13.
    addArea(13, "Geteilt", homeFile("Daten12/Unter"));
    // Another area was added, so the mark is put back on 9999 alone.
    sql("UPDATE main.\"user\" SET o_used = CASE WHEN o_bid = 9999 THEN 1 ELSE 0 END");
    open();
    select(12);
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage(QDir::toNativeSeparators(homeFile("Daten12")) +
                              " wird auch vom Bereich 13 verwendet.\nLöschen nicht möglich.",
                          "Löschen");
    dialogs.expectMessage("Löschen fehlgeschlagen.", "Löschen");
    click(form.get(), "cmdDelete");
    EXPECT_TRUE(QFileInfo(homeFile("Daten12/mv12.dbc")).isFile());

    // The open area.
    select(9999);
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    // An open database is refused before its folder is touched.
    dialogs.expectMessage("Datenbank ist geöffnet.\nLöschen nicht möglich.", "Löschen");
    dialogs.expectMessage("Löschen fehlgeschlagen.", "Löschen");
    click(form.get(), "cmdDelete");
    // 9999, 12 and 13 are all still there.
    EXPECT_EQ(areaCount(), 3);
}

TEST_F(AreaForm, ProtectedAreaNeedsALoginForProtectionFoldersNewDatabaseAndDelete) {
    sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
    open();
    select(12);
    const QString refused = QStringLiteral("Sie haben keine Berechtigung für diesen Bereich.");
    // The login is answered by the fixture, which also counts the calls in loginShown and keeps
    // the last arguments in loginArgs.
    loginAnswer = false;

    // Protection off.
    child<QTabWidget>(form.get(), "Pageframe1")->setCurrentIndex(1);
    // Switches the protection off. Taking it away needs the login itself, or anybody could remove
    // it and then do the rest freely.
    click(form.get(), "optLOGIN");
    dialogs.expectMessage(refused, "Bereich");
    click(form.get(), "cmdSave");
    EXPECT_EQ(stored(12, "o_login"), "1");
    // The login is asked for the area being edited, 12, and not for the open one.
    EXPECT_EQ(loginArgs, QVariantList{12});
    click(form.get(), "cmdRevert");

    // Another data folder, through the save question.
    type(form.get(), "txt_o_datendir", homeFile("Anderswo"));
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Yes);
    dialogs.expectMessage(refused, "Bereich");
    click(form.get(), "cmdAdd");
    EXPECT_EQ(stored(12, "o_datendir"), homeFile("Daten12"));
    EXPECT_EQ(form->todo(), 0);
    click(form.get(), "cmdRevert");

    // A fresh database and deleting.
    dialogs.expectMessage(refused, "Bereich");
    click(form.get(), "cmd_new_db");
    // For deletion the question comes first too, then the login, then the report of failure.
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage(refused, "Bereich");
    dialogs.expectMessage("Löschen fehlgeschlagen.", "Löschen");
    click(form.get(), "cmdDelete");
    EXPECT_TRUE(QFileInfo(homeFile("Daten12/mv12.dbc")).isFile());
    // One login for each refused step: protection, data folder, new database, deletion. A refusal
    // is not remembered, so each step asks again.
    EXPECT_EQ(loginShown, 4);

    // Other changes need no login; a successful login counts for the rest of the form's life.
    type(form.get(), "ebereich", "Umbenannt");
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(form.get(), "cmdSave");
    EXPECT_EQ(loginShown, 4);
    loginAnswer = true;
    click(form.get(), "optLOGIN");
    dialogs.expectMessage("Änderungen gespeichert.", "Speichern");
    click(form.get(), "cmdSave");
    EXPECT_EQ(stored(12, "o_login"), "0");
    // Protection is switched on again behind the form, so the deletion below meets a protected
    // area. The count stays at 5 because the login granted for the save above still holds.
    sql("UPDATE main.\"user\" SET o_login = 1 WHERE o_bid = 12");
    dialogs.expectMessage("Gewählten Bereich löschen?", "Löschen", ui::Answer::Ok);
    dialogs.expectMessage("Löschen erfolgreich.", "Löschen");
    click(form.get(), "cmdDelete");
    EXPECT_EQ(loginShown, 5);
    EXPECT_FALSE(QFileInfo::exists(homeFile("Daten12")));
}

} // namespace
