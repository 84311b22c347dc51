// Common controls, the modal return-value base, and the club delete of the form-set bar.
#include "FormsFixture.h"
#include "forms/formreturnvalue.h"
#include "forms/mv_edit_form.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

namespace {

using ui::Answer;

// Sends the event straight to the widget, because real keyboard focus would need a shown and
// active window. sendEvent is synchronous and does not take ownership, so the event can live on
// the stack.
void focus(QWidget* w, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

TEST(Txt, SelectsAllOnEntryAndIsYellowWhileFocused) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "txt_reo" : "txt");
        std::unique_ptr<forms::txt> box =
            readOnly ? std::make_unique<forms::txt_reo>() : std::make_unique<forms::txt>();
        box->setText("Schützenverein");
        // Starts with the cursor inside the text and nothing selected, so the full selection
        // checked below must come from the focus event.
        box->setCursorPosition(3);
        // Read from the box itself rather than fixed, since the resting colour may differ by style
        // and between the two classes.
        const QColor before = box->palette().color(QPalette::Base);
        focus(box.get(), QEvent::FocusIn);
        EXPECT_EQ(box->selectedText(), "Schützenverein");
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 0));
        // The typed character meets the full selection: the editable box goes from
        // "Schützenverein" to "X", while the read-only one selects as well but keeps its text.
        vtest::typeText(box.get(), "X");
        EXPECT_EQ(box->text(), readOnly ? "Schützenverein" : "X") << "typing replaces the old value";
        focus(box.get(), QEvent::FocusOut);
        EXPECT_EQ(box->palette().color(QPalette::Base), before);
    }
}

TEST(FormReturnValue, WeiterAnswersTrueSchliessenFalse) {
    for (const char* button : {"cmdDo", "Cmd_exit1"}) {
        SCOPED_TRACE(button);
        forms::formreturnvalue form;
        // Queued before run(), which blocks until the form is answered. The zero timer then clicks
        // the button from inside the form's own event loop.
        QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton*>(button)->click(); });
        EXPECT_EQ(form.run(), QVariant(QString(button) == "cmdDo"));
        // The answer can also be read by property name, and both ways have to agree.
        EXPECT_EQ(form.property("returnValue"), form.qxReturnValue);
    }
}

class ClubDelete : public FormsDb {
protected:
    void SetUp() override {
        FormsDb::SetUp();
        using namespace engine;
        // `venr` is a candidate key in the club table but a plain tag in the contact table, so one
        // club can have several contact rows.
        TableDef ve{
            "ve", {C("venr", 4), C("kurzbez1", 8)}, {tag("venr", Collation::Machine, TagKind::Candidate)}};
        TableDef tel{"mitgltel", {IAuto("id"), C("venr", 4), C("tel_email", 100)}, {tag("venr")}};
        ASSERT_OK(db.createTable(kAreaSchema, ve));
        ASSERT_OK(db.createTable(kAreaSchema, tel));
        ASSERT_OK(db.exec("INSERT INTO area.ve (venr, kurzbez1) VALUES ('0101', 'SV A'), ('0102', 'SV B')"));
        // Two contact rows belong to 0101 and one to 0102. The expected counts rest on this: 3 - 2
        // = 1 when the club's rows go too, otherwise 3.
        ASSERT_OK(
            db.exec("INSERT INTO area.mitgltel (venr, tel_email) VALUES ('0101', 'a@x'), ('0101', 'b@x'), "
                    "('0102', 'c@x')"));
        form = std::make_unique<forms::mv_edit_form>(db);
        ASSERT_OK(form->session().openTable(kAreaSchema, "ve", "VE", Buffering::Table));
        // Ordered by `venr`, the top row is 0101, and that current row is the one cmdDelete
        // removes.
        ASSERT_OK(form->cursor("VE")->setOrder("venr"));
        ASSERT_OK(form->cursor("VE")->goTop());
        form->_main_alias = "VE";
    }
    std::unique_ptr<forms::mv_edit_form> form;
};

// The contact rows go only for the list VE, mitgltel. The third case shows that having two aliases
// is not enough.
TEST_F(ClubDelete, RemovesTheClubsContactRowsOnlyForTheClubAliasList) {
    struct {
        QStringList aliases;
        QString telLeft;
    } cases[] = {{{"VE", "mitgltel"}, "1"}, {{"VE"}, "3"}, {{"mitgl", "VE"}, "3"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.aliases.join(",").toStdString());
        form->_acheckAlias = c.aliases;
        dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
        dialogs.expectMessage("Löschung durchgeführt.", "Löschen");
        click(*form, "cmdDelete");
        EXPECT_EQ(stored("SELECT count(*) FROM area.ve WHERE venr = '0101'"), "0");
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgltel"), c.telLeft);
        // The club back for the next case.
        ASSERT_OK(db.exec("DELETE FROM area.ve__del"));
        ASSERT_OK(db.exec("DELETE FROM area.mitgltel__del"));
        ASSERT_OK(db.exec("INSERT INTO area.ve (venr, kurzbez1) VALUES ('0101', 'SV A')"));
        // One or three contact rows are left depending on the case, so the table is emptied and
        // filled anew instead of being topped up.
        ASSERT_OK(db.exec("DELETE FROM area.mitgltel"));
        ASSERT_OK(
            db.exec("INSERT INTO area.mitgltel (venr, tel_email) VALUES ('0101', 'a@x'), ('0101', 'b@x'), "
                    "('0102', 'c@x')"));
        // The club came back by SQL, past the cursor, so the cursor has to reload before goTop()
        // can find 0101 again.
        ASSERT_OK(form->cursor("VE")->refresh());
        ASSERT_OK(form->cursor("VE")->goTop());
    }
}

TEST_F(ClubDelete, AFailedClubDeleteKeepsContactRowsAndIsReported) {
    // Makes the database itself refuse the delete, so the failure takes the same way as a real
    // one.
    ASSERT_OK(db.exec("CREATE TRIGGER area.ve_keep BEFORE DELETE ON ve BEGIN SELECT RAISE(ABORT, 'x'); END"));
    form->_acheckAlias = {"VE", "mitgltel"};
    dialogs.expectMessage("Datensatz löschen?", "Löschen", Answer::Yes);
    // Only the fixed part of the message is compared, as the rest may carry the database's error
    // text.
    dialogs.expectMessage("", "Löschen").textContaining("Der Datensatz konnte nicht gelöscht werden.");
    click(*form, "cmdDelete");
    EXPECT_EQ(stored("SELECT count(*) FROM area.ve"), "2");
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgltel"), "3") << "one transaction";
    // No delete mark may stay behind, or a later write of the table buffer would try the same
    // delete again.
    EXPECT_FALSE(form->cursor("VE")->hasChanges());
}

} // namespace
