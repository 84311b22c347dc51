// The env object: the changed-row test, shell open, a report as HTML and PDF; the folder service.
#include "forms/env.h"
#include "forms/filefolder.h"
#include "forms/forms_fixture.h"
#include "forms/printout_fixture.h"
#include "platform/Shell.h"
#include "ui/Status.h"

#include <QDir>
#include <QFile>

namespace {

// Catches what the code under test hands to the desktop: the open handler notes the local path of
// each URL and answers true, so no outside program starts and a test can compare the opened files
// in order.
class EnvTest : public ptest::PrintoutTest {
protected:
    void SetUp() override {
        ptest::PrintoutTest::SetUp();
        // The lambda keeps a pointer to the fixture and writes into its list, so the handler must
        // not outlive the fixture.
        handler = std::make_unique<platform::ScopedOpenHandler>([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // Goes before the base class is torn down, the reverse of the order in SetUp.
        handler.reset();
        ptest::PrintoutTest::TearDown();
    }
    QString temp(const QString& name) { return QDir(app().paths().temp()).filePath(name); }

    // Grows over the whole test and is not emptied between calls, so each comparison covers
    // everything opened so far.
    QStringList opened;
    std::unique_ptr<platform::ScopedOpenHandler> handler;
};

TEST_F(EnvTest, RecordChangedSeesEditsDeletionsAndFreshAppends) {
    forms::Env env1(session.get());
    EXPECT_FALSE(env1.m_record_changed());
    // The edit stays pending in the row buffer, which is what counts as a change; revert drops it
    // and the answer is false again.
    ASSERT_TRUE(mitgl().set("ort", "Kölle").ok());
    EXPECT_TRUE(env1.m_record_changed());
    mitgl().revert();
    EXPECT_FALSE(env1.m_record_changed());
    ASSERT_TRUE(mitgl().deleteRow().ok());
    EXPECT_TRUE(env1.m_record_changed());
    mitgl().revert();
    ASSERT_TRUE(mitgl().appendBlank().ok()); // nobody typed into it
    EXPECT_TRUE(env1.m_record_changed());
    mitgl().revert();

    // Opens the same table a second time under its own alias, now without buffering. With nothing
    // left pending after a write, the answer is false although the value was changed.
    ASSERT_TRUE(session->openTable(engine::kAreaSchema, "mitgl", "ungepuffert").ok());
    ASSERT_TRUE(session->selected()->goTop().ok());
    ASSERT_TRUE(session->selected()->set("ort", "Kölle").ok()); // written at once
    EXPECT_FALSE(env1.m_record_changed());
    // Without a session there is no record to look at, and the answer is false.
    EXPECT_FALSE(forms::Env().m_record_changed());
}

TEST_F(EnvTest, ShellExecuteAnswersLikeTheShell) {
    QFile f(homeFile("brief.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    forms::Env env1;
    // The answers follow the Windows ShellExecute convention: above 32 is success, 2 is a file not
    // found and 31 a file without a program for the action. An empty name gives -1.
    EXPECT_EQ(env1.m_shellexecute(""), -1);
    // A bare file name is looked up in the folder given as second argument; the full path in the
    // next call needs none.
    EXPECT_GT(env1.m_shellexecute("brief.txt", home()), 32);
    EXPECT_GT(env1.m_shellexecute(homeFile("brief.txt"), {}, "open"), 32);
    EXPECT_EQ(env1.m_shellexecute("fehlt.txt", home()), 2);
    EXPECT_EQ(env1.m_shellexecute("brief.txt", home(), "Print"), 31);
    // Just the two successful calls reached the handler; the missing file and the refused "Print"
    // did not.
    EXPECT_EQ(opened, (QStringList{homeFile("brief.txt"), homeFile("brief.txt")}));
}

TEST_F(EnvTest, PrintHtmlWritesIntoTheTempFolderAndOpensOnRequest) {
    forms::Env env1(session.get());
    dialogs.expectMessage("Fehlender Parameters 1", "PrintHTML").withIcon(ui::Icon::Information);
    EXPECT_EQ(env1.m_printhtml("", "x", true), "");

    dialogs.expectMessage("HTML-Bericht ist erstellt.", "HTML").withIcon(ui::Icon::Information);
    // A title of blanks counts as none, so the file is named after the layout:
    // "reports\mitgl_stamm.frx" loses folder and extension and gives "mitgl_stamm.HTML".
    EXPECT_EQ(env1.m_printhtml("reports\\mitgl_stamm.frx", "  ", false), temp("mitgl_stamm.HTML"));
    const QString html = QString::fromUtf8(bytes(temp("mitgl_stamm.HTML")));
    EXPECT_TRUE(html.contains("Jürgen"));
    EXPECT_TRUE(html.contains("Schmitz"));
    EXPECT_TRUE(opened.isEmpty());

    // A list title with a slash stays a file of the TEMP folder.
    dialogs.expectMessage("HTML-Bericht ist erstellt.", "HTML");
    // The title is trimmed and its slash becomes an underscore, since a slash would otherwise
    // point into a subfolder "Mitglieder 2024".
    const QString listed = env1.m_printhtml("mitgl_stamm", " Mitglieder 2024/25 ", true);
    EXPECT_EQ(listed, temp("Mitglieder 2024_25.HTML"));
    EXPECT_EQ(opened, QStringList{listed});
    // The wait text must be cleared at the end of a run, also after a cancelled one as checked in
    // the next test.
    EXPECT_EQ(ui::Status::waitText(), "");
}

TEST_F(EnvTest, PrintHtmlAsksBeforeReplacingAFile) {
    forms::Env env1(session.get());
    // The TEMP folder need not exist yet; if it cannot be made, the ASSERT on opening the file
    // stops the test.
    QDir().mkpath(app().paths().temp());
    QFile old(temp("liste.HTML"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    const QString question = QDir::toNativeSeparators(temp("liste.HTML")) + " bereits vorhanden.\n\nLöschen?";
    dialogs.expectMessage(question, "HTML", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    // Cancel gives an empty name and leaves the old content alone.
    EXPECT_EQ(env1.m_printhtml("mitgl_stamm", "liste", false), "");
    EXPECT_EQ(bytes(temp("liste.HTML")), "alt");
    EXPECT_EQ(ui::Status::waitText(), "");

    dialogs.expectMessage(question, "HTML", ui::Answer::Ok);
    dialogs.expectMessage("HTML-Bericht ist erstellt.", "HTML");
    EXPECT_EQ(env1.m_printhtml("mitgl_stamm", "liste", false), temp("liste.HTML"));
    EXPECT_NE(bytes(temp("liste.HTML")), "alt");
}

TEST_F(EnvTest, PrintHtmlOfAMissingLayoutReportsTheFailure) {
    forms::Env env1(session.get());
    // Two messages come in this order: first one that names the layout file, looked up as
    // fehlt.json although the caller passed an .frx name, then the general one.
    dialogs.expectMessage("", "Fehler").textContaining("fehlt.json");
    dialogs.expectMessage("Fehler beim Erstellen der HTML-Datei.", "HTML").withIcon(ui::Icon::Information);
    EXPECT_EQ(env1.m_printhtml("reports\\fehlt.frx", "", false), "");
    EXPECT_FALSE(QFile::exists(temp("fehlt.HTML")));
}

TEST_F(EnvTest, PrintPdfRunsOverTheSelectedCursor) {
    forms::Env env1(session.get());
    const QString pdf = homeFile("alle.pdf");
    EXPECT_TRUE(env1.printpdf(QStringLiteral("mitgl_stamm"), pdf));
    EXPECT_EQ(opened, QStringList{pdf});
    // Three pages show that the report ran over the rows of the cursor and not just over the
    // current one.
    EXPECT_EQ(ftest::pdfPages(pdf), 3);
}

TEST_F(EnvTest, CreateFolderMakesMainAndSubFolders) {
    QFile plain(homeFile("datei"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const forms::Filefolder verzDienst;
    // Each case is a main folder, a subfolder, the answer and the folder to look for; an empty
    // folder means there is nothing to look for. A missing or blank subfolder is refused and names
    // are trimmed. With ".T." as main the subfolder is taken as the full path, a relative main
    // folder lands below the home folder, and a plain file in place of the main folder fails.
    const struct {
        std::optional<QString> main;
        std::optional<QString> sub;
        bool answer;
        QString folder; // must exist afterwards
    } cases[] = {
        {std::nullopt, std::nullopt, false, {}},
        {homeFile("Archiv"), std::nullopt, false, {}},
        {homeFile("Archiv"), "  ", false, {}},
        {homeFile("Archiv"), " KQ0001 ", true, homeFile("Archiv/KQ0001")},
        {homeFile("Archiv"), "KQ0001", true, homeFile("Archiv/KQ0001")}, // already there
        {".T.", homeFile("voll/pfad"), true, homeFile("voll/pfad")},
        {homeFile("datei"), "KQ0002", false, {}},
        {"Relativ", "KQ0003", true, homeFile("Relativ/KQ0003")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verzDienst.createfolder(c.main, c.sub), c.answer) << c.main.value_or("-").toStdString();
        if (!c.folder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.folder.toStdString();
        }
    }
}

} // namespace
