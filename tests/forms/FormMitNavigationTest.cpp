// The list-form base: buffering of the tables it opens, the remembered sort order, and its window
// as a sub-window of the main window.
#include "LaterBaseFixture.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

using engine::Buffering;
using vtest::LaterBaseTest;

namespace {

// Exercises the list form against real tables and a real sub-window area. Tables opened through
// the form get their buffering from the grid argument, the stored sort tag is looked up by alias
// and applied to the cursor, and closing the sub-window goes through the form's save check. The
// window registry shows whether the form is still alive, so deferred deletions must be delivered
// before it is read at the end.
class FormMitNavigationTest : public LaterBaseTest {};

} // namespace

// The last argument marks the grid's table: ref gets it and is buffered as a whole, ref2 is opened
// without it and is buffered row by row.
TEST_F(FormMitNavigationTest, GridTablesAreTableBufferedOthersRowBuffered) {
    vtest::CountingListForm form("frm_plz", db);
    auto grid = form.openTable(engine::kAreaSchema, "ref", "ref", true);
    auto other = form.openTable(engine::kAreaSchema, "ref2", "ref2");
    ASSERT_TRUE(grid.ok() && other.ok());
    EXPECT_EQ((*grid)->buffering(), Buffering::Table);
    EXPECT_EQ((*other)->buffering(), Buffering::Row);
    EXPECT_EQ(form._cexport_sql, "");
    EXPECT_FALSE(form._changed);
}

TEST_F(FormMitNavigationTest, DocustorderAppliesTheStoredTagAndGoesToTheFirstRow) {
    engine::TableDef order;
    // The name is an SQL keyword, so the statements below have to quote it.
    order.name = "order";
    order.fields = {engine::C("calias", 50), engine::C("ctag", 10)};
    ASSERT_TRUE(db.createTable(engine::kAreaSchema, order).ok());
    // Makes the two orders differ: by natural order A comes first, by bez it comes last as Zulu
    // and B leads.
    ASSERT_TRUE(db.exec("UPDATE area.ref SET bez = 'Zulu' WHERE kennung = 'A'").ok());

    vtest::CountingListForm form("frm_ref", db);
    auto ref = form.openTable(engine::kAreaSchema, "ref", "ref", true);
    ASSERT_TRUE(ref.ok());
    engine::Cursor& c = **ref;
    // Starting on the last row makes the move to the first row visible; otherwise the cursor might
    // already stand there.
    ASSERT_TRUE(c.goBottom().ok());
    form._docustorder(); // no stored order: natural order, first row
    EXPECT_EQ(c.order(), "");
    EXPECT_EQ(c.value("kennung").toText(), "A");

    // The alias is stored in upper case although the cursor is called ref, so the lookup must not
    // depend on case.
    ASSERT_TRUE(db.exec("INSERT INTO area.\"order\" (calias, ctag) VALUES ('REF', 'bez')").ok());
    form._docustorder();
    EXPECT_EQ(c.order().toLower(), "bez");
    EXPECT_EQ(c.value("kennung").toText(), "B"); // Beta, Gamma, Zulu

    ASSERT_TRUE(db.exec("UPDATE area.\"order\" SET ctag = 'nichtda'").ok());
    ASSERT_TRUE(c.goBottom().ok());
    form._docustorder(); // an unknown tag keeps the order
    EXPECT_EQ(c.order().toLower(), "bez");
    EXPECT_EQ(c.value("kennung").toText(), "B");
}

TEST_F(FormMitNavigationTest, InsideTheMainWindow) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* other = area.addSubWindow(new QWidget);
    other->show();
    auto* form = new vtest::CountingListForm("frm_plz", db);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // Only a close box.
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(ui::FormRegistry::instance().openWindows(), (QStringList{"", "FRM_PLZ"}));

    // Becoming the active window runs the form's activation.
    area.setActiveSubWindow(other);
    // Showing the windows may already have activated the form, so only the difference caused by
    // the next switch is counted.
    const int before = form->activated;
    area.setActiveSubWindow(sub);
    EXPECT_EQ(form->activated, before + 1);

    // The sub-window's close box asks the form's check.
    ASSERT_TRUE(form->openTable(engine::kAreaSchema, "ref", "ref").ok());
    form->_acheckAlias = {"ref"};
    engine::Cursor& c = cur(*form);
    ASSERT_TRUE(c.goTop().ok());
    ASSERT_TRUE(c.set("bez", engine::Value("Neu")).ok());
    expectSaveQuestion(ui::Answer::Cancel);
    EXPECT_FALSE(sub->close());
    EXPECT_TRUE(sub->isVisible());
    expectSaveQuestion(ui::Answer::Yes);
    EXPECT_TRUE(sub->close());
    // The close only schedules the deletion. The form has to be destroyed before the registry list
    // can be back to its empty first element.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored("A"), "Neu");
    EXPECT_EQ(ui::FormRegistry::instance().openWindows(), (QStringList{""}));
}
