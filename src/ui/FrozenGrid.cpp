#include "ui/FrozenGrid.h"

#include "ui/GridCellDelegate.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ui {

// The row numbers left of the grid. Its width follows the number of digits of the last row, so
// it is known without measuring the texts of the first and last hundred rows, which the standard
// header does on every change of the row count. It asks for the frozen columns' width besides, so
// that the table leaves room for them left of its cells; the grid then narrows it to its numbers.
class FrozenGrid::RowNumbers : public QHeaderView {
public:
    explicit RowNumbers(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    void setReserve(int width) { reserve_ = width; }
    QSize sizeHint() const override {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        const int digits = int(QString::number(std::max(rows, 1)).size());
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return {fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 4 * margin + reserve_,
                defaultSectionSize()};
    }

private:
    int reserve_ = 0;
};

namespace {

// The column headers of a grid that selects one whole row: every column meets the selected row,
// so the headers' highlight changes when a row comes to be selected or none is, never when the
// selection goes from one row to another; such a move does not draw the headers again.
class ColumnHeaders : public QHeaderView {
public:
    explicit ColumnHeaders(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        if (selected.isEmpty() || deselected.isEmpty())
            QHeaderView::selectionChanged(selected, deselected);
    }
};

// A scroll bar that is drawn again only when its slider moves by a pixel or its ends become
// reachable or not: over a long list a move by one row mostly leaves it as it is.
class SteadyScrollBar : public QScrollBar {
public:
    SteadyScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {}

protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderValueChange && !isSliderDown() && shown_ == looks())
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override {
        shown_ = looks();
        QScrollBar::paintEvent(e);
    }

private:
    struct Looks {
        QRect slider;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Looks&) const = default;
    };
    Looks looks() const {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    Looks shown_;
};

} // namespace

FrozenGrid::FrozenGrid(QWidget* parent)
    : QTableView(parent), rows_(new RowNumbers(this)), frozen_(new QTableView(this)) {
    setVerticalHeader(rows_);
    setHorizontalHeader(new ColumnHeaders(this));
    frozen_->setHorizontalHeader(new ColumnHeaders(frozen_));
    auto* down = new SteadyScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(down);
    // The table's own links to its first scroll bar, made again for this one.
    connect(down, &QScrollBar::actionTriggered, this, &FrozenGrid::verticalScrollbarAction);
    connect(down, &QScrollBar::valueChanged, this, &FrozenGrid::verticalScrollbarValueChanged);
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
    // The grid's own cells of the frozen columns lie left of its scrolled part: never painted.
    setItemDelegate(new GridCellDelegate(this));
    frozen_->setItemDelegate(itemDelegate());
    for (int c = 0; c < kFrozenColumns; ++c)
        setItemDelegateForColumn(c, new HiddenCellDelegate(this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    // A frozen column keeps one width in both views, whichever header it is dragged in.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCount()) {
            frozen_->setColumnWidth(section, size);
            updateGeometries();
        }
    });
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < frozenCount())
                    setColumnWidth(section, size);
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
    updateGeometries();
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

int FrozenGrid::frozenWidth() const {
    int width = 0;
    for (int c = 0; c < frozenCount(); ++c)
        width += columnWidth(c);
    return width;
}

void FrozenGrid::updateGeometries() {
    // The frozen view must not lie over the scrolled cells: Qt moves the drawn pixels of a scrolled
    // widget only where no other widget covers it, and else draws it anew, so a move by one row
    // would draw every row in sight. The table leaves room for it with the row numbers' band,
    // which then keeps only the numbers' width.
    const int width = frozenWidth();
    rows_->setReserve(width);
    QTableView::updateGeometries();
    const int band =
        std::min(std::max(rows_->minimumWidth(), rows_->sizeHint().width()), rows_->maximumWidth());
    const QRect numbers = rows_->geometry();
    rows_->setGeometry(numbers.x(), numbers.y(), std::max(0, band - width), numbers.height());
    // The scrolled part begins with the first column after the frozen ones.
    QScrollBar* across = horizontalScrollBar();
    across->setRange(width, std::max(width, across->maximum()));
    if (placing_) // placing the frozen view lays the table out again
        return;
    placing_ = true;
    const QRect header = horizontalHeader()->geometry();
    const QRect cells = viewport()->geometry();
    const int top = header.isValid() ? header.y() : cells.y();
    frozen_->setGeometry(cells.x() - width, top, width, cells.bottom() + 1 - top);
    placing_ = false;
}

void FrozenGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.column() >= frozenCount())
        QTableView::scrollTo(index, hint);
}

} // namespace ui
