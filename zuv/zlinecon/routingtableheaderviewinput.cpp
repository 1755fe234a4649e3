#include "zuv/zlinecon/routingtableheaderviewinput.h"

#include <QPainter>

namespace ZlineCon {

RoutingTableHeaderViewInput::RoutingTableHeaderViewInput(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
}

RoutingTableHeaderViewInput::~RoutingTableHeaderViewInput() = default;

void RoutingTableHeaderViewInput::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m || !rect.isValid())
        return;
    const bool dimmed = m->headerData(logicalIndex, orientation(), Qt::UserRole + 3).toBool();
    QColor bar = m->headerData(logicalIndex, orientation(), Qt::BackgroundRole).value<QColor>();
    if (!bar.isValid())
        bar = palette().color(QPalette::Button);
    QColor ink = palette().color(QPalette::ButtonText);
    if (dimmed) {
        bar.setAlphaF(bar.alphaF() * 0.35);
        ink.setAlphaF(0.45);
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF barRect = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(bar);
    painter->drawRoundedRect(barRect, 4, 4);

    QRect textRect = rect.adjusted(6, 0, -4, 0);
    const QString outputs = m->headerData(logicalIndex, orientation(), Qt::UserRole + 2).toString();
    painter->setPen(ink);
    if (!outputs.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, outputs);
        textRect.setLeft(textRect.left() + QFontMetrics(bold).horizontalAdvance(outputs) + 6);
        painter->setFont(font());
    }
    const QString name = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      fontMetrics().elidedText(name, Qt::ElideRight, textRect.width()));
    painter->restore();
}

} // namespace ZlineCon
