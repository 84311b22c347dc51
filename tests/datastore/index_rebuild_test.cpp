// The index rebuild: the tags it leaves, the duplicate check that keeps every index, the form's
// backup, progress, messages and failure ending; the start-up steps after a rebuild.
#include "datastore/a1_form.h"
#include "datastore/index_rebuild.h"
#include "datastore/mv_reindex.h"
#include "datastore/mv_update.h"
#include "reorg_fixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace datastore;
using engine::Value;

namespace {

// Runs the index rebuild through its form and once directly, and compares the tags and schema of a
// real area before and after. The form gets its surroundings through a context: the database, a
// backup that records its reason and returns the outcome the test chose, and a quit that just
// counts. Failure paths can therefore be played through without a real backup or an end of the
// program. Where a rebuild must not happen, the schema snapshot taken before it has to equal the
// one taken after it.
class IndexRebuild : public vtest::AreaDb {
protected:
    // The callbacks keep a pointer to the fixture, so a form made from this context must not
    // outlive the test.
    A1Context context(BackupOutcome backup = BackupOutcome::Done) {
        A1Context c;
        c.db = &db;
        c.backup = [this, backup](const QString& reason, QWidget*) {
            backupReasons << reason;
            return backup;
        };
        c.quit = [this] { ++quits; };
        return c;
    }
    // Positions count from 1. One beyond the end fails the test and gives an empty TagInfo, so
    // that the caller's comparisons can still run.
    engine::TagInfo tag(const QString& table, int pos) {
        auto tags = db.listTags("area", table);
        EXPECT_TRUE(tags.ok() && int(tags->size()) >= pos) << table.toStdString();
        return tags && int(tags->size()) >= pos ? (*tags)[size_t(pos - 1)] : engine::TagInfo{};
    }
    QStringList backupReasons;
    int quits = 0;
};

TEST_F(IndexRebuild, TheFormRebuildsEveryListedTableWithTheSecondSetOfTags) {
    exec("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES ('KQ0000000001', 7, 2009)");
    // Without a tag at the start, the empty list for mitglbu further down would not show that the
    // rebuild takes tags away.
    MvUpdate(db).m_add_index("MITGLBU"); // mitglbu has its tag, mitgl 14 tags before the rebuild
    ASSERT_EQ(tagNames("mitglbu"), QStringList{"mid"});

    A1Form form(context());
    EXPECT_EQ(form.windowTitle(), "Wiederherstellen der Indexdatein");
    dialogs.expectMessage("Reorganistaion durchgeführt.", "Hinweis").withIcon(ui::Icon::Information);
    form.findChild<QPushButton*>("Command1")->click();
    EXPECT_FALSE(form.error());
    EXPECT_EQ(backupReasons, QStringList{"Datensicherung vor Reorganisation"});
    auto* bar = form.findChild<QProgressBar*>("oPB");
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 107) << "52 listed tables";
    EXPECT_EQ(bar->value(), 107);
    EXPECT_EQ(form.findChild<QLabel*>("lbPB")->text(), "Reorganisation ist abgeschlossen.");

    EXPECT_EQ(tag("mitgldz", 1).def.name, "venrmkqnrd");
    EXPECT_EQ(tag("mitgldz", 1).def.kind, engine::TagKind::Primary);
    EXPECT_EQ(tag("mitglfkt", 1).def.name, "mifkt");
    EXPECT_EQ(tag("mitglfkt", 1).def.kind, engine::TagKind::Primary);
    EXPECT_EQ(tag("mitgl", 1).def.name, "mid");
    EXPECT_EQ(tagNames("mitgl").size(), 8);
    EXPECT_EQ(tagNames("erlwaffg"), QStringList{});
    EXPECT_EQ(tagNames("mitglbu"), QStringList{});
    EXPECT_EQ(tagNames("mitglve"), (QStringList{"mkqnr", "venr", "venrmnr"}));
    EXPECT_EQ(tag("ve", 1).def.kind, engine::TagKind::Primary);
    // The tag's own expression is run as SQL on the single row. Member KQ0000000001, year 2009 and
    // honour 7 filled up to four digits give KQ0000000001, 2009 and 0007 joined together.
    auto key = db.queryValue(QStringLiteral("SELECT %1 FROM area.mitgleh").arg(tag("mitgleh", 1).expression));
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->toText(), "KQ000000000120090007");
    EXPECT_TRUE(db.missingTags("area", "mitgleh")->isEmpty());

    // The next opening: the reorganisation adds the six member tags, the structure update gives
    // mitglbu its tag again and leaves erlwaffg as the rebuild made it.
    ASSERT_TRUE(mv_reindex_run(db, false).ok);
    ASSERT_TRUE(reconcile_structure(db).ok());
    EXPECT_EQ(tagNames("mitgl").size(), 14);
    EXPECT_EQ(tagNames("mitglbu"), QStringList{"mid"});
    EXPECT_EQ(tagNames("erlwaffg"), QStringList{});
    EXPECT_EQ(tag("mitglfkt", 1).def.name, "mifkt");
    EXPECT_EQ(quits, 0);
}

TEST_F(IndexRebuild, ARepeatedNewKeyRefusesTheRebuildAndKeepsEveryIndex) {
    // The first two rows agree in member, club and office and so share one key. The third differs
    // in the member, which keeps it out of the result.
    exec("INSERT INTO area.mitglfkt (mkqnr, venr, fkt) VALUES ('KQ0000000001', '0815', 3),"
         " ('KQ0000000001', '0815', 3), ('KQ0000000002', '0815', 3)");
    const QString before = schemaSnapshot();
    auto dups = find_rebuild_duplicates(db, "area", {"mitglfkt", "mitgldz"});
    ASSERT_TRUE(dups.ok());
    // mitgldz is searched too but has no repeated key, so a single entry comes back.
    ASSERT_EQ(dups->size(), 1u);
    EXPECT_EQ((*dups)[0].tag, "mifkt");
    EXPECT_EQ((*dups)[0].key, "KQ00000000010815"
                              "0003");
    EXPECT_EQ((*dups)[0].count, 2);

    A1Form form(context());
    // The list of duplicates takes the place of the success message. This refusal is not an error:
    // error() stays false and the program is not ended.
    dialogs.expectMessage(duplicate_message(*dups), "Hinweis");
    form.m_run();
    EXPECT_FALSE(form.error());
    EXPECT_EQ(schemaSnapshot(), before);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(
        duplicate_message(*dups).contains("Tabelle MITGLFKT, Index MIFKT: \"KQ000000000108150003\" (2 mal)"));
}

TEST_F(IndexRebuild, BackupOutcomes) {
    {
        SCOPED_TRACE("failed backup: nothing changes");
        const QString before = schemaSnapshot();
        A1Form form(context(BackupOutcome::Failed));
        dialogs.expectMessage("Sicherung ist fehlgeschlagen.", "Hinweis");
        form.m_run();
        // A failed backup stops the run before any index is touched, whereas a backup the user
        // refused, in the next block, lets it go on.
        EXPECT_EQ(schemaSnapshot(), before);
        EXPECT_EQ(quits, 0);
    }
    {
        SCOPED_TRACE("refused backup: the rebuild runs without it");
        A1Form form(context(BackupOutcome::Refused));
        dialogs.expectMessage("Reorganistaion durchgeführt.", "Hinweis");
        form.m_run();
        EXPECT_EQ(tag("mitglfkt", 1).def.name, "mifkt");
    }
    {
        SCOPED_TRACE("no backup available yet: refused as failed");
        A1Context c = context();
        // An empty callback must be treated like a failed backup, not called.
        c.backup = nullptr;
        A1Form form(c);
        dialogs.expectMessage("Sicherung ist fehlgeschlagen.", "Hinweis");
        form.m_run();
    }
}

TEST_F(IndexRebuild, AnEngineErrorLeavesTheIndexesAsTheyWereAndEndsTheProgram) {
    // An older konten without its account number: the rebuild cannot create the tag kontonr.
    exec("DROP TABLE area.konten");
    exec("DROP TABLE area.konten__del");
    engine::TableDef old{"konten", {engine::IAuto("id"), engine::C("kontobez", 50)}, {engine::tag("id")}};
    ASSERT_TRUE(db.createTable("area", old).ok());
    // The snapshot is taken after konten was replaced, so it describes the state the failed
    // rebuild has to leave behind.
    const QString before = schemaSnapshot();

    A1Form form(context());
    // The form has to be visible first, or the later check that it is closed would prove nothing.
    form.show();
    // Two messages come in this order: the engine's error, then the notice that the program ends.
    dialogs.expectMessage({}, "Fehlermeldung").textContaining("Fehler Nr.: ");
    dialogs.expectMessage("Reorganisation fehlgeschlagen.\nProgramm wird beendet.", "Hinweis");
    form.m_run();
    EXPECT_TRUE(form.error());
    EXPECT_TRUE(form.property("_error").toBool());
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(schemaSnapshot(), before);
}

TEST_F(IndexRebuild, TheUnattendedCopyLeavesMitglbhWithoutTags) {
    // The list limits the rebuild to two tables, one that ends without tags and one that gets its
    // new first tag.
    setList({"mitglbh", "mitglfkt"});
    ASSERT_TRUE(build_new_index(db));
    EXPECT_EQ(tagNames("mitglbh"), QStringList{});
    EXPECT_EQ(tag("mitglfkt", 1).def.name, "mifkt");
    // Called directly, the rebuild must not open a message box, since nobody may be there to
    // answer it.
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
