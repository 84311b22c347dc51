// The account viewer `frm_finanzen` ("Kontenanzeige: …"): the chart of accounts as a tree of the
// money, income and expense accounts, a search over the tree, and for the chosen account its
// entries of the booking year in a read-only grid with their sum. Changes nothing.
//
// A money account shows every movement on it (`buchtyp` 0, signed); an income or expense account
// shows its counter entries (`buchtyp` > 0 of its kind, positive) with their tax columns. Where
// old data holds two accounts of one kind and number, each gets a node (the second key carries a
// suffix after the "_") and both show the same entries.
#pragma once

#include "engine/Money.h"
#include "forms/controls.h"
#include "forms/edit_base.h"

#include <memory>

class QLineEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace dues {

class JournalModel;

class FrmFinanzen : public forms::EditBase, public forms::TreeNodeClick {
    Q_OBJECT
public:
    static QWidget* create(engine::Database& db);
    ~FrmFinanzen() override;

    int buchjahr() const { return buchjahr_; }
    engine::Money summe() const { return summe_; }

    bool checkdata() override { return true; }

    // Builds the tree: the three groups, then one node per account by kind and number.
    void m_fill_tree();
    // A group node changes nothing; an account node shows the account's entries.
    void NodeClick(QTreeWidgetItem* node) override;
    // Shows the entries of `filter` and their sum.
    void m_set_standardfilter(const engine::Filter& filter);
    // Shows or hides the tax columns.
    void m_show_column(bool show);
    void cmdClose();

protected:
    void showEvent(QShowEvent* e) override;

private:
    FrmFinanzen(engine::Database& db, int buchjahr);
    engine::Cursor* buchung() const;

    int buchjahr_ = 0;
    engine::Money summe_;
    QTreeWidget* oTree_ = nullptr;
    forms::treesearch* treesearch_ = nullptr;
    QTableView* grdBuchung_ = nullptr;
    std::unique_ptr<JournalModel> model_;
    QLineEdit* txtSumme_ = nullptr;
};

} // namespace dues
