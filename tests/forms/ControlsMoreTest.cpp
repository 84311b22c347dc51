// The picker button, the close button on a form inside the main window's area, the record
// object's undo by its last action, and the fuller member toolbar.
#include "app/app.h"
#include "common/AppTest.h"
#include "common/ScriptedDialogs.h"
#include "forms/controls.h"
#include "forms/datensatz.h"
#include "forms/formreturnvalue.h"
#include "forms/tlb_mitgl_org.h"
#include "platform/AppPaths.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Answer;

// A stand-in for the picker frm_sel_divers: remembers what it was handed and answers `choice`
// (an invalid choice: the user closes it with "Schließen").
class SelDivers {
public:
    // Registers a factory under the picker's name. When the button opens the form, the factory
    // stores the arguments in `handed` and returns a real formreturnvalue whose answer is already
    // queued. The factory holds `this`, so this object has to live for as long as the name is
    // registered.
    explicit SelDivers(QVariant choice) {
        ui::FormRegistry::instance().registerForm("frm_sel_divers", [this, choice](const QVariantList& args) {
            handed = args;
            auto* picker = new forms::formreturnvalue;
            // A zero timer fires only once an event loop runs, so the opener has the picker in
            // hand before the answer comes. With `picker` as context, the call is dropped if the
            // picker is destroyed first.
            QTimer::singleShot(0, picker, [picker, choice] {
                if (choice.isValid()) {
                    // The value has to be in place before accept() ends the dialog, because the
                    // opener reads it afterwards.
                    picker->qxReturnValue = choice;
                    picker->accept();
                } else {
                    // Clicks the real button instead of calling reject(), so the answer for
                    // closing comes from the form's own handler.
                    picker->Cmd_exit1->click();
                }
            });
            return picker;
        });
    }
    // Takes the factory out before the captured `this` dies. A leftover entry would also break the
    // test that needs the name to be unregistered.
    ~SelDivers() { ui::FormRegistry::instance().unregisterForm("frm_sel_divers"); }
    // Stays empty until the picker is opened, so its size also shows whether an opening took
    // place.
    QVariantList handed;
};

// A form holding a picker button.
struct SelForm : QWidget {
    SelForm() {
        // The form is the button's parent from the start, and that parent is what the tests expect
        // to be handed to the picker.
        sel = new forms::cmd_sel(this);
        (new QVBoxLayout(this))->addWidget(sel);
    }
    forms::cmd_sel* sel;
};

TEST(CmdSel, HandsFormAndValueToThePickerAndKeepsItsAnswer) {
    struct {
        const char* name;
        QVariant choice;
        // Expected `_return` of the form. Closing leaves a valid `false`, which differs from the
        // invalid value of a property that was never set.
        QVariant kept;
    } cases[] = {
        {"chosen", QVariant(QString("Mitgliedsbeitrag Januar")),
         QVariant(QString("Mitgliedsbeitrag Januar"))},
        {"closed with Schließen", QVariant(), QVariant(false)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::ScriptedDialogs dialogs;
        SelDivers picker(c.choice);
        SelForm form;
        EXPECT_EQ(form.sel->text(), "...");
        form.sel->_value = QString("Buchtext");
        // The checks below read the results at once, so the click has to return only after the
        // picker was answered. The zero timer therefore fires inside the click.
        form.sel->click();
        ASSERT_EQ(picker.handed.size(), 2);
        // The order of the arguments is fixed: first the form that holds the button, then the
        // button's `_value`.
        EXPECT_EQ(picker.handed[0].value<QObject*>(), &form);
        EXPECT_EQ(picker.handed[1], QVariant(QString("Buchtext")));
        EXPECT_EQ(form.property("_return"), c.kept);
    }
}

TEST(CmdSel, WithoutThePickerTheFormKeepsNoAnswer) {
    vtest::ScriptedDialogs dialogs;
    // The registry is shared by the whole process. With a picker registered, the click would open
    // it and the message under test would not come.
    ASSERT_FALSE(ui::FormRegistry::instance().isRegistered("frm_sel_divers"));
    SelForm form;
    dialogs.expectMessage("Das Formular frm_sel_divers ist noch nicht verfügbar.", "Hinweis");
    form.sel->click();
    // `_return` is a dynamic property here, so reading it before anyone sets it gives an invalid
    // QVariant. A picker that was opened and closed would have left `false`.
    EXPECT_FALSE(form.property("_return").isValid());
}

// The controls act on the form that holds them, also when that form is a sub-window of the main
// window's area beside others.
TEST(ControlsInTheArea, ActOnTheirOwnForm) {
    vtest::ScriptedDialogs dialogs;
    SelDivers picker(QVariant(QString("Kasse")));
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // A second form of the same kind shows whether a control reaches beyond the form that holds
    // it.
    auto* other = new SelForm;
    area.addSubWindow(other)->show();
    auto* form = new SelForm;
    auto* exit = new forms::cmd_exit(form);
    form->layout()->addWidget(exit);
    // The area wraps the form in a sub-window that owns it. QPointer turns null when that
    // sub-window is destroyed, whereas a plain pointer would dangle and could not be tested.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(form);
    sub->show();

    form->sel->click();
    ASSERT_EQ(picker.handed.size(), 2);
    EXPECT_EQ(picker.handed[0].value<QObject*>(), form) << "the holding form, not the main window";
    EXPECT_EQ(form->property("_return"), QVariant(QString("Kasse")));
    EXPECT_FALSE(area.property("_return").isValid());

    exit->click();
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand. From here on `form` and `exit` are gone with their sub-window and must not be
    // touched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull()) << "the form's sub-window goes";
    EXPECT_TRUE(area.isVisible()) << "the main window stays";
    EXPECT_TRUE(other->isVisible());
}

// A record object whose hooks count their calls and whose form says whether it has changes.
struct CountingRecord : forms::datensatz {
    int reads = 0;
    int inits = 0;
    bool changed = false;
    // The hook reads `changed` at the time of the call, so a test may set the flag after
    // construction. It captures `this`, so a copy of the record would still ask the original.
    CountingRecord() {
        _changed = [this] { return changed; };
    }
    // The overrides count and do nothing else, so the test sees which way verwerfen() went without
    // needing a table.
    void lesen() override { ++reads; }
    void Init() override { ++inits; }
};

// The last action selects the way and pending changes matter only after READ. For "READ" with
// changes and Ok, the question comes, lesen() runs once and the action becomes "UNDO". A second
// verwerfen() would then do nothing, as the "UNDO" row shows.
TEST(Datensatz, VerwerfenThrowsAwayByTheLastAction) {
    struct {
        // Value of `_letzte_funktion` before the call; `lastAfter` is its value afterwards. It
        // changes to "UNDO" only where something was really thrown away.
        const char* last;
        bool changed;
        std::optional<Answer> asked; // "Änderung verwerfen?" answered so
        bool savedNote;              // "Änderung bereits gespeichert. ..." shown
        int reads, inits;
        const char* lastAfter;
    } cases[] = {
        {"", true, {}, false, 0, 0, ""},
        {"NEW", false, {}, false, 0, 1, "UNDO"},
        {"UNDO", true, {}, false, 0, 0, "UNDO"},
        {"SAVE", true, {}, true, 0, 0, "SAVE"},
        {"READ", false, {}, false, 0, 0, "READ"},
        {"READ", true, Answer::Ok, false, 1, 0, "UNDO"},
        {"READ", true, Answer::Cancel, false, 0, 0, "READ"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + (c.changed ? " changed" : ""));
        vtest::ScriptedDialogs dialogs;
        if (c.asked)
            dialogs.expectMessage("Änderung verwerfen?", "Verwerfen", *c.asked)
                .withIcon(ui::Icon::Question)
                .withButtons(ui::Buttons::OkCancel);
        if (c.savedNote)
            dialogs.expectMessage("Änderung bereits gespeichert.verwerfen nicht mehr möglich.", "Verwerfen")
                .withIcon(ui::Icon::Information);
        CountingRecord record;
        // Both inputs are set directly, so each case starts from its exact state without running
        // the actions that lead there.
        record._letzte_funktion = c.last;
        record.changed = c.changed;
        record.verwerfen();
        // Catches the opposite error to a surplus dialog: a question or note that was scripted but
        // did not appear.
        dialogs.verifyAllConsumed();
        EXPECT_EQ(record.reads, c.reads);
        EXPECT_EQ(record.inits, c.inits);
        EXPECT_EQ(record._letzte_funktion, c.lastAfter);
    }
}

// The member editor as the toolbar's page buttons see it.
class PageForm : public QWidget {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the method be called by name through the meta-object. That needs Q_OBJECT
    // and, as the class sits in a .cpp file, the .moc include at the end.
    Q_INVOKABLE void _activate_page_nr(int page) { pages << page; }
    QList<int> pages;
};

class TlbMitglOrg : public vtest::AppTest {
protected:
    // The order matters: the base set-up comes first, then the paths, the working folder and the
    // application built on them. A failed ASSERT leaves SetUp and skips the test body, but
    // TearDown still runs, with `before` still null.
    void SetUp() override {
        vtest::AppTest::SetUp();
        paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
        ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
        app = std::make_unique<app::App>(*paths);
        ASSERT_TRUE(app->ok());
        // setOApp returns the pointer it replaces, which TearDown needs.
        before = app::setOApp(app.get());
    }
    void TearDown() override {
        app.reset();
        // Without this, later tests would find a pointer to the destroyed App.
        app::setOApp(before);
        vtest::AppTest::TearDown();
    }
    std::unique_ptr<platform::AppPaths> paths;
    std::unique_ptr<app::App> app;
    app::App* before = nullptr;
};

TEST_F(TlbMitglOrg, PageButtonsShowTheirPageTheOthersActAsTheMemberToolbar) {
    QStringList done;
    // The three handlers are given in the order Konto, WBK, Schließen. They hold `done` by
    // reference, so it is declared before the bar.
    forms::tlb_mitgl_org bar(
        {[&] { done << "Konto"; }, [&] { done << "WBK"; }, [&] { done << "Schließen"; }});
    PageForm editor;
    // The page buttons look up their target here when they are triggered, so the bar itself is not
    // told about the editor.
    app->_o_form = &editor;
    const struct {
        const char* caption;
        const char* tip;
        // A page number equals the button's place in the bar counted from 1, so 10 is missing:
        // Konto stands there, and Meldung after it has 11.
        int page; // 0: the member toolbar's action
    } expected[] = {{"Tabelle", "Tabellenansicht", 1},
                    {"Mitglied", "Einzelansicht", 2},
                    {"WK-Pass", "Wettkampfdaten", 3},
                    {"Verein", "Mitgliedschaften", 4},
                    {"Telefon", "Telefon, EMail...", 5},
                    {"Ehrung", "Ehrungen", 6},
                    {"Freifeld", "Freifelder", 7},
                    {"Sonstiges", "Sonstiges", 8},
                    {"Beitrag", "Mitgliederbeitrag", 9},
                    {"Konto", "", 0},
                    {"Meldung", "Verbandsmeldungen", 11},
                    {"WBK", "", 0},
                    {"Schließen", "", 0}};
    EXPECT_EQ(bar.windowTitle(), "Toolbar1");
    QList<QAction*> buttons;
    // Separators are actions too and have to be left out before the buttons can be matched by
    // index.
    for (QAction* a : bar.actions())
        if (!a->isSeparator())
            buttons << a;
    ASSERT_EQ(buttons.size(), 13);
    EXPECT_EQ(bar.actions().size(), 25) << "a separator between each two buttons";
    QList<int> pages;
    QStringList actions;
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(buttons[i]->text(), expected[i].caption);
        // An empty tip is not compared, because QAction falls back to its text when no tip was
        // set.
        if (*expected[i].tip) {
            EXPECT_EQ(buttons[i]->toolTip(), expected[i].tip);
        }
        buttons[i]->trigger();
        if (expected[i].page)
            pages << expected[i].page;
        else
            actions << expected[i].caption;
    }
    // Comparing whole lists also proves the order, and that no button does both or acts twice.
    EXPECT_EQ(editor.pages, pages);
    EXPECT_EQ(done, actions);
    // `editor` dies at the end of this test, while the App lives on until TearDown.
    app->_o_form = nullptr;
}

} // namespace

#include "ControlsMoreTest.moc"
