// Fixture of the table explorer: the reference-table fixture with the shipped tree definition in
// the system tables and a small set of reference rows; the explorer opens by name, as the tables
// mode opens it, and its nodes are clicked with the mouse.
#pragma once

#include "RefFixture.h"

#include "reference/frmtblview.h"

#include <QTreeWidget>

namespace rtest {

class ExplorerTest : public RefTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reference rows of every table the tree shows.
    void seed();
    reference::FrmTblview* openExplorer(const QString& tree = QStringLiteral("ALLE"));
    QTreeWidgetItem* node(const QString& key);
    QString label(const QString& key);
    QString parentKey(const QString& key);
    // A mouse click on the node (the tree shows it first).
    void click(const QString& key);
    // The key of the tree's selected node.
    QString selectedKey();
    QWidget* form(const QString& name);
    void expectSaveQuestion(ui::Answer a);

    reference::FrmTblview* explorer = nullptr;
};

} // namespace rtest
