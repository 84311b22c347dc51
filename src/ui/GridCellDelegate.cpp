/*
 * Draws a grid cell in layers on the view's painter: the background, then one line of text, then
 * the focus frame. Cells for which the model gives a check state or a decoration go to the Qt
 * delegate whole. The palette group and the selected flag are settled first, since every layer
 * takes its colours from them. Only the text layer changes the painter's font, pen and clip, and
 * it does so between save and restore.
 */
#include "ui/GridCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace ui {

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The test is for a valid value, not a true one, so an unchecked box (0) goes to the style as
    // well.
    if (index.data(Qt::CheckStateRole).isValid() || index.data(Qt::DecorationRole).isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Disabled is tested first: a disabled cell in the active window still gets the Disabled
    // colours.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        // The model's brush wins over the alternate row colour. With neither, nothing is filled
        // and what the view has painted stays.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
        else if (option.features & QStyleOptionViewItem::Alternate)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::AlternateBase));
    }

    const QVariant value = index.data(Qt::DisplayRole);
    if (value.isValid() && !value.isNull()) {
        const QString text = displayText(value, option.locale);
        if (!text.isEmpty()) {
            painter->save();
            const QVariant font = index.data(Qt::FontRole);
            if (font.isValid())
                painter->setFont(qvariant_cast<QFont>(font));
            else
                painter->setFont(option.font);
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (selected)
                painter->setPen(option.palette.color(group, QPalette::HighlightedText));
            else if (foreground.canConvert<QBrush>())
                painter->setPen(qvariant_cast<QBrush>(foreground).color());
            else
                painter->setPen(option.palette.color(group, QPalette::Text));
            // The model's alignment replaces the default whole, so it must name its vertical part
            // too.
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            const int flags =
                (alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) |
                Qt::TextSingleLine;
            // With a style margin of 2 the text keeps 3 pixels free on both sides. The clip
            // intersects the view's own and never widens it.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
            painter->setClipRect(textRect, Qt::IntersectClip);
            painter->drawText(textRect, flags, text);
            painter->restore();
        }
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base part of the option (state, palette, direction), the part both
        // option types share.
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace ui
