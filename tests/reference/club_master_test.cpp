// Club master data in club mode: the toolbar and menu bar while the set is open, the tree with its
// left-out clubs, node clicks with pending changes, the tree search, the required fields, the
// district and circle lists, the address copy, bad input, printing and the club's contacts.
#include "ClubFixture.h"

#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/frm_edit.h"
#include "forms/print_report.h"
#include "forms/printhook.h"
#include "forms/tree_nodes.h"
#include "members/frm_edit_wbk.h"
#include "reference/adr_contacts.h"
#include "reference/frm_adr_ve.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using engine::Value;

// Drives the club form set through its tree, bars and fields and checks what lands in the cursor,
// the controls and the stored tables. A test fills the tables, opens the set, queues the dialogs
// it expects and only then clicks, because the answers must be waiting when a dialog comes up.
// `set` is shared by the helpers and turns null once the set has closed, which is how the tests
// tell a refused close from a real one. Edits stay in the cursor until saved, so `stored` and
// `value` can differ on purpose.
class ClubMaster : public rtest::ClubTest {
protected:
    // Flattens the tree to one text per node, "key>parent key|caption". The circle Mitte gives
    // "K10_>M1_|10 - Kreis Mitte"; a district has no parent, so nothing stands between ">" and
    // "|".
    QStringList treeShape() {
        QStringList out;
        // The iterator goes depth first, parents before children, and also visits collapsed nodes,
        // so the list fixes the order of siblings as well as the nesting.
        for (QTreeWidgetItemIterator it(set->oTree); *it; ++it)
            out << forms::nodeKey(*it) + u'>' + forms::nodeKey((*it)->parent()) + u'|' + (*it)->text(0);
        return out;
    }
    // `captions` is the comma-separated list as the user reads it. Its order is part of the check.
    void expectMissing(const QString& captions) {
        expectInfo(QStringLiteral("Fehlende Angaben bei\n") + captions, QStringLiteral("Prüfung"));
    }
    // Queues one answer to the save question. Icon and buttons are checked too, since Cancel has
    // to be on offer for the cases that stay on the club.
    void expectSave(ui::Answer a) {
        dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
    }
};

TEST_F(ClubMaster, OpensInClubModeOnTheCurrentClubAndGoesBackToTheMainBarsOnClose) {
    fill();
    // Pins the bars before the set opens; without this the checks below could not show that they
    // were exchanged.
    ASSERT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_EQ(loadedMenu(), "mv_menu");
    ASSERT_NE(openSet(), nullptr);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_ve");
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(loadedMenu(), "mv_ve");
    EXPECT_EQ(set->frm_list->windowTitle(), "Verein(e)");
    EXPECT_EQ(set->frm_edit->windowTitle(), "Verein bearbeiten...");
    // The first club in number order is shown, its node selected, the edit form visible.
    EXPECT_EQ(forms::nodeKey(set->oTree->currentItem()), "S2101_");
    EXPECT_EQ(shownClub(), "2101");
    EXPECT_EQ(box("venr")->text(), "2101");
    EXPECT_EQ(box("langbez")->text(), "Schützenverein Tell");
    EXPECT_TRUE(set->frm_edit->isVisible());
    // The toolbar reads the shown club; "WBK's" opens the club's firearm cards on the set's tables.
    clickNode("S2102_");
    pressClubTool("cmdAdressen");
    auto* book = qobject_cast<reference::FrmAdrVe*>(ui::FormRegistry::instance().find("frm_adr_ve"));
    ASSERT_NE(book, nullptr);
    // 2102 is the node just clicked. The set opened on 2101, so a number remembered at opening
    // would fail here.
    EXPECT_EQ(book->_venr, "2102");
    book->release();
    settle();
    pressClubTool("cmdWbk");
    {
        auto* cards = qobject_cast<members::frm_edit_wbk*>(ui::FormRegistry::instance().find("frm_wbk"));
        ASSERT_NE(cards, nullptr);
        // Compares addresses: the card form must work in the very same session, not in one of its
        // own with equal tables.
        EXPECT_EQ(&cards->session(), &app().datasession());
        EXPECT_EQ(cards->_var, "V");
        // The card form has to be gone before "Schließen" is tried, since a registered "frm_wbk"
        // blocks that button.
        delete cards;
    }
    for (const char* disabled : {"cmdAddNew", "cmdDelete"})
        EXPECT_FALSE(set->frm_edit->Nav_tbl1->button(disabled)->isEnabled()) << disabled;
    // Both card tables are still open after the card form was deleted. They go only with the set,
    // which the loop at the end checks.
    EXPECT_TRUE(app().datasession().isOpen("wbk"));
    EXPECT_TRUE(app().datasession().isOpen("wbkeintr"));

    // "Schließen" does nothing while a firearm-card form is open.
    {
        // A plain widget with the right object name is enough to block the button, so the check
        // goes by the registered name and not by the form's class. The braces end its life before
        // the second press.
        QWidget standIn;
        standIn.setObjectName("frm_wbk");
        ui::FormRegistry::instance().track(&standIn);
        pressClubTool("cmdSchliessen");
        EXPECT_TRUE(set);
        EXPECT_EQ(app().c_akt_toolbar, "tlb_ve");
    }
    pressClubTool("cmdSchliessen");
    EXPECT_FALSE(set);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_ve"), nullptr);
    EXPECT_EQ(loadedMenu(), "mv_menu");
    EXPECT_EQ(app()._o_form, nullptr);
    // The session itself lives on after the close, so each table is asked for by its alias, the
    // two card tables included.
    for (const char* table : {"ve", "mitgltel", "sb", "sk", "wbk", "wbkeintr"})
        EXPECT_FALSE(app().datasession().isOpen(table)) << table;
}

TEST_F(ClubMaster, TreeLeavesOutClubsWithoutAKnownCircleAndAnEmptyTableShowsOnlyDistrictsAndCircles) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    // K11_ stays although no club hangs below it: only clubs are left out, not empty circles. A
    // club's caption is its number and short name, as in "2101 - SV Tell".
    EXPECT_EQ(treeShape(),
              QStringList({"M1_>|1 - Nordbezirk", "K10_>M1_|10 - Kreis Mitte", "S2101_>K10_|2101 - SV Tell",
                           "K11_>M1_|11 - Kreis Ost", "M2_>|2 - Südbezirk", "K20_>M2_|20 - Kreis Süd",
                           "S2102_>K20_|2102 - SG Südstern"}));
}

TEST_F(ClubMaster, EmptyClubTableOpensWithEmptyFieldsAndBlocksNothing) {
    // `false` leaves the club table empty while districts and circles are still filled.
    fill(false);
    std::vector<QString> printed;
    // The default hook must be in place before the set is created, because the edit form picks it
    // up then.
    forms::setDefaultPrintHook([&](const QString& report, const engine::Filter&) {
        printed.push_back(report);
        return true;
    });
    // This time through the main toolbar's "Verein".
    QAction* verein = toolButton("tlb_mv", "cmdVerein");
    ASSERT_NE(verein, nullptr);
    verein->trigger();
    settle();
    auto* face = qobject_cast<reference::FrmTblVeForm*>(app()._o_form.data());
    ASSERT_NE(face, nullptr);
    // `openSet` is not used here, so `set` is assigned by hand; `treeShape` reads the tree through
    // it.
    set = &face->set();
    // The form already holds its hook, so the print click below still reaches `printed`. Clearing
    // the default keeps later forms from calling a lambda that refers to this test's local list.
    forms::setDefaultPrintHook({});
    // Two districts and three circles, with no club node.
    EXPECT_EQ(treeShape().size(), 5);
    EXPECT_EQ(box("venr")->text(), "");
    EXPECT_TRUE(set->frm_edit->isVisible());
    // No message is queued for print, hide or close: without a row there is nothing to be missing,
    // although every required field is empty.
    clickBar("cmdPrint");
    EXPECT_EQ(printed, std::vector<QString>{"ve_daten"});
    clickBar("cmdClose");
    EXPECT_FALSE(set->frm_edit->isVisible());
    set->Command1->click();
    settle();
    EXPECT_FALSE(set);
}

TEST_F(ClubMaster, RequiredFieldsAreListedInTheirOrderAndBlockSavePrintHideAndClose) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    engine::Cursor* ve = set->ve();
    // An empty or null text is missing, and so is a district or circle number of 0 or null. The
    // last case sets founding year, district and short name in that order but expects the short
    // name first: the list follows the form's order, not the order of the edits.
    const struct {
        std::vector<std::pair<QString, Value>> values;
        QString captions;
    } cases[] = {
        {{{"kurzbez2", Value(QString())}}, "Kurzbezeichnung"},
        {{{"langbez", Value(QString())}}, "Vereinsbezeichnung"},
        {{{"vereinsort", Value()}}, "Vereinsort"},
        {{{"gruend1", Value(QString())}}, "Gründungsjahr"},
        {{{"sb", Value(0)}}, "Schützenbezirk"},
        {{{"sk", Value(0)}}, "Schützenkreis"},
        {{{"sk", Value()}}, "Schützenkreis"},
        {{{"sk", Value(0)}, {"langbez", Value(QString())}}, "Vereinsbezeichnung, Schützenkreis"},
        {{{"gruend1", Value(QString())}, {"sb", Value(0)}, {"kurzbez2", Value(QString())}},
         "Kurzbezeichnung, Gründungsjahr, Schützenbezirk"},
    };
    for (const auto& c : cases) {
        for (const auto& [field, value] : c.values)
            ASSERT_TRUE(ve->set(field, value).ok());
        // The values were set in the cursor, past the controls, so the controls are brought in
        // line before a button is pressed.
        set->Refresh();
        for (const char* button : {"cmdSave", "cmdPrint", "cmdClose"}) {
            // Queued anew for each button, as each click raises its own message. The three buttons
            // and the set's own close give four per case.
            expectMissing(c.captions);
            clickBar(button);
        }
        expectMissing(c.captions);
        set->Command1->click();
        settle();
        // An assertion, not an expectation: the next lines go through `set` and would crash if the
        // close had gone ahead.
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->frm_edit->isVisible());
        EXPECT_EQ(shownClub(), "2101");
        // Drops the case's edits. Otherwise the next case would list its own missing fields
        // together with these.
        ve->revert(engine::CommitScope::AllRows);
    }
    // A tree click does not check: the question is only the save question.
    ASSERT_TRUE(ve->set("langbez", Value(QString())).ok());
    // "No" throws the emptied name away, so the click moves on and the stored name stays as it
    // was.
    expectSave(ui::Answer::No);
    clickNode("S2102_");
    EXPECT_EQ(shownClub(), "2102");
    EXPECT_EQ(stored("ve", "langbez", "venr = '2101'").toText(), "Schützenverein Tell");
}

TEST_F(ClubMaster, NodeClickWithPendingChangesFollowsTheAnswer) {
    fill();
    // Yes stores and moves on, No drops the edit and moves on, Cancel stays and keeps the edit. A
    // Yes whose save fails must end like Cancel: still on 2101, the old name stored, the typed
    // name in the buffer. `buffered` is empty where the club changes.
    const struct {
        ui::Answer answer;
        bool failing;
        QString shown, storedName, buffered;
    } cases[] = {
        {ui::Answer::Yes, false, "2102", "Wilhelm Tell", ""},
        {ui::Answer::No, false, "2102", "Tell", ""},
        {ui::Answer::Cancel, false, "2101", "Tell", "Wilhelm Tell"},
        {ui::Answer::Yes, true, "2101", "Tell", "Wilhelm Tell"},
    };
    for (const auto& c : cases) {
        // Puts back the name that the Yes case stored. The failing case has to stay last in the
        // table, since its trigger would abort this UPDATE if another case followed.
        sql("UPDATE area.ve SET kurzbez2 = 'Tell' WHERE venr = '2101'");
        sql("DROP TRIGGER IF EXISTS area.no_ve");
        // The trigger makes the database itself refuse the UPDATE, so the failure arises in the
        // real save path. Its text "gesperrt" is not what the user gets to read.
        if (c.failing)
            sql("CREATE TRIGGER area.no_ve BEFORE UPDATE ON ve BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        ASSERT_NE(openSet(), nullptr);
        typeField("kurzbez2", "Wilhelm Tell");
        expectSave(c.answer);
        // Queued after the save question because it is raised second, once the answer Yes has led
        // to the failed write.
        if (c.failing)
            expectInfo("Änderungen konnten nicht gespeichert werden.", "Speichern");
        clickNode("S2102_");
        EXPECT_EQ(shownClub(), c.shown);
        EXPECT_EQ(stored("ve", "kurzbez2", "venr = '2101'").toText(), c.storedName);
        if (!c.buffered.isEmpty()) {
            EXPECT_EQ(set->ve()->value("kurzbez2").toText(), c.buffered);
            EXPECT_EQ(box("kurzbez2")->text(), c.buffered);
            // The edit is still pending in these cases and has to go before the set is closed, as
            // no further save question is queued.
            set->ve()->revert(engine::CommitScope::AllRows);
        }
        set->Command1->click();
        settle();
        // The next case opens its own set, so the old one must really be gone.
        ASSERT_FALSE(set);
    }
}

TEST_F(ClubMaster, SearchStopsOnEveryMatchingNodeWhateverItsCaseAndOnlyClubNodesChangeTheClub) {
    fill();
    // The doubled quote is SQL's way to write one quote; the stored name is "O'Neils Söhne". It is
    // changed before the set opens, so that the tree is built with it.
    sql("UPDATE area.ve SET kurzbez2 = 'O''Neils Söhne' WHERE venr = '2101'");
    ASSERT_NE(openSet(), nullptr);
    auto* search = set->frm_list->findChild<forms::treesearch*>("cmdOpenSearch");
    ASSERT_NE(search, nullptr);
    // The search looks for part of a caption. "SÜD" finds the district "2 - Südbezirk", the circle
    // "20 - Kreis Süd" and the club "2102 - SG Südstern"; "21" finds clubs by number. The quote in
    // the second text must be taken literally.
    const struct {
        QString text;
        QStringList stops;      // node keys, in the order added
        QStringList shownAfter; // the club shown after each stop
    } cases[] = {
        {"SÜD", {"M2_", "K20_", "S2102_"}, {"2101", "2101", "2102"}},
        {"o'neils söh", {"S2101_"}, {"2101"}},
        {"21", {"S2101_", "S2102_"}, {"2101", "2102"}},
    };
    for (const auto& c : cases) {
        // Every search starts from the same node and club, so an earlier case's last stop has no
        // effect on the next.
        clickNode("S2101_");
        search->txt_search_string->setText(c.text);
        QStringList stops, shown;
        // One question per stop, Yes up to the last and No there. "SÜD" with three stops is
        // answered Yes, Yes, No.
        for (int i = 0; i < c.stops.size(); ++i)
            dialogs
                .expectMessage("Weitersuchen?", "Suchen",
                               i + 1 < c.stops.size() ? ui::Answer::Yes : ui::Answer::No)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::YesNo);
        // Each stop is seen from the node click it raises.
        QObject::connect(set->oTree, &QTreeWidget::currentItemChanged, set,
                         [&](QTreeWidgetItem* now) { stops << forms::nodeKey(now); });
        // The whole search runs inside this click, because the queued answers come back at once.
        search->cmdSearch->click();
        // The lambda refers to the `stops` of this pass, so the connection must end before the
        // pass does; otherwise a later node change would write to a dead list.
        QObject::disconnect(set->oTree, &QTreeWidget::currentItemChanged, set, nullptr);
        // S2101_ is already current at the start, so a stop on it need not raise a change of node.
        // It is taken out of both lists; that stop is still counted by its question.
        stops.removeAll("S2101_");
        QStringList wanted = c.stops;
        wanted.removeAll("S2101_");
        EXPECT_EQ(stops, wanted) << c.text.toStdString();
        // For "SÜD" the district and circle stops leave 2101 shown, and only the stop on S2102_
        // brings up 2102.
        EXPECT_EQ(shownClub(), c.shownAfter.last()) << c.text.toStdString();
        // A question left over would mean the search stopped fewer times than expected. Checked
        // per case so that it cannot spill into the next one.
        dialogs.verifyAllConsumed();
    }
}

TEST_F(ClubMaster, PickingADistrictRefillsOnlyTheCircleList) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    auto* sb = set->frm_edit->findChild<QComboBox*>("cbo_sb");
    auto* sk = set->frm_edit->findChild<QComboBox*>("cbo_sk");
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(items(sb), QStringList({"Nordbezirk  1", "Südbezirk  2"}));
    // On opening, the list is not yet narrowed to the club's district 1: circle 20 of district 2
    // is in it too.
    EXPECT_EQ(items(sk), QStringList({"Kreis Mitte  10", "Kreis Ost  11", "Kreis Süd  20"}));
    EXPECT_EQ(sk->currentText(), "Kreis Mitte  10");
    sb->setCurrentIndex(1);
    // In Qt `setCurrentIndex` does not raise `activated`, which stands for a choice by the user,
    // so the test emits it itself.
    emit sb->activated(1);
    EXPECT_EQ(items(sk), QStringList({"Kreis Süd  20"}));
    EXPECT_EQ(set->ve()->value("sb").toInt(), 2);
    // The club keeps circle 10 although the list no longer offers it; nothing is chosen on the
    // user's behalf until a circle is picked below.
    EXPECT_EQ(set->ve()->value("sk").toInt(), 10);
    sk->setCurrentIndex(0);
    emit sk->activated(0);
    EXPECT_EQ(set->ve()->value("sk").toInt(), 20);
}

TEST_F(ClubMaster, AddressCopyTakesTheMembersAddressAsUnsavedEditsCutToTheClubsWidths) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    auto* pick = set->frm_edit->findChild<QPushButton*>("cmdAdresse");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->toolTip(), "Adresse aus Mitgliedertabelle wählen...");

    // A null answer and an unknown key are two different outcomes with a message each: the first
    // means no member to choose from, the second that the chosen key was not found.
    pickerAnswers(QVariant());
    expectInfo("Keine Mitglieder für den Verein verfügbar.", "Verein");
    pick->click();
    EXPECT_EQ(pickerArgs, QStringList({"2101", "false", "false"}));
    pickerAnswers(QStringLiteral("KQ9"));
    expectInfo("Keinen Eintrag gefunden.", "Adresse");
    pick->click();
    // Neither failed attempt may leave a trace in the buffer, or the user would later be asked to
    // save nothing.
    EXPECT_FALSE(set->ve()->hasChanges());

    pickerAnswers(QStringLiteral("KQ1"));
    pick->click();
    // The text is exactly 30 characters, with ü and ß counted as one each, and ends in the middle
    // of a word because of the cut.
    EXPECT_EQ(set->ve()->value("straße").toText(), "Lange Straße der Schützenbrüde");
    EXPECT_EQ(box("straße")->text(), "Lange Straße der Schützenbrüde");
    for (const auto& [field, value] : std::vector<std::pair<QString, QString>>{{"anrede", "Herr"},
                                                                               {"titel", "Dr."},
                                                                               {"fname", "Müller"},
                                                                               {"vname", "Jürgen"},
                                                                               {"zusatz1", "c/o Vereinsheim"},
                                                                               {"land", "D"},
                                                                               {"plz", "74613"},
                                                                               {"ort", "Öhringen"}})
        EXPECT_EQ(set->ve()->value(field).toText(), value) << field.toStdString();
    // The stored name is still null: the copy is an edit like any other and reaches the table only
    // with the save below.
    EXPECT_EQ(stored("ve", "fname", "venr = '2101'"), Value());
    expectSave(ui::Answer::Yes);
    clickBar("cmdSave");
    EXPECT_EQ(stored("ve", "straße", "venr = '2101'").toText(), "Lange Straße der Schützenbrüde");
}

TEST_F(ClubMaster, BadInputIsRefusedOrCutAndNothingWrongIsStored) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    // Brings the page with the bank fields to the front before typing into them; the date and
    // sender parts below turn to their own pages likewise.
    set->frm_edit->findChild<QTabWidget*>("pgf1")->setCurrentIndex(3);
    // Characters other than digits are dropped, then the length is limited. "12ab34-56" becomes
    // "123456", twelve digits keep their first ten in `kontonr`, nine keep their first eight in
    // `blz`.
    const struct {
        QString field, typed, shown;
    } typedCases[] = {
        {"kontonr", "12ab34-56", "123456"},
        {"kontonr", "123456789012", "1234567890"},
        {"blz", "6005x0101", "60050101"},
        {"blz", "600501019", "60050101"},
    };
    for (const auto& c : typedCases) {
        typeField(c.field, c.typed);
        EXPECT_EQ(box(c.field)->text(), c.shown) << c.typed.toStdString();
        // The cursor is checked along with the box, since a value cut only on screen would still
        // be stored in full.
        EXPECT_EQ(set->ve()->value(c.field).toText(), c.shown) << c.typed.toStdString();
    }
    set->ve()->revert(engine::CommitScope::AllRows);
    set->Refresh();

    set->frm_edit->findChild<QTabWidget*>("pgf1")->setCurrentIndex(2);
    // A day the month lacks, a month 13 and a word. All three are refused with the typed text
    // quoted, and the field ends up empty.
    for (const char* bad : {"31.02.2020", "1.13.2020", "gestern"}) {
        expectInfo(QStringLiteral("Das Datum \"%1\" bei \"Freistellung am\" ist ungültig.").arg(bad),
                   "Hinweis");
        typeField("freistdat", bad);
        EXPECT_FALSE(set->ve()->value("freistdat").toDate().hasValue()) << bad;
        EXPECT_EQ(box("freistdat")->text(), "") << bad;
    }
    typeField("freistdat", "01.03.2020");
    EXPECT_EQ(set->ve()->value("freistdat").toDate().toGerman(), "01.03.2020");

    set->frm_edit->findChild<QTabWidget*>("pgf1")->setCurrentIndex(4);
    // 155 characters: 140 x, ten letters with marks or ß, then "-Ende". The cut at 150 falls right
    // after the last special letter, so a cut counted in UTF-8 bytes would lose five of them and
    // fail.
    const QString longSender = QString(140, u'x') + QStringLiteral("ÄÖÜäöüßéèê-Ende");
    typeField("absender", longSender);
    expectSave(ui::Answer::Yes);
    clickBar("cmdSave");
    EXPECT_EQ(stored("ve", "absender", "venr = '2101'").toText(), longSender.left(150));
    // The date typed two pages earlier goes out with the same save, stored as year-month-day and
    // not as typed.
    EXPECT_EQ(stored("ve", "freistdat", "venr = '2101'").toText(), "2020-03-01");
}

TEST_F(ClubMaster, UndoRevertsTheClubAndShowsTheAddressPageButLeavesContactsAlone) {
    fill();
    ASSERT_NE(openSet(), nullptr);
    auto* pages = set->frm_edit->findChild<QTabWidget*>("pgf1");
    pages->setCurrentIndex(1);
    auto* contacts = set->frm_edit->findChild<reference::AdrContacts*>();
    ASSERT_NE(contacts, nullptr);
    contacts->newButton()->click();
    // The contact lines have a cursor of their own, apart from the club's. That is why undo can
    // revert one and leave the other.
    engine::Cursor* tel = app().datasession().cursor("mitgltel");
    ASSERT_TRUE(tel->set("tel_email", Value("07941 123")).ok());
    // Leaves the first page, so that the jump back to page 0 after the undo can be seen.
    pages->setCurrentIndex(4);
    set->frm_edit->findChild<QPlainTextEdit*>("edt_sonstig")->setPlainText("Notiz");
    typeField("langbez", "Anders");
    clickBar("cmdUndo");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(box("langbez")->text(), "Schützenverein Tell");
    EXPECT_EQ(set->ve()->value("sonstig").toText(), "");
    EXPECT_FALSE(set->ve()->hasChanges());
    // The new line is still pending with its number, ready to be saved or dropped on its own.
    EXPECT_TRUE(tel->hasChanges());
    EXPECT_EQ(tel->value("tel_email").toText(), "07941 123");
}

TEST_F(ClubMaster, ContactLinesBelongToTheClubOnlyAndDeleteWritesAtOnce) {
    fill();
    // A line of the other club, written before the set opens. It must stay hidden while 2101 is
    // shown.
    sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email, venr) VALUES ('', 1, '0711 1', '2102')");
    ASSERT_NE(openSet(), nullptr);
    auto* contacts = set->frm_edit->findChild<reference::AdrContacts*>();
    engine::Cursor* tel = app().datasession().cursor("mitgltel");
    // The table holds one row but the cursor shows none, as it is limited to the shown club.
    EXPECT_EQ(tel->rowCount(), 0);
    contacts->newButton()->click();
    ASSERT_TRUE(tel->set("tel_email", Value("07941 5")).ok());
    // Moving to the next club asks about the new line and writes it.
    expectSave(ui::Answer::Yes);
    clickNode("S2102_");
    // The line was stored for 2101, the club being left, and not for 2102. It carries no member
    // key and no address id, which marks it as the club's own.
    EXPECT_EQ(count("mitgltel", "venr = '2101' AND tel_email = '07941 5' AND mkqnr = '' AND "
                                "(adr_id IS NULL OR adr_id = 0)"),
              1);
    EXPECT_EQ(tel->rowCount(), 1);
    EXPECT_EQ(tel->value("tel_email").toText(), "0711 1");
    dialogs.expectMessage("Datensatz wirklich löschen?", "Löschen", ui::Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNo);
    expectInfo("Löschen ausgeführt.", "Löschen");
    // No save question is queued: the confirmed delete must reach the table by itself.
    contacts->deleteButton()->click();
    EXPECT_EQ(count("mitgltel", "venr = '2102'"), 0);
    EXPECT_EQ(count("mitgltel", "venr = '2101'"), 1);
    // Working on the contact lines must leave the club table selected again.
    EXPECT_EQ(app().datasession().selectedAlias(), "ve");
}

TEST_F(ClubMaster, PrintHandsVeDatenTheShownClubAndTheLayoutPrintsItsPages) {
    fill();
    sql("UPDATE area.ve SET straße = 'Am Schießstand 1', plz = '74613', ort = 'Öhringen', kontonr = "
        "'123456', "
        "blz = '60050101', bank = 'Kreissparkasse', eintrag = 1, gemeinntz = 0, freistdat = '2019-05-04', "
        "absender = 'SV Tell · Am Schießstand 1', sonstig = 'Größe L' WHERE venr = '2101'");
    ASSERT_NE(openSet(), nullptr);
    std::vector<std::pair<QString, engine::Filter>> printed;
    // Takes the place of real printing and keeps the filter, which is handed to the report below
    // just as the form built it.
    set->frm_edit->oPRN = [&](const QString& report, const engine::Filter& filter) {
        printed.emplace_back(report, filter);
        return true;
    };
    // Goes away and back, so the filter must follow the node clicks and not just the club shown at
    // opening.
    clickNode("S2102_");
    clickNode("S2101_");
    clickBar("cmdPrint");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, "ve_daten");

    report::Document doc;
    std::unique_ptr<forms::PrintReport> dialog(
        forms::PrintReport::create("ve_daten", printed[0].second, &app().datasession()));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->buildDocument(doc).ok());
    ASSERT_EQ(doc.pages.size(), 1u);
    QStringList texts;
    // A page can hold items other than text; only the text items are collected.
    for (const report::Item& item : doc.pages[0].items)
        if (const auto* t = std::get_if<report::TextItem>(&item))
            texts << t->text;
    // Each entry must match a whole text item, so "1" is not satisfied by "10" or "1890". The
    // stored 1 and 0 print as "Ja" and "Nein", '2019-05-04' as "04.05.2019", and postcode and town
    // share one item.
    for (const char* s : {"Vereinsdaten",
                          "Verein Nr.:",
                          "2101",
                          "Kurzbezeichnung:",
                          "SV Tell",
                          "Vereinsname:",
                          "Schützenverein Tell",
                          "Adresse",
                          "Straße / Nr:",
                          "Am Schießstand 1",
                          "PLZ / Ort:",
                          "74613 Öhringen",
                          "Telefon / Fax...",
                          "Gründung",
                          "Gründungsjahr:",
                          "1890",
                          "Eingetragen:",
                          "Ja",
                          "Gemeinnützig:",
                          "Nein",
                          "Freistellung am:",
                          "04.05.2019",
                          "Hausbank",
                          "Konto-Nr.:",
                          "123456",
                          "Bankleitzahl:",
                          "60050101",
                          "Bank:",
                          "Kreissparkasse",
                          "Sonstiges",
                          "Schützenbezirk:",
                          "1",
                          "Schützenkreis:",
                          "10",
                          "Etikett-Absender:",
                          "SV Tell · Am Schießstand 1",
                          "Info:",
                          "Größe L",
                          "Seite 1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s << " in " << texts.join('|').toStdString();
    // The filter must hold the report to the one club.
    EXPECT_FALSE(texts.contains("Schützengilde Südstern"));
}

} // namespace
