// The tree form set: the rows of the detail table as nodes of the tree `oTree`, with no grouping
// (_tree_group 1), below the rows of a grouping table (2), or below groups that stand below the
// rows of a top grouping table (3). Node keys: "M" + top group key + "_" (picture 5), "K" + group
// key + "_" (6), "S" + row key + "_" (7). A node whose key is taken or whose parent is missing is
// left out together with its would-be children.
#pragma once

#include "forms/formset_tbl.h"

namespace forms {

class treesearch;

class FormsetTblTree : public FormsetBase {
    Q_OBJECT
public:
    explicit FormsetTblTree(engine::Database& db, QObject* parent = nullptr);
    explicit FormsetTblTree(engine::DataSession& session, QObject* parent = nullptr);

    int _tree_group = 1;
    QString _tree_alias, _tree_key, _tree_value;    // grouping table, its key and label fields
    QString _tree_alias1, _tree_key1, _tree_value1; // top grouping table (level 3)

    QTreeWidget* oTree;
    treesearch* cmdOpenSearch;

    void Init() override;
    void _liste_refresh() override;
    // A click on a node: the save check, then a row node shows its row on the edit page.
    void NodeClick(QTreeWidgetItem* node);
    // Also shows the table explorer again when it is open.
    bool closeSet() override;

private:
    void buildTree();
    void addLevel(const QString& alias, const QString& keyField, const QString& labelField,
                  const QString& prefix, int image, const QString& parentField, const QString& parentPrefix,
                  const QString& extraField = {});
};

} // namespace forms
