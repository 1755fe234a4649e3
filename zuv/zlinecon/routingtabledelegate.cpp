/*
 * Draws a routing cell in the colours of the option's palette and toggles it on a mouse press. The
 * fill, the hover frame and the tick come from separate model roles, so each can appear without
 * the others. editorEvent() writes the inverted value to the model and draws nothing itself;
 * paint() reads the model afresh each time.
 */
#include "zuv/zlinecon/routingtabledelegate.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace ZlineCon {

RoutingTableDelegate::RoutingTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

RoutingTableDelegate::~RoutingTableDelegate() = default;

void RoutingTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    // Only the value 1 gets the highlight fill; any other state looks like an empty cell.
    const bool ticked = index.data(Qt::UserRole).toInt() == 1;
    const bool hovered = index.data(Qt::UserRole + 1).toInt() == 2;
    const QPalette &palette = option.palette;
    // The hover frame's 1.5 pen is centred on this edge and reaches 0.75 outwards, so the 1.5
    // inset keeps it within the cell.
    const QRectF cell = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor background = palette.color(QPalette::Base);
    if (ticked)
        background = palette.color(QPalette::Highlight);
    // Scales the palette colour's own alpha instead of replacing it, so a colour that is already
    // translucent gets fainter still.
    if (!enabled)
        background.setAlphaF(background.alphaF() * 0.4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(cell, 3, 3);
    if (hovered && enabled) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell, 3, 3);
    }
    if (index.data(Qt::DisplayRole).toBool()) {
        // A tick scaled to the cell, drawn in the highlighted text colour.
        const qreal s = std::min(cell.width(), cell.height()) * 0.5;
        const QPointF c = cell.center();
        QPainterPath tick;
        tick.moveTo(c + QPointF(-0.5 * s, 0.0));
        tick.lineTo(c + QPointF(-0.15 * s, 0.35 * s));
        tick.lineTo(c + QPointF(0.5 * s, -0.35 * s));
        QColor ink = palette.color(QPalette::HighlightedText);
        if (!enabled)
            ink.setAlphaF(0.5);
        // The pen follows the tick's size but never gets thinner than 1.5. A 40 by 24 cell leaves
        // 37 by 21 after the inset, so s is 10.5 and the pen 1.75 wide.
        painter->setPen(QPen(ink, std::max<qreal>(1.5, s / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
}

bool RoutingTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                       const QModelIndex &index)
{
    // Other events return false and stay with the view's normal handling.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    if (index.flags().testFlag(Qt::ItemIsEnabled))
        model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
    return true;
}

} // namespace ZlineCon
