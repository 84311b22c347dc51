/*
 * Supplies the data and tree helpers that the explorer tests share. Setup loads the system tables,
 * seed() fills the area tables with ordinary and awkward rows, and openExplorer() stores the form
 * in explorer, which the tree helpers then read. The helpers address tree nodes by key, and
 * click() sends a real mouse click, so the explorer's own handlers run. Expected dialogs have to
 * be queued before the click or button press that raises them.
 */
#include "explorer_fixture.h"

#include "datastore/system_tables.h"
#include "forms/tree_nodes.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QTest>

namespace rtest {

void ExplorerTest::SetUp() {
    RefTest::SetUp();
    // The start-up step that loads the shipped system tables.
    ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
}

// The order matters: detail forms, then the pointer, then the base teardown. Once explorer is
// null, node() finds nothing.
void ExplorerTest::TearDown() {
    // Detail forms first, so the explorer's close button lets it go.
    for (const char* name : {"frm_status", "frm_adr"})
        if (QWidget* f = ui::FormRegistry::instance().find(QString::fromLatin1(name)))
            delete f;
    explorer = nullptr;
    RefTest::TearDown();
}

// Many rows break a link on purpose, so the tree also meets NULL, 0 and keys without a parent row.
void ExplorerTest::seed() {
    // This key contains _ and #, characters that node keys such as UDS154#12_ use themselves.
    sql("INSERT INTO area.blz (blz, bank) VALUES ('7005_#X', 'Bank \"Süd\"'), ('10000000', NULL)");
    sql("INSERT INTO area.vb (vb, vbbez) VALUES ('BSSB', 'Bayerischer Sportschützenbund'), ('ASV', NULL)");
    sql("INSERT INTO area.eh (eh, ehbez, vb) VALUES (5, 'Ehrennadel', 'BSSB'), (301, 'Gold', 'ASV'), "
        "(302, 'Ärmelband', 'ASV')");
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland'), ('A', 'Österreich')");
    sql("INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES ('80331', 'München', 'Mitte', 'D'), "
        "('6020', 'Innsbruck', NULL, 'A')");
    sql("INSERT INTO area.grp (grp_id, grp_bez) VALUES (1, 'Vereine'), (4, 'Presse')");
    // Entries 12 and 15 share group 4, so one remains when the other is deleted. Entry 13 has no
    // group, and 14 names group 9, which grp lacks.
    sql("INSERT INTO area.adr (adr_id, adresse, grp_id) VALUES (12, 'Müller & \"Söhne\"', 4), "
        "(13, 'Ohne Gruppe', NULL), (14, 'Gruppe fehlt', 9), (15, 'Rundschau', 4)");
    // The node key carries the number: status 3 becomes DS173_.
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv'), (3, 'passiv'), (5, "
        "'Ehrenmitglied')");
    // A status marked deleted and not yet packed away.
    sql("INSERT INTO area.status__del (status, statusbez) VALUES (4, 'gelöscht')");
    sql("INSERT INTO area.org (orgebene, bez) VALUES ('VE', 'Verein'), ('LV', 'Landesverband')");
    sql("INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (1, 'Vorsitzender', 'VE'), (2, 'Präsident', 'LV')");
    sql("INSERT INTO area.abt (abt_id, abteilung) VALUES (1, 'Luftgewehr')");
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (2, 'Oberbayern'), (3, 'Schwaben')");
    // Row 6 has no sb, and row 7 points to sb 9, though only 2 and 3 exist.
    sql("INSERT INTO area.sk (sk, skbez, sb) VALUES (5, 'München-Nord', 2), (6, 'Ohne Bezirk', NULL), "
        "(7, 'Falscher Bezirk', 9)");
    // 1236 to 1238 have 0 or NULL in sb or sk. The doubled quote in the last row stores Q's.
    sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2, sb, sk) VALUES "
        "('1234', 'SG', 'Edelweiß', 2, 5), ('1235', NULL, 'Tell', 2, 5), ('1236', 'X', 'Bezirk 0', 0, 5), "
        "('1237', 'Y', 'Bezirk leer', NULL, 5), ('1238', 'Z', 'Kreis 0', 2, 0), "
        "('12X4', 'Q''s', 'Schützen_#', 2, 5)");
    sql("INSERT INTO area.akhg (akhg, akhgbez) VALUES (1, 'Schüler')");
    sql("INSERT INTO area.ak (ak, akbez, akprim) VALUES ('10', 'Schützenklasse', '10_M')");
    sql("INSERT INTO area.\"as\" (\"as\", asbez) VALUES (1, 'Jugend')");
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('110', 'Luftgewehr')");
    sql("INSERT INTO area.li (li, libez) VALUES (4, 'Kreisliga')");
    sql("INSERT INTO area.lidz (lidz, lidzbez, li) VALUES (8, 'LG Liga', 4), (9, 'Ohne Liga', NULL)");
    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefon'), (2, 'EMail')");
}

// Returns null if the form doesn't open or has another class; EXPECT lets the function still
// return a value, so callers assert it.
reference::FrmTblview* ExplorerTest::openExplorer(const QString& tree) {
    explorer = qobject_cast<reference::FrmTblview*>(app().doform(QStringLiteral("frmtblview"), {tree}));
    EXPECT_NE(explorer, nullptr);
    settle();
    return explorer;
}

QTreeWidgetItem* ExplorerTest::node(const QString& key) {
    return explorer ? forms::findNode(explorer->oTree, key) : nullptr;
}

QString ExplorerTest::label(const QString& key) {
    QTreeWidgetItem* n = node(key);
    // The placeholder makes a comparison fail readably when the node is missing.
    return n ? n->text(0) : QStringLiteral("<kein Knoten>");
}

// Empty for a missing node and for a top-level one alike.
QString ExplorerTest::parentKey(const QString& key) {
    QTreeWidgetItem* n = node(key);
    return n && n->parent() ? forms::nodeKey(n->parent()) : QString();
}

void ExplorerTest::click(const QString& key) {
    QTreeWidgetItem* n = node(key);
    ASSERT_NE(n, nullptr) << key.toStdString();
    // An item inside a collapsed branch has no visible rectangle to click, so its ancestors are
    // opened first.
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
        p->setExpanded(true);
    // Scrolling comes before measuring, because the rectangle is in viewport coordinates.
    explorer->oTree->scrollToItem(n);
    const QRect r = explorer->oTree->visualItemRect(n);
    QTest::mouseClick(explorer->oTree->viewport(), Qt::LeftButton, {}, r.center());
    settle();
}

// Reads the tree's current item and needs an open explorer.
QString ExplorerTest::selectedKey() {
    return forms::nodeKey(explorer->oTree->currentItem());
}

QWidget* ExplorerTest::form(const QString& name) {
    return ui::FormRegistry::instance().find(name);
}

void ExplorerTest::expectSaveQuestion(ui::Answer a) {
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), a)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
}

} // namespace rtest
