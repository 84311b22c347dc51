// The member editor's pages of the member's rows: competition data with its two editable flags
// and the flags cleared when the page is shown, and the grid texts of memberships, start
// permissions, leagues, honours and association reports.
#include "app/mainwindow.h"
#include "member_rows_fixture.h"
#include "members/page_grid.h"
#include "ui/WindowFit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace mtest {
namespace {

using engine::Value;
using members::frm_edit_mitgl;

// Adds no members of its own; it gives these tests a separate suite name while the set-up and the
// helpers come from MemberRowsTest.
class MemberPagesTest : public MemberRowsTest {};

// Walks the menu depth first and returns the first matching entry, or null when none matches. An
// action that carries a submenu is only searched, never returned, so a submenu title with the same
// text cannot be triggered by mistake. Mnemonic marks and outer blanks are dropped before
// comparing, but trailing dots count: "Pass, Altersklasse..." has to be given with them.
QAction* findEntry(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions) {
        if (a->text().remove(u'&').trimmed() == text && !a->menu())
            return a;
        if (a->menu())
            if (QAction* inner = findEntry(a->menu()->actions(), text))
                return inner;
    }
    return nullptr;
}

TEST_F(MemberPagesTest, MenuItemsShowTheFilledPages) {
    frm_edit_mitgl* f = openEditor();
    ASSERT_NE(f, nullptr);
    // Each pair holds a menu entry and the object name of a grid that must be on the page this
    // entry brings to the front.
    const std::pair<const char*, const char*> items[] = {{"Mitgliedschaften", "grdVe"},
                                                         {"Pass, Altersklasse...", "grdAk"},
                                                         {"Startberechtigungen", "grdDz"},
                                                         {"Ligen", "grdLi"},
                                                         {"Ehrungen", "grdEh"},
                                                         {"Verbandsmeldung", "grdMldg"}};
    for (const auto& [entry, grid] : items) {
        QAction* a = findEntry(app().window()->menuBar()->actions(), QString::fromUtf8(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
        // Lets steps that the entry has queued run before the current page is looked at.
        QCoreApplication::processEvents();
        // The search starts at the current page and not at the form, so an entry that leads to the
        // wrong page yields null here even though the grid exists elsewhere in the editor.
        auto* view = f->pgf->currentWidget()->findChild<QTableView*>(QLatin1String(grid));
        ASSERT_NE(view, nullptr) << entry;
        EXPECT_FALSE(cells(view).isEmpty()) << entry;
    }
}

// Both stored flags start at 1 in each pass and the rows behind them are present or deleted.
// Showing the page may clear a flag only in the cursor: with the dz rows gone and the li rows
// kept, startber turns false, wk_liga stays true and the row counts as changed.
TEST_F(MemberPagesTest, ShowingTheCompetitionPageClearsFlagsWithoutRowsBehindThem) {
    struct Case {
        bool dzRows, liRows;
        bool startber, wkLiga; // after the page was shown
        bool pending;
    } cases[] = {{true, true, true, true, false},
                 {false, true, false, true, true},
                 {true, false, true, false, true},
                 {false, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dz " << c.dzRows << " li " << c.liRows);
        // Sets both flags again, so no pass depends on what an earlier one left in the row.
        sql("UPDATE area.mitglwk SET startber = 1, wk_liga = 1 WHERE mkqnr = ?", {Value(kAnna)});
        if (!c.dzRows)
            sql("DELETE FROM area.mitgldz WHERE mkqnr = ?", {Value(kAnna)});
        if (!c.liRows)
            sql("DELETE FROM area.mitglli WHERE mkqnr = ?", {Value(kAnna)});
        frm_edit_mitgl* f = openEditor();
        ASSERT_NE(f, nullptr);
        // Page indexes count from 0, so 4 is the fifth page. Making it current is what triggers
        // the clearing checked below.
        f->pgf->setCurrentIndex(4);
        engine::Cursor* wk = f->cursor("mitglwk");
        EXPECT_EQ(wk->value("startber").toBool(), c.startber);
        EXPECT_EQ(wk->value("wk_liga").toBool(), c.wkLiga);
        EXPECT_EQ(wk->rowChanged(), c.pending);
        EXPECT_EQ(f->findChild<QCheckBox*>("chk_startber")->isChecked(), c.startber);
        // A cleared flag is a change the next move asks about; nothing is written before.
        if (c.pending)
            dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
        // The move to the next member is what raises the question. The expected answer therefore
        // has to be queued before the click, and in the pass where both kinds of rows exist no
        // question is queued at all.
        f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
        // Answering No drops the cleared flags, so the stored row must still have both at 1 in
        // every pass, including the one where nothing was pending.
        EXPECT_EQ(count("SELECT count(*) FROM area.mitglwk WHERE mkqnr = ? AND startber = 1 AND wk_liga = 1",
                        {Value(kAnna)}),
                  1);
        // The editor is closed and deletions deferred by that are run before the next pass opens
        // it again with other rows.
        f->close();
        settle();
        dialogs.verifyAllConsumed();
        // Puts back what this pass deleted, and inserts nothing if a row is still there. The third
        // case needs this: it expects dz rows, which the second case has removed.
        sql("INSERT INTO area.mitgldz (mkqnr, venr, dz) SELECT ?, '1234', '1.10' WHERE NOT EXISTS "
            "(SELECT 1 FROM area.mitgldz WHERE mkqnr = ?)",
            {Value(kAnna), Value(kAnna)});
        sql("INSERT INTO area.mitglli (mkqnr, venr, li, lidz) SELECT ?, '1234', 1, 1 WHERE NOT EXISTS "
            "(SELECT 1 FROM area.mitglli WHERE mkqnr = ?)",
            {Value(kAnna), Value(kAnna)});
    }
}

// Without a competition row there is no flag to clear, so showing the page must not create a
// pending change. The box bound to that row is empty, while the name label still shows the member.
TEST_F(MemberPagesTest, MemberWithoutCompetitionRowShowsAnEmptyPageAndNothingIsAsked) {
    sql("DELETE FROM area.mitglwk WHERE mkqnr = ?", {Value(kAnna)});
    frm_edit_mitgl* f = openEditor();
    ASSERT_NE(f, nullptr);
    f->pgf->setCurrentIndex(4);
    EXPECT_FALSE(f->cursor("mitglwk")->hasChanges());
    EXPECT_EQ(f->findChild<QLineEdit*>("txt_mkqnr")->text(), "");
    EXPECT_EQ(f->findChild<QLabel*>("lblName")->text(), "Adler, Anna");
}

TEST_F(MemberPagesTest, OnlyTheTwoFlagsCanBeChangedOnTheCompetitionPage) {
    frm_edit_mitgl* f = openEditor();
    ASSERT_NE(f, nullptr);
    // The page is fetched by index without being shown first. That suits the checks below, because
    // isHidden() reports only widgets hidden explicitly and not those that are invisible merely
    // because another page is in front.
    QWidget* page = f->pgf->widget(4);
    EXPECT_EQ(ui::shownText(f->pgf->tabText(4)), "Wettkampfdaten");
    QStringList enabled, hidden;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        // Limits the check to check boxes, text boxes and lists by their name prefix. Labels, the
        // grid and the unnamed inner widgets Qt creates inside a control would otherwise get into
        // the two lists.
        if (!(n.startsWith("chk_") || n.startsWith("txt_") || n.startsWith("cbo_")))
            continue;
        if (w->isEnabled())
            enabled << n;
        if (w->isHidden())
            hidden << n;
    }
    // Sorting makes the comparison independent of the order in which the controls were created.
    enabled.sort();
    hidden.sort();
    EXPECT_EQ(enabled, (QStringList{"chk_behindert", "chk_wk_aktiv"}));
    EXPECT_EQ(hidden, (QStringList{"chk_wkpass", "txt_passdat", "txt_passguelt", "txt_passnr"}));
    // The name, the 25 captions (4 of them hidden) and "Altersklassen".
    EXPECT_EQ(page->findChildren<QLabel*>().size(), 27);
    // Ticking a flag is a pending change of the competition row.
    f->pgf->setCurrentIndex(4);
    // click() has no effect on a disabled box, so this also relies on chk_behindert being enabled.
    f->findChild<QCheckBox*>("chk_behindert")->click();
    EXPECT_TRUE(f->cursor("mitglwk")->value("behindert").toBool());
    EXPECT_EQ(f->cursor("mitglwk")->fieldState("behindert"), 2);

    auto* grid = page->findChild<QTableView*>("grdAk");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(grid->isColumnHidden(0));
    QStringList headers;
    // The model's headers are read, so the title of hidden column 0, "AK", is part of the expected
    // list.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"AK", " Altersklasse", "Hauptklasse", "Aktuell", "Hinweis"}));
    // cells() also reads the model, hidden column included. The leading "|" in both expected rows
    // comes from the empty cell of column 0.
    const QStringList rows = cells(grid);
    // The second class is not in the age-class table: its text stays empty.
    EXPECT_EQ(rows, (QStringList{"|31 Klasse 31|[x]|[x]|<Hinweis>", "||[ ]|[ ]|<Hinweis>"}));
}

// Each code is stored before the editor opens and must appear as its text in a list the user
// cannot operate; an empty code gives an empty text. The move to Bernd then shows that the name
// label is refreshed by navigation and not just on opening.
TEST_F(MemberPagesTest, PassStatusShowsItsTextAndTheNameLabelFollowsTheMember) {
    const std::pair<const char*, const char*> cases[] = {
        {"A", "Aktuell"}, {"N", "Nicht aktuell"}, {"G", "Gesperrt"}, {"", ""}};
    for (const auto& [code, text] : cases) {
        sql("UPDATE area.mitglwk SET passstatus = ? WHERE mkqnr = ?", {Value(code), Value(kAnna)});
        frm_edit_mitgl* f = openEditor();
        ASSERT_NE(f, nullptr);
        auto* box = f->findChild<QComboBox*>("cbo_passstatus");
        EXPECT_EQ(box->currentText(), QString::fromUtf8(text)) << code;
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(f->findChild<QLabel*>("lblName")->text(), "Adler, Anna");
        f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
        EXPECT_EQ(f->findChild<QLabel*>("lblName")->text(), "Berg, Bernd");
        f->close();
        settle();
    }
}

// Checks the code-to-text functions without a form. A code outside the table, such as 5 for
// werttyp or 2 for the report status, and a null value both give an empty text.
TEST_F(MemberPagesTest, CodeTexts) {
    // Texts are compared exactly. The leading blank of the text for 21 belongs to it and turns up
    // again in the grdDz row of the grid test below.
    const std::pair<Value, const char*> werttyp[] = {{Value(0), "Standard"},
                                                     {Value(2), "Sondererlaubnis (voll)"},
                                                     {Value(11), "BH KL EU AK bis LM"},
                                                     {Value(21), " BH Norm KL EU bis LM"},
                                                     {Value(22), "BH Norm KL EU voll"},
                                                     {Value(5), ""},
                                                     {Value(), ""}};
    for (const auto& [code, text] : werttyp)
        EXPECT_EQ(members::werttypText(code), QString::fromUtf8(text)) << code.toText().toStdString();
    const std::pair<Value, const char*> status[] = {{Value(0), "noch melden"},
                                                    {Value(1), "gemeldet"},
                                                    {Value(9), "übersteuert"},
                                                    {Value(2), ""},
                                                    {Value(), ""}};
    for (const auto& [code, text] : status)
        EXPECT_EQ(members::mldgStatusText(code), QString::fromUtf8(text));
}

// Prepares rows for Anna, then compares whole grids with their expected texts, so row order,
// trailing blanks and empty cells all count.
TEST_F(MemberPagesTest, RowPagesShowTheMembersRowsWithTheirTexts) {
    // Has to run before the insert that follows. The condition covers all of Anna's rows, so
    // afterwards it would also overwrite the 5 of the new row with 21 and give it the guest club.
    sql("UPDATE area.mitgldz SET werttyp = 21, vnameext = 'Gastverein' WHERE mkqnr = ?", {Value(kAnna)});
    // 5 has no text in werttypText(), which is why the second expected grdDz row ends with an
    // empty last cell.
    sql("INSERT INTO area.mitgldz (mkqnr, venr, dz, werttyp) VALUES (?, '1235', '1.10', 5)", {Value(kAnna)});
    sql("UPDATE area.mitglli SET eintragdat = '2024-03-01' WHERE mkqnr = ?", {Value(kAnna)});
    frm_edit_mitgl* f = openEditor();
    ASSERT_NE(f, nullptr);
    // Pages are numbered from 1 here; the loop subtracts 1 for the tab index, so page 4 is
    // widget(3).
    struct Grid {
        int page;
        const char* name;
        QStringList rows;
    } grids[] = {
        {4, "grdVe", {"1234||SG Nord |01.01.2001||A|Ja"}},
        {6,
         "grdDz",
         {"1..10 Luftgewehr|SG Nord |Gastverein|[x]|[x]|[ ]| BH Norm KL EU bis LM",
          "1..10 Luftgewehr|SV Süd  ||[ ]|[ ]|[ ]|"}},
        {6, "grdBh", {"Gruppe||SH1"}},
        {7, "grdLi", {"2024|Bezirksliga|Luftgewehr Liga|SG Nord |01.03.2024"}},
        {8, "grdEh", {"2010|Ehrennadel Bronze|LV|01.05.2010"}},
        {12, "grdMldg", {"Neumeldung (KA 41)|gemeldet|02.01.2001|01.02.2001|*kein Vermerk*"}},
    };
    // Each grid is looked up on its own page, then the page is shown before the cells are read, so
    // anything done on showing is already reflected in them.
    for (const Grid& g : grids) {
        auto* view = f->pgf->widget(g.page - 1)->findChild<QTableView*>(g.name);
        ASSERT_NE(view, nullptr) << g.name;
        f->pgf->setCurrentIndex(g.page - 1);
        EXPECT_EQ(cells(view), g.rows) << g.name;
    }
    // Memberships are only looked at; the buttons of pages 6 and 7 are never shown.
    EXPECT_FALSE(f->pgf->widget(3)->isEnabled());
    EXPECT_TRUE(f->pgf->widget(3)->findChild<QTableView*>("grdVe")->isColumnHidden(1));
    EXPECT_TRUE(f->pgf->widget(5)->findChild<QPushButton*>("cmdEdit")->isHidden());
    EXPECT_TRUE(f->pgf->widget(6)->findChild<QPushButton*>("cmdEdit")->isHidden());
    // The page of honours is not in front at this point, as the loop ended on page 12. isHidden()
    // is still false because the button itself was not hidden; isVisible() would be false here.
    EXPECT_FALSE(f->pgf->widget(7)->findChild<QPushButton*>("cmdEdit")->isHidden());
    EXPECT_EQ(f->pgf->widget(7)->findChild<QPushButton*>("cmdEdit")->toolTip(),
              "Ehrung bearbeiten, hinzufügen, löschen...");
    // Another member shows its own rows: Bernd has none of these.
    // Showing the pages changed nothing (the honours grid takes the focus from a read-only box).
    for (const QString& t : members::frm_edit_mitgl::tables())
        EXPECT_FALSE(f->cursor(t)->hasChanges()) << t.toStdString();
    // No dialog is queued for this move, which fits the check above that no cursor has changes.
    // The grids are then read without showing their pages again, so those behind the current page
    // must have followed the member too.
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    for (const char* name : {"grdDz", "grdLi", "grdEh", "grdMldg"})
        EXPECT_TRUE(cells(f->findChild<QTableView*>(name)).isEmpty()) << name;
}

} // namespace
} // namespace mtest
