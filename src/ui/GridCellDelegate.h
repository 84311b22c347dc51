// The cell painter of the program's grids. Plain text cells are drawn directly: background,
// one line of text clipped to the cell, the focus frame. The item-view style lays every cell's text
// out twice (once to measure, once to draw), which made a grid's first paint the slowest step of
// opening a list form. Cells with a check box or a picture keep the style's painting, and editors
// come from QStyledItemDelegate as before.
#pragma once

#include <QStyledItemDelegate>

namespace ui {

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Paints nothing: the columns of a grid that lie under its frozen part.
class HiddenCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

} // namespace ui
