#include "ui/FrozenGrid.h"

#include "ui/GridCellDelegate.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {

// The row numbers left of the grid. Its width follows the number of digits of the last row, so
// it is known without measuring the texts of the first and last hundred rows, which the standard
// header does on every change of the row count.
class RowNumbers : public QHeaderView {
public:
    explicit RowNumbers(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        const int digits = int(QString::number(std::max(rows, 1)).size());
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return {fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 4 * margin,
                defaultSectionSize()};
    }
};

} // namespace

FrozenGrid::FrozenGrid(QWidget* parent) : QTableView(parent), frozen_(new QTableView(this)) {
    setVerticalHeader(new RowNumbers(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
    frozen_->setFrameShape(QFrame::NoFrame);
    viewport()->stackUnder(frozen_);
    // The grid's own cells under the frozen part are covered by it: they are never painted.
    setItemDelegate(new GridCellDelegate(this));
    frozen_->setItemDelegate(itemDelegate());
    for (int c = 0; c < kFrozenColumns; ++c)
        setItemDelegateForColumn(c, new HiddenCellDelegate(this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCount()) {
            frozen_->setColumnWidth(section, size);
            placeFrozen();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
    // A click on a header of the frozen part is a click on the grid's header.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, horizontalHeader(),
            &QHeaderView::sectionClicked);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, horizontalHeader(),
            &QHeaderView::sectionDoubleClicked);
}

int FrozenGrid::frozenCount() const {
    return model_ ? std::min(kFrozenColumns, model_->columnCount()) : 0;
}

void FrozenGrid::setCursorModel(CursorModel* model) {
    model_ = model;
    setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setEditTriggers(editTriggers());
    fitFrozenColumns();
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitFrozenColumns();
        showCursorState();
    });
    connect(model, &QAbstractItemModel::headerDataChanged, this, &FrozenGrid::fitFrozenColumns);
    connect(model, &CursorModel::currentRowChanged, this, [this](int) { selectCursorRow(); });
    showCursorState();
    frozen_->show();
}

void FrozenGrid::fitFrozenColumns() {
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= frozenCount());
        if (c < frozenCount())
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    placeFrozen();
}

void FrozenGrid::setColumnDelegate(int column, QAbstractItemDelegate* delegate) {
    if (column >= kFrozenColumns)
        setItemDelegateForColumn(column, delegate);
    frozen_->setItemDelegateForColumn(column, delegate);
}

void FrozenGrid::showCursorState() {
    if (!model_ || !model_->cursor())
        return;
    engine::Cursor* c = model_->cursor();
    for (int r = 0; r < model_->rowCount(); ++r) {
        const bool hidden = c->isDeletedAt(r);
        if (hidden != isRowHidden(r)) {
            setRowHidden(r, hidden);
            frozen_->setRowHidden(r, hidden);
        }
    }
    selectCursorRow();
}

void FrozenGrid::selectCursorRow() {
    if (!model_ || !selectionModel())
        return;
    const int row = model_->currentRow();
    if (row >= 0) {
        if (selectionModel()->currentIndex().row() != row) {
            const int column = std::max(0, selectionModel()->currentIndex().column());
            following_ = true;
            selectionModel()->setCurrentIndex(
                model_->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            following_ = false;
        }
    } else {
        selectionModel()->clearSelection();
    }
}

void FrozenGrid::placeFrozen() {
    int width = 0;
    for (int c = 0; c < frozenCount(); ++c)
        width += columnWidth(c);
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
}

void FrozenGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    placeFrozen();
}

QModelIndex FrozenGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Keep a cell moved to by keyboard out from under the frozen columns.
    if (action == MoveLeft && current.column() >= frozenCount() &&
        visualRect(current).topLeft().x() < frozen_->width()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozen_->width();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void FrozenGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.column() >= frozenCount())
        QTableView::scrollTo(index, hint);
}

} // namespace ui
