/*
 * Finds, adds and shows tree nodes by a key stored in the item's data beside its picture number.
 * addNode() relies on findNode() to keep keys unique within a tree.
 */
#include "forms/tree_nodes.h"

#include "forms/controls.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace forms {

// The header writes the role as a plain number and includes no Qt item header; this ties it to
// Qt's value.
static_assert(kNodeKeyRole == Qt::UserRole);

QString nodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kNodeKeyRole).toString() : QString();
}

int nodeImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kNodeImageRole).toInt() : 0;
}

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key) {
    if (!tree || key.isEmpty())
        return nullptr;
    // Walks the whole tree, and addNode() does so for each new node, so filling a tree costs more
    // the larger it grows.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (nodeKey(*it) == key)
            return *it;
    return nullptr;
}

QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text,
                         int image) {
    if (!tree || findNode(tree, key))
        return nullptr;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kNodeKeyRole, key);
    node->setData(0, kNodeImageRole, image);
    // 7 gives a file, 5 a drive, and any other number, 6 included, a folder.
    const QStyle::StandardPixmap picture = image == 7   ? QStyle::SP_FileIcon
                                           : image == 5 ? QStyle::SP_DriveHDIcon
                                                        : QStyle::SP_DirIcon;
    node->setIcon(0, QApplication::style()->standardIcon(picture));
    treesearch::noteAdded(node);
    return node;
}

void showNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (!tree || !node)
        return;
    // Without the blocker setCurrentItem() would emit currentItemChanged as if the user had moved.
    const QSignalBlocker quiet(tree);
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
}

} // namespace forms
