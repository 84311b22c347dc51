/*
 * Builds the competition data on top of the open club area and drives the entry forms the way a
 * user would, through menu entries, toolbar buttons, list choices and typed keys. SetUp wires the
 * program, loads menu and toolbar, writes classes, disciplines and rules, and then adds the cast.
 * A test opens the set through the menu first, because the helpers for the choices, the member
 * list and the tree fetch frm_Daten from the form registry and use it without a null check. No
 * form pointer is kept between calls, so each helper works on whatever form is registered at that
 * moment.
 */
#include "competitions/wk_fixture.h"

#include "app/mainwindow.h"
#include "common/ProgramWiring.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "frame/menu_builder.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace ctest {

using engine::Value;

void WkTest::SetUp() {
    AreaTest::SetUp();
    vtest::wireProgram();
    app().loadMenu(QStringLiteral("mv_menu"));
    app().add_toolbar(QStringLiteral("tlb_mv"));

    // Classes besides the standard ones of the area: the disabled members' class 90 in two rows,
    // and a young bow class.
    sql("INSERT INTO area.ak (ak, akbez, akgesch, akug, akog, akgrp, akbogen, akprim) VALUES "
        "('90', 'Behinderte Männer', 'M', 999, 999, '0', '0', '9000M'), "
        "('90', 'Behinderte Frauen', 'W', 999, 999, '0', '0', '9000W'), "
        "('55', 'Bogen Jugend', 'B', 0, 20, '0', '1', '5501B')");
    // Clears the mark of 1.10, so that of the disciplines written here only 2.10 carries a dzkenn.
    sql("UPDATE area.dz SET dzkenn = '' WHERE dz = '1.10'");
    sql("INSERT INTO area.dz (dz, dzbez, dzkenn) VALUES ('1.11', 'Luftgewehr Auflage', ''), "
        "('2.10', 'Luftpistole', '3'), ('3.1', 'Kleinkaliber', ''), ('4.1', 'Armbrust', ''), ('6.10', "
        "'Bogen', '')");
    // disz can name several disciplines, separated by ";", and aug to aog is the age range. Klein,
    // 13 in 2024, falls inside the 12 to 99 of the first two rules but below the 14 of
    // "Kleinkaliber ab 14". No rule here names 4.1.
    sql("INSERT INTO area.erlwaffg (regel, disz, aug, aog, miterl, kennung) VALUES "
        "('Luftdruck ab 12', '1.10;2.10', 12, 99, 0, 12), ('Auflage mit Erlaubnis', '1.11', 12, 99, 1, 12), "
        "('Kleinkaliber ab 14', '3.1', 14, 99, 1, 14), ('Bogen', '6.10', 0, 99, 0, 14)");
    for (const Schuetze& s : cast())
        addSchuetze(s);
}

// The set is deleted before the base TearDown, so that it does not outlive the area it was opened
// on. A test that never opened it, or already closed it, gets nullptr from set() and skips the
// delete.
void WkTest::TearDown() {
    if (competitions::frm_wk_ergmldg* s = set())
        delete s;
    AreaTest::TearDown();
}

std::vector<Schuetze> WkTest::cast() {
    // Takes only what differs from member to member; the remaining fields keep the defaults of
    // Schuetze. Names go through UTF-8 because of "Novák", while dates and sex are plain ASCII.
    auto schuetze = [](const QString& nr, const char* fname, const char* vname, const char* geboren,
                       const char* sex, std::vector<Startrecht> dz, std::vector<Klassenzeile> ak) {
        Schuetze s;
        s.mkqnr = nr;
        s.fname = QString::fromUtf8(fname);
        s.vname = QString::fromUtf8(vname);
        s.geboren = QString::fromLatin1(geboren);
        s.geschlecht = QString::fromLatin1(sex);
        s.dz = std::move(dz);
        s.ak = std::move(ak);
        return s;
    };
    // The order matters: the lines after this list change members by index. Roth and Pfeil each
    // have a second class row with both flags off, and Gast has no start permission at all.
    std::vector<Schuetze> out{
        schuetze(kSchmid, "Schmid", "Sepp", "1985-03-01", "M", {{"1.10"}, {"2.10"}}, {{"3000M"}}),
        schuetze(kWeber, "Weber", "Hans", "1982-06-01", "M", {{"1.10"}}, {{"3000M"}}),
        schuetze(kFischer, "Fischer", "Karl", "1979-09-09", "M", {{"1.10"}}, {{"3000M"}}),
        schuetze(kNovak, "Novák", "Petr", "1988-01-20", "M", {{"1.10"}}, {{"3000M"}}),
        schuetze(kDupont, "Dupont", "Jean", "1980-11-11", "M", {{"1.10"}}, {{"3000M"}}),
        schuetze(kMaier, "Maier", "Lena", "1990-07-07", "W", {{"1.10"}}, {{"3100W"}}),
        schuetze(kKlein, "Klein", "Max", "2011-04-01", "M", {{"1.10"}, {"3.1"}, {"1.11"}}, {{"1000M"}}),
        schuetze(kRoth, "Roth", "Rudi", "1970-05-05", "M", {{"1.10", "1234", 22}},
                 {{"9000M", true, true}, {"4000B", false, false}}),
        schuetze(kPfeil, "Pfeil", "Paula", "1980-02-02", "W", {{"6.10"}},
                 {{"3100W"}, {"5001B", false, false}}),
        schuetze(kLokal, "Lokal", "Lisa", "1995-03-03", "W", {{"1.10"}}, {{"3100W"}}),
        schuetze(kGast, "Gast", "Gerd", "1975-08-08", "M", {}, {{"3000M"}})};
    // Index 3 is Novák, 4 Dupont, 7 Roth and 10 Gast. A member inserted further up shifts these,
    // so new ones belong at the end.
    out[3].nation = QStringLiteral("CZ");
    out[4].nation = QStringLiteral("F");
    out[4].a_start_ak = true;
    out[7].behindert = true;
    // Gast ends up with two memberships: 1234 with stve off and 1235 with stve on.
    out[10].stve = false;
    out[10].stammAnderswo = true;
    return out;
}

// Writes one member across the tables, with the flags of Schuetze deciding which rows exist. The
// mnr is the last four characters of the mkqnr: "KQ0000000101" gives "0101", and the local number
// "4711" is taken whole.
void WkTest::addSchuetze(const Schuetze& s) {
    sql("INSERT INTO area.mitgl (mkqnr, mnr, fname, vname, geboren, geschlecht, nation, status, zahler) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0)",
        {Value(s.mkqnr), Value(s.mkqnr.right(4)), Value(s.fname), Value(s.vname), Value(s.geboren),
         Value(s.geschlecht), Value(s.nation)});
    if (s.mitglied)
        sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, ausdat, status, stve, mibuch) VALUES (?, '1234', "
            "'2010-01-01', '', 'A', ?, 0)",
            {Value(s.mkqnr), Value(s.stve)});
    if (s.stammAnderswo)
        sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, ausdat, status, stve, mibuch) VALUES (?, '1235', "
            "'2005-01-01', '', 'A', 1, 0)",
            {Value(s.mkqnr)});
    if (s.mitglwk)
        sql("INSERT INTO area.mitglwk (mkqnr, startber, behindert, klassenent, a_start_ak, a_start_be, "
            "soerl, "
            "soerlkk) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(s.mkqnr), Value(s.startber), Value(s.behindert), Value(s.klassenent), Value(s.a_start_ak),
             Value(s.a_start_be), Value(s.soerl), Value(s.soerlkk)});
    // dzpass and dzwk are fixed at 1 for every permission; a test that needs other values has to
    // update the rows itself.
    for (const Startrecht& d : s.dz)
        sql("INSERT INTO area.mitgldz (mkqnr, venr, dz, dzpass, dzwk, werttyp) VALUES (?, ?, ?, 1, 1, ?)",
            {Value(s.mkqnr), Value(d.venr), Value(d.dz), Value(d.werttyp)});
    for (const Klassenzeile& k : s.ak)
        sql("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) VALUES (?, ?, ?, ?)",
            {Value(s.mkqnr), Value(k.akprim), Value(k.hauptak), Value(k.wahlak)});
}

// Uses EXPECT with an explicit return, because the ASSERT macros of GoogleTest need a function
// that returns void. The text check reports a menu whose order has changed, but the entry is
// triggered all the same.
competitions::frm_wk_ergmldg* WkTest::openFromMenu() {
    QAction* entry = frame::menus::barOf(QStringLiteral("export"), 1);
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return nullptr;
    EXPECT_EQ(entry->text(), QStringLiteral("&Meldungen zum Wettkampf"));
    entry->trigger();
    QApplication::processEvents();
    QApplication::processEvents(); // the form shown maximised in its window
    return set();
}

// Answers nullptr both when no such form is registered and when the registered one is of another
// class.
competitions::frm_wk_ergmldg* WkTest::set() const {
    return qobject_cast<competitions::frm_wk_ergmldg*>(
        ui::FormRegistry::instance().find(QStringLiteral("frm_wk_ergmldg")));
}

competitions::frm_daten* WkTest::daten() const {
    return qobject_cast<competitions::frm_daten*>(
        ui::FormRegistry::instance().find(QStringLiteral("frm_Daten")));
}

// A failed ASSERT leaves only this helper, not the calling test, which runs on unless it checks
// for the failure.
void WkTest::menuEntry(const QString& popup, int number) {
    QAction* entry = frame::menus::barOf(popup, number);
    ASSERT_NE(entry, nullptr) << popup.toStdString() << " " << number;
    entry->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
}

// Looks the button up by object name, so a changed caption does not matter. The loop does not stop
// at a match, so of two equal names the last one is triggered.
void WkTest::toolbarButton(const QString& name) {
    QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
    ASSERT_NE(bar, nullptr);
    QAction* button = nullptr;
    for (QAction* a : bar->actions())
        if (a->objectName() == name)
            button = a;
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
}

// Asks isHidden and not isVisible: a bar nobody has hidden still counts when its window is not on
// screen. Missing and hidden bars both give an empty string.
QString WkTest::currentToolbar() {
    QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
    return bar && !bar->isHidden() ? app().c_akt_toolbar : QString();
}

// Strips the mnemonic marks, so "&Datenbank" is compared as "Datenbank". Without a main window the
// list is empty.
QStringList WkTest::menuPads() {
    QStringList pads;
    if (QMainWindow* window = app().window())
        for (QAction* pad : window->menuBar()->actions())
            pads << QString(pad->text()).remove(u'&');
    return pads;
}

// Searches the item data, which holds the code, and not the text shown. Choosing the entry that is
// already current emits no index change in Qt, so nothing that hangs on that signal runs again.
void WkTest::chooseDz(const QString& code) {
    QComboBox* list = daten()->lst_dz;
    const int at = list->findData(code);
    ASSERT_GE(at, 0) << code.toStdString();
    list->setCurrentIndex(at);
}

void WkTest::chooseKlasse(const QString& akprim) {
    QComboBox* list = daten()->lst_AK;
    const int at = list->findData(akprim);
    ASSERT_GE(at, 0) << akprim.toStdString();
    list->setCurrentIndex(at);
}

// An id without a button gives a null pointer here, so pass only the ids of the group.
void WkTest::chooseAnzeige(int id) {
    daten()->optGroup->button(id)->click();
}

// Column 3 holds the mkqnr. A missing member is recorded as a failure but the selection stays as
// it was, so enter() would go on with the member picked before.
void WkTest::pick(const QString& mkqnr) {
    QTreeWidget* list = daten()->lst_mitgl;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(3) == mkqnr) {
            list->setCurrentItem(list->topLevelItem(i));
            return;
        }
    ADD_FAILURE() << "not in the member list: " << mkqnr.toStdString();
}

QStringList WkTest::memberList() const {
    QStringList out;
    QTreeWidget* list = daten()->lst_mitgl;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        out << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(u'|');
    }
    return out;
}

// Types key by key, so that the box's input checks and edit signals run as they do for a user;
// setting the text directly would bypass them.
void WkTest::typeResult(int result) {
    QLineEdit* box = daten()->txt_ergebnis;
    box->clear();
    QTest::keyClicks(box, QString::number(result));
}

void WkTest::takeOver() {
    daten()->cmdMove->click();
    QApplication::processEvents();
}

void WkTest::enter(const QString& mkqnr, int result) {
    pick(mkqnr);
    typeResult(result);
    takeOver();
}

// Reads the top level only, as do the other tree helpers; child nodes are not visited.
QStringList WkTest::treeKeys() const {
    QStringList out;
    QTreeWidget* tree = daten()->lst_mldg;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}

QStringList WkTest::treeTexts() const {
    QStringList out;
    QTreeWidget* tree = daten()->lst_mldg;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// An item without a stored picture number reads as 0.
std::vector<int> WkTest::treePictures() const {
    std::vector<int> out;
    QTreeWidget* tree = daten()->lst_mldg;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.push_back(tree->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt());
    return out;
}

// The key is the id padded with blanks to 16 characters plus "_": an id of 10 characters gets 6
// blanks and makes a key of 17.
QTreeWidgetItem* WkTest::node(const QString& mldgid) const {
    QTreeWidget* tree = daten()->lst_mldg;
    const QString key = mldgid.leftJustified(16, u' ') + u'_';
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return tree->topLevelItem(i);
    return nullptr;
}

// Makes a real mouse click, so the item needs a place on screen first. Pending events are run, the
// item is scrolled into view, and only then is its rectangle taken, which is in the viewport's
// coordinates, where the click is sent.
void WkTest::clickNode(const QString& mldgid) {
    QTreeWidgetItem* item = node(mldgid);
    ASSERT_NE(item, nullptr) << mldgid.toStdString();
    QTreeWidget* tree = daten()->lst_mldg;
    QApplication::processEvents();
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The field names are put into the statement as text, because SQL placeholders can stand only for
// values.
QStringList WkTest::entries(const QString& fields) {
    return rows(QStringLiteral("SELECT %1 FROM area.wkmeldg ORDER BY rowid").arg(fields));
}

} // namespace ctest
