// A save that fails never throws the typed input away. For every edit base and form set, for a
// storage error, a refused new row and a duplicate key, and for every action that runs the save
// check (close button, close box, add, move, print, a click on another row): the message is
// shown, the change stays buffered (a refused new row stays the current row), the box still shows
// what was typed, the form stays open and the action does not happen. Once the cause is gone, the
// same action saves the change once and goes on.
//
// The form stands on Berg (1002) between Adam (1001) and Conrad (1003).
#include "FormsFixture.h"
#include "forms/edit_bars.h"
#include "forms/form_edit.h"
#include "forms/form_edit_no_nav.h"
#include "forms/formset_tbl.h"
#include "forms/formset_tbl_tree.h"
#include "forms/frm_edit.h"
#include "forms/mv_edit_detail.h"
#include "forms/mv_edit_form.h"
#include "forms/qxformtable.h"
#include "forms/tree_nodes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using ui::Answer;

// Runs one scenario for each combination of edit form, kind of failure and action that triggers
// the save check. build() creates the host and fills a Rig, which hides the differences between
// single forms and form sets behind a few functions. The test types a value the store refuses,
// runs the action and expects everything to stay as it was; then it removes the cause and runs the
// same action again. Forms may delete themselves on closing, so the Rig watches them through
// guarded pointers. The table of cases is computed from the actions each host supports.
enum class Host { EditDetail, EditForm, FormEdit, FormTable, EditNoNav, ListSet, TreeSet };
// Storage is a refused update of an existing row, NewRow a refused insert, and Duplicate gives
// Berg the key 1003 that Conrad already holds.
enum class Failure { Storage, NewRow, Duplicate };
// PageClose: the edit page's own close button inside a form set (it hides the page).
enum class Action { CloseButton, CloseBox, PageClose, Add, Move, Print, RowClick };

// The three name() overloads supply the parts of the test names, so their texts may hold only
// letters, digits and underscores, and must differ within each enum.
const char* name(Host h) {
    switch (h) {
    case Host::EditDetail:
        return "mv_edit_detail";
    case Host::EditForm:
        return "mv_edit_form";
    case Host::FormEdit:
        return "form_edit";
    case Host::FormTable:
        return "qxformtable";
    case Host::EditNoNav:
        return "form_edit_no_nav";
    case Host::ListSet:
        return "formset_tbl";
    case Host::TreeSet:
        return "formset_tbl_tree";
    }
    // Reached only by a value outside the enum; every listed host returns above.
    return "";
}

const char* name(Failure f) {
    switch (f) {
    case Failure::Storage:
        return "storage_error";
    case Failure::NewRow:
        return "refused_new_row";
    case Failure::Duplicate:
        return "duplicate_key";
    }
    return "";
}

const char* name(Action a) {
    switch (a) {
    case Action::CloseButton:
        return "close_button";
    case Action::CloseBox:
        return "close_box";
    case Action::PageClose:
        return "page_close";
    case Action::Add:
        return "add";
    case Action::Move:
        return "move";
    case Action::Print:
        return "print";
    case Action::RowClick:
        return "row_click";
    }
    return "";
}

// The actions each host runs the save check for.
std::vector<Action> actionsOf(Host h) {
    using A = Action;
    // Each action listed for a host needs a branch in the `act` function of its Rig, or the case
    // fails there as unknown.
    switch (h) {
    case Host::EditDetail:
    case Host::EditForm:
        return {A::CloseButton, A::CloseBox, A::Add, A::Print};
    case Host::FormEdit:
    case Host::FormTable:
        // These two bars have moves. Print is not listed for them.
        return {A::CloseButton, A::CloseBox, A::Add, A::Move};
    case Host::EditNoNav:
        return {A::CloseButton, A::CloseBox, A::Add};
    case Host::ListSet:
    case Host::TreeSet:
        // Only a form set has a page that closes separately and a list or tree row to click.
        return {A::CloseButton, A::CloseBox, A::PageClose, A::Add, A::Print, A::RowClick};
    }
    return {};
}

struct Case {
    Host host;
    Failure failure;
    Action action;
    // The duplicate-key handler of mv_edit_detail shows the row that holds the key instead.
    bool showsExisting() const { return host == Host::EditDetail && failure == Failure::Duplicate; }
};

// GoogleTest finds this by argument lookup and uses it to print the parameter in readable form.
void PrintTo(const Case& k, std::ostream* os) {
    *os << name(k.host) << ' ' << name(k.failure) << ' ' << name(k.action);
}

std::vector<Case> allCases() {
    // The actions per host are 4, 4, 4, 4, 3, 6 and 6, together 31; with three failures each that
    // makes 93 cases.
    std::vector<Case> out;
    for (Host h : {Host::EditDetail, Host::EditForm, Host::FormEdit, Host::FormTable, Host::EditNoNav,
                   Host::ListSet, Host::TreeSet})
        for (Failure f : {Failure::Storage, Failure::NewRow, Failure::Duplicate})
            for (Action a : actionsOf(h))
                out.push_back({h, f, a});
    return out;
}

// One form or form set under test, with what the table needs of it.
struct Rig {
    // Not owned; it may dangle once the form has closed.
    forms::EditBase* page = nullptr; // the form that holds the bound boxes
    std::function<bool()> open;      // the form (set) is still open and showing
    // Performs the action the way the user would, without delivering deferred deletes; run() adds
    // that.
    std::function<void(Action)> act;
    // Must also work when the form has already deleted itself.
    std::function<void()> destroy;
};

class SaveFailure : public FormsDb, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        FormsDb::SetUp();
        // A new row with ort = 'FEHLER' is refused by the store.
        ASSERT_OK(db.exec("CREATE TRIGGER area.mitgl_fail_new BEFORE INSERT ON mitgl WHEN NEW.ort = 'FEHLER' "
                          "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    }

    void TearDown() override {
        // Empty when build() stopped before filling the Rig. The form goes before the base fixture
        // is torn down, since it works on that fixture's database.
        if (rig.destroy)
            rig.destroy();
        FormsDb::TearDown();
    }

    void preparePage(forms::EditBase& f) {
        openTables(f);
        f._acheckAlias = {"mitgl"};
        // Counts the prints instead of printing, so the test can tell none from one.
        f.oPRN = [this](const QString&, const engine::Filter&) {
            ++printed;
            return true;
        };
    }

    // An edit form standing alone, shown as a window of its own.
    template <class F> void single(F* f) {
        // Turns null when the form deletes itself. `open` then reports false, and `destroy`
        // deletes a null pointer, which does nothing.
        QPointer<F> alive(f);
        rig.page = f;
        rig.open = [alive] { return !alive.isNull() && alive->isVisible(); };
        rig.destroy = [alive] { delete alive.data(); };
        rig.act = [this, f](Action a) {
            switch (a) {
            case Action::CloseButton:
                click(*f, "cmdClose");
                break;
            case Action::CloseBox:
                // Takes the path of the window's close box, which does not pass through the close
                // button.
                f->close();
                break;
            case Action::Add:
                click(*f, "cmdAddNew");
                break;
            case Action::Move:
                // One row back, from Berg to Adam.
                click(*f, "cmdPrev");
                break;
            case Action::Print:
                click(*f, "cmdPrint");
                break;
            default:
                FAIL() << "no such action here";
            }
        };
        // From Adam to Berg. The cursor is moved directly, so the boxes must be refreshed to show
        // the new row before anything is typed.
        ASSERT_OK(f->cursor("mitgl")->skip(1));
        f->Refresh();
        f->show();
    }

    // A form set over the members: a list or tree beside its edit page.
    template <class S> void formSet(S* set, std::function<void(S&, const QString&)> choose) {
        QPointer<S> alive(set);
        // The edit page inside the set; it is the page that holds the boxes, the bar and the
        // cursor the test looks at.
        forms::FrmEdit* page = set->frm_edit;
        preparePage(*page);
        set->_main_alias = "mitgl";
        set->_acheckAlias = {"mitgl"};
        set->_feld_spalte1 = "mkqnr";
        set->_feld_spalte2 = "fname";
        set->Init();
        set->show();
        rig.page = page;
        rig.open = [alive, page] {
            // The set is tested first, because `page` must not be touched once the set is gone.
            // Hiding the page alone already counts as closed, which is what PageClose leads to.
            return !alive.isNull() && alive->frm_list->isVisible() && page->isVisible();
        };
        rig.destroy = [alive] { delete alive.data(); };
        rig.act = [this, set, page, choose](Action a) {
            switch (a) {
            case Action::CloseButton:
                set->Command1->click();
                break;
            case Action::CloseBox:
                set->frm_list->close();
                break;
            case Action::PageClose:
                click(*page, "cmdClose");
                break;
            case Action::Add:
                click(*page, "cmdAddNew");
                break;
            case Action::Print:
                click(*page, "cmdPrint");
                break;
            case Action::RowClick:
                // Adam's row, a different one from Berg, so the set has to leave the changed row.
                choose(*set, "1001");
                break;
            default:
                FAIL() << "no such action here";
            }
        };
        choose(*set, "1002"); // nothing changed yet: Berg is shown without a question
        // Both checks stop the set-up if the click did not bring up Berg, since the rest of the
        // scenario assumes that row.
        ASSERT_TRUE(page->isVisible());
        ASSERT_EQ(page->cursor("mitgl")->value("fname").toText(), "Berg");
    }

    void build(Host h) {
        switch (h) {
        case Host::EditDetail: {
            auto* f = new forms::mv_edit_detail(db);
            // The page is prepared before Init, as for every host here, and single() comes last
            // because it moves the cursor that preparePage opened.
            preparePage(*f);
            f->Init();
            single(f);
            break;
        }
        case Host::EditForm: {
            auto* f = new forms::mv_edit_form(db);
            preparePage(*f);
            f->Init();
            single(f);
            break;
        }
        case Host::FormEdit: {
            auto* f = new forms::form_edit(db);
            preparePage(*f);
            f->Init();
            single(f);
            break;
        }
        case Host::FormTable: {
            auto* f = new forms::qxformtable(db);
            preparePage(*f);
            f->Init();
            single(f);
            break;
        }
        case Host::EditNoNav: {
            auto* f = new forms::FormEditNoNav(db);
            preparePage(*f);
            f->_primary_key = "mkqnr";
            f->_primary_txt_control = "txt_ort";
            f->_count_checkalias = 1;
            // If Init refuses, the assertion leaves build(), `rig.page` stays null and the test
            // stops at its first check.
            ASSERT_TRUE(f->Init("0", "<mitgl>", std::nullopt));
            single(f);
            break;
        }
        case Host::ListSet:
            // The template argument is written out because a lambda cannot be deduced as a
            // std::function parameter.
            formSet<forms::FormsetTbl>(new forms::FormsetTbl(db),
                                       [](forms::FormsetTbl& s, const QString& key) {
                                           // Finds the row by the key in its first column and
                                           // emits the click signal itself, so no screen position
                                           // is needed.
                                           for (int i = 0; i < s.List1->topLevelItemCount(); ++i)
                                               if (s.List1->topLevelItem(i)->text(0) == key)
                                                   emit s.List1->itemClicked(s.List1->topLevelItem(i), 0);
                                       });
            break;
        case Host::TreeSet:
            formSet<forms::FormsetTblTree>(
                new forms::FormsetTblTree(db), [](forms::FormsetTblTree& s, const QString& key) {
                    // Nodes are looked up by a composed key: member 1001 is "S1001_".
                    QTreeWidgetItem* node = forms::findNode(s.oTree, "S" + key + "_");
                    ASSERT_NE(node, nullptr);
                    emit s.oTree->itemClicked(node, 0);
                });
            break;
        }
    }

    void run(Action a) {
        rig.act(a);
        // Carries out the deletion a closing form has asked for; otherwise a released form would
        // still be there when `open` is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int appendedRows(const engine::Cursor& c) {
        int n = 0;
        // Walks all positions without moving the pointer. A negative record number marks a row
        // that is appended but not stored yet.
        for (int p = 0; p < c.size(); ++p)
            n += c.recNoAt(p) < 0 ? 1 : 0;
        return n;
    }

    Rig rig;
    int printed = 0;
};

TEST_P(SaveFailure, KeepsTheInputAndStopsTheAction) {
    const Case& k = GetParam();
    build(k.host);
    ASSERT_NE(rig.page, nullptr);
    engine::Cursor* mitgl = rig.page->cursor("mitgl");
    // The record number equals the row's `mid`, so the queries below can find Berg even after his
    // key has changed.
    const int64_t berg = mitgl->recNo();
    // Taken from the table so that the pointer stays on Berg.
    const int64_t conrad = stored("SELECT mid FROM area.mitgl WHERE mkqnr = '1003'").toLongLong();
    if (k.failure == Failure::NewRow) {
        // Appended on the cursor itself and not with the add button, so hosts and actions all
        // start from the same pending row.
        ASSERT_OK(mitgl->appendBlank());
        rig.page->Refresh();
    }
    const QString box = k.failure == Failure::Duplicate ? "txt_mkqnr" : "txt_ort";
    // Cuts off the four characters "txt_": the box "txt_ort" belongs to the field "ort".
    const QString field = box.mid(4);
    const QString typed = k.failure == Failure::Duplicate ? "1003" : "FEHLER";
    type(*rig.page, box, typed);
    // After the append the pointer is on the new row, so its negative number is the one that must
    // survive the refused save.
    const int64_t row = k.failure == Failure::NewRow ? mitgl->recNo() : berg;

    dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    // In this case the typed key leads to the existing row, with two messages of its own in place
    // of the general failure report.
    if (k.showsExisting()) {
        dialogs.expectMessage("Index bereits vorhanden.", "Doppelter Index");
        dialogs.expectMessage("Vorhandener Datensatz wird angezeigt.", "Doppelter Index");
    } else {
        dialogs.expectMessage("Änderungen konnten nicht gespeichert werden.", "Speichern")
            .withIcon(ui::Icon::Information);
    }
    // One for the refused new row, otherwise none. The Add action must not raise it, because the
    // append may only follow a successful save.
    const int appendedBefore = appendedRows(*mitgl);
    run(k.action);
    dialogs.verifyAllConsumed();

    // Stops the test if the form is gone, since everything below uses its page and cursor.
    ASSERT_TRUE(rig.open()) << "the form stays open";
    EXPECT_EQ(printed, 0) << "nothing printed";
    EXPECT_EQ(appendedRows(*mitgl), appendedBefore) << "nothing appended";
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), "3");
    // Berg's stored value is untouched: still the key 1002 for the duplicate, still an empty `ort`
    // for the other two failures, including the one with a new row.
    EXPECT_EQ(stored("SELECT " + field + " FROM area.mitgl WHERE mid = " + QString::number(berg)),
              k.failure == Failure::Duplicate ? "1002" : "");
    EXPECT_EQ(rig.page->findChild<QLineEdit*>(box)->text(), typed) << "the box shows the typed text";
    if (k.showsExisting()) {
        EXPECT_EQ(mitgl->recNo(), conrad) << "the row that holds the key is shown";
        // The typed key was given up in favour of Conrad's row, so nothing is left to save. The
        // box shows 1003 because that is Conrad's own key.
        EXPECT_FALSE(mitgl->hasChanges());
    } else {
        EXPECT_EQ(mitgl->recNo(), row) << "the row stays the current row";
        EXPECT_EQ(mitgl->value(field).toText(), typed) << "the change stays buffered";
        EXPECT_EQ(mitgl->rowChanged(), true);
    }

    // The cause removed, the same action saves once and goes on.
    ASSERT_OK(db.exec("DROP TRIGGER area.mitgl_fail"));
    ASSERT_OK(db.exec("DROP TRIGGER area.mitgl_fail_new"));
    // Frees the key 1003 by moving Conrad to 9003, after which Berg's typed key is unique.
    ASSERT_OK(db.exec("UPDATE area.mitgl SET mkqnr = '9003' WHERE mkqnr = '1003'"));
    // Where the existing row is shown, no change is pending, so the repeated action runs without a
    // question.
    if (!k.showsExisting())
        dialogs.expectMessage("Änderung speichern?", "Speichern", Answer::Yes);
    run(k.action);
    dialogs.verifyAllConsumed();
    // After a close the cursor may be gone with its form, so those branches ask only `open`, and
    // the checks behind the switch read the table alone.
    switch (k.action) {
    case Action::CloseButton:
    case Action::CloseBox:
    case Action::PageClose:
        EXPECT_FALSE(rig.open()) << "closed";
        break;
    case Action::Add:
        // Exactly one in each case: a new row from the first part has been stored by now and no
        // longer counts, which leaves the row just added.
        EXPECT_EQ(appendedRows(*mitgl), 1) << "appended";
        break;
    case Action::Print:
        // The total over both runs, so the refused first attempt added nothing.
        EXPECT_EQ(printed, 1);
        break;
    case Action::Move: // one row back
        // The saved new row stands behind Conrad, so one back is Conrad; from Berg it is Adam.
        EXPECT_EQ(mitgl->value("fname").toText(), k.failure == Failure::NewRow ? "Conrad" : "Adam");
        break;
    case Action::RowClick:
        EXPECT_EQ(mitgl->value("fname").toText(), "Adam");
        break;
    }
    if (k.showsExisting()) {
        // Conrad now has 9003 and Berg kept 1002, so no row may hold the typed key. The checks for
        // a saved value below do not apply here.
        EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl WHERE mkqnr = '1003'"), "0") << "nothing written";
        return;
    }
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl"), k.failure == Failure::NewRow ? "4" : "3");
    // Counts the typed value over the whole table, so a change written to a second row or inserted
    // twice would show.
    EXPECT_EQ(stored("SELECT count(*) FROM area.mitgl WHERE " + field + " = '" + typed + "'"), "1")
        << "saved once";
    if (k.failure != Failure::NewRow) {
        // The value must be in Berg's own row, not just somewhere in the table.
        EXPECT_EQ(stored("SELECT " + field + " FROM area.mitgl WHERE mid = " + QString::number(berg)), typed);
    }
}

// Joins the three parts into names such as "form_edit_storage_error_move". They must be unique
// within the suite, which holds because each combination occurs once.
INSTANTIATE_TEST_SUITE_P(EveryBase, SaveFailure, ::testing::ValuesIn(allCases()), [](const auto& info) {
    const Case& k = info.param;
    return std::string(name(k.host)) + "_" + name(k.failure) + "_" + name(k.action);
});

} // namespace
