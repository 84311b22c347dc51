// Closing an edit form: by its bar's close button or by the window's close box, as a window of
// its own and as a sub-window of the main window's area; the save check decides each time.
#include "FormsFixture.h"
#include "forms/form_edit.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

using ui::Answer;

// Takes one edit form through a refused and then a confirmed close, for each mix of own window or
// sub-window and bar button or close box. Every pass types an unsaved ort, queues the answer to
// the save question before the close that raises it, and then compares window, edit buffer and
// stored row. Cancel has to leave all three as they were; Yes has to store the value and release
// the form together with its sub-window.
class EditClose : public FormsDb {};

TEST_F(EditClose, TheCheckDecidesAndTheWindowGoesWithTheForm) {
    struct {
        const char* name;
        bool inArea;
        bool closeBox; // else the bar's close button
    } cases[] = {
        {"own window, bar", false, false},
        {"own window, close box", false, true},
        {"area, bar", true, false},
        {"area, close box", true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMdiArea area;
        area.resize(800, 600);
        if (c.inArea)
            area.show();
        auto* form = new forms::form_edit(db);
        QPointer<forms::form_edit> alive(form);
        openTables(*form);
        form->_acheckAlias = {"mitgl"};
        QPointer<QMdiSubWindow> sub = c.inArea ? area.addSubWindow(form) : nullptr;
        QWidget* window = c.inArea ? static_cast<QWidget*>(sub) : form;
        window->show();
        auto close = [&] {
            if (c.closeBox)
                window->close();
            else
                click(*form, "cmdClose");
            // No event loop runs here, so deferred deletions are delivered by hand; otherwise
            // alive and sub could still point to objects that are only marked for deletion.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        type(*form, "txt_ort", "Neustadt");
        dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Cancel);
        close();
        ASSERT_FALSE(alive.isNull());
        EXPECT_TRUE(window->isVisible()) << "cancel keeps the form open";
        EXPECT_EQ(form->cursor("mitgl")->value("ort").toText(), "Neustadt");

        dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
        close();
        dialogs.verifyAllConsumed();
        EXPECT_TRUE(alive.isNull()) << "the form is released";
        if (c.inArea) {
            EXPECT_TRUE(sub.isNull()) << "no empty sub-window is left";
            EXPECT_TRUE(area.subWindowList().isEmpty());
            EXPECT_TRUE(area.isVisible());
        }
        EXPECT_EQ(stored("SELECT ort FROM area.mitgl WHERE mkqnr = '1001'"), "Neustadt");
        // The database outlives the pass. With Neustadt left in the row, the next case would type
        // the value already stored and have no change to ask about.
        ASSERT_OK(db.exec("UPDATE area.mitgl SET ort = ''"));
        // Does nothing once the form is released, since the pointer is then null; it only cleans
        // up when the release check above failed.
        delete alive.data();
    }
}

} // namespace
