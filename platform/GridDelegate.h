#pragma once

#include <QStyledItemDelegate>

// Paints a grid cell as the style's item view does, laying its text out once. The style lays
// a cell's text out three or four times (to measure it, to see whether it must be cut short,
// to place it and to draw it), which was most of a search's redraw. A text that does not fit
// on its line, the cell with the focus frame and any cell with an icon or a check box go to the
// style as before.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
