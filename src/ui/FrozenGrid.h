// A grid over a cursor whose first two columns stay in place while it scrolls sideways: a second
// view over the same model and selection shows them between the row numbers and the scrolled
// cells, which begin with the third column. Rows marked deleted are hidden, and the cursor's
// current row is the grid's selected row.
#pragma once

#include "ui/CursorModel.h"

#include <QTableView>

namespace ui {

class FrozenGrid : public QTableView {
    Q_OBJECT
public:
    explicit FrozenGrid(QWidget* parent = nullptr);

    // Shows the model (owned elsewhere); the frozen part follows its columns.
    void setCursorModel(CursorModel* model);
    CursorModel* cursorModel() const { return model_; }
    // The view that holds the first two columns in place.
    QTableView* frozenView() const { return frozen_; }
    // A delegate for a column of both views.
    void setColumnDelegate(int column, QAbstractItemDelegate* delegate);
    // Hides the rows marked deleted and selects the cursor's current row.
    void showCursorState();
    // Selects the cursor's current row (the rest unchanged).
    void selectCursorRow();
    // True while the selection moves to follow the cursor: whoever moved the cursor has done what
    // follows a move, so a handler of the selection's change need not do it again.
    bool followingCursor() const { return following_; }

protected:
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    class RowNumbers;
    static constexpr int kFrozenColumns = 2;
    void fitFrozenColumns();
    int frozenCount() const;
    int frozenWidth() const;

    CursorModel* model_ = nullptr;
    RowNumbers* rows_;
    QTableView* frozen_;
    bool following_ = false;
    bool placing_ = false;
};

} // namespace ui
