// The "Beitrag" menu of an open area opens the dues forms themselves.
#include "dues/dues_fixture.h"
#include "frame/menu_builder.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>

namespace {

class DuesMenuTest : public dtest::DuesTest {};

TEST_F(DuesMenuTest, BeitragEntriesOpenTheirForms) {
    addPosting(
        {{"buchjahr", 2024}, {"solldat", "2024-03-01"}, {"betragsart", "Mitgliedsbeitrag"}, {"aus_feld", 0}});
    app().loadMenu(QStringLiteral("mv_menu"));
    // Counted after the menu is loaded, so that the final comparison covers just the messages
    // raised by the entries.
    const size_t shownBefore = dialogs.shown().size();
    struct Case {
        const char* popup;
        int bar;
        const char* form;
        const char* caption;
    };
    // The second and third entries open the same form, frm_beitrag_prot, and differ in the window
    // title alone, so the caption check is what tells them apart.
    for (const Case& c : {Case{"beitrag", 1, "frm_beitrag_soll", "Sollstellung"},
                          Case{"beitrag", 2, "frm_beitrag_prot", "Sollstellung stornieren"},
                          Case{"beitrliste", 2, "frm_beitrag_prot", "Protokoll der Sollstellung"},
                          Case{"beitrag", 6, "frm_edit_beitrag", "Mitgliederbeitrag"}}) {
        SCOPED_TRACE(c.caption);
        QAction* entry = frame::menus::barOf(QString::fromLatin1(c.popup), c.bar);
        // A missing entry ends the whole test here, because the trigger below would dereference
        // null.
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
        QWidget* form = ui::FormRegistry::instance().find(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        // Removed before the next round: otherwise the lookup by name for "beitrliste" could find
        // the window left by "beitrag" 2.
        delete form;
    }
    EXPECT_EQ(dialogs.shown().size(), shownBefore); // no "… ist noch nicht verfügbar."
}

} // namespace
