// Ending the run, the open forms that allow it, and switching the mode toolbars with their menus.
#include "FrameTest.h"

#include "app/bars.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

using namespace app;

namespace {

// A form whose close check answers from a flag.
class CheckedForm : public QWidget {
public:
    // The flag is passed by pointer and read at each close event, so a test can change the answer
    // while the form is already tracked.
    explicit CheckedForm(const QString& name, bool* mayClose) : mayClose_(mayClose) { setObjectName(name); }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Counted before the answer, so refused attempts are included.
        ++checks;
        if (*mayClose_)
            event->accept();
        else
            event->ignore();
    }

public:
    int checks = 0;

private:
    bool* mayClose_;
};

class Frame : public vtest::FrameTest {
protected:
    // Tracking is what makes the form count as open here; the widget is never shown. The name is
    // set before track(), and the form goes into `owned` for TearDown.
    QWidget* openForm(const QString& name) {
        auto* form = new QWidget;
        form->setObjectName(name);
        ui::FormRegistry::instance().track(form);
        owned.emplace_back(form);
        return form;
    }
    // A form that the code under test has already deleted turns into a null QPointer, and deleting
    // null does nothing. Plain pointers would be deleted twice.
    std::vector<QPointer<QWidget>> owned;
    // The forms go before the base class resets the form registry and destroys the App.
    void TearDown() override {
        for (auto& w : owned)
            delete w.data();
        FrameTest::TearDown();
    }
};

// One call of AppQuit(code) with the forms that are open at that moment. `ends` is both the
// expected return value and the expected App::ended().
struct QuitCase {
    const char* name;
    std::vector<const char*> forms;
    int code;
    const char* text; // box shown, "" for none
    ui::Icon icon;
    ui::Answer answer;
    bool ends;
};

// Code 2 asks when no form is open or only the tolerated ones are, in whatever case their names
// are written. With frm_edit_mitgl open it shows an Information box instead, and the Ok given
// there does not end the run. CANCEL_PROG and 9999 end it without a box.
const QuitCase kQuit[] = {
    {"AskOk", {}, 2, "Anwendung wirklich beenden?", ui::Icon::Question, ui::Answer::Ok, true},
    {"AskCancel", {}, 2, "Anwendung wirklich beenden?", ui::Icon::Question, ui::Answer::Cancel, false},
    {"AskWithAllowedForms",
     {"frm_start", "FRMOPT", "a1_form"},
     2,
     "Anwendung wirklich beenden?",
     ui::Icon::Question,
     ui::Answer::Ok,
     true},
    {"OtherFormOpen",
     {"frm_start", "frm_edit_mitgl"},
     2,
     "Bitte Schließen Sie zuerst alle offenen Formular.",
     ui::Icon::Information,
     ui::Answer::Ok,
     false},
    {"Announce", {}, 3, "Anwendung wird beendet.", ui::Icon::Information, ui::Answer::Ok, true},
    {"FailedStart", {}, CANCEL_PROG, "", ui::Icon::None, ui::Answer::Ok, true},
    {"UpdateInstaller", {}, 9999, "", ui::Icon::None, ui::Answer::Ok, true},
};

class AppQuitCodes : public Frame, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(AppQuitCodes, BoxAndEnd) {
    const QuitCase& c = GetParam();
    for (const char* name : c.forms)
        openForm(name);
    // The answer has to be queued before AppQuit(), which shows its box during the call. An empty
    // text queues nothing, so those cases expect no box.
    if (*c.text)
        dialogs.expectMessage(c.text, APPTITLE, c.answer).withIcon(c.icon);
    EXPECT_EQ(AppQuit(c.code), c.ends);
    EXPECT_EQ(app().ended(), c.ends);
}

// The case name becomes the end of the test name, such as Codes/AppQuitCodes.BoxAndEnd/AskOk.
// GoogleTest therefore needs it to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, AppQuitCodes, ::testing::ValuesIn(kQuit),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, EndingEndsTheEventLoopAndClosesTheArea) {
    firstStart();
    // The zero timer fires only once do_() runs the event loop, so the quit comes from inside the
    // loop it has to end. Called before do_(), it would not test that.
    QTimer::singleShot(0, [] { AppQuit(CANCEL_PROG); });
    EXPECT_EQ(app().do_(), 0);
    EXPECT_TRUE(app().ended());
    EXPECT_FALSE(db().areaAttached());
    EXPECT_TRUE(app().aktdb.isEmpty());
}

TEST_F(Frame, EndingAsksEveryOpenFormAndARefusalKeepsTheRunGoing) {
    bool mayClose = false;
    auto* start = new CheckedForm("frm_start", &mayClose);
    ui::FormRegistry::instance().track(start);
    owned.emplace_back(start);
    // Starts as true, so the check for false below also fails if the callback never ran.
    bool firstEnded = true;
    // Both quits run inside the event loop. In the first the box is answered with Ok, but the form
    // ignores its close event: one check, and the run goes on. The flag is then turned and the
    // second quit asks the form again, which gives the two checks expected below and ends the run.
    QTimer::singleShot(0, [&] {
        dialogs.expectMessage("Anwendung wirklich beenden?", APPTITLE, ui::Answer::Ok);
        firstEnded = AppQuit(QUIT_ASK); // the start screen refuses to close
        mayClose = true;
        AppQuit(CANCEL_PROG);
    });
    app().do_();
    EXPECT_FALSE(firstEnded);
    EXPECT_EQ(start->checks, 2);
    EXPECT_TRUE(app().ended());
}

// Closing the window takes the same question as QUIT_ASK. Cancel must make close() return false
// and leave the App running, so that the second close can still ask and succeed.
TEST_F(Frame, ClosingTheMainWindowAsks) {
    dialogs.expectMessage("Anwendung wirklich beenden?", APPTITLE, ui::Answer::Cancel);
    EXPECT_FALSE(app().window()->close());
    EXPECT_FALSE(app().ended());
    dialogs.expectMessage("Anwendung wirklich beenden?", APPTITLE, ui::Answer::Ok);
    EXPECT_TRUE(app().window()->close());
    EXPECT_TRUE(app().ended());
}

struct FormsCase {
    const char* name;
    std::vector<const char*> forms;
    bool allowed;
};

// `allowed` is the result of formsopen(), which is true when nothing open stands in the way, so
// also with no form at all. One other form is enough for false, wherever it stands in the list,
// and frm_start2 shows that the whole name must match, not just its beginning.
const FormsCase kForms[] = {
    {"None", {}, true},
    {"StartScreen", {"frm_start"}, true},
    {"AllThreeAnyCase", {"FRM_START", "frmopt", "A1_Form"}, true},
    {"MemberEditor", {"frm_edit_mitgl"}, false},
    {"MemberEditorAfterAllowed", {"frm_start", "frmopt", "frm_edit_mitgl"}, false},
    {"SimilarName", {"frm_start2"}, false},
};

class FormsOpen : public Frame, public ::testing::WithParamInterface<FormsCase> {};

TEST_P(FormsOpen, AllowsOnlyTheStartAreaAndReorganisationForms) {
    for (const char* name : GetParam().forms)
        openForm(name);
    EXPECT_EQ(app().formsopen(), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Sets, FormsOpen, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty name finds nothing even while forms are open. The second closeform() returns false
// because the editor is already gone from the lookup, and formsopen() is true again since only
// frm_start is left.
TEST_F(Frame, FormLookupIgnoresCaseAndCloseformReleases) {
    openForm("frm_start");
    QWidget* editor = openForm("frm_edit_mitgl");
    EXPECT_EQ(app().isformopen("FRM_EDIT_MITGL"), editor);
    EXPECT_EQ(app().isformopen(""), nullptr);
    EXPECT_EQ(app().isformopen("frm_tbl_ve"), nullptr);
    EXPECT_TRUE(app().closeform("Frm_Edit_Mitgl"));
    EXPECT_EQ(app().isformopen("frm_edit_mitgl"), nullptr);
    EXPECT_FALSE(app().closeform("frm_edit_mitgl"));
    EXPECT_TRUE(app().formsopen());
}

TEST_F(Frame, ToolbarSwitchLoadsTheMenuOfTheMode) {
    firstStart();
    // The first start's opening puts the main toolbar up at once.
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    app().add_toolbar("tlb_mv");
    QToolBar* main = app().m_is_toolbar_loaded("TLB_MV");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(app().m_is_toolbar_loaded("oTlb"), nullptr);
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_menu");

    // The current name changes nothing, not even the menu bar.
    app().loadMenu("mv_main");
    // The menu was just changed by hand to mv_main. Had add_toolbar() acted on the repeated name,
    // mv_menu would be back and the toolbar might be a new object.
    app().add_toolbar("tlb_mv");
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_mv"), main);
    EXPECT_EQ(Bars::loadedMenu(app().window()), "mv_main");

    // tlb_mv comes last because it is the current toolbar at this point; placed first, it would
    // switch nothing and the menu would still be mv_main.
    const std::pair<const char*, const char*> modes[] = {{"tlb_tbl", "mv_tbl"},
                                                         {"tlb_mitgl", "mv_mitgl"},
                                                         {"tlb_ve", "mv_ve"},
                                                         {"tlb_fibu", "mv_fibu"},
                                                         {"tlb_mv", "mv_menu"}};
    for (const auto& [bar, menu] : modes) {
        app().add_toolbar(bar);
        EXPECT_EQ(app().c_akt_toolbar, bar);
        EXPECT_EQ(Bars::loadedMenu(app().window()), menu) << bar;
        // findChildren also returns hidden toolbars, so the previous one has to be gone from the
        // window at once and not merely be out of sight.
        EXPECT_EQ(app().window()->findChildren<QToolBar*>().size(), 1) << bar;
    }

    app().m_add_toolbar("tlb_wkexp_mldg");
    EXPECT_EQ(app().c_akt_toolbar, "tlb_wkexp_mldg");
    EXPECT_NE(app().m_is_toolbar_loaded("tlb_wkexp_mldg"), nullptr);
    EXPECT_TRUE(app().m_remove_toolbar("tlb_wkexp_mldg"));
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_wkexp_mldg"), nullptr);
    // Without a name the call must leave the window with no toolbar at all.
    EXPECT_TRUE(app().m_remove_toolbar());
    EXPECT_TRUE(app().window()->findChildren<QToolBar*>().empty());
}

TEST_F(Frame, SkipmenuFollowsTheLoginOfTheArea) {
    // A small menu replaces the registered one, so the positions are known: 0 is "Benutzer", 1 the
    // separator, which is an action too, and 2 "Optionen".
    Bars::registerMenu("mv_menu", [](QMenuBar* bar) {
        QMenu* settings = bar->addMenu("&Einstellungen");
        settings->addAction("Benutzer");
        settings->addSeparator();
        settings->addAction("Optionen");
    });
    app().loadMenu("mv_menu");
    // The entry is looked up again on each call, because loadMenu() builds new actions and a kept
    // pointer would refer to the old ones.
    auto options = [&] { return app().window()->menuBar()->actions().front()->menu()->actions().at(2); };
    app().ilogin = false;
    app().skipmenu();
    EXPECT_FALSE(options()->isEnabled());
    app().ilogin = true;
    app().skipmenu();
    EXPECT_TRUE(options()->isEnabled());
    // Disabled once more before the reload, so that an enabled entry afterwards can only come from
    // the fresh menu.
    app().ilogin = false;
    app().skipmenu();
    app().loadMenu("mv_menu"); // loading defines the entries afresh
    EXPECT_TRUE(options()->isEnabled());
    // An empty builder takes the place of the test's menu, so it does not stay registered for
    // later tests.
    Bars::registerMenu("mv_menu", {});
}

TEST_F(Frame, StatusBarHelpers) {
    app().screen_statusbar_send_message("Bitte warten");
    EXPECT_EQ(ui::Status::messageText(), "Bitte warten");
    // Minimum, maximum and value all differ, so a mix-up among them would show.
    app().screen_pb_min_max_value(5, 50);
    app().screen_pb_value(20);
    app().screen_pb_visible(true);
    EXPECT_EQ(ui::Status::progress().minimum, 5);
    EXPECT_EQ(ui::Status::progress().maximum, 50);
    EXPECT_EQ(ui::Status::progress().value, 20);
    EXPECT_TRUE(ui::Status::progress().visible);
}

} // namespace
