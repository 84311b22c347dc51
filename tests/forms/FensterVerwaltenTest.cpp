// The window registry: entries in upper case behind the empty first element, removal one entry per
// call, activation only of a registered, open window; the list forms register while they live.
#include "LaterBaseFixture.h"

#include "app/app.h"
#include "forms/fenster_verwalten.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using vtest::LaterBaseTest;

namespace {

class FensterVerwaltenTest : public LaterBaseTest {
protected:
    QStringList list() const { return ui::FormRegistry::instance().openWindows(); }
    forms::FensterVerwalten fenster;
};

} // namespace

TEST_F(FensterVerwaltenTest, AddAndRemoveKeepTheListInOrder) {
    struct Step {
        const char* op; // "add" or "remove"
        QString name;
        bool answer;
        QStringList after;
    };
    const std::vector<Step> steps = {
        {"add", " frm_plz ", true, {"", "FRM_PLZ"}},
        {"add", "Frm_Edit_Plz", true, {"", "FRM_PLZ", "FRM_EDIT_PLZ"}},
        {"add", "frm_plz", true, {"", "FRM_PLZ", "FRM_EDIT_PLZ", "FRM_PLZ"}},
        {"add", "  ", false, {"", "FRM_PLZ", "FRM_EDIT_PLZ", "FRM_PLZ"}},
        {"remove", "FRM_plz", true, {"", "FRM_EDIT_PLZ", "FRM_PLZ"}},
        {"remove", "never_registered", true, {"", "FRM_EDIT_PLZ", "FRM_PLZ"}},
        {"remove", "", true, {"", "FRM_EDIT_PLZ", "FRM_PLZ"}}, // the empty first element stays
        {"remove", "frm_plz", true, {"", "FRM_EDIT_PLZ"}},
        {"remove", "frm_plz", true, {"", "FRM_EDIT_PLZ"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " '" + s.name.toStdString() + "'");
        const bool answer = QLatin1String(s.op) == QLatin1String("add") ? fenster.m_add_window(s.name)
                                                                        : fenster.m_remove_window(s.name);
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(list(), s.after);
    }
}

TEST_F(FensterVerwaltenTest, TheListIsTheApplicationsOpenWindows) {
    // oApp._aopenwindows hands out the registry's list; an entry made here is seen there.
    fenster.m_add_window("frm_blz");
    EXPECT_EQ(forms::openWindowList(), (QStringList{"", "FRM_BLZ"}));
    EXPECT_TRUE(forms::FensterVerwalten::isRegistered("Frm_Blz"));
    EXPECT_FALSE(forms::FensterVerwalten::isRegistered(""));
}

TEST_F(FensterVerwaltenTest, ActivateBringsARegisteredOpenWindowToTheFront) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* edit = new QWidget;
    edit->setObjectName("frm_edit_plz");
    auto* list = new QWidget;
    list->setObjectName("frm_plz");
    QMdiSubWindow* editSub = area.addSubWindow(edit);
    QMdiSubWindow* listSub = area.addSubWindow(list);
    editSub->show();
    listSub->show();
    area.setActiveSubWindow(listSub);

    EXPECT_FALSE(fenster.m_activate_window("frm_edit_plz")); // open but not registered
    EXPECT_EQ(area.activeSubWindow(), listSub);

    fenster.m_add_window("frm_edit_plz");
    EXPECT_TRUE(fenster.m_activate_window("FRM_EDIT_PLZ"));
    EXPECT_EQ(area.activeSubWindow(), editSub);

    fenster.m_add_window("frm_gone"); // registered, but no such window is open
    EXPECT_FALSE(fenster.m_activate_window("frm_gone"));
    EXPECT_EQ(area.activeSubWindow(), editSub);
}

TEST_F(FensterVerwaltenTest, AListFormIsRegisteredFromItsStartUntilItsRelease) {
    {
        vtest::CountingListForm first("frm_plz", db);
        vtest::CountingListForm second("frm_plz", db);
        EXPECT_EQ(list(), (QStringList{"", "FRM_PLZ", "FRM_PLZ"}));
        first.show();
        EXPECT_TRUE(first._fenster.m_activate_window("frm_plz"));
    }
    EXPECT_EQ(list(), (QStringList{""}));
}
