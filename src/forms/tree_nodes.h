// Keyed nodes of the trees of the tree form set and the table explorer: each node carries its key
// ("S12_", "K3_") and the number of its picture in the image list (5 top group, 6 group, 7 row).
#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace forms {

inline constexpr int kNodeKeyRole = 0x0100;   // Qt::UserRole: the node's key
inline constexpr int kNodeImageRole = 0x0101; // Qt::UserRole + 1: the picture number

QString nodeKey(const QTreeWidgetItem* node);
int nodeImage(const QTreeWidgetItem* node);
// The node with this key (exact), nullptr when none.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key);
// Adds a node below `parent` (the root level when nullptr); nullptr when the key is taken.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text,
                         int image);
// Makes the node visible and current without raising the tree's click.
void showNode(QTreeWidget* tree, QTreeWidgetItem* node);

} // namespace forms
