// The firearm cards and the offices reached as the user reaches them: from the member editor's bar
// and menu on the editor's tables, and from the club toolbar on the tables of the club form.
#include "app/bars.h"
#include "app/mainwindow.h"
#include "app/procedures.h"
#include "forms/edit_base.h"
#include "members/frm_edit_mitgl.h"
#include "members/frm_edit_mitgl_fkt.h"
#include "members/frm_edit_wbk.h"
#include "members/members_fixture.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

namespace mtest {
namespace {

// Menu captions can carry an ampersand for the shortcut key; without it "&Daten" compares equal to
// "Daten".
QString plain(QString text) {
    return text.remove(u'&').trimmed();
}

// The club form as the club toolbar sees it: its tables (the club row current) and its values.
class ClubFormStandIn : public forms::EditBase {
    Q_OBJECT
public:
    // The object name is set before the form is tracked, so it is already known as frm_tbl_ve when
    // the registry receives it. The tables are opened in this form's own session, the one the
    // cards are later expected to share.
    explicit ClubFormStandIn(engine::Database& db) : forms::EditBase(db) {
        setObjectName(QStringLiteral("frm_tbl_ve"));
        for (const char* t : {"ve", "wbk", "wbkeintr"})
            EXPECT_TRUE(session().openTable("area", t, t, engine::Buffering::Row).ok());
        ui::FormRegistry::instance().track(this);
    }
    // Reports no objection to leaving, so a refused close in the toolbar test does not come from
    // this form's data.
    bool checkdata() override { return true; }
    // Invokable so that a caller can reach it by name through Qt's meta-object system without
    // knowing this class.
    Q_INVOKABLE QVariant fieldValue(const QString& alias, const QString& field) const {
        return cursor(alias)->value(field).toVariant();
    }
};

class CardOfficeWiringTest : public MembersTest {
protected:
    // The base set-up runs first because the steps after it work on its application. The default
    // locale is process-wide and fixed here to German, whatever the machine uses.
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        app().add_toolbar(QStringLiteral("tlb_mv"));
    }
    // Goes through the menu as a user would. The result is null if the entry is missing or the
    // form found is of another type, so check it before use.
    members::frm_edit_mitgl* openEditor() {
        for (QAction* pad : app().window()->menuBar()->actions())
            if (plain(pad->text()) == u"Daten" && pad->menu())
                for (QAction* entry : pad->menu()->actions())
                    if (plain(entry->text()) == u"Mitglied")
                        entry->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<members::frm_edit_mitgl*>(ui::FormRegistry::instance().find("frm_edit_mitgl"));
    }
    // Searches the toolbar that is active at the moment, by exact caption, so add the wanted bar
    // first. A missing button ends this helper and marks the test failed, but the calling test
    // runs on.
    void press(const QString& caption) {
        QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions())
            if (action->text() == caption) {
                action->trigger();
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    }
};

TEST_F(CardOfficeWiringTest, TheEditorsBarOpensTheCardsOnItsTablesAndItsMenuTheOffices) {
    members::frm_edit_mitgl* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("Command2")->click();
    auto* cards = qobject_cast<members::frm_edit_wbk*>(ui::FormRegistry::instance().find("frm_wbk"));
    ASSERT_NE(cards, nullptr);
    // Compared by address: the cards must work in the application's session itself, not in another
    // one with the same tables.
    EXPECT_EQ(&cards->session(), &app().datasession());
    EXPECT_EQ(cards->parentWidget(), nullptr) << "a modal window of its own, not a sub-window";
    EXPECT_NE(cards->windowModality(), Qt::NonModal);
    EXPECT_EQ(cards->windowTitle(), "Waffenbesitzkarte -> Anna Adler");
    EXPECT_EQ(cards->lstWbk->count(), 1);
    // The card window is modal, so it is removed before the offices are opened from the menu.
    delete cards;

    app::Procedures::call(QStringLiteral("menu_mitgl"), {50});
    auto* offices =
        qobject_cast<members::frm_edit_mitgl_fkt*>(ui::FormRegistry::instance().find("frm_edit_mitgl_fkt"));
    ASSERT_NE(offices, nullptr);
    EXPECT_EQ(offices->_mitglied_id, kAnna);
    EXPECT_EQ(offices->windowTitle(), editor->windowTitle());
    EXPECT_EQ(offices->grdFkt->model()->rowCount(), 1);
    // The opposite of the cards: changes to the offices are kept apart from the tables in the
    // application's session.
    EXPECT_NE(&offices->session(), &app().datasession()) << "the offices have a set of tables of their own";
    delete offices;
}

TEST_F(CardOfficeWiringTest, TheClubToolbarOpensTheClubsCardsAndCannotCloseWhileTheyAreOpen) {
    // The card is filed under the club number 1234 instead of a member's key, and has to exist
    // before the window fills its list.
    sql("INSERT INTO area.wbk (wbknr, mkqnr_venr) VALUES ('V-1', '1234')");
    auto* club = new ClubFormStandIn(db());
    // Set before the toolbar is added and its buttons pressed, so that they find the club form.
    app()._o_form = club;
    app().add_toolbar(QStringLiteral("tlb_ve"));
    press(QStringLiteral("WBK's"));
    auto* cards = qobject_cast<members::frm_edit_wbk*>(ui::FormRegistry::instance().find("frm_wbk"));
    ASSERT_NE(cards, nullptr);
    // Here the cards share the club form's session, not the application's as from the member
    // editor.
    EXPECT_EQ(&cards->session(), &club->session());
    EXPECT_EQ(cards->_var, "V");
    // The two blanks and the trailing dash belong to the expected title, as the comparison is
    // exact.
    EXPECT_EQ(cards->windowTitle(), "Waffenbesitzkarte -> SG Nord  - ");
    EXPECT_EQ(cards->lstWbk->count(), 1);
    EXPECT_EQ(cards->lstWbk->item(0)->text(), "V-1");
    // The press is made while the card window still exists; the active toolbar must then be
    // unchanged.
    press(QStringLiteral("Schließen"));
    EXPECT_EQ(app().c_akt_toolbar, "tlb_ve") << "the club mode stays while the cards are open";
    // Taken down in order of dependence: the cards use the club's session and go first, then the
    // application lets go of the form, and the form is deleted last.
    delete cards;
    app()._o_form = nullptr;
    delete club;
}

} // namespace
} // namespace mtest

#include "card_office_wiring_test.moc"
