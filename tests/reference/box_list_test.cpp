// The table box and the list forms: the box's groups, its strip and the main window's bars, the
// question before a box action drops a list form with changes, the list form's buttons, grid and
// header orders, and the menu entries that reach both through the program's own registration.
#include "RefFixture.h"
#include "ui/WindowFit.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "reference/tbl_forms.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using engine::Value;
using reference::FrmTblbox;
using reference::RefListForm;
using ui::Answer;

namespace {

class BoxListTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.dz (dz, dzbez, dzkenn) VALUES ('1010', 'Luftgewehr', '1'), ('2020', "
            "'Armbrust', '2'), "
            "('3030', 'Äxte', NULL)");
        sql("INSERT INTO area.grp (grp_bez) VALUES ('Presse'), ('Sponsoren')");
        sql("INSERT INTO area.vb (vb) VALUES ('DSB'), ('ZORV')");
    }
    QWidget* frame(QWidget* w) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        return sub ? static_cast<QWidget*>(sub) : w;
    }
    QMdiArea* area() { return app().window()->formArea(); }
    // The menu action of a pad's popup, found by the captions on the way.
    QAction* menuItem(const QString& pad, const QString& item) {
        for (QAction* p : app().window()->menuBar()->actions())
            if (p->text().remove('&') == pad && p->menu())
                for (QAction* a : p->menu()->actions())
                    if (a->text().remove('&') == item)
                        return a;
        return nullptr;
    }
    QString storedName(const QString& dz) {
        return sqlValue("SELECT dzbez FROM area.dz WHERE dz = ?", {Value(dz)}).toText();
    }
};

TEST_F(BoxListTest, GroupsEntriesListsAndTheMainWindowsBars) {
    app().add_toolbar("tlb_mv");
    ASSERT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    FrmTblbox* box = openBox();
    ASSERT_NE(box, nullptr);
    settle();
    EXPECT_EQ(box->windowTitle(), "Tabellenbox");
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(app::Bars::loadedMenu(app().window()), "mv_tabellen");
    const QStringList headers = {"Sportbereich", "Organisation", "Allgemein", "Adressen", "Ehrungen"};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(ui::shownText(box->header(g)->text()), headers[g]);
    struct Entry {
        const char* name;
        const char* caption;
        const char* tip;
    } entries[] = {{"cmd_frm_as_ak", "Altersklassen", "Altersklassen lt. SpO"},
                   {"cmd_frm_as_akhg", "AK-Hauptgruppen", "Gruppierung der Altersklassen für Statistik"},
                   {"cmd_frm_as_as", "Altersstufen", "Altersstufen für Statistik"},
                   {"cmd_frm_as_dz", "Disziplinen", "Disziplinen lt. SpO"},
                   {"cmd_frm_as_li", "Ligen", "Ligen - Kreis bis Bundesliga"},
                   {"cmd_frm_as_lidz", "Ligendisziplinen", "Disziplinen der Ligen"},
                   {"cmd_frm_as_vb", "Verbände", "Verbandsanschriften und Kontaktinfos"},
                   {"cmd_frm_as_la", "Länder", "Ländertabelle"},
                   {"cmd_frm_as_status", "Mitgliederstati", ""},
                   {"cmd_frm_as_grp_adr", "Adressgruppen", ""}};
    for (const Entry& e : entries) {
        auto* b = box->findChild<QPushButton*>(e.name);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(ui::shownText(b->text()), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(e.tip));
    }
    ASSERT_EQ(box->groupList()->count(), 2);
    EXPECT_EQ(box->groupList()->item(1)->text(), "Sponsoren");
    EXPECT_EQ(box->groupList()->item(1)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(box->federationList()->item(0)->text(), "DSB");

    // The accordion: one group open at a time, the groups below it follow it.
    EXPECT_EQ(box->openGroup(), -1);
    EXPECT_EQ(box->header(1)->y(), 30);
    box->header(0)->click();
    EXPECT_EQ(box->header(1)->y(), 30 + 6 * 24);
    box->header(3)->click();
    EXPECT_EQ(box->header(1)->y(), 30);
    EXPECT_EQ(box->header(4)->y(), 4 * 30 + 186 - 30);
    EXPECT_TRUE(box->groupList()->isVisible());

    // A strip at the left edge over the full height, kept so when the window changes its size.
    QTest::qWait(80);
    EXPECT_EQ(frame(box)->geometry(), QRect(0, 0, 204, area()->viewport()->height()));
    app().window()->resize(1000, 650);
    QTest::qWait(80);
    EXPECT_EQ(frame(box)->geometry(), QRect(0, 0, 204, area()->viewport()->height()));

    // Closing brings back the main toolbar and menu bar.
    ASSERT_TRUE(frame(box)->close());
    settle();
    EXPECT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(app::Bars::loadedMenu(app().window()), "mv_menu");
    EXPECT_EQ(reference::oTblForms(), nullptr);
}

// A list form opened from the box stands beside it and is in the box's list; another entry closes
// it.
TEST_F(BoxListTest, EntriesOpenOneListFormBesideTheBox) {
    RefListForm* list = openList("frm_as_dz", true);
    ASSERT_NE(list, nullptr);
    auto* box = qobject_cast<FrmTblbox*>(app().isformopen("frm_tblbox"));
    QTest::qWait(80);
    EXPECT_EQ(frame(list)->geometry(),
              QRect(204 + 6, 0, area()->viewport()->width() - 204 - 12, area()->viewport()->height()));
    EXPECT_EQ(reference::oTblForms()->count(), 1);
    EXPECT_EQ(reference::oTblForms()->find("FRM_AS_DZ"), list);
    box->entryClicked("frm_as_li");
    settle();
    EXPECT_EQ(app().isformopen("frm_as_dz"), nullptr);
    EXPECT_NE(app().isformopen("frm_as_li"), nullptr);
    EXPECT_EQ(reference::oTblForms()->count(), 1);
    box->findChild<QPushButton*>("cmd_frm_as_lvve")->click();
    settle();
    EXPECT_EQ(app().isformopen("frm_as_li"), nullptr);
    EXPECT_NE(app().isformopen("frm_as_lvve"), nullptr);
    EXPECT_EQ(reference::oTblForms()->count(), 1);
}

// A box action that would drop a list form with pending changes asks first: Yes saves and No
// discards, and the action goes on; Cancel and a failed write leave everything as it was.
TEST_F(BoxListTest, BoxActionsAskBeforeDroppingChanges) {
    enum Action { Entry, Header, CloseBox };
    struct Case {
        Action action;
        Answer answer;
        bool failingWrite;
        bool goesOn;
        QString stored;
    } cases[] = {
        {Entry, Answer::Yes, false, true, "Luftpistole"},
        {Entry, Answer::No, false, true, "Luftgewehr"},
        {Entry, Answer::Cancel, false, false, "Luftgewehr"},
        {Entry, Answer::Yes, true, false, "Luftgewehr"},
        {Header, Answer::Yes, false, true, "Luftpistole"},
        {Header, Answer::Cancel, false, false, "Luftgewehr"},
        {CloseBox, Answer::No, false, true, "Luftgewehr"},
        {CloseBox, Answer::Cancel, false, false, "Luftgewehr"},
        {CloseBox, Answer::Yes, true, false, "Luftgewehr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " answer " << int(c.answer) << " failing "
                                        << c.failingWrite);
        sql("UPDATE area.dz SET dzbez = 'Luftgewehr' WHERE dz = '1010'");
        RefListForm* list = openList("frm_as_dz", true);
        auto* box = qobject_cast<FrmTblbox*>(app().isformopen("frm_tblbox"));
        ASSERT_NE(box, nullptr);
        box->header(0)->click(); // nothing changed yet: no question
        ASSERT_EQ(app().isformopen("frm_as_dz"), nullptr);
        box->entryClicked("frm_as_dz");
        list = qobject_cast<RefListForm*>(app().isformopen("frm_as_dz"));
        ASSERT_NE(list, nullptr);
        engine::Cursor* cur = list->mainCursor();
        ASSERT_TRUE(cur->set("dzbez", Value("Luftpistole")).ok());
        if (c.failingWrite) { // the key of another row: the commit is refused
            ASSERT_TRUE(cur->set("dz", Value("2020")).ok());
        }
        ASSERT_TRUE(cur->goToPosition(1).ok()); // the change stands in another row than the current one
        expectTableQuestion(c.answer);
        if (c.failingWrite)
            expectInfo("Änderung konnte nicht gespeichert werden.", "Datensatzprüfung");
        const int groupBefore = box->openGroup();
        switch (c.action) {
        case Entry:
            box->entryClicked("frm_as_ak");
            break;
        case Header:
            box->header(1)->click();
            break;
        case CloseBox:
            frame(box)->close();
            break;
        }
        settle();
        EXPECT_EQ(storedName("1010"), c.stored);
        EXPECT_EQ(app().isformopen("frm_as_dz") == nullptr, c.goesOn);
        if (!c.goesOn) {
            EXPECT_TRUE(cur->hasChanges());
            EXPECT_EQ(box->openGroup(), groupBefore);
            EXPECT_NE(app().isformopen("frm_tblbox"), nullptr);
            cur->revert();
        }
        if (c.action == Entry && c.goesOn) {
            EXPECT_NE(app().isformopen("frm_as_ak"), nullptr);
        }
        if (QWidget* b = app().isformopen("frm_tblbox"))
            frame(b)->close();
        settle();
        ASSERT_EQ(app().isformopen("frm_tblbox"), nullptr);
    }
}

// The six buttons ask before they act; the grid shows the table as its definition says, hides
// rows marked deleted, and orders by the headers that order.
TEST_F(BoxListTest, ListFormButtonsGridAndOrders) {
    RefListForm* list = openList("frm_as_dz");
    ASSERT_NE(list, nullptr);
    engine::Cursor* cur = list->mainCursor();
    QAbstractItemModel* m = list->grid()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "DZ");
    EXPECT_EQ(m->index(0, 0).data().toString(), "1.010");
    EXPECT_EQ(m->index(0, 2).data().toString(), "Alle");
    EXPECT_EQ(m->index(0, 3).data().toString(), "<...>");
    EXPECT_EQ(m->index(1, 4).data().toString(), "Anzahl 10er 9er...");
    EXPECT_TRUE(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    // The first two columns stay in place.
    QTableView* frozen = list->grid()->frozenView();
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), list->grid()->columnWidth(0) + list->grid()->columnWidth(1));
    EXPECT_EQ(list->button(4)->toolTip(), "ZUm letzten Datensatz...");

    list->button(4)->click();
    EXPECT_EQ(cur->value("dz").toText(), "3030");
    list->button(3)->click(); // stays on the last row
    EXPECT_EQ(cur->value("dz").toText(), "3030");
    list->button(1)->click();
    list->button(2)->click(); // stays on the first row
    EXPECT_EQ(cur->value("dz").toText(), "1010");

    // A change typed into an editable column stays buffered until the next button asks.
    ASSERT_TRUE(m->setData(m->index(0, 3), "LG"));
    EXPECT_FALSE(m->setData(m->index(0, 1), "x"));
    expectListQuestion(Answer::Cancel);
    list->button(3)->click();
    EXPECT_EQ(cur->value("dz").toText(), "1010");
    expectListQuestion(Answer::No); // discards and stays
    list->button(3)->click();
    EXPECT_EQ(cur->value("dz").toText(), "1010");
    EXPECT_FALSE(cur->hasChanges());
    ASSERT_TRUE(m->setData(m->index(0, 3), "LG"));
    expectListQuestion(Answer::Yes);
    list->button(3)->click();
    EXPECT_EQ(cur->value("dz").toText(), "2020");
    EXPECT_EQ(sqlValue("SELECT dzkurz FROM area.dz WHERE dz = '1010'").toText(), "LG");

    // "Disziplin" orders by the name in German collation, "DZ" by the key.
    list->grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cur->value("dzbez").toText(), "Armbrust");
    EXPECT_EQ(m->index(1, 1).data().toString(), "Äxte");
    EXPECT_EQ(m->index(2, 1).data().toString(), "Luftgewehr");
    EXPECT_EQ(count("_tags", "tbl = 'dz'"), 1); // nothing stored
    list->grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(m->index(0, 1).data().toString(), "Luftgewehr");
    list->grid()->horizontalHeader()->sectionClicked(2); // no order
    EXPECT_EQ(m->index(0, 1).data().toString(), "Luftgewehr");

    // A row marked deleted is hidden.
    ASSERT_TRUE(cur->goTop().ok());
    ASSERT_TRUE(cur->deleteRow().ok());
    list->refresh();
    EXPECT_TRUE(list->grid()->isRowHidden(0));
    cur->revert();

    // The close box asks like the buttons.
    ASSERT_TRUE(m->setData(m->index(1, 3), "AB"));
    expectListQuestion(Answer::Cancel);
    EXPECT_FALSE(frame(list)->close());
    expectListQuestion(Answer::Yes);
    EXPECT_TRUE(frame(list)->close());
    settle();
    EXPECT_EQ(app().isformopen("frm_as_dz"), nullptr);
}

// The menus reach the forms through the program's registration: "Daten" > "Tabellen" opens the
// box, its six sport entries open their list forms, and in tables mode the "Tabellen" entries open
// list forms without a box, maximised and outside the box's list.
TEST_F(BoxListTest, MenuEntriesOpenTheRealForms) {
    app().loadMenu("mv_menu");
    QAction* tabellen = menuItem("Daten", "Tabellen");
    ASSERT_NE(tabellen, nullptr);
    tabellen->trigger();
    settle(); // menu actions run from the event loop
    auto* box = qobject_cast<FrmTblbox*>(app().isformopen("frm_tblbox"));
    ASSERT_NE(box, nullptr);
    for (const char* form :
         {"frm_as_ak", "frm_as_akhg", "frm_as_as", "frm_as_dz", "frm_as_li", "frm_as_lidz"}) {
        box->findChild<QPushButton*>(QStringLiteral("cmd_") + form)->click();
        settle();
        EXPECT_NE(qobject_cast<RefListForm*>(app().isformopen(form)), nullptr) << form;
    }
    frame(box)->close();
    settle();

    app().add_toolbar("tlb_tbl");
    for (auto [item, form] : {std::pair{"Altersklassen", "frm_as_ak"},
                              {"Altersstufen", "frm_as_as"},
                              {"AK-Hauptgruppen", "frm_as_akhg"},
                              {"Disziplinen", "frm_as_dz"},
                              {"Ligen", "frm_as_li"}}) {
        QAction* a = menuItem("Tabellen", item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        settle();
        auto* list = qobject_cast<RefListForm*>(app().isformopen(form));
        ASSERT_NE(list, nullptr) << form;
        QTest::qWait(10);
        EXPECT_TRUE(frame(list)->isMaximized()) << form;
        EXPECT_EQ(reference::oTblForms(), nullptr);
        frame(list)->close();
        settle();
    }
}

} // namespace
