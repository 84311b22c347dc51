// The ZIP assistant: its controls, its checks and messages, archives checked by unzip, extraction
// with and without overwriting, and entries that would leave the target folder.
#include "common/AppTest.h"
#include "datastore/frm_zip.h"
#include "datastore/validdirectory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace datastore;

namespace {

// Drives the ZIP form as a user would: the tests fill its fields by object name, click its buttons
// and compare the message boxes word for word. The fixture supplies a small source tree and one
// form, and a test may run several operations on that form, so field texts and check boxes carry
// over from step to step. Archives are judged by outside programs: unzip lists, tests and prints
// what the form packed, and python3 builds the one archive with an entry pointing out of its
// target. Both programs must therefore be installed.
const QString kCap = QStringLiteral("ZIP-Assistent");

// Qt turns slashes into backslashes on Windows alone, so an expected text built with this fits the
// platform the test runs on.
QString nat(const QString& p) {
    return QDir::toNativeSeparators(p);
}

// Runs a program and answers its exit code and output.
std::pair<int, QString> run(const QString& program, const QStringList& args) {
    QProcess p;
    // Error output is merged in, so that a failed check can print what the program complained
    // about.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The wait also fails when the program could not be started. The answer is then -1 with no
    // output, which the callers see as a failed run; a process still running is killed when p goes
    // out of scope.
    if (!p.waitForFinished(30000))
        return {-1, QString()};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// The source tree holds four files with four different contents: a.txt, b.dat and c.log at the top
// and d.txt in sub. The file counts in the expected messages come from these. The form is a member
// and so is built before SetUp writes the files.
class FrmZipTest : public vtest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        src = homeFile("quelle");
        QDir().mkpath(src + "/sub");
        write(src + "/a.txt", "alpha");
        write(src + "/b.dat", "beta");
        write(src + "/c.log", "gamma");
        write(src + "/sub/d.txt", "delta");
    }
    static void write(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // findChild answers null for a name it does not find, so these helpers depend on the object
    // names set in the form.
    QLineEdit* edit(const char* name) { return form.findChild<QLineEdit*>(name); }
    QCheckBox* check(const char* name) { return form.findChild<QCheckBox*>(name); }
    void click(const char* name) { form.findChild<QPushButton*>(name)->click(); }
    // The option -Z1 makes unzip print bare entry names, one to a line. They are sorted, so a test
    // does not depend on the order of packing.
    QStringList listing(const QString& archive) {
        const auto [code, out] = run("unzip", {"-Z1", archive});
        EXPECT_EQ(code, 0) << out.toStdString();
        QStringList names = out.split('\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    // The click runs the whole packing before it returns, so the expected message must be queued
    // before this is called. The check boxes and the password keep whatever the test set earlier.
    void pack(const QString& mask, const QString& archive, const QString& source) {
        edit("txtMask")->setText(mask);
        edit("txtArchive")->setText(archive);
        edit("txtSource")->setText(source);
        click("cmdAdd");
    }
    void unpack(const QString& archive, const QString& target, const QString& mask = "*.*") {
        edit("txtExtractArchive")->setText(archive);
        edit("txtExtractMask")->setText(mask);
        edit("txtTarget")->setText(target);
        click("cmdExtract");
    }

    QString src;
    FrmZip form;
};

TEST(ValidDirectory, ExistingCreatableAndMissingDrive) {
    QTemporaryDir dir;
    // The answers are 0 for a folder that exists, with or without a closing slash, 1 for one that
    // could be created, even over two missing levels, and 2 for a drive that is not there.
    EXPECT_EQ(validdirectory(dir.path()), 0);
    EXPECT_EQ(validdirectory(dir.path() + "/"), 0);
    EXPECT_EQ(validdirectory(dir.path() + "/neu/tiefer"), 1);
#ifndef Q_OS_WIN
    // On Windows a drive Q could really exist, so these cases are built for the other platforms.
    // Both kinds of slash and both cases of the letter must be recognised as a drive.
    EXPECT_EQ(validdirectory("Q:\\nirgends"), 2);
    EXPECT_EQ(validdirectory("q:/nirgends"), 2);
#endif
}

TEST_F(FrmZipTest, ControlsCaptionsAndStartValues) {
    EXPECT_EQ(form.objectName(), "frmArchive");
    EXPECT_EQ(form.windowTitle(), kCap);
    EXPECT_TRUE(form.isModal());
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.findChild<QGroupBox*>("grpCreate")->title(), "Archiv erstellen ");
    EXPECT_EQ(form.findChild<QGroupBox*>("grpExtract")->title(), "Entpacken ");
    struct Label {
        const char* name;
        const char* text;
        const char* buddy;
    };
    // The ampersand marks the access key, and the buddy is the field that receives the focus when
    // it is pressed.
    for (const Label& l :
         {Label{"lblMask", "&Datei/en", "txtMask"}, Label{"lblArchive", "In &Archiv:", "txtArchive"},
          Label{"lblSource", "Aus &Ordner:", "txtSource"},
          Label{"lblExtractArchive", "Aus Archi&v:", "txtExtractArchive"},
          Label{"lblExtractMask", "Da&teiname:", "txtExtractMask"},
          Label{"lblTarget", "&Entpacken nach:", "txtTarget"}}) {
        auto* label = form.findChild<QLabel*>(l.name);
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
        EXPECT_EQ(label->buddy(), edit(l.buddy)) << l.name;
    }
    EXPECT_EQ(check("chkOverwriteArchive")->text(), "vorhandenes Archiv ü&berschreiben");
    EXPECT_EQ(check("chkSubfolders")->text(), "&Unterordner einschließen");
    EXPECT_EQ(check("chkOverwriteFiles")->text(), "vorhandene Dateien &überschreiben");
    for (const char* c : {"chkOverwriteArchive", "chkSubfolders", "chkOverwriteFiles"})
        EXPECT_TRUE(check(c)->isChecked()) << c;
    EXPECT_EQ(form.findChild<QPushButton*>("cmdAdd")->text(), "&Hinzufügen");
    EXPECT_EQ(form.findChild<QPushButton*>("cmdExtract")->text(), "E&ntpacken");
    EXPECT_EQ(form.findChild<QPushButton*>("cmd_exit1")->text(), "Schließen   ");
    EXPECT_EQ(edit("txtMask")->text(), "*.*");
    EXPECT_EQ(edit("txtExtractMask")->text(), "*.*");

    auto* level = form.findChild<QComboBox*>("cboLevel");
    // The list is the default entry with the value -1, followed by the levels 0 to 9, so a level
    // stands one row below its number: row 5 reads level 4 and row 10 carries the value 9.
    ASSERT_EQ(level->count(), 11);
    EXPECT_EQ(level->itemText(0), "Standard");
    EXPECT_EQ(level->currentData().toInt(), -1);
    EXPECT_EQ(level->itemText(1), "keine Komprimierung");
    EXPECT_EQ(level->itemText(2), "höchste Geschwindigkeit");
    EXPECT_EQ(level->itemText(5), "Kompressionsstufe 4");
    EXPECT_EQ(level->itemText(10), "beste Komprimierung");
    EXPECT_EQ(level->itemData(10).toInt(), 9);
    // A child widget counts as invisible until its window is shown. Without this call the checks
    // for the hidden fields would pass whatever the form does.
    form.show();
    EXPECT_FALSE(level->isVisible());
    EXPECT_FALSE(edit("txtPassword")->isVisible());
    EXPECT_EQ(edit("txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit("txtMask")->isVisible());
}

TEST_F(FrmZipTest, PacksMasksAndSubfoldersIntoABareNameBesideTheSource) {
    const QString archive = src + "/paket.zip";
    // Three of the four files match: a.txt and sub/d.txt through *.txt, and b.dat through *.DAT in
    // spite of its case. c.log matches neither mask.
    dialogs.expectMessage(QStringLiteral("Es wurden 3 Datei(en) in das Archiv %1 gepackt.").arg(nat(archive)),
                          kCap);
    // The blanks around mask and name are dropped, the extension .txt gives way to .zip, and a
    // name without a folder ends up in the source folder.
    pack(" *.txt;*.DAT ", " paket.txt ", src);
    EXPECT_FALSE(QFileInfo::exists(src + "/paket.txt"));
    // With -t unzip reads the entries and checks their checksums, which shows more than a listing
    // would.
    const auto [code, out] = run("unzip", {"-t", archive});
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(listing(archive), (QStringList{"a.txt", "b.dat", "sub/d.txt"}));

    // Without subfolders, and an empty mask packing everything.
    check("chkSubfolders")->setChecked(false);
    const QString flat = homeFile("aus/flach.zip");
    // Again four files, but not the same four: sub/d.txt is out, while paket.zip from the first
    // run now lies in the source folder and is packed as well.
    dialogs.expectMessage(QStringLiteral("Es wurden 4 Datei(en) in das Archiv %1 gepackt.").arg(nat(flat)),
                          kCap);
    pack("", flat, src);
    EXPECT_EQ(listing(flat), (QStringList{"a.txt", "b.dat", "c.log", "paket.zip"}));
}

TEST_F(FrmZipTest, APasswordEncryptsTheArchive) {
    // The password field is hidden on the form, but a text set from code still takes effect.
    edit("txtPassword")->setText("geheim");
    const QString archive = homeFile("sicher.zip");
    dialogs.expectMessage(QStringLiteral("Es wurden 4 Datei(en) in das Archiv %1 gepackt.").arg(nat(archive)),
                          kCap);
    pack("*.*", archive, src);
    EXPECT_EQ(run("unzip", {"-P", "geheim", "-t", archive}).first, 0);
    EXPECT_NE(run("unzip", {"-P", "falsch", "-t", archive}).first, 0);
    // With -p unzip prints nothing but the content of the entry, so the output can be compared
    // directly.
    const auto [code, out] = run("unzip", {"-p", "-P", "geheim", archive, "sub/d.txt"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "delta");
}

TEST_F(FrmZipTest, ChecksBeforePacking) {
    const QString missing = homeFile("fehlt");
    dialogs.expectMessage(QStringLiteral("Der Quellordner %1 existiert nicht.").arg(nat(missing + "/")), kCap)
        .withIcon(ui::Icon::Information);
    pack("*.*", "x.zip", missing);
    // A folder named quelle does exist below the test's home, yet the bare name is refused: the
    // relative path is not looked up there.
    dialogs.expectMessage(QStringLiteral("Der Quellordner %1 existiert nicht.").arg(nat("quelle/")), kCap);
    pack("*.*", "x.zip", "quelle");
    dialogs.expectMessage("Der Zielordner kann nicht angelegt werden.", kCap).withIcon(ui::Icon::Critical);
    pack("*.*", "Q:\\nirgends\\x.zip", src);
    dialogs.expectMessage("Bitte geben Sie den Namen des Archivs an.", kCap);
    pack("*.*", "  ", src);

    // An existing archive is kept when it may not be overwritten.
    const QString archive = homeFile("vorhanden.zip");
    // The content is no ZIP data, so finding the same three bytes afterwards proves that the file
    // was left alone.
    write(archive, "alt");
    check("chkOverwriteArchive")->setChecked(false);
    dialogs.expectMessage(
        QStringLiteral("Das Archiv wurde nicht erstellt.\nDas Archiv ist bereits vorhanden.\n%1")
            .arg(nat(archive)),
        kCap);
    pack("*.*", archive, src);
    EXPECT_EQ(read(archive), "alt");
    // The listing also shows that no second .zip file was left beside the kept one.
    EXPECT_EQ(QDir(homeFile("")).entryList({"*.zip"}), QStringList{"vorhanden.zip"});
}

TEST_F(FrmZipTest, ExtractsWithAndWithoutOverwriting) {
    const QString archive = homeFile("paket.zip");
    dialogs.expectMessage(QStringLiteral("Es wurden 4 Datei(en) in das Archiv %1 gepackt.").arg(nat(archive)),
                          kCap);
    pack("*.*", archive, src);

    const QString target = homeFile("ziel/neu");
    // The mask *.txt picks a.txt and sub/d.txt, so it reaches into subfolders and their path is
    // kept. Neither level of the target folder exists before this call.
    dialogs.expectMessage(QStringLiteral("Es wurden 2 Datei(en) nach %1 entpackt.").arg(nat(target + "/")),
                          kCap);
    unpack(archive, target, "*.txt");
    EXPECT_EQ(read(target + "/a.txt"), "alpha");
    EXPECT_EQ(read(target + "/sub/d.txt"), "delta");
    EXPECT_FALSE(QFileInfo::exists(target + "/b.dat"));

    write(target + "/a.txt", "lokal");
    check("chkOverwriteFiles")->setChecked(false);
    // The empty mask selects all four entries. a.txt and sub/d.txt are there from the first
    // extraction and stay, so b.dat and c.log make up the two that are written.
    dialogs.expectMessage(
        QStringLiteral("Es wurden 2 Datei(en) nach %1 entpackt.\n2 vorhandene Datei(en) wurden "
                       "nicht überschrieben.")
            .arg(nat(target + "/")),
        kCap);
    unpack(archive, target, "");
    EXPECT_EQ(read(target + "/a.txt"), "lokal");
    EXPECT_EQ(read(target + "/c.log"), "gamma");

    check("chkOverwriteFiles")->setChecked(true);
    dialogs.expectMessage(QStringLiteral("Es wurden 4 Datei(en) nach %1 entpackt.").arg(nat(target + "/")),
                          kCap);
    unpack(archive, target);
    EXPECT_EQ(read(target + "/a.txt"), "alpha");
}

TEST_F(FrmZipTest, ChecksBeforeExtracting) {
    dialogs
        .expectMessage(QStringLiteral("Das Archiv %1 wurde nicht gefunden.").arg(homeFile("fehlt.zip")), kCap)
        .withIcon(ui::Icon::Information);
    unpack(homeFile("fehlt.zip"), homeFile("ziel"));
    // A bare archive name appears in the message just as it was typed.
    dialogs.expectMessage("Das Archiv fehlt.zip wurde nicht gefunden.", kCap);
    unpack("fehlt.zip", homeFile("ziel"));

    // Two bytes are enough here: the archive only has to exist, because the target folder is
    // refused before its content matters.
    write(homeFile("echt.zip"), "PK");
    dialogs
        .expectMessage(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(nat("Q:/nirgends/")),
                       kCap)
        .withIcon(ui::Icon::Critical);
    unpack(homeFile("echt.zip"), "Q:\\nirgends");
    // The two calls with a missing archive named this folder as their target, and it must not have
    // been created for them.
    EXPECT_FALSE(QFileInfo::exists(homeFile("ziel")));
}

TEST_F(FrmZipTest, EntriesLeavingTheTargetAreNotWritten) {
    const QString archive = homeFile("boese.zip");
    // Python's zipfile stores the name with its leading dots as given, which yields the entry this
    // test needs.
    const auto [code, out] = run("python3", {"-c",
                                             "import zipfile,sys\n"
                                             "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                             "z.writestr('gut.txt','ok')\n"
                                             "z.writestr('../evil.txt','boese')\n"
                                             "z.close()",
                                             archive});
    ASSERT_EQ(code, 0) << out.toStdString();
    const QString target = homeFile("ziel");
    dialogs.expectMessage("", kCap).textContaining("Unzulässiger Pfad im Archiv.");
    unpack(archive, target);
    // Seen from the target, ../evil.txt would land in the home folder. The next check makes sure
    // that it was not written into the target under its bare name either.
    EXPECT_FALSE(QFileInfo::exists(homeFile("evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(target + "/evil.txt"));
    const QString shown = dialogs.shown().back().text;
    EXPECT_TRUE(shown.startsWith("Das Archiv wurde nicht entpackt.")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("../evil.txt")) << shown.toStdString();
}

TEST_F(FrmZipTest, PickingFilesBuildsTheMask) {
    dialogs.expectOpenFile("Datei auswählen", QString("/irgendwo/liesmich.txt"));
    click("cmdMask");
    // The first pick replaces the initial *.* and later ones are added after a semicolon. Just the
    // file name is taken, in upper case; a cancelled dialog leaves the mask as it was.
    EXPECT_EQ(edit("txtMask")->text(), "LIESMICH.TXT");
    dialogs.expectOpenFile("Datei auswählen", QString("/irgendwo/daten.dbf"));
    click("cmdMask");
    EXPECT_EQ(edit("txtMask")->text(), "LIESMICH.TXT;DATEN.DBF");
    dialogs.expectOpenFile("Datei auswählen", std::nullopt);
    click("cmdMask");
    EXPECT_EQ(edit("txtMask")->text(), "LIESMICH.TXT;DATEN.DBF");

    // The extract archive is taken only when the chosen file exists.
    dialogs.expectOpenFile("Archiv auswählen", homeFile("nicht_da.zip"));
    click("cmdExtractArchive");
    EXPECT_EQ(edit("txtExtractArchive")->text(), "");
    write(homeFile("da.zip"), "PK");
    dialogs.expectOpenFile("Archiv auswählen", homeFile("da.zip"));
    click("cmdExtractArchive");
    EXPECT_EQ(edit("txtExtractArchive")->text(), nat(homeFile("da.zip")));
    dialogs.expectFolder("Ordner auswählen", src);
    click("cmdSource");
    EXPECT_EQ(edit("txtSource")->text(), nat(src));
}

} // namespace
