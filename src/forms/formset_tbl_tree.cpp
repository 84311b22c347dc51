/*
 * Shows the rows of the main table as a tree, optionally below one or two levels of groups, and
 * opens the edit page for a clicked row. _liste_refresh() clears the tree and calls addLevel()
 * from the top level down, since each lower level looks up its parent nodes in the tree built so
 * far. Node keys consist of a letter for the level, the row's key and an underscore; NodeClick()
 * takes such a key apart again and passes the middle to showRow().
 */
#include "forms/formset_tbl_tree.h"

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "forms/controls.h"
#include "forms/frm_edit.h"
#include "forms/tree_nodes.h"
#include "ui/FormRegistry.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

namespace forms {

using engine::Cursor;

FormsetTblTree::FormsetTblTree(engine::Database& db, QObject* parent) : FormsetBase(db, parent) {
    buildTree();
}

FormsetTblTree::FormsetTblTree(engine::DataSession& session, QObject* parent) : FormsetBase(session, parent) {
    buildTree();
}

void FormsetTblTree::buildTree() {
    oTree = new QTreeWidget(frm_list);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    oTree->resize(260, 400);
    Command1->setToolTip(QStringLiteral("Formulare schließen..."));
    cmdOpenSearch = new treesearch(frm_list);
    cmdOpenSearch->setObjectName(QStringLiteral("cmdOpenSearch"));
    connect(oTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    // A hit of the search box arrives through the list form and is treated like a mouse click,
    // including the save check.
    frm_list->nodeClick = [this](QTreeWidgetItem* node) { NodeClick(node); };
}

void FormsetTblTree::Init() {
    FormsetBase::Init();
    layoutForms(oTree, 24);
    _liste_refresh();
    layoutForms(oTree, 24);
    // The search box beside the close button.
    cmdOpenSearch->setGeometry(Command1->x() + Command1->width() + 6, Command1->y(),
                               std::max(60, oTree->width() - Command1->width() - 6), Command1->height());
}

// Adds one node for each undeleted row of a table. A row with key 12 and label "Nord" under the
// prefix "S" gets the node key "S12_" and the text "12 - Nord", followed by a blank and the extra
// value if there is one. An alias without a cursor adds nothing.
void FormsetTblTree::addLevel(const QString& alias, const QString& keyField, const QString& labelField,
                              const QString& prefix, int image, const QString& parentField,
                              const QString& parentPrefix, const QString& extraField) {
    Cursor* c = session().cursor(alias);
    if (!c)
        return;
    const int key = c->fieldIndex(keyField);
    const int label = c->fieldIndex(labelField);
    const int parent = parentField.isEmpty() ? -1 : c->fieldIndex(parentField);
    const int extra = extraField.isEmpty() ? -1 : c->fieldIndex(extraField);
    // A parent field that is named but not found gives up the whole level, as its rows could not
    // be placed. A missing label or extra field just shortens the text.
    if (key < 0 || (!parentField.isEmpty() && parent < 0))
        return;
    // Rows are read by position, so no table's pointer moves while the tree is filled.
    for (int pos = 0; pos < c->size(); ++pos) {
        if (c->isDeletedAt(pos))
            continue;
        const QString keyValue = keyText(c->valueAt(pos, key));
        QString text = keyValue + QStringLiteral(" - ") +
                       (label >= 0 ? c->valueAt(pos, label).toText().trimmed() : QString());
        if (extra >= 0)
            text += u' ' + keyText(c->valueAt(pos, extra));
        QTreeWidgetItem* under = nullptr;
        if (parent >= 0) {
            // Rebuilds the key its group was given: a parent value of 3 with the prefix "M" looks
            // for "M3_". Both sides go through keyText(), so a 3 stored as a decimal number still
            // matches.
            under = findNode(oTree, parentPrefix + keyText(c->valueAt(pos, parent)) + u'_');
            if (!under)
                continue; // its group is missing
        }
        (void)addNode(oTree, under, prefix + keyValue + u'_', text, image);
    }
}

void FormsetTblTree::_liste_refresh() {
    oTree->clear();
    const bool extra = _feld_spalte3 != QLatin1String("X") && !_feld_spalte3.isEmpty();
    const QString extraField = extra ? _feld_spalte3 : QString();
    // The value is the number of levels, and the groups must be added before their members. A
    // level's key field name is also passed as the parent field of the level below, so the lower
    // table has to call its linking field by the same name.
    switch (_tree_group) {
    case 3:
        addLevel(_tree_alias1, _tree_key1, _tree_value1, QStringLiteral("M"), 5, {}, {});
        addLevel(_tree_alias, _tree_key, _tree_value, QStringLiteral("K"), 6, _tree_key1,
                 QStringLiteral("M"));
        addLevel(_main_alias, _feld_spalte1, _feld_spalte2, QStringLiteral("S"), 7, _tree_key,
                 QStringLiteral("K"), extraField);
        break;
    case 2:
        addLevel(_tree_alias, _tree_key, _tree_value, QStringLiteral("K"), 6, {}, {});
        addLevel(_main_alias, _feld_spalte1, _feld_spalte2, QStringLiteral("S"), 7, _tree_key,
                 QStringLiteral("K"), extraField);
        break;
    case 1:
        addLevel(_main_alias, _feld_spalte1, _feld_spalte2, QStringLiteral("S"), 7, {}, {}, extraField);
        break;
    default:
        break; // no tree
    }
}

void FormsetTblTree::NodeClick(QTreeWidgetItem* node) {
    // The save check runs for group nodes too, before the kind of node is looked at.
    if (!node || !frm_edit->checkdata())
        return;
    const QString key = nodeKey(node);
    // Rows of the main table carry the letter S; a click on a group ends here. The minimum length
    // leaves at least one character to cut off at the end below, so "S12_" becomes "12_" and then
    // "12".
    if (!key.startsWith(u'S') || key.size() < 2)
        return;
    (void)session().select(_main_alias);
    (void)showRow(key.mid(1).chopped(1));
}

// Replaces the base version to bring the form registered as "frmtblview" back into view, if there
// is one, before the set goes. The save check stands first, so a refusal changes no window.
bool FormsetTblTree::closeSet() {
    if (!frm_edit->checkdata())
        return false;
    if (QWidget* explorer = ui::FormRegistry::instance().find(QStringLiteral("frmtblview"))) {
        // Inside the main window the sub-window around the form may be hidden as well and needs
        // its own show().
        explorer->show();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(explorer->parentWidget()))
            sub->show();
    }
    release();
    return true;
}

} // namespace forms
