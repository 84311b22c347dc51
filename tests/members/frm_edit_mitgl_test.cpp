// The member editor opened as the program opens it (its menu entry, the program's registrations):
// its window, mode switch, wait texts and pick lists, the tables following the member, pages and
// page codes, the overview grid with its sorting, the master sheet and closing.
#include "app/bars.h"
#include "app/mainwindow.h"
#include "app/procedures.h"
#include "engine/Database.h"
#include "forms/controls.h"
#include "forms/report_direct.h"
#include "forms/sort_dialog.h"
#include "members/frm_edit_mitgl.h"
#include "members/members_fixture.h"
#include "members/pick_texts.h"
#include "program/start.h"
#include "ui/FormRegistry.h"
#include "ui/FrozenGrid.h"
#include "ui/Status.h"
#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <map>

namespace mtest {
namespace {

using engine::Value;
using members::frm_edit_mitgl;

// Drives the member editor as a user would: open() triggers its menu entry, and the tests then
// click bar buttons, column headers and pages. The editor works on cursors shared through
// app().datasession(), so a move of the mitgl cursor shows in the title, the grid, the sub-tables
// and an open account form, and the tests read those. The main toolbar has to be loaded before the
// editor opens, because opening takes it away and closing brings it back. Menu and button texts
// are compared without ampersands and outer blanks. The last tests count paint events to see how
// much a move redraws.
QString plain(QString text) {
    return text.remove(u'&').trimmed();
}

class EditorTest : public MembersTest {
protected:
    // The program's registrations must be in place before open(), which finds the form by its
    // registered name. The default locale is process-wide in Qt, so it is set here and not taken
    // from the machine.
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        app().add_toolbar(QStringLiteral("tlb_mv"));
        ui::Status::setWaitObserver([this](const QString& t) { waits << t; });
    }
    void TearDown() override {
        // The observer holds this fixture's pointer and appends to waits, so it is removed before
        // the fixture goes; a later wait text would otherwise write into a destroyed list.
        ui::Status::setWaitObserver({});
        MembersTest::TearDown();
    }

    // Searches the entries directly under a menu title, not those of nested menus, and returns
    // null when the title or the entry is missing.
    QAction* menuEntry(const QString& pad, const QString& entry) {
        for (QAction* padAction : app().window()->menuBar()->actions())
            if (plain(padAction->text()) == pad && padAction->menu())
                for (QAction* action : padAction->menu()->actions())
                    if (plain(action->text()) == entry)
                        return action;
        return nullptr;
    }
    // Opens the editor through "Daten" > "Mitglied".
    frm_edit_mitgl* open() {
        QAction* entry = menuEntry(QStringLiteral("Daten"), QStringLiteral("Mitglied"));
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and null returned below.
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        entry->trigger();
        QCoreApplication::processEvents();
        // The form is looked up after the trigger, so a failed opening gives null;
        // EditorOpeningError relies on that.
        return qobject_cast<frm_edit_mitgl*>(
            ui::FormRegistry::instance().find(QStringLiteral("frm_edit_mitgl")));
    }
    QString loadedMenu() { return app::Bars::loadedMenu(app().window()); }
    QString mkqnr(frm_edit_mitgl& f) { return f.fieldValue("mitgl", "mkqnr").toString(); }

    // Wait texts in the order shown, collected from SetUp on.
    QStringList waits;
};

TEST_F(EditorTest, OpensFromTheMenuAsAModelessWindowAndSwitchesTheMode) {
    ASSERT_EQ(loadedMenu(), "mv_menu");
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    // The form sits inside an MDI subwindow, and the window buttons belong to that frame and not
    // to the form itself.
    auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), app().window()->formArea());
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(app()._o_form.data(), f);
    // The editor takes the main toolbar down and leaves no current toolbar name; the menu changes
    // from mv_menu to mv_mitgl.
    EXPECT_EQ(app().c_akt_toolbar, "");
    EXPECT_EQ(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(loadedMenu(), "mv_mitgl");
    // The comparison covers order as well as content, so moving a loading step in the editor means
    // changing this list too.
    EXPECT_EQ(waits,
              (QStringList{"Init Zahler...", "Telefonbezeichner...", "Ehrungen...", "Verbände...", "Ligen...",
                           "Ligendisziplinen...", "Vereinsbezeichnung...", "Disziplinen...",
                           "Vereinskurzbezeichnungen...", "Altersklassen...", "Stammverein..."}));
    EXPECT_EQ(f->_main_alias, "mitgl");
    EXPECT_EQ(f->_acheckalias, (QStringList{"MITGL", "MITGLWK", "MITGLVE", "MITGLDZ", "MITGLTEL", "BLZ",
                                            "MITGLAK", "MITGLBH"}));
    // All 29 tables in the shared set, the first member in number order current.
    for (const QString& t : frm_edit_mitgl::tables())
        EXPECT_TRUE(app().datasession().isOpen(t)) << t.toStdString();
    EXPECT_EQ(mkqnr(*f), kAnna);
    EXPECT_EQ(f->windowTitle(), "Adler, Anna - Bergweg 1 - 83022 Rosenheim");
    EXPECT_EQ(f->_kontaktart.shown, (QStringList{"Telefon", "E-Mail"}));
    // The lists shown and stored run in parallel: position 0 shows "Telefon" and stores 1,
    // position 1 shows "E-Mail" and stores 2.
    EXPECT_EQ(f->_kontaktart.stored, (QVariantList{1, 2}));
    EXPECT_EQ(f->_ave.shown.at(3), "SG Nord ");
    EXPECT_EQ(f->_adzdz.shown, (QStringList{"1..10 Luftgewehr"}));
    EXPECT_EQ(f->_akmi.shown.size(), 11);
    EXPECT_EQ(f->_abanken.shown, (QStringList{"Landesbank"}));
    // This map leads from a member's number to the text of the home club; the trailing blank is
    // part of the text.
    EXPECT_EQ(f->_a_stve.value(kBernd), "SG Nord ");
}

// clubTextA pads the first part to eight characters, so "SG" gets six blanks before "Nord" and an
// empty string gives eight. clubTextB puts a single blank between the parts. A null first part
// adds no blanks in either. "SGNORD12" fills the eight exactly, so clubTextA joins the parts
// directly while clubTextB still separates them.
TEST_F(EditorTest, PickListTexts) {
    struct Case {
        Value k1, k2;
        QString a, b;
    } clubs[] = {{Value(), Value("Nord"), "Nord", "Nord"},
                 {Value(""), Value("Nord"), "        Nord", " Nord"},
                 {Value("SG"), Value("Nord"), "SG      Nord", "SG Nord"},
                 {Value("SGNORD12"), Value("e.V."), "SGNORD12e.V.", "SGNORD12 e.V."}};
    for (const Case& c : clubs) {
        EXPECT_EQ(members::clubTextA(c.k1, c.k2), c.a);
        EXPECT_EQ(members::clubTextB(c.k1, c.k2), c.b);
    }
    // The point goes after the first digit and at most three more digits follow: "1101" gives
    // "1.101", "110" gives "1.10", and "21011" loses its fifth digit and gives "2.101".
    EXPECT_EQ(members::disciplineText(Value("1101"), Value("Luftgewehr")), "1.101 Luftgewehr");
    EXPECT_EQ(members::disciplineText(Value("110"), Value("Luftgewehr")), "1.10 Luftgewehr");
    EXPECT_EQ(members::disciplineText(Value("21011"), Value("Pistole")), "2.101 Pistole");
}

// Each case breaks the area where the opening meets it at a different step: a table to open, the
// member table's order, the key a sub-table follows the member on.
struct BrokenArea {
    // Becomes part of the test's name, for which the test framework accepts only letters, digits
    // and underscores.
    const char* what;
    // Run in order before the editor is opened.
    std::vector<const char*> breakIt;
    const char* named; // what the error box names
};

class EditorOpeningError : public EditorTest, public ::testing::WithParamInterface<BrokenArea> {};

// A failed opening has to undo what it had already done. The test therefore checks the toolbar,
// menu, form pointer, open tables and registry as well as the box.
TEST_P(EditorOpeningError, ShowsTheErrorBoxAndLeavesTheMainModeInPlace) {
    for (const char* statement : GetParam().breakIt)
        sql(QString::fromUtf8(statement));
    dialogs.expectMessage(QStringLiteral("Fehler Nr.:"), QStringLiteral("Fehler"))
        .textContaining(QStringLiteral("in Programm: frm_edit_mitgl.Load"));
    // The count is taken before opening, so the check below proves that exactly one box came, not
    // a chain of follow-up errors.
    const size_t before = dialogs.shown().size();
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), before + 1);
    EXPECT_TRUE(dialogs.shown().back().text.contains(QString::fromUtf8(GetParam().named)))
        << dialogs.shown().back().text.toStdString();
    EXPECT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_EQ(loadedMenu(), "mv_menu");
    EXPECT_EQ(app()._o_form.data(), nullptr);
    // Tables opened before the failing step are closed again, so the next opening starts with an
    // empty set.
    EXPECT_TRUE(app().datasession().aliases().isEmpty());
    EXPECT_EQ(ui::FormRegistry::instance().find(QStringLiteral("frm_edit_mitgl")), nullptr);
}

// The first case removes the table together with its entries in _fields and _tags, so opening the
// table itself fails. The other two leave the tables and drop only the mkqnr tag, so the failure
// comes later, when the order is set or a sub-table is tied to the member.
INSTANTIATE_TEST_SUITE_P(
    Areas, EditorOpeningError,
    ::testing::Values(BrokenArea{"missingTable",
                                 {"DROP TABLE area.konten", "DELETE FROM area._fields WHERE tbl = 'konten'",
                                  "DELETE FROM area._tags WHERE tbl = 'konten'"},
                                 "konten"},
                      BrokenArea{"memberOrder",
                                 {"DELETE FROM area._tags WHERE tbl = 'mitgl' AND lower(name) = 'mkqnr'"},
                                 "mkqnr"},
                      BrokenArea{"subTableKey",
                                 {"DELETE FROM area._tags WHERE tbl = 'mitglwk' AND lower(name) = 'mkqnr'"},
                                 "mkqnr"}),
    [](const ::testing::TestParamInfo<BrokenArea>& info) { return std::string(info.param.what); });

// The provisional number is a plain "4" and the club row is stored under the same text, so the
// sub-tables must follow the number as it stands.
TEST_F(EditorTest, SubTablesFollowTheMemberAlsoWithAProvisionalNumber) {
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (4, '4', 'Dorn', 'Dora')");
    sql("INSERT INTO area.mitglve (mkqnr, venr, stve) VALUES ('4', '1235', 1)");
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    engine::Cursor& m = *app().datasession().cursor("mitgl");
    engine::Cursor& ve = *app().datasession().cursor("mitglve");
    engine::Cursor& dz = *app().datasession().cursor("mitgldz");
    engine::Cursor& eh = *app().datasession().cursor("eh");
    engine::Cursor& wk = *app().datasession().cursor("mitglwk");
    // In number order the provisional "4" comes first.
    EXPECT_EQ(m.value("mkqnr").toText(), "4");
    // Empty address parts leave their separators: " - ", an empty street, " - ", then the blank
    // between postcode and town.
    EXPECT_EQ(f->windowTitle(), "Dorn, Dora -  -  ");
    EXPECT_EQ(ve.rowCount(), 1);
    EXPECT_EQ(ve.value("venr").toText(), "1235");
    EXPECT_EQ(dz.rowCount(), 0);
    // A member without rows leaves the sub-table at its end, so no values of another member show.
    EXPECT_TRUE(wk.eof());
    EXPECT_TRUE(eh.eof());
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    // "4" sorts before "K", so one step forward reaches Anna, whose rows must now replace those of
    // the provisional member.
    EXPECT_EQ(m.value("mkqnr").toText(), kAnna);
    EXPECT_EQ(ve.rowCount(), 1);
    EXPECT_EQ(ve.value("venr").toText(), "1234");
    EXPECT_EQ(dz.rowCount(), 1);
    EXPECT_EQ(wk.value("passnr").toText(), "P1");
    // The honours catalogue follows in two steps: the member leads to the mitgleh row, and that
    // row leads to the text in eh.
    EXPECT_EQ(eh.value("ehbez").toText(), "Ehrennadel Bronze");
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    EXPECT_EQ(m.value("mkqnr").toText(), kBernd);
    EXPECT_EQ(dz.rowCount(), 0);
    // Anna's honour must not linger when the next member has none.
    EXPECT_TRUE(eh.eof());
}

TEST_F(EditorTest, PagesAndTheirCodes) {
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    QTabWidget* pgf = f->findChild<QTabWidget*>();
    ASSERT_EQ(pgf, f->pgf);
    QStringList pages;
    // Object name and title are compared together, so both the order of the pages and their names
    // are fixed.
    for (int i = 0; i < pgf->count(); ++i)
        pages << pgf->widget(i)->objectName() + "=" + ui::shownText(pgf->tabText(i));
    EXPECT_EQ(pages,
              (QStringList{"Bank=Übersicht", "Mitglied=Mitglied", "Telefon=Telefon",
                           "VEREIN=Mitgliedschaften", "Wettkampf=Wettkampfdaten", "Disziplin=Disziplinen",
                           "Liga=Ligen", "Ehrung=Ehrungen", "Beitrag=Beitrag", "Freifelder=Freifelder",
                           "Sonstiges=Sonstiges", "Meldung=Verbandsmeldungen"}));
    EXPECT_EQ(pgf->currentIndex(), 0);
    // Index 11 is the twelfth page, "Verbandsmeldungen", which ThePageOfReportsNeedsAClubArea
    // expects to be disabled for kind KR.
    EXPECT_TRUE(pgf->isTabEnabled(11));
    // The member toolbar's codes; others do nothing.
    const std::pair<int, int> codes[] = {{2, 1}, {5, 2}, {1, 3},  {9, 4},   {7, 5},   {8, 6},
                                         {3, 7}, {4, 8}, {6, 11}, {11, 12}, {10, 12}, {0, 12}};
    // The pairs run in order and the order counts: code 11 shows page 12, and codes 10 and 0 are
    // expected to stay there because they do nothing. Pages are counted from 1 here, the tab index
    // from 0.
    for (const auto& [code, page] : codes) {
        QMetaObject::invokeMethod(f, "_activate_page_nr", Q_ARG(int, code));
        EXPECT_EQ(pgf->currentIndex() + 1, page) << code;
    }
    // The menu's page items show the page of their number.
    for (int page = 1; page <= 12; ++page) {
        // These numbers are not the toolbar's codes: 1 from the menu shows page 1, while toolbar
        // code 1 shows page 3.
        app::Procedures::call(QStringLiteral("menu_mitgl"), {page});
        EXPECT_EQ(pgf->currentIndex() + 1, page);
    }
}

TEST_F(EditorTest, ThePageOfReportsNeedsAClubArea) {
    openArea(Area{.kind = QStringLiteral("KR")});
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->pgf->isTabEnabled(11));
}

TEST_F(EditorTest, EnteringTheOverviewAsksAndCancelShowsTheMemberPage) {
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    // The page is left before the change is made, so the only save question comes from entering
    // the overview.
    f->pgf->setCurrentIndex(2);
    ASSERT_TRUE(app().datasession().cursor("mitgl")->set("ort", Value("Kolbermoor")).ok());
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                          ui::Answer::Cancel);
    f->pgf->setCurrentIndex(0);
    // Cancel leads to the member page at index 1, not back to index 2 where the user was.
    EXPECT_EQ(f->pgf->currentIndex(), 1);
    EXPECT_TRUE(app().datasession().cursor("mitgl")->rowChanged());
    // The filter button asks before the overview and the filter: cancelled, neither shows (a
    // filter would read the set again and leave the member with its change unasked).
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                          ui::Answer::Cancel);
    bool filterOpened = false;
    ui::FormRegistry::instance().registerForm(QStringLiteral("_filterdialog"), [&](const QVariantList&) {
        filterOpened = true;
        return static_cast<QWidget*>(nullptr);
    });
    f->pgf->setCurrentIndex(2);
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdFilter")->click();
    // Cancelled from the filter button, the page stays where it was, unlike the cancelled change
    // of tab above.
    EXPECT_EQ(f->pgf->currentIndex(), 2);
    EXPECT_FALSE(filterOpened);
    EXPECT_TRUE(app().datasession().cursor("mitgl")->rowChanged());
}

TEST_F(EditorTest, HeaderSortingByTheTableTags) {
    // A second home-club row of every member, entered later: the column shows the first.
    for (const QString& m : {kAnna, kBernd, kCarl})
        sql("INSERT INTO area.mitglve (mkqnr, venr, stve) VALUES (?, '1235', 1)", {Value(m)});
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    QHeaderView* header = f->grdMitgl->horizontalHeader();
    // headerPicture counts columns from 1 while the header's sections count from 0, so section 1
    // has picture 2. The tenth column is not asked for.
    auto pictures = [&] {
        QStringList out;
        for (int c = 1; c <= 9; ++c)
            out << f->headerPicture(c);
        return out;
    };
    const QStringList neutral(9, QStringLiteral("sort_o.bmp"));
    EXPECT_EQ(pictures(), neutral);
    EXPECT_EQ(f->grdMitgl->model()->columnCount(), 10);
    EXPECT_EQ(f->grdMitgl->model()->headerData(9, Qt::Horizontal).toString(), "Stammverein");
    // With the rows inserted above every member has two home-club rows; the earlier one, of club
    // 1234, supplies the text.
    EXPECT_EQ(f->grdMitgl->model()->index(0, 9).data().toString(), "SG Nord ");
    // Birth dates with their four-digit year.
    EXPECT_EQ(f->grdMitgl->model()->index(0, 3).data().toString(), "15.05.1980");

    // A single click sorts ascending and shows sort_d.bmp; the descending sort below shows
    // sort_a.bmp.
    emit header->sectionClicked(1); // "Vorname"
    EXPECT_EQ(app().datasession().cursor("mitgl")->order(), "vname");
    EXPECT_FALSE(app().datasession().cursor("mitgl")->descending());
    EXPECT_EQ(f->headerPicture(2), "sort_d.bmp");
    // On a double click Qt reports the single click first, so both signals are sent in that order.
    // The second must turn the ascending order of the first into a descending one.
    emit header->sectionClicked(0);
    emit header->sectionDoubleClicked(0); // "Name", descending
    EXPECT_EQ(app().datasession().cursor("mitgl")->order(), "fname");
    EXPECT_TRUE(app().datasession().cursor("mitgl")->descending());
    // Sorting goes to the first row of the new order, which is Conrad when the names run
    // descending.
    EXPECT_EQ(mkqnr(*f), kCarl);
    EXPECT_EQ(f->windowTitle(), "Conrad, Carl - Seeweg 3 - 83022 Rosenheim");
    QStringList expected = neutral;
    expected[0] = "sort_a.bmp";
    EXPECT_EQ(pictures(), expected);

    // "Straße" without its tag: the message, the order and the member stay, every header neutral.
    dialogs
        .expectMessage(QStringLiteral("Sie müssen zuerst eine Sortierung erstellen."),
                       QStringLiteral("Sortieren"))
        .withIcon(ui::Icon::Information);
    // Section 4 is the fifth column, "Straße".
    emit header->sectionClicked(4);
    EXPECT_EQ(app().datasession().cursor("mitgl")->order(), "fname");
    EXPECT_EQ(mkqnr(*f), kCarl);
    EXPECT_EQ(pictures(), neutral);

    // A grid row makes its member current.
    f->grdMitgl->setCurrentIndex(f->grdMitgl->model()->index(2, 4));
    EXPECT_EQ(mkqnr(*f), kAnna);
    EXPECT_EQ(f->windowTitle(), "Adler, Anna - Bergweg 1 - 83022 Rosenheim");

    // After the sort dialog's call-back: nine member columns, the last "Zusatz1".
    QMetaObject::invokeMethod(f, "m_set_grid_value");
    ASSERT_EQ(f->grdMitgl->model()->columnCount(), 9);
    EXPECT_EQ(f->grdMitgl->model()->headerData(8, Qt::Horizontal).toString(), "Zusatz1");
}

// "Sortierung erstellen" in the sort dialog opened with the bar's sort button on the overview: the
// new order is built on the member table and the dialog calls back into the editor, whose grid
// then shows the nine member columns again, without "Stammverein".
TEST_F(EditorTest, TheSortDialogsNewOrderSetsUpTheOverviewColumnsAgain) {
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->pgf->currentIndex(), 0);
    ASSERT_EQ(f->grdMitgl->model()->columnCount(), 10);
    bool shown = false;
    QString chosenOrder;
    int columnsBeforeClosing = 0;
    // The click on the sort button below does not return while the modal dialog is open. The timer
    // is therefore set first and its function runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<forms::_sort*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the sort dialog is not shown";
            return;
        }
        shown = true;
        // The dialog fills no field list of its own: the two fields the user picks are put in.
        for (const char* name : {"ort", "plz"})
            dialog->lstFields->addItem(QString::fromLatin1(name));
        for (int i = 0; i < dialog->lstFields->count(); ++i)
            dialog->lstFields->item(i)->setSelected(true);
        dialog->cmdCreateSort->click();
        chosenOrder = dialog->lstOrder->currentText();
        // Read while the dialog is still open, which tells the call-back apart from a refresh
        // after closing.
        columnsBeforeClosing = f->grdMitgl->model()->columnCount();
        dialog->cmdSort->click(); // the new order, chosen in the list, is applied
        // A dialog left open would keep the click below from returning, and the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdSort")->click();
    ASSERT_TRUE(shown);
    auto def = db().tableDef(engine::kAreaSchema, QStringLiteral("mitgl"));
    ASSERT_TRUE(def.ok());
    // The order is named after its fields in list order, joined with an underscore: ort and plz
    // give ort_plz.
    EXPECT_NE(def->tag(QStringLiteral("ort_plz")), nullptr);
    EXPECT_EQ(chosenOrder, "ort_plz");
    EXPECT_EQ(columnsBeforeClosing, 9) << "the call-back ran while the dialog was open";
    QAbstractItemModel* grid = f->grdMitgl->model();
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Vorname", "Geschlecht", "Geboren", "Straße", "Land", "PLZ",
                                    "Ort", "Zusatz1"}));
    EXPECT_EQ(app().datasession().cursor("mitgl")->order(), "ort_plz");
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->index(0, 0).data().toString(), "Adler");
    // Setting the new order has also made its first row, Anna, the current member.
    EXPECT_EQ(mkqnr(*f), kAnna);
}

// The master sheet goes to the report output dialog when the PDF printer is ready, else straight
// to the preview.
class EditorMasterSheet : public EditorTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each route. Printing has to lift the filter to show the member's sheet, yet the
// same member and the unsaved value must be there afterwards.
TEST_P(EditorMasterSheet, LiftsTheFilterComesBackToTheMemberAndKeepsACancelledChange) {
    openArea(Area{.pdfReady = GetParam()});
    ReportSpy spy;
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    engine::Cursor& m = *app().datasession().cursor("mitgl");
    // The filter leaves mid 1 and 2 of three members, so the row count of 3 at the end shows that
    // it was lifted.
    ASSERT_TRUE(m.setFilter(engine::Filter::compare("mid", engine::Filter::Op::Le, Value(2))).ok());
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    ASSERT_EQ(mkqnr(*f), kBernd);
    QString layout;
    int pages = 0;
    // The hook takes the place of the preview window and writes into local variables, so it is
    // removed right after the click.
    forms::setDirectPreviewHook([&](const QString& file, const report::Document& d) {
        layout = file;
        pages = int(d.pages.size());
    });
    // A pending change whose save question is cancelled still prints, and stays a pending change.
    ASSERT_TRUE(m.set("ort", Value("Kolbermoor")).ok());
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                          ui::Answer::Cancel);
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdPrint")->click();
    forms::setDirectPreviewHook({});
    // Each route also checks that the other was not taken: with the report dialog no layout
    // arrives, with the preview the spy sees no call.
    if (GetParam()) {
        ASSERT_EQ(spy.calls.size(), 1u);
        EXPECT_EQ(spy.calls[0].report, "mitgl_stamm");
        // The report is limited to the current member by number, not by the filter that was set on
        // the table.
        EXPECT_EQ(spy.calls[0].filter, engine::Filter::equals("mkqnr", Value(kBernd)).display());
        EXPECT_TRUE(layout.isEmpty());
    } else {
        EXPECT_TRUE(spy.calls.empty());
        EXPECT_TRUE(layout.endsWith("mitgl_stamm.json"));
        EXPECT_EQ(pages, 1);
    }
    EXPECT_TRUE(m.filter().isEmpty());
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(mkqnr(*f), kBernd);
    // The database keeps the old town while the cursor holds the new one, which shows that the
    // change was neither saved nor dropped.
    EXPECT_EQ(value("SELECT ort FROM area.mitgl WHERE mid = 2").toText(), "Rosenheim");
    EXPECT_TRUE(m.rowChanged());
    EXPECT_EQ(m.value("ort").toText(), "Kolbermoor");
}

INSTANTIATE_TEST_SUITE_P(Printing, EditorMasterSheet, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in place of 0 and 1.
                             return info.param ? std::string("reportDialog") : std::string("preview");
                         });

TEST_F(EditorTest, ClosingClosesTheSharedSetAndBringsBackTheMainToolbar) {
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    // A QPointer turns null when its object is destroyed, so it can be tested after the form has
    // gone.
    QPointer<QWidget> alive(f);
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("Command3")->click();
    // The form is deleted through a posted deferred-delete event. Sending those events explicitly
    // makes it happen now, not when control returns to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(app().datasession().aliases().isEmpty());
    EXPECT_NE(app().m_is_toolbar_loaded("tlb_mv"), nullptr);
    EXPECT_EQ(app().c_akt_toolbar, "tlb_mv");
    EXPECT_EQ(loadedMenu(), "mv_menu");
}

TEST_F(EditorTest, TheAccountFormFollowsGridAndBarMovesAndClosesWithTheEditor) {
    KontoStub* konto = nullptr;
    // Registered before the editor is used; the pointer is filled when Command1 has the account
    // form created.
    KontoStub::registerForm(&konto);
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    QWidget* bar = f->findChild<QWidget*>("Nav_mitgl1");
    bar->findChild<QAbstractButton*>("Command1")->click();
    ASSERT_NE(konto, nullptr);
    QPointer<QWidget> alive(konto);
    // Looks at the latest target given to the account form, with mid at position 0 and the name at
    // position 2. The check for an empty list comes first because back() on one is undefined.
    auto follows = [&](int mid, const QString& fname) {
        ASSERT_FALSE(konto->targets.empty());
        EXPECT_EQ(konto->targets.back().value(0).toInt(), mid);
        EXPECT_EQ(konto->targets.back().value(2).toString(), fname);
    };
    follows(1, "Adler");
    f->grdMitgl->setCurrentIndex(f->grdMitgl->model()->index(2, 0));
    follows(3, "Conrad");
    // Moving within the row leaves the member as it is, so the account form must still show
    // Conrad.
    f->grdMitgl->setCurrentIndex(f->grdMitgl->model()->index(2, 5)); // another column of the row
    follows(3, "Conrad");
    const struct {
        const char* button;
        int mid;
        const char* fname;
    } moves[] = {
        {"cmdPrev", 2, "Berg"}, {"cmdTop", 1, "Adler"}, {"cmdNext", 2, "Berg"}, {"cmdBot", 3, "Conrad"}};
    // The moves start from Conrad and each one changes the member: back to 2, top to 1, next to 2,
    // bottom to 3.
    for (const auto& mv : moves) {
        const size_t before = konto->targets.size();
        bar->findChild<QAbstractButton*>(mv.button)->click();
        // The list must grow with each click; otherwise a target left from an earlier move could
        // satisfy the check.
        EXPECT_GT(konto->targets.size(), before) << mv.button;
        follows(mv.mid, QString::fromUtf8(mv.fname));
    }
    // Closing the editor takes the account form with it, and the program's pointer to that form is
    // cleared.
    bar->findChild<QAbstractButton*>("Command3")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(app()._omitglkonto.data(), nullptr);
}

TEST_F(EditorTest, MenuCodes50And51PressTheBarsButtonsForOfficesAndNotes) {
    std::vector<std::pair<QString, QVariantList>> opened;
    for (const char* name : {"frm_edit_mitgl_fkt", "frm_edit_mitgl_ll"})
        ui::FormRegistry::instance().registerForm(name, [&opened, name](const QVariantList& args) {
            opened.push_back({QLatin1String(name), args});
            auto* w = new QWidget;
            w->setObjectName(QLatin1String(name));
            return w;
        });
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    // Moves away from the first member, so the arguments below prove that the current member is
    // passed on.
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    f->pgf->setCurrentIndex(2);
    app::Procedures::call(QStringLiteral("menu_mitgl"), {50});
    app::Procedures::call(QStringLiteral("menu_mitgl"), {51});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "frm_edit_mitgl_fkt");
    // The offices form receives the member's number, the notes form the mid.
    EXPECT_EQ(opened[0].second.value(0).toString(), kBernd);
    EXPECT_EQ(opened[1].first, "frm_edit_mitgl_ll");
    EXPECT_EQ(opened[1].second.value(0).toInt(), 2);
    EXPECT_EQ(f->pgf->currentIndex(), 2); // no page changes
    for (auto& [name, args] : opened)
        delete ui::FormRegistry::instance().find(name);
}

TEST_F(EditorTest, OpensOnAnAreaWithoutMembers) {
    // The dependent tables are emptied with mitgl, so no orphaned row can appear in a list or a
    // sub-table.
    for (const char* t : {"mitgl", "mitglwk", "mitglve", "mitgldz", "mitglli", "mitgleh", "mitglbh",
                          "mitglak", "mitgltel", "mldg", "mitglbu", "wbk", "wbkeintr", "wa"})
        sql(QStringLiteral("DELETE FROM area.") + QLatin1String(t));
    const size_t before = dialogs.shown().size();
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    engine::Cursor& m = *app().datasession().cursor("mitgl");
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_TRUE(m.eof());
    EXPECT_EQ(f->grdMitgl->model()->rowCount(), 0);
    // Without a current row the field gives an invalid QVariant, not an empty string.
    EXPECT_EQ(f->fieldValue("mitgl", "mkqnr"), QVariant());
    // The empty parts leave just their separators, beginning with the ", " between the names.
    EXPECT_EQ(f->windowTitle(), ",  -  -  ");
    EXPECT_EQ(loadedMenu(), "mv_mitgl");
    // The pick lists do not depend on members.
    EXPECT_EQ(f->_kontaktart.shown.size(), 2);
    EXPECT_EQ(f->_akmi.shown.size(), 11);
    EXPECT_EQ(f->_adzdz.shown.size(), 1);
    EXPECT_TRUE(f->_a_stve.isEmpty());
    EXPECT_EQ(dialogs.shown().size(), before); // nobody has left
    // The first member is entered with the bar's new-member button.
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdAddNew")->click();
    // The new row is current and counted at once, and the grid shows it without being loaded
    // again.
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_FALSE(m.eof());
    EXPECT_EQ(f->grdMitgl->model()->rowCount(), 1);
}

// Counts the paint events of the widgets it watches and gathers what they paint.
class PaintCounter : public QObject {
public:
    // Adds an entry with 0, so a widget that is never painted still has a count to compare.
    void watch(QWidget* w) {
        counts[w] = 0;
        w->installEventFilter(this);
    }
    // Sets the counts to 0 but keeps the watched widgets; the regions are dropped and built up
    // afresh.
    void clear() {
        for (auto& [w, n] : counts)
            n = 0;
        painted.clear();
    }
    std::map<QObject*, int> counts;
    // The united region for each widget, so a spot painted twice counts once in the area.
    std::map<QObject*, QRegion> painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++counts[o];
            painted[o] += static_cast<QPaintEvent*>(e)->region();
        }
        // Returning false lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

// The rectangles of a QRegion do not overlap, so their areas can be added: 10 by 2 and 5 by 4 give
// 40.
int paintedArea(const QRegion& r) {
    int a = 0;
    for (const QRect& rect : r)
        a += rect.width() * rect.height();
    return a;
}

TEST_F(EditorTest, AMoveRepaintsTheOverviewRowsAndNotTheWholeForm) {
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    // A hidden window gets no paint events, so it has to be shown before anything is counted.
    f->window()->show();
    ASSERT_EQ(f->pgf->currentIndex(), 0);
    // Several rounds let the first layout and painting finish before the watching starts, so they
    // are not counted as part of the move.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QTabBar* tabs = f->pgf->tabBar();
    PaintCounter painted;
    painted.watch(f->grdMitgl->viewport());
    painted.watch(tabs);
    const QString before = f->windowTitle();
    f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext")->click();
    QApplication::processEvents();
    EXPECT_NE(f->windowTitle(), before);
    EXPECT_EQ(f->grdMitgl->currentIndex().row(), 1);
    // The grid shows the new current row; the page frame's tabs did not change and are not drawn.
    EXPECT_GT(painted.counts[f->grdMitgl->viewport()], 0);
    EXPECT_EQ(painted.counts[tabs], 0);
}

// The overview's first two columns stand between the row numbers and the scrolled cells, never over
// them, so a move that scrolls the overview by a row shifts what is drawn and draws only the rows
// that changed (and the scroll bar where its slider moved); the frozen columns follow the rows,
// the bar's moves and the keyboard alike, and stay in place when the cells scroll sideways.
TEST_F(EditorTest, TheOverviewScrollsByARowDrawingOnlyTheRowsThatChanged) {
    // Mids run from 100 to 159 and numbers from KQ0000000100, padded to ten digits, so the new
    // members come after the existing ones in number order.
    for (int i = 0; i < 60; ++i)
        sql(QStringLiteral("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, \"straße\", ort) VALUES "
                           "(%1, 'KQ%2', 'Name%1', 'Vorname%1', 'Lange Straße %1', 'Rosenheim')")
                .arg(100 + i)
                .arg(100 + i, 10, 10, QLatin1Char('0')));
    frm_edit_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    f->window()->resize(900, 700);
    f->window()->show();
    auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The frame is small on purpose: the list must be longer than the view and the columns wider,
    // or nothing would scroll.
    sub->resize(560, 440);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ui::FrozenGrid* grid = f->grdMitgl;
    QTableView* frozen = grid->frozenView();
    QWidget* cells = grid->viewport();
    ASSERT_GT(grid->model()->rowCount(), 60);
    // QRect::right() is the last column of pixels inside the rectangle, so adding 1 gives the left
    // edge of whatever adjoins it.
    EXPECT_EQ(frozen->geometry().right() + 1, cells->geometry().left());
    EXPECT_GE(frozen->geometry().left(), grid->verticalHeader()->geometry().right() + 1);
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
    EXPECT_EQ(frozen->indexAt(QPoint(1, 1)).column(), 0);
    EXPECT_EQ(grid->indexAt(QPoint(1, 1)).column(), 2); // the scrolled cells begin after them

    PaintCounter painted;
    painted.watch(cells);
    painted.watch(frozen->viewport());
    painted.watch(grid->horizontalHeader()->viewport());
    painted.watch(frozen->horizontalHeader()->viewport());
    painted.watch(grid->verticalScrollBar());
    QAbstractButton* next = f->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdNext");
    const int rowHeight = grid->rowHeight(0);
    bool scrolled = false;
    // How many rows fit depends on fonts and style, so the loop steps until a move scrolls, at
    // most 40 times.
    for (int move = 0; move < 40 && !scrolled; ++move) {
        const int top = grid->verticalScrollBar()->value();
        // Cleared before each click, so what is measured belongs to that move alone.
        painted.clear();
        next->click();
        QApplication::processEvents();
        scrolled = grid->verticalScrollBar()->value() != top;
        if (scrolled) {
            // The scroll bar counts in rows, so one more means the list moved by a single row.
            EXPECT_EQ(grid->verticalScrollBar()->value(), top + 1);
            // The row come into sight and the two whose selection changed, nothing else.
            EXPECT_GT(painted.counts[cells], 0);
            // Three full rows are the limit. Drawing the whole view again would exceed it wherever
            // more than three rows are visible.
            EXPECT_LE(paintedArea(painted.painted[cells]), 3 * rowHeight * cells->width()) << move;
            EXPECT_LE(paintedArea(painted.painted[frozen->viewport()]),
                      3 * rowHeight * frozen->viewport()->width());
            // The column headers look the same; the slider (a few pixels a row on this short
            // list) moved and is drawn where it now stands.
            EXPECT_EQ(painted.counts[grid->horizontalHeader()->viewport()], 0);
            EXPECT_EQ(painted.counts[frozen->horizontalHeader()->viewport()], 0);
            EXPECT_GT(painted.counts[grid->verticalScrollBar()], 0);
        }
    }
    ASSERT_TRUE(scrolled);
    const int row = grid->currentIndex().row();
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    // Takes the centre of the current row's cell in the frozen view and asks which row is there,
    // so it fails if the two views drift apart.
    EXPECT_EQ(frozen->indexAt(frozen->visualRect(frozen->model()->index(row, 0)).center()).row(), row);
    EXPECT_TRUE(cells->rect().contains(grid->visualRect(grid->model()->index(row, 2)).center()));

    // The keyboard moves the selection in the grid; the frozen view follows.
    grid->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers at once, so the key event can live on the stack.
    QApplication::sendEvent(grid, &down);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    EXPECT_TRUE(frozen->selectionModel()->isRowSelected(row + 1, {}));
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());

    // Sideways the cells scroll under nothing, and the frozen columns stay.
    QScrollBar* across = grid->horizontalScrollBar();
    // Without room to scroll sideways the checks below would prove nothing.
    ASSERT_GT(across->maximum(), across->minimum());
    across->setValue(across->maximum());
    QApplication::processEvents();
    EXPECT_EQ(frozen->geometry().right() + 1, cells->geometry().left());
    EXPECT_EQ(frozen->indexAt(QPoint(1, 1)).column(), 0);
    // At the far right the first visible cell belongs to a column after 2, while the frozen view
    // still begins with column 0.
    EXPECT_GT(grid->indexAt(QPoint(1, 1)).column(), 2);
    across->setValue(across->minimum());
    QApplication::processEvents();
    EXPECT_EQ(grid->indexAt(QPoint(1, 1)).column(), 2);
}

} // namespace
} // namespace mtest
