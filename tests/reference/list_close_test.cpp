// A list form's close ("Schließen" or its close box) asks about the changes of every row, not only
// the current one: an edit form closed by its close box and another row clicked, or a grid cell
// edited and another row clicked, keeps the change until that question.
#include "RefFixture.h"

#include "reference/ref_grid.h"

#include <QMdiSubWindow>

using engine::Value;
using ui::Answer;

namespace {

class ListCloseTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.la (la, labez) VALUES ('A', 'Österreich'), ('D', 'Deutschland')");
        sql("INSERT INTO area.dz (dz, dzbez, dzkurz) VALUES ('1010', 'Luftgewehr', 'LG'), "
            "('2020', 'Kleinkaliber', 'KK')");
    }
    void clickRow(reference::RefListForm* list, int row) {
        reference::RefGrid* grid = list->grid();
        grid->setCurrentIndex(grid->model()->index(row, 0));
        settle();
    }
};

TEST_F(ListCloseTest, ClosingAsksAboutAChangeInAnotherRow) {
    enum class How { Button, CloseBox };
    struct Case {
        How how;
        Answer answer;
        const char* stored; // the first country's name afterwards
        bool open;          // the list form is still open
    } cases[] = {{How::Button, Answer::Yes, "Austria", false},
                 {How::Button, Answer::No, "Österreich", true},
                 {How::Button, Answer::Cancel, "Österreich", true},
                 {How::CloseBox, Answer::Yes, "Austria", false},
                 {How::CloseBox, Answer::No, "Österreich", true},
                 {How::CloseBox, Answer::Cancel, "Österreich", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.how) * 10 + int(c.answer));
        sql("UPDATE area.la SET labez = 'Österreich' WHERE la = 'A'");
        auto* list = openList("frm_as_la");
        ASSERT_NE(list, nullptr);
        auto* form = detailBar(list);
        ASSERT_NE(form, nullptr);
        type(form, "labez", "Austria");
        // The close box keeps the change in the list's buffer.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            sub->close();
        else
            form->close();
        settle();
        clickRow(list, 1);
        ASSERT_EQ(list->mainCursor()->value("la").toText(), "D");
        expectListQuestion(c.answer);
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        if (c.how == How::Button)
            list->button(5)->click();
        else
            frame->close();
        settle();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(sqlValue("SELECT labez FROM area.la WHERE la = 'A'").toText(), QString::fromUtf8(c.stored));
        EXPECT_EQ(app().isformopen("frm_as_la") != nullptr, c.open);
        if (c.open) {
            // Cancel keeps the change, shown on its row; No has discarded it.
            EXPECT_EQ(list->mainCursor()->hasChanges(), c.answer == Answer::Cancel);
            list->mainCursor()->revert();
            frame->close();
            settle();
        }
    }
}

TEST_F(ListCloseTest, AGridCellEditedInAnotherRowIsAskedAbout) {
    auto* list = openList("frm_as_dz");
    ASSERT_NE(list, nullptr);
    // The short name of the first discipline, edited in the grid; then the second row clicked.
    int column = -1;
    for (int i = 0; i < list->grid()->model()->columnCount(); ++i)
        if (list->grid()->model()->headerData(i, Qt::Horizontal).toString().contains("Kurz"))
            column = i;
    ASSERT_GE(column, 0);
    ASSERT_TRUE(list->grid()->model()->setData(list->grid()->model()->index(0, column), "LGW"));
    clickRow(list, 1);
    expectListQuestion(Answer::Yes);
    list->parentWidget()->close();
    settle();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(sqlValue("SELECT dzkurz FROM area.dz WHERE dz = '1010'").toText(), "LGW");
    EXPECT_EQ(app().isformopen("frm_as_dz"), nullptr);
}

} // namespace
