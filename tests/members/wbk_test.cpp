// The firearm card form on its caller's open tables: owners with and without cards, captions of
// both kinds, adding and deleting cards and entries, refused writes, the printout through the
// preview and the PDF path, and the routine wbk_view; opened by name through the program's wiring.
#include "app/procedures.h"
#include "engine/Cursor.h"
#include "forms/edit_base.h"
#include "forms/nav.h"
#include "forms/report_direct.h"
#include "members/frm_edit_wbk.h"
#include "members/members_fixture.h"
#include "platform/Shell.h"
#include "program/start.h"
#include "ui/CursorModel.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace mtest {
namespace {

using engine::Value;
using members::frm_edit_wbk;
using ui::Answer;

// A form standing in for the one that opens the cards (member editor, club form set): the card
// tables and the owner tables open with one-row buffers in a set of its own.
class CallerForm : public forms::EditBase {
public:
    explicit CallerForm(engine::Database& db) : forms::EditBase(db) {
        setObjectName(QStringLiteral("caller"));
        // Each table name serves as its alias too, so a test reaches the buffered rows with
        // caller->cursor("wbk") or caller->cursor("wbkeintr").
        for (const char* t : {"mitgl", "ve", "wbk", "wbkeintr"})
            EXPECT_TRUE(session().openTable("area", t, t, engine::Buffering::Row).ok());
        _acheckAlias = {"mitgl"};
        ui::FormRegistry::instance().track(this);
    }
    bool checkdata() override { return true; }
};

// Gathers the texts in page order and, within a page, in item order, which lets a test compare
// sequences. Items of other types give a null pointer from get_if and are passed over.
QStringList texts(const report::Document& d) {
    QStringList out;
    for (const report::Page& p : d.pages)
        for (const report::Item& i : p.items)
            if (const auto* t = std::get_if<report::TextItem>(&i))
                out << t->text;
    return out;
}

class WbkTest : public MembersTest {
protected:
    // The base fixture comes first because the caller form is built on db(). The program parts are
    // registered before any test opens the card form by its name.
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        caller = std::make_unique<CallerForm>(db());
    }
    void TearDown() override {
        // The hook set by the printout test captures local variables of that test by reference.
        // They are gone by now, so the hook must not outlive the test.
        forms::setDirectPreviewHook({});
        // A released card form goes before the tables of its caller.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The caller's session has tables of the database open, so the form is destroyed before
        // the base fixture takes its own things down.
        caller.reset();
        MembersTest::TearDown();
    }

    // Opened by name, as the member bar and the club toolbar open it.
    frm_edit_wbk* open(const QString& key, const QString& kind, const QString& caption = "*") {
        // The form takes its arguments as key, caption, kind, while this helper takes the kind
        // before the caption so that the caption can be left out. The result is null both when no
        // form was opened and when the opened form is of another type.
        return qobject_cast<frm_edit_wbk*>(
            ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_wbk"), {key, caption, kind}));
    }
    static QStringList cardList(const frm_edit_wbk& f) {
        QStringList out;
        for (int i = 0; i < f.lstWbk->count(); ++i)
            out << f.lstWbk->item(i)->text();
        return out;
    }
    static QLineEdit* box(frm_edit_wbk& f, const char* name) { return f.findChild<QLineEdit*>(name); }
    static QPushButton* button(frm_edit_wbk& f, const char* name) { return f.findChild<QPushButton*>(name); }
    // setText does not emit editingFinished, so the signal is sent by hand to run what the form
    // does when the user leaves the box.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Writes into the grid's current row, so the wanted entry has to be current before the call. A
    // failed assertion here leaves only this helper; the test itself goes on.
    static void setCell(frm_edit_wbk& f, int column, const QVariant& value) {
        QAbstractItemModel* m = f.grdEintr->model();
        ASSERT_TRUE(m->setData(m->index(f.grdEintr->currentIndex().row(), column), value, Qt::EditRole));
    }
    // A second card of Anna with entries (lfdnr, kind), and the club's card.
    void moreCards() {
        // Together with WBK-1 from the fixture Anna now has three cards, and WBK-3 stays without
        // entries. Card 4 belongs to club 1234 and must not turn up among Anna's.
        sql("INSERT INTO area.wbk (id, wbknr, mkqnr_venr, ausort) VALUES (2, 'WBK-2', ?, 'Rosenheim'), "
            "(3, 'WBK-3', ?, ''), (4, 'V-1', '1234', 'Nordheim')",
            {Value(kAnna), Value(kAnna)});
        // The numbers of card 2 are inserted as 2, 1, 1 on purpose: in order of insertion the
        // entries are Pistole, Revolver, Flinte, but by running number Revolver, Flinte, Pistole.
        // Tests can thus tell the two orders apart.
        sql("INSERT INTO area.wbkeintr (wbk_id, lfdnr, waffenart) VALUES (2, 2, 'Pistole'), (2, 1, "
            "'Revolver'), "
            "(2, 1, 'Flinte'), (4, 1, 'Vereinsgewehr')");
    }

    std::unique_ptr<CallerForm> caller;
};

TEST_F(WbkTest, AnOwnerWithoutCardsShowsNothingClosesAtOnceAndHasNothingToPrint) {
    frm_edit_wbk* f = open(kBernd, "M");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), "frm_wbk");
    EXPECT_TRUE(f->isVisible());
    EXPECT_NE(f->windowModality(), Qt::NonModal);
    EXPECT_TRUE(cardList(*f).isEmpty());
    EXPECT_EQ(box(*f, "txtWbknr")->text(), "");
    EXPECT_EQ(f->grdEintr->model()->rowCount(), 0);
    EXPECT_EQ(f->grdEintr->model()->columnCount(), 11);
    // The message has to be announced before the click, because the click itself brings it up.
    dialogs.expectMessage("Bericht enthält keine Daten.", "Drucken");
    f->Nav1->click("cmdPrint");
    // QPointer becomes null when the form is destroyed. Closing leaves the deletion to a posted
    // event, and as no event loop runs here, the test delivers that event itself before looking.
    QPointer<frm_edit_wbk> alive(f);
    f->Nav1->click("cmdClose"); // no question
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(WbkTest, CaptionsOfBothKinds) {
    sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2) VALUES ('9999', '', '')");
    struct {
        QString key, kind, caption, expected;
    } cases[] = {
        {kAnna, "M", "*", "Waffenbesitzkarte -> Anna Adler"},
        {"1234", "V", "*", "Waffenbesitzkarte -> SG Nord  - "},
        {"9999", "V", "*", "Waffenbesitzkarte ->  -   - "},
        {kAnna, "M", "Karten", "Karten"},
    };
    // A caption of "*" makes the form build the title from the owner's names; the last case shows
    // that another text is used unchanged. Club 9999 has empty short names and still gets the
    // dashes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        frm_edit_wbk* f = open(c.key, c.kind, c.caption);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), c.expected);
        // Deleted within the loop, so that the next case does not meet the card form of the one
        // before.
        delete f;
    }
    // Without an owner's key there is only the message and no form, hence the null pointer.
    dialogs.expectMessage("Übergabeparameter fehlt.", "Waffenbesitzkarte");
    EXPECT_EQ(open("", "M"), nullptr);
}

TEST_F(WbkTest, CardListFieldsAndEntriesFollowTheChosenCard) {
    moreCards();
    frm_edit_wbk* f = open(kAnna, "M");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cardList(*f), (QStringList{"WBK-1", "WBK-2", "WBK-3"}));
    EXPECT_EQ(box(*f, "txtWbknr")->text(), "WBK-1");
    EXPECT_EQ(f->grdEintr->model()->rowCount(), 1);
    // List rows count from 0, so row 1 is WBK-2. Choosing it must change both the text boxes and
    // the grid.
    f->lstWbk->setCurrentRow(1);
    EXPECT_EQ(box(*f, "txtAusort")->text(), "Rosenheim");
    // The entries in the order they were added.
    QAbstractItemModel* m = f->grdEintr->model();
    ASSERT_EQ(m->rowCount(), 3);
    // Pistole has running number 2 and still stands first, so the grid is not sorted by number;
    // the printout is.
    EXPECT_EQ(m->index(0, 1).data().toString(), "Pistole");
    EXPECT_EQ(m->index(2, 1).data().toString(), "Flinte");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Lfd. Nr.");
    EXPECT_EQ(m->headerData(10, Qt::Horizontal).toString(), "Überlassen an");
    delete f;
    EXPECT_TRUE(caller->cursor("wbk")->filter().isEmpty()) << "the caller's tables show all cards again";
}

TEST_F(WbkTest, AddACardAndAnEntry) {
    frm_edit_wbk* f = open(kBernd, "M");
    ASSERT_NE(f, nullptr);
    f->Nav1->click("cmdAddNew");
    type(box(*f, "txtWbknr"), "B-77");
    f->edtAusamt->setPlainText("Landratsamt");
    EXPECT_TRUE(cardList(*f).isEmpty()) << "a new card is listed from the next rebuild on";
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes)
        .withButtons(ui::Buttons::YesNoCancel);
    // The entry refers to its card by id, so the unsaved card has to be written first. That is why
    // asking for a new entry raises the save question, and Yes stores the card before the empty
    // row appears.
    button(*f, "cmdNeuerEintrag")->click();
    // The test typed no owner number; the form filled mkqnr_venr from the key it was opened with.
    EXPECT_EQ(rows("SELECT trim(wbknr), trim(mkqnr_venr), ausamt FROM area.wbk WHERE mkqnr_venr = ?",
                   {Value(kBernd)}),
              QStringList{"B-77|KQ0000000002|Landratsamt"});
    ASSERT_EQ(f->grdEintr->model()->rowCount(), 1);
    EXPECT_EQ(f->grdEintr->currentIndex().column(), 0) << "the focus is in the running number";
    setCell(*f, 0, 1);
    setCell(*f, 1, "Kleinkaliberbüchse");
    button(*f, "cmdSpeichern")->click();
    // The id of the new card is not known to the test, so the join finds the entry through the
    // owner and at the same time proves that wbk_id points to that card.
    EXPECT_EQ(rows("SELECT e.lfdnr, e.waffenart FROM area.wbkeintr e JOIN area.wbk w ON w.id = e.wbk_id "
                   "WHERE w.mkqnr_venr = ?",
                   {Value(kBernd)}),
              QStringList{"1|Kleinkaliberbüchse"});
    delete f;
}

TEST_F(WbkTest, DeletingACardTakesItsEntriesOrNothing) {
    moreCards();
    frm_edit_wbk* f = open(kAnna, "M");
    ASSERT_NE(f, nullptr);
    f->lstWbk->setCurrentRow(1);
    // A refusal removes nothing.
    sql("CREATE TRIGGER area.no_delete BEFORE DELETE ON wbk BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes).withButtons(ui::Buttons::YesNo);
    dialogs.expectMessage("Der Datensatz konnte nicht gelöscht werden.", "Löschen");
    f->Nav1->click("cmdDelete");
    // The trigger refuses the delete on wbk only, not on wbkeintr. Three remaining entries
    // therefore show that the refusal of the card also leaves its entries in place, in whichever
    // order the two deletes are tried.
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id = 2"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM area.wbk WHERE id = 2"), 1);
    sql("DROP TRIGGER area.no_delete");
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    f->Nav1->click("cmdDelete");
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id = 2"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM area.wbk WHERE id = 2"), 0);
    // The entry of WBK-1 must survive, so the delete is bound to the one card and not to the
    // owner.
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id = 1"), 1);
    EXPECT_EQ(cardList(*f), (QStringList{"WBK-1", "WBK-3"}));
    EXPECT_EQ(box(*f, "txtWbknr")->text(), "WBK-1");

    // Deleting an entry of another card shows the first card afterwards.
    f->lstWbk->setCurrentRow(1);
    // Row 1 is WBK-3 now that WBK-2 is gone. The entry is inserted by SQL behind the open cursor,
    // so first the cursor and then the form must be refreshed before the grid can show it.
    sql("INSERT INTO area.wbkeintr (wbk_id, lfdnr, waffenart) VALUES (3, 1, 'Luftpistole')");
    (void)caller->cursor("wbkeintr")->refresh();
    f->Refresh();
    ASSERT_EQ(f->grdEintr->model()->rowCount(), 1);
    f->grdEintr->setCurrentIndex(f->grdEintr->model()->index(0, 0));
    // Unlike the deletion of a card, no question is announced for a single entry.
    button(*f, "cmdEintragLoeschen")->click();
    EXPECT_EQ(count("SELECT count(*) FROM area.wbkeintr WHERE wbk_id = 3"), 0);
    EXPECT_EQ(box(*f, "txtWbknr")->text(), "WBK-1");
    delete f;
}

TEST_F(WbkTest, RefusedWritesKeepWhatWasTyped) {
    frm_edit_wbk* f = open(kAnna, "M");
    ASSERT_NE(f, nullptr);
    f->grdEintr->setCurrentIndex(f->grdEintr->model()->index(0, 0));
    setCell(*f, 1, "Luftgewehr neu");
    // Writes to wbkeintr fail from here until heal() is called, which covers the save button, the
    // save check and closing.
    failWrites("wbkeintr");
    dialogs.expectMessage("Fehler beim Speichern.", "Speichern");
    button(*f, "cmdSpeichern")->click();
    EXPECT_TRUE(f->isVisible());
    // The cursor answers from its row buffer and has the new text, while the SQL query on the next
    // line reads the table, where the old text still stands.
    EXPECT_EQ(caller->cursor("wbkeintr")->value("waffenart").toText(), "Luftgewehr neu");
    EXPECT_EQ(value("SELECT waffenart FROM area.wbkeintr WHERE id = 1").toText(), "Luftgewehr");

    // The save check: a refusal is told once and keeps the changes; Cancel is told as failed.
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Speichern");
    f->Nav1->click("cmdSave");
    // The change is still pending, which is why the next click on cmdSave asks again.
    EXPECT_TRUE(caller->cursor("wbkeintr")->hasChanges());
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
    dialogs.expectMessage("Speichern fehlgeschlagen.", "Fehler beim Speichern");
    f->Nav1->click("cmdSave");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Speichern");
    f->Nav1->click("cmdClose");
    EXPECT_TRUE(f->isVisible()) << "a refused write keeps the form open";
    heal("wbkeintr");
    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    f->Nav1->click("cmdClose");
    // The text was typed once at the start; that it arrives now shows that it survived three
    // refused saves and one Cancel.
    EXPECT_EQ(value("SELECT waffenart FROM area.wbkeintr WHERE id = 1").toText(), "Luftgewehr neu");
}

TEST_F(WbkTest, PrintoutInThePreviewHasEveryCardWithEntriesInOrder) {
    moreCards();
    // With number 5 the entry of WBK-1 would come last if the printout were sorted by number
    // alone. Its place before WBK-2 shows that the card is the first sort key and the number the
    // second.
    sql("UPDATE area.wbkeintr SET lfdnr = 5 WHERE id = 1");
    std::vector<QStringList> shown;
    QString layout;
    // The hook is handed the layout file and the finished document, so the size of shown counts
    // the printouts and the texts can be compared without a window.
    forms::setDirectPreviewHook([&](const QString& file, const report::Document& d) {
        layout = file;
        shown.push_back(texts(d));
    });
    frm_edit_wbk* f = open(kAnna, "M");
    ASSERT_NE(f, nullptr);
    f->lstWbk->setCurrentRow(2); // WBK-3 has no entries; the whole owner is printed
    f->Nav1->click("cmdPrint");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(layout.endsWith("reports/wbk.json")) << layout.toStdString();
    QStringList order;
    // Keeps just the card numbers and weapon names, in printed order. Vereinsgewehr is in the
    // filter so that a club entry among Anna's cards would upset the comparison.
    for (const QString& t : shown[0])
        if (t == u"WBK-1" || t == u"WBK-2" || t == u"WBK-3" || t == u"Luftgewehr" || t == u"Pistole" ||
            t == u"Revolver" || t == u"Flinte" || t == u"Vereinsgewehr")
            order << t;
    // Within WBK-2 the two entries with number 1 come before Pistole with number 2. WBK-3 has no
    // entries and is left out.
    EXPECT_EQ(order, (QStringList{"WBK-1", "Luftgewehr", "WBK-2", "Revolver", "Flinte", "Pistole"}));
    EXPECT_TRUE(shown[0].contains("Anna"));
    EXPECT_TRUE(shown[0].contains("Adler"));
    EXPECT_EQ(f->lstWbk->currentRow(), 2) << "the chosen card is current again";
    EXPECT_EQ(box(*f, "txtWbknr")->text(), "WBK-3");
    delete f;
    // A club's cards with the club's short names.
    f = open("1234", "V");
    ASSERT_NE(f, nullptr);
    f->Nav1->click("cmdPrint");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].contains("Vereinsgewehr"));
    EXPECT_TRUE(shown[1].contains("SG Nord"));
    delete f;
    // An owner whose only card has no entries has nothing to print.
    sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('C-1', ?)", {Value(kCarl)});
    f = open(kCarl, "M");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cardList(*f), QStringList{"C-1"});
    dialogs.expectMessage("Bericht enthält keine Daten.", "Drucken");
    f->Nav1->click("cmdPrint");
    // The count is still 2, so the preview was not called for the empty report.
    EXPECT_EQ(shown.size(), 2u);
    delete f;
}

TEST_F(WbkTest, WithThePdfPrinterTheCardsGoToWbkPdfInTheListFolderEachTimeAnew) {
    moreCards();
    area.pdfReady = true;
    area.listen = homeFile("Listen");
    // The settings were changed after the fixture's set-up, so the area is opened again with them.
    openArea(area);
    ASSERT_TRUE(QDir().mkpath(area.listen));
    const QString pdf = area.listen + "/wbk.pdf";
    {
        // The inner block closes the old file before the form writes to the same path. If it were
        // not replaced, the check of the first five bytes below would meet "older" instead of
        // "%PDF-".
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older printout");
    }
    QStringList opened;
    // Records the file that is to be opened and returns true to report it as handled; the list
    // must then hold exactly the one path.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    frm_edit_wbk* f = open(kAnna, "M");
    ASSERT_NE(f, nullptr);
    f->Nav1->click("cmdPrint");
    EXPECT_EQ(opened, QStringList{pdf});
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    QProcess text;
    // The "-" sends the text to standard output. The test needs the pdftotext program: if it
    // cannot be started, waitForFinished returns false and the test stops there.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("WBK-2")) << out.toStdString();
    EXPECT_LT(out.indexOf("Revolver"), out.indexOf("Pistole"));
    EXPECT_FALSE(out.contains("Vereinsgewehr"));
    delete f;
}

TEST_F(WbkTest, WbkViewRebuildsTheViewInTheFormOfTheKind) {
    moreCards();
    auto run = [](const QString& kind) { app::Procedures::call(QStringLiteral("wbk_view"), {kind}); };
    auto names = [this] {
        // coalesce writes a missing name as the word NULL, so it differs from an empty one; club
        // 1234 has no second short name and gives "V-1|SG Nord|NULL".
        return rows("SELECT trim(wbknr), coalesce(trim(kurzbez1), 'NULL'), coalesce(trim(kurzbez2), 'NULL') "
                    "FROM area.v_wbk_ve ORDER BY id");
    };
    EXPECT_EQ(names(), QStringList{"V-1|SG Nord|NULL"}) << "a new database has the club form";
    run("M");
    // In the member form the same two columns carry the first and the last name, so readers of the
    // view need no other field names.
    EXPECT_EQ(names(), (QStringList{"WBK-1|Anna|Adler", "WBK-2|Anna|Adler", "WBK-3|Anna|Adler"}));
    run("X");
    EXPECT_EQ(names(), (QStringList{"WBK-1|Anna|Adler", "WBK-2|Anna|Adler", "WBK-3|Anna|Adler"}))
        << "another kind leaves the view as it is";
    run("V");
    EXPECT_EQ(names(), QStringList{"V-1|SG Nord|NULL"});

    // The write-back metadata: to wbk by its id, the card fields only.
    auto def = db().viewDef("area", "v_wbk_ve");
    ASSERT_TRUE(def.ok());
    EXPECT_TRUE(def->updatable);
    EXPECT_EQ(def->updateTable, "wbk");
    EXPECT_EQ(def->keyFields, std::vector<QString>{"id"});
    EXPECT_EQ(def->updatableFields, (std::vector<QString>{"wbknr", "mkqnr_venr", "vertreter", "ausort",
                                                          "ausdat", "ausamt", "amtleintr"}));
    // The last run left the club form, in which Anna's key would find no card, so the view is
    // switched back before it is opened.
    run("M");
    engine::DataSession s(db());
    auto v = s.openView("area", "v_wbk_ve", "v", {{"v_venr", Value(kAnna)}});
    ASSERT_TRUE(v.ok());
    EXPECT_EQ((*v)->rowCount(), 3);
    // The change goes to the current row, the first one after opening, and the commit must carry
    // it through the view into the row of wbk with id 1.
    ASSERT_TRUE((*v)->set("wbknr", Value("WBK-1a")).ok());
    ASSERT_TRUE((*v)->commit(engine::CommitScope::AllRows, true).ok());
    EXPECT_EQ(value("SELECT wbknr FROM area.wbk WHERE id = 1").toText(), "WBK-1a");
}

} // namespace
} // namespace mtest
