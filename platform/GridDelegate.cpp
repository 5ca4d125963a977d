#include "GridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace {

bool plainText(const QStyleOptionViewItem &opt)
{
    if (opt.features
            & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)
        || opt.textElideMode == Qt::ElideNone)
        return false;
    // The focus frame goes over the text (one cell at most).
    if (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        return false;
    for (const QChar c : opt.text)
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

void GridDelegate::paint(QPainter *painter,
                         const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!plainText(opt)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // Without a check box or an icon the text has the whole cell, less the style's margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);

    // Laid out as the style lays out a cell's text. A text that fits on its line is placed the
    // same with or without wrapping, so it is not looked at for places to wrap.
    QTextOption to;
    to.setWrapMode(QTextOption::ManualWrap);
    to.setTextDirection(opt.direction);
    to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(to);
    // Keeps the glyphs shaped for the line to draw them.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(area.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    if (line.naturalTextWidth() > area.width()) {
        // Cut short or on several lines: the style's own way.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // Background and selection as the style's item draws them.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
    if (opt.text.isEmpty())
        return;
    QPalette::ColorGroup group
        = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect placed = QStyle::alignedRect(opt.direction,
                                             opt.displayAlignment & Qt::AlignVertical_Mask,
                                             QSize(area.width(), int(line.height())),
                                             area);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(
        group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(area.x(), placed.top()));
    painter->restore();
}
