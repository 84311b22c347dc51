// `frmtblview` "Tabellen-Explorer": the reference tables of the open area as one tree (groups,
// tables, their rows, and rows nested under a master row), built once when it opens from the
// tree definition `tblview`. A click on a node opens the table's detail form beside the tree, or
// points the open one at the clicked row. Opening it switches the main window into the tables
// mode. Its tables stay open in the area's shared session, where the detail forms and the
// reference-table printing use them.
#pragma once

#include "forms/controls.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class DataSession;
}

namespace reference {

// What a node key routes to: its kind (first letter), the table code and the row key.
struct NodeRoute {
    QChar kind;
    QString code;
    QString value;
};

class FrmTblview : public QWidget, public forms::TreeNodeClick {
    Q_OBJECT
public:
    // `tree`: "ALLE" (everything), "ADR", "EH" or "FKT".
    explicit FrmTblview(const QString& tree, QWidget* parent = nullptr);

    QTreeWidget* oTree = nullptr;
    forms::treesearch* cmdOpenSearch = nullptr;
    QPushButton* cmdClose = nullptr;

    static NodeRoute routeOf(const QString& key);

    void NodeClick(QTreeWidgetItem* node) override;
    // Opens the detail form `form`, or asks the open one to show the row (key field, value and
    // type "N"/"C" of `table`; no key field: the table as it stands).
    bool _open_detail_form(const QString& form, const QString& nodeKey, const QString& watched,
                           const QString& keyField = {}, const QString& keyValue = {},
                           const QString& keyType = {}, const QString& table = {});
    // The close button: refused while a detail form named in tblview is open.
    bool closeRequest();

    QTreeWidgetItem* node(const QString& key) const;

    // Places a detail form in the middle of the room right of the open explorer.
    static void placeBeside(QWidget* form);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    engine::DataSession& session() const;
    void openTables();
    void buildTree();
    QTreeWidgetItem* newNode(const QString& key, const QString& text, int image);
    QString openDetailFormName() const;

    QString tree_;
    QHash<QString, QTreeWidgetItem*> nodes_; // the nodes the build added, by key
    QHash<QString, QString> formulars_;      // table -> detail form named in tblview
    bool closing_ = false;
    bool placed_ = false;
};

} // namespace reference
