// Another program on the same area (a second workstation, the test helper process): a database it
// holds is waited for and never taken for a damaged one, a damaged one is repaired only once it has
// gone, and every run that needs the area to itself refuses while it is there.
#include "FrameTest.h"

#include "app/constants.h"
#include "app/presence.h"
#include "common/OtherProgram.h"
#include "datastore/a1_form.h"
#include "datastore/frm_zip.h"
#include "datastore/mv_backup.h"
#include "datastore/mv_reindex.h"
#include "platform/ZipArchive.h"
#include "ui/Status.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace app;

namespace {

const QString kWaitText =
    QStringLiteral("Die Datenbank wird an einem anderen Arbeitsplatz verwendet – bitte warten …");
const QString kElsewhere = QStringLiteral("Der Bereich wird an einem anderen Arbeitsplatz verwendet.");

class SecondWorkstation : public vtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        firstStart();
        ASSERT_TRUE(other.ok());
        ASSERT_EQ(other.send("area " + presenceFileOf(container())), "ok");
        ASSERT_EQ(other.send("installation " + installationPresenceFile(app().akt_tblsys)), "ok");
        ui::Status::setWaitObserver([this](const QString& text) {
            waitTexts << text;
            if (text == kWaitText && onWait)
                std::exchange(onWait, nullptr)();
        });
    }
    void TearDown() override {
        ui::Status::setWaitObserver(nullptr);
        FrameTest::TearDown();
    }

    QString folder() { return path("Daten9999"); }
    QString container() { return folder() + "/mv9999.dbc"; }
    // A member with its membership, so the reorganisation keeps it.
    static QString memberSql(const QString& number) {
        return QStringLiteral("INSERT INTO mitgl (mkqnr, fname) VALUES ('%1', 'Name'); "
                              "INSERT INTO mitglve (mkqnr, venr) VALUES ('%1', '9999');")
            .arg(number);
    }
    void addMember(const QString& number) {
        for (const QString& statement : memberSql(number).split(u';', Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                sql(statement.trimmed().replace("INTO ", "INTO area."));
    }
    QString members() {
        return sqlValue("SELECT group_concat(mkqnr, ',') FROM (SELECT mkqnr FROM area.mitgl ORDER BY mkqnr)")
            .toText();
    }
    // The folder's files but the journal another program's write keeps beside the database.
    QStringList files() {
        QStringList out = QDir(folder()).entryList(QDir::Files);
        out.removeIf([](const QString& f) { return f.endsWith("-journal"); });
        return out;
    }
    QStringList asideFiles() { return QDir(folder()).entryList({"*.defekt-*"}, QDir::Files); }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    vtest::OtherProgram other;
    QStringList waitTexts;
    std::function<void()> onWait;
};

// The other program holds the file with its own write under way, the way a long commit does: the
// start neither moves nor replaces it, the other program's commit lands, and the members written
// after the last system copy are kept.
TEST_F(SecondWorkstation, ADatabaseInUseIsWaitedForAndNeverReplaced) {
    struct Case {
        const char* lock;
        bool releasedWhileWaiting; // the other program commits while the start waits
    };
    const Case cases[] = {
        {"BEGIN EXCLUSIVE", false}, // held across the whole start: the user is asked and ends
        {"BEGIN EXCLUSIVE", true},  // held for a while: the start waits, then goes on
        {"BEGIN IMMEDIATE", false}, // a reserved lock: readers go on, the start does too
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + (c.releasedWhileWaiting ? ", released" : ", held"));
        const QString before = QStringLiteral("KQ%1A").arg(n), after = QStringLiteral("KQ%1B").arg(n),
                      theirs = QStringLiteral("KQ%1C").arg(n);
        ++n;
        addMember(before);
        ASSERT_EQ(app().openbereich(), DB_OK); // the system copy holds `before`
        addMember(after);                      // written after the last system copy
        app().closedb();
        ASSERT_EQ(other.send("enter"), "ok");
        ASSERT_EQ(other.send("db " + container()), "ok");
        ASSERT_EQ(other.send("sql " + QString::fromLatin1(c.lock)), "ok");
        ASSERT_EQ(other.send("sql " + memberSql(theirs)), "ok");
        const QStringList folderBefore = files();
        waitTexts.clear();
        app()._areaWaitMs = c.releasedWhileWaiting ? 20000 : 300;
        bool committed = false;
        if (c.releasedWhileWaiting)
            onWait = [&] { committed = other.send("sql COMMIT") == "ok"; };

        if (QString(c.lock) == "BEGIN EXCLUSIVE" && !c.releasedWhileWaiting) {
            dialogs
                .expectMessage("Die Datenbank\n" + container() +
                                   "\nwird an einem anderen Arbeitsplatz verwendet.\n\nErneut versuchen?",
                               "OpenBereich", ui::Answer::No)
                .withButtons(ui::Buttons::YesNo);
            EXPECT_EQ(app().openbereich(), CANCEL_PROG);
            EXPECT_FALSE(db().areaAttached());
            EXPECT_TRUE(waitTexts.contains(kWaitText));
        } else {
            EXPECT_EQ(app().openbereich(), DB_OK);
            EXPECT_EQ(waitTexts.contains(kWaitText), c.releasedWhileWaiting);
            // The other program is in the area: the start's reorganisation waits for another start.
            EXPECT_EQ(
                ui::Status::messageText(),
                "Reorganisation übersprungen: Der Bereich wird an einem anderen Arbeitsplatz verwendet.");
        }
        dialogs.verifyAllConsumed();
        EXPECT_EQ(files(), folderBefore) << "nothing moved aside or added";
        EXPECT_TRUE(asideFiles().isEmpty());
        if (!c.releasedWhileWaiting)
            EXPECT_EQ(other.send("sql COMMIT"), "ok") << "the other program's commit lands";
        else
            EXPECT_TRUE(committed);
        ASSERT_EQ(other.send("leave"), "ok");
        if (!db().areaAttached()) {
            ASSERT_EQ(app().openbereich(), DB_OK);
        }
        EXPECT_TRUE(members().contains(before + "," + after + "," + theirs)) << members().toStdString();
    }
}

// A file that really is damaged is repaired only from a checked copy and only while no other
// program is in the area; a holder killed without its own clean-up frees the area.
TEST_F(SecondWorkstation, ADamagedFileIsRepairedOnlyOnceNoOtherProgramIsThere) {
    addMember("KQ1");
    ASSERT_EQ(app().openbereich(), DB_OK);
    app().closedb();
    {
        QFile file(container());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\x5a'));
    }
    const QByteArray damaged = bytes(container());
    ASSERT_EQ(other.send("enter"), "ok");

    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    dialogs.expectMessage("Die Datenbank\n" + container() +
                              "\nkonnte nicht geöffnet werden und wurde nicht ersetzt.\n" + kElsewhere,
                          "Fehler");
    EXPECT_EQ(app().openbereich(), CANCEL_PROG);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(bytes(container()), damaged);
    EXPECT_TRUE(asideFiles().isEmpty());

    other.kill();
    const QString aside = container() + ".defekt-" + QDate::currentDate().toString("yyyyMMdd");
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    dialogs.expectMessage("Die Datenbank\n" + container() +
                              "\nkonnte nicht geöffnet werden und wurde aus der Systemsicherung "
                              "wiederhergestellt.\nDie beschädigte Datei ist als\n" +
                              aside + "\naufbewahrt.",
                          "OpenBereich");
    EXPECT_EQ(app().openbereich(), DB_OK);
    EXPECT_EQ(members(), "KQ1");
}

// Each run that needs the area to itself refuses with its text and the extra line while another
// program is in the area (or, for the restore, in the installation), and runs once it has left.
TEST_F(SecondWorkstation, ExclusiveRunsRefuseWhileAnotherProgramIsThere) {
    ASSERT_TRUE(QDir().mkpath(folder() + "/Backup1")); // the restore looks for its folder first
    const QString archive = path("liste.zip");
    {
        QFile file(path("zipquelle/notiz.txt"));
        QDir().mkpath(path("zipquelle"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Notiz");
    }
    platform::ZipCreateOptions zip;
    zip.sourceFolder = path("zipquelle");
    zip.archivePath = archive;
    ASSERT_TRUE(platform::ZipArchive::create(zip).ok());

    auto runZip = [&] {
        datastore::FrmZip form;
        form.findChild<QLineEdit*>("txtExtractArchive")->setText(archive);
        form.findChild<QLineEdit*>("txtTarget")->setText(folder());
        form.entpacken();
    };
    auto runRebuild = [&] {
        datastore::A1Context ctx;
        ctx.db = &db();
        ctx.backup = [](const QString&, QWidget*) { return datastore::BackupOutcome::Refused; };
        ctx.areaToItself = []() -> std::shared_ptr<void> {
            auto alone = std::make_shared<AreaToItself>(oApp());
            return alone->ok() ? alone : nullptr;
        };
        datastore::A1Form form(ctx);
        form.m_run();
    };
    struct Run {
        const char* what;
        const char* where; // "area" or "installation": where the other program is
        QString text, caption;
        std::function<void()> run;
    };
    const std::vector<Run> runs = {
        {"index rebuild", "area", "Reorganisation wegen Fehler abgebrochen.\n" + kElsewhere, "Hinweis",
         runRebuild},
        {"restore menu", "area", "Bitte alle Fenster schließen.\n" + kElsewhere, "Sichern",
         [] { datastore::tools(1); }},
        {"restore, other area", "installation", "Bitte alle Fenster schließen.\n" + kElsewhere,
         "Wiederherstellen", [] { datastore::mv_restore(1); }},
        {"zip restore", "area", "Das Archiv wurde nicht entpackt.\n" + kElsewhere, "ZIP-Assistent", runZip},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        const QString where = r.where == std::string("area") ? QString() : QStringLiteral(" installation");
        ASSERT_EQ(other.send("enter" + where), "ok");
        dialogs.expectMessage(r.text, r.caption);
        r.run();
        dialogs.verifyAllConsumed();
        ASSERT_EQ(other.send("leave" + where), "ok");
    }
    EXPECT_FALSE(QFileInfo::exists(folder() + "/notiz.txt"));

    // The start's reorganisation is skipped with a status text, and runs again once it has left.
    ASSERT_EQ(other.send("enter"), "ok");
    EXPECT_TRUE(datastore::mv_reindex(false));
    EXPECT_EQ(ui::Status::messageText(),
              "Reorganisation übersprungen: Der Bereich wird an einem anderen Arbeitsplatz verwendet.");
    other.kill();
    EXPECT_TRUE(datastore::mv_reindex(false));
    EXPECT_EQ(ui::Status::messageText().trimmed(), "");
    // And the archive is extracted once nobody else is there.
    dialogs.expectMessage("", "ZIP-Assistent").textContaining("Es wurden 1 Datei(en) nach ");
    runZip();
    EXPECT_TRUE(QFileInfo::exists(folder() + "/notiz.txt"));
    EXPECT_EQ(app().presence().state(), platform::Presence::State::Present) << "shared again afterwards";
}

} // namespace
