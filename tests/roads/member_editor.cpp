/*
 * Drives the member editor for a test through its own widgets and holds the members the road
 * enters. Windows come from Road's toolbar, menu and form lookups; clicks and keys then go to the
 * boxes and lists in them. Where a step meets a modal window, the answer is armed with
 * Road::whenModal before the click that opens it, because that click does not come back until the
 * window is closed. A row or entry that is not offered is recorded as a test failure naming what
 * was looked for.
 */
#include "roads/member_editor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace road {

// Built on the first call and then shared, so references into the list stay valid for the whole
// run. The account number carries the member's place in the list: Anna Adler is fourth and has
// 1000004. An empty account alone does not say how a member pays: Lena Huber has none but names a
// payer, Emil Eder has neither and pays in cash.
const std::vector<Member>& clubMembers() {
    // Thirty members: adults of both classes, a family whose father pays for his two children,
    // some who pay in cash.
    static const std::vector<Member> all = {
        {"Herr", "Josef", "Huber", "Hauptstraße 1", 'M', "12031975", "Erwachsene", "1000001"},
        {"Frau", "Lena", "Huber", "Hauptstraße 1", 'W', "04052014", "Jugend", "", "Josef Huber"},
        {"Herr", "Max", "Huber", "Hauptstraße 1", 'M', "23092016", "Jugend", "", "Josef Huber"},
        {"Frau", "Anna", "Adler", "Am Anger 2", 'W', "15051990", "Erwachsene", "1000004"},
        {"Herr", "Bernd", "Berger", "Bachweg 3", 'M', "28021988", "Erwachsene", "1000005"},
        {"Herr", "Carl", "Conrad", "Dorfplatz 4", 'M', "01011955", "Erwachsene", "1000006"},
        {"Frau", "Dora", "Dietz", "Eichenweg 5", 'W', "17071962", "Erwachsene", "1000007"},
        {"Herr", "Emil", "Eder", "Feldweg 6", 'M', "09101993", "Erwachsene", ""},
        {"Frau", "Frieda", "Fuchs", "Gartenstraße 7", 'W', "30111958", "Erwachsene", "1000009"},
        {"Herr", "Georg", "Götz", "Hofweg 8", 'M', "05061985", "Erwachsene", "1000010"},
        {"Frau", "Hanna", "Hofmann", "Kirchgasse 9", 'W', "21121991", "Erwachsene", "1000011"},
        {"Herr", "Ingo", "Illner", "Lindenallee 10", 'M', "14021970", "Erwachsene", "1000012"},
        {"Frau", "Jana", "Jäger", "Mühlweg 11", 'W', "08081996", "Erwachsene", ""},
        {"Herr", "Klaus", "König", "Neue Straße 12", 'M', "19031950", "Erwachsene", "1000014"},
        {"Frau", "Lisa", "Lang", "Obere Gasse 13", 'W', "27041989", "Erwachsene", "1000015"},
        {"Herr", "Martin", "Maier", "Pfarrweg 14", 'M', "03051976", "Erwachsene", "1000016"},
        {"Frau", "Nina", "Neumann", "Quellweg 15", 'W', "11061994", "Erwachsene", "1000017"},
        {"Herr", "Otto", "Oswald", "Ringstraße 16", 'M', "22071960", "Erwachsene", "1000018"},
        {"Frau", "Paula", "Pfeiffer", "Schulstraße 17", 'W', "06081987", "Erwachsene", "1000019"},
        {"Herr", "Rudi", "Roth", "Talweg 18", 'M', "16091966", "Erwachsene", ""},
        {"Frau", "Sophie", "Schäfer", "Uferweg 19", 'W', "25101992", "Erwachsene", "1000021"},
        {"Herr", "Thomas", "Theis", "Waldweg 20", 'M', "02111973", "Erwachsene", "1000022"},
        {"Frau", "Ursula", "Ulrich", "Zeile 21", 'W', "13121957", "Erwachsene", "1000023"},
        {"Herr", "Viktor", "Vogel", "Bergstraße 22", 'M', "24011995", "Erwachsene", "1000024"},
        {"Frau", "Wilma", "Weiß", "Brunnenweg 23", 'W', "07021964", "Erwachsene", "1000025"},
        {"Herr", "Xaver", "Xylander", "Burgweg 24", 'M', "18031983", "Erwachsene", "1000026"},
        {"Frau", "Yvonne", "Yilmaz", "Flurweg 25", 'W', "29041997", "Erwachsene", "1000027"},
        {"Herr", "Zeno", "Zimmermann", "Grabenstraße 26", 'M', "10051961", "Erwachsene", "1000028"},
        {"Frau", "Agnes", "Amann", "Heideweg 27", 'W', "20061969", "Erwachsene", "1000029"},
        {"Herr", "Bruno", "Bauer", "Kapellenweg 28", 'M', "31071986", "Erwachsene", "1000030"},
    };
    return all;
}

// An editor that is already open is handed back as it is, on whatever page and member it shows, so
// calling this twice does not click the toolbar again.
QWidget* openMemberEditor(Road& road) {
    if (QWidget* open = road.form(QStringLiteral("frm_edit_mitgl")))
        return open;
    // Road::toolbar has already recorded why it failed, so no second failure is added here.
    if (!road.toolbar(QStringLiteral("Mitglied")))
        return nullptr;
    // Looked up afresh, since the toolbar click is what brings the form up; the click has settled
    // by now.
    QWidget* editor = road.form(QStringLiteral("frm_edit_mitgl"));
    if (!editor)
        ADD_FAILURE() << "the member editor did not open";
    return editor;
}

// The path is continued below "Daten": {"Einzelansicht", "Mitgliedsbeitrag"} becomes Daten >
// Einzelansicht > Mitgliedsbeitrag, searched in the main window's menu bar.
bool memberPage(Road& road, const QStringList& path) {
    return road.menu(QStringList{QStringLiteral("Daten")} + path);
}

void choose(Road& road, QComboBox* box, const QString& text, bool leaveIt) {
    if (!box)
        return;
    const int at = box->findText(text);
    if (at < 0) {
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        ADD_FAILURE() << box->objectName().toStdString() << " offers no " << text.toStdString()
                      << " (it offers " << offered.join(QStringLiteral(", ")).toStdString() << ")";
        return;
    }
    // The box takes the focus first so that leaving it afterwards with Tab gives a real loss of
    // focus.
    box->setFocus(Qt::TabFocusReason);
    box->setCurrentIndex(at);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand; handlers tied to it would otherwise not run.
    emit box->activated(at);
    if (leaveIt)
        road.leave();
}

// Compares the first column of the top-level rows exactly and takes the first match, so of two
// members with the same name the upper one is clicked. A null list ends in the failure below.
bool pick(Road& road, QTreeWidget* list, const QString& text) {
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) != text)
            continue;
        list->scrollToItem(item);
        // visualItemRect is given in viewport coordinates, so the click goes to the viewport and
        // not to the list. Without the scrolling before it the rectangle could lie outside the
        // visible part.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        road.settle();
        // The click may have been refused or answered by moving elsewhere, so the list is asked
        // which row is current now.
        return list->currentItem() == item;
    }
    ADD_FAILURE() << "not in the list " << (list ? list->objectName().toStdString() : "(none)") << ": "
                  << text.toStdString();
    return false;
}

// The same for a plain list: of several entries with this text the first is clicked, and a null
// list counts as one without entries.
bool pick(Road& road, QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found =
        list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>();
    if (found.isEmpty()) {
        ADD_FAILURE() << "not in the list " << (list ? list->objectName().toStdString() : "(none)") << ": "
                      << text.toStdString();
        return false;
    }
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    road.settle();
    return list->currentItem() == found.front();
}

// A failed pick leaves the function at once, so no result is typed and moved for whichever member
// happened to be selected.
void takeOver(Road& road, QWidget* entries, const QString& name, int result) {
    ASSERT_TRUE(pick(road, road.child<QTreeWidget>(entries, QStringLiteral("lst_mitgl")), name));
    road.type(entries, QStringLiteral("txt_ergebnis"), QString::number(result));
    road.click(entries, QStringLiteral("cmdMove"));
    road.settle();
}

// Only arms the answer and returns; call it before the click that opens the picker. The wanted
// columns are captured by value because the callback runs after this function has ended.
void pickNext(Road& road, const QString& dialog, const QStringList& columns) {
    road.whenModal(dialog, [columns](QWidget* picker) {
        auto* grid = picker->findChild<QTableWidget*>(QStringLiteral("grdListe"));
        for (int r = 0; grid && r < grid->rowCount(); ++r) {
            QStringList shown;
            // Hidden columns and cells without an item are left out, so the wanted texts are
            // matched against what is visible, from the left. {"12", "Huber"} fits a row showing
            // 12, Huber, Max. Cell texts are trimmed, so the wanted ones must carry no outer
            // blanks; an empty list fits the first row.
            for (int c = 0; c < grid->columnCount(); ++c)
                if (!grid->isColumnHidden(c) && grid->item(r, c))
                    shown << grid->item(r, c)->text().trimmed();
            if (shown.mid(0, columns.size()) == columns) {
                grid->setCurrentCell(r, 0);
                if (auto* take = picker->findChild<QAbstractButton*>(QStringLiteral("cmdDo")))
                    take->click();
                return;
            }
        }
        ADD_FAILURE() << "the picker " << picker->objectName().toStdString() << " lists no "
                      << columns.join(u'|').toStdString();
        // The picker has to be closed even without a match, or its modal loop would hold up the
        // click that opened it.
        static_cast<QDialog*>(picker)->reject();
    });
}

// The result tells whether the search window came up and was filled in. The callback captures by
// reference, which relies on it running while the click on cmdSearch is still in progress.
bool findMember(Road& road, QWidget* editor, const QString& fname, const QString& vname) {
    bool found = false;
    road.whenModal(QStringLiteral("frm_search_mitgl"), [&](QWidget* search) {
        road.type(search, QStringLiteral("txtFname"), fname, false);
        road.type(search, QStringLiteral("txtVname"), vname, false);
        road.click(search, QStringLiteral("cmdAusfuehren"));
        found = true;
        // The search may have closed its window itself; if it is still showing, accepting it ends
        // the modal loop so that the click below can return.
        if (search->isVisible())
            static_cast<QDialog*>(search)->accept();
    });
    road.click(editor, QStringLiteral("cmdSearch"));
    return found;
}

} // namespace road
