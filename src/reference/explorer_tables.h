// What the table explorer binds to the codes of its tree definition `tblview`: the tables it
// shows (code, table, how a row is keyed and labelled, where it hangs and in which order), the
// tables it opens, and the detail forms it may open. Names read from `tblview` are looked up here
// and nowhere else: a table or form this list does not know gives no node and opens nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace reference {

// Where a table's row nodes hang.
enum class Hang {
    TableNode,  // under the table's own node ("D" keys)
    UnderRow,   // under a row node of the master table ("U" keys)
    UnderCircle // a club under the node of its circle ("V" keys)
};

struct TreeTable {
    QString code;  // two characters, the first its group's
    QString table; // area table, lower case
    Hang hang = Hang::TableNode;
    QString masterCode;       // UnderRow / UnderCircle: the code of the master table
    bool carriesRows = false; // its rows hold nested rows (their own picture)
    // The SELECT that yields, per row in the tree's order: the row key, the master values (null
    // when the table hangs under its table node) and the label. Program text, never input.
    QString select;
};

// The tables of the tree in the order of their codes.
const std::vector<TreeTable>& treeTables();
const TreeTable* treeTableByName(const QString& table);
const TreeTable* treeTableByCode(const QString& code);
// The table nested under the rows of `masterCode` (UnderRow), or the clubs (UnderCircle).
const TreeTable* nestedTable(const QString& masterCode, Hang hang);

// A table the explorer opens in the shared session, with its buffering and order.
struct ExplorerTable {
    QString schema;
    QString table;
    bool buffered = true; // optimistic row buffering
    QString order;        // tag; empty: stored order
};
const std::vector<ExplorerTable>& explorerTables();

// A detail form the explorer may open: its table, the tables its save check watches and the
// key field and kind of the rows it shows.
struct DetailForm {
    QString name;
    QString table;
    QString watched; // "<a><b>"
    QString keyField;
    QString keyType; // "N" number, "C" text
};
const DetailForm* detailForm(const QString& name);
const std::vector<DetailForm>& detailForms();

} // namespace reference
