/*
 * Works the club form set as a user would, through the main menu, toolbars, edit boxes, navigation
 * bar and tree, and reads results back from widgets or by SQL. A test calls fill first, then
 * openSet, which keeps the form set in `set`; box, clickBar, clickNode and shownClub work on that
 * pointer. As a QPointer, `set` turns null once the form set is destroyed, which several helpers
 * and TearDown check.
 */
#include "ClubFixture.h"

#include "app/bars.h"
#include "app/mainwindow.h"
#include "common/TypeText.h"
#include "forms/edit_bars.h"
#include "forms/frm_edit.h"
#include "forms/tree_nodes.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace rtest {

namespace {
// Takes its argument by value because remove() edits in place. "&Daten" becomes "Daten", so
// captions compare without their mnemonic marker.
QString plain(QString s) {
    return s.remove(u'&').trimmed();
}
} // namespace

void ClubTest::SetUp() {
    RefTest::SetUp();
    app().add_toolbar(QStringLiteral("tlb_mv"));
}

void ClubTest::TearDown() {
    // The form set goes before the base class destroys the application; settle() then carries out
    // deletions that release() may have deferred.
    if (set) {
        set->release();
        settle();
    }
    RefTest::TearDown();
}

void ClubTest::fill(bool clubs) {
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Nordbezirk'), (2, 'Südbezirk')");
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (10, 'Kreis Mitte', 1), (11, 'Kreis Ost', 1), "
        "(20, 'Kreis Süd', 2)");
    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefon'), (2, 'E-Mail')");
    if (!clubs)
        return;
    // Club 2103 has circle 0 and club 2104 circle 99; neither number is in area.sk, which holds
    // 10, 11 and 20.
    sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2, langbez, vereinsort, gruend1, sb, sk) VALUES "
        "('2101', 'SV', 'Tell', 'Schützenverein Tell', 'Öhringen', '1890', 1, 10), "
        "('2102', 'SG', 'Südstern', 'Schützengilde Südstern', 'Ulm', '1921', 2, 20), "
        "('2103', 'KK', 'Ohne Kreis', 'Kleinkaliber', 'Aalen', '1950', 1, 0), "
        "('2104', 'BS', 'Irgendwo', 'Bogenschützen', 'Bonn', '1970', 1, 99)");
    sql("INSERT INTO area.mitgl (mkqnr, anrede, titel, fname, vname, zusatz1, straße, land, plz, ort) VALUES "
        "('KQ1', 'Herr', 'Dr.', 'Müller', 'Jürgen', 'c/o Vereinsheim', "
        "'Lange Straße der Schützenbrüder 123', 'D', '74613', 'Öhringen')");
    sql("INSERT INTO area.mitglve (mkqnr, venr, status) VALUES ('KQ1', '2101', 'A')");
}

// Returns null when the menu entry is missing or the current form is not the club form. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
reference::FrmTblVe* ClubTest::openSet() {
    QAction* entry = menuEntry(QStringLiteral("Daten"), QStringLiteral("Verein"));
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return nullptr;
    entry->trigger();
    // Menu actions run from the event loop, so the form exists only after this call.
    QApplication::processEvents();
    auto* face = qobject_cast<reference::FrmTblVeForm*>(app()._o_form.data());
    set = face ? &face->set() : nullptr;
    return set;
}

// Searches the direct entries of a pad's popup, not nested submenus, and returns the first caption
// that matches, or null.
QAction* ClubTest::menuEntry(const QString& pad, const QString& entry) {
    for (QAction* padAction : app().window()->menuBar()->actions())
        if (plain(padAction->text()) == pad && padAction->menu())
            for (QAction* action : padAction->menu()->actions())
                if (plain(action->text()) == entry)
                    return action;
    return nullptr;
}

QAction* ClubTest::toolButton(const QString& toolbar, const QString& name) {
    QToolBar* bar = app().m_is_toolbar_loaded(toolbar);
    return bar ? bar->findChild<QAction*>(name) : nullptr;
}

// A failed ASSERT leaves this helper only; the calling test runs on.
void ClubTest::pressClubTool(const QString& name) {
    QAction* action = toolButton(QStringLiteral("tlb_ve"), name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    action->trigger();
    settle();
}

QString ClubTest::loadedMenu() {
    return app::Bars::loadedMenu(app().window());
}

QLineEdit* ClubTest::box(const QString& field) {
    return set ? set->frm_edit->findChild<QLineEdit*>(QStringLiteral("txt_") + field) : nullptr;
}

// Selecting the old text first makes the typed text replace it. The focus-out event is sent
// straight to the box and editingFinished is emitted by hand, so checks hooked to either one run
// without another widget taking the focus.
void ClubTest::typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    vtest::typeText(edit, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    emit edit->editingFinished();
}

void ClubTest::clickBar(const QString& button) {
    ASSERT_TRUE(set);
    QPushButton* b = set->frm_edit->Nav_tbl1->button(button);
    ASSERT_NE(b, nullptr);
    b->click();
}

// Needs an open form set. setCurrentItem() does not emit itemClicked, so the signal is emitted
// separately.
void ClubTest::clickNode(const QString& key) {
    QTreeWidgetItem* node = forms::findNode(set->oTree, key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    set->oTree->setCurrentItem(node);
    emit set->oTree->itemClicked(node, 0);
}

QString ClubTest::shownClub() {
    return set && set->ve() && !set->ve()->eof() ? set->ve()->value("venr").toText().trimmed() : QString();
}

// Field and table are quoted as identifiers, but `where` goes in as raw SQL, so text in it needs
// its own quotes: stored("ve", "sb", "venr = '2101'") gives 1 after fill().
engine::Value ClubTest::stored(const QString& table, const QString& field, const QString& where) {
    return sqlValue(QStringLiteral("SELECT \"%1\" FROM area.\"%2\" WHERE %3").arg(field, table, where));
}

// The factory captures `this` and must not run after the fixture is gone. pickerArgs holds the
// arguments of the latest opening.
void ClubTest::pickerAnswers(const QVariant& answer) {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_sel_mitgl"), [this, answer](const QVariantList& args) -> QWidget* {
            pickerArgs.clear();
            for (const QVariant& a : args)
                pickerArgs << a.toString();
            auto* picker = new QDialog;
            picker->setObjectName(QStringLiteral("frm_sel_mitgl"));
            // Setting an invalid QVariant would remove a dynamic property, so false stands in for
            // it.
            picker->setProperty(ui::FormRegistry::kReturnValue, answer.isValid() ? answer : QVariant(false));
            // Accepting is queued because the dialog is not running yet; it closes once the
            // opener's event loop turns.
            QTimer::singleShot(0, picker, &QDialog::accept);
            return picker;
        });
}

} // namespace rtest
