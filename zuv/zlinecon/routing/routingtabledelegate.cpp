/*
 * Paints a routing cell from what the model reports and turns mouse presses into edits of that
 * model. paint() reads the assignment state, the hover level and the enabled flag, has
 * setRoutingTileColours() choose pen and brush from them, draws the tile and puts a check mark or
 * text on top. The delegate keeps no state of its own, so a press changes the look only through
 * the model's data.
 */
#include "zuv/zlinecon/routing/routingtabledelegate.h"

#include "tebil/zlinecon/routingroles.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace ZlineCon {

namespace {

// The tile colours are fixed: the routing tables look the same under every style sheet.
QColor routingGreen(int alpha = 255)
{
    QColor c(0x6b, 0xc1, 0x48);
    c.setAlpha(alpha);
    return c;
}
QColor routingConflict(int alpha = 255)
{
    QColor c(0xff, 0x99, 0x6d);
    c.setAlpha(alpha);
    return c;
}
const QColor routingOutline(0x58, 0xb0, 0x34);

// State 0 is a free cell, 1 a taken one, 2 a conflict; other values leave the painter's pen and
// brush as they are. Hover 1 shows only on free, enabled cells, as a dotted frame. Hover 2 also
// strengthens the fill of the others: a taken cell goes from alpha 100 to 140. A conflict looks
// the same whether enabled or not.
void setRoutingTileColours(QPainter *painter, int state, bool enabled, int hover)
{
    if (state == 0) {
        if (!enabled) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x33, 0x33, 0x33));
        } else if (hover == 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x22, 0x22, 0x22));
        } else if (hover == 1) {
            painter->setPen(QPen(routingGreen(), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(QColor(0x22, 0x22, 0x22));
        } else if (hover == 2) {
            painter->setPen(routingOutline);
            painter->setBrush(routingGreen(60));
        }
    } else if (state == 1) {
        if (!enabled) {
            painter->setPen(QColor(0x44, 0x44, 0x44));
            painter->setBrush(QColor(0x33, 0x33, 0x33));
        } else {
            painter->setPen(routingOutline);
            painter->setBrush(routingGreen(hover == 2 ? 140 : 100));
        }
    } else if (state == 2) {
        painter->setPen(routingConflict());
        painter->setBrush(routingConflict(hover == 2 ? 140 : 100));
    }
}

} // namespace

RoutingTableDelegate::RoutingTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

RoutingTableDelegate::~RoutingTableDelegate() = default;

void RoutingTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // A model without these roles yields invalid variants, which toInt() turns into 0: a free cell
    // that is not hovered.
    const int state = index.data(AssignmentStateRole).toInt();
    const int hover = index.data(HoverRole).toInt();
    const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
    // Qt draws a one pixel outline one pixel beyond a rectangle's right and bottom edges, hence 2
    // there and 1 at the left and top. In a cell covering pixels 0 to 29 the outline runs from 1
    // to 28, leaving one pixel free on both sides.
    const QRect tile = option.rect.adjusted(1, 1, -2, -2);

    painter->save();
    setRoutingTileColours(painter, state, enabled, hover);
    painter->drawRoundedRect(tile, 2, 2, Qt::AbsoluteSize);
    painter->restore();

    painter->save();
    const QVariant display = index.data(Qt::DisplayRole);
    // The variant's type decides, not its value: a bool gives a mark or nothing, a string gives
    // text, and other types leave the bare tile.
    if (display.userType() == QMetaType::Bool) {
        if (display.toBool()) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(enabled ? routingOutline : QColor(0x44, 0x44, 0x44), 2, Qt::SolidLine,
                                 Qt::SquareCap, Qt::BevelJoin));
            const QPoint c = tile.center();
            // The points are weighted means of the tile's centre and edges, so the mark grows with
            // the cell. For a tile from 0 to 20 both ways, centre 10, they are (8, 11), (10, 13)
            // and (13, 7).
            const QPoint p1(int(std::lround(0.8 * c.x() + 0.2 * tile.left())),
                            int(std::lround(0.9 * c.y() + 0.1 * tile.bottom())));
            const QPoint p2(c.x(), int(std::lround(0.7 * c.y() + 0.3 * tile.bottom())));
            const QPoint p3(int(std::lround(0.3 * tile.right()) + std::lround(0.7 * c.x())),
                            int(std::lround(0.3 * tile.top()) + std::lround(0.7 * c.y())));
            painter->drawLine(p1, p2);
            painter->drawLine(p2, p3);
        }
    } else if (display.userType() == QMetaType::QString) {
        painter->setPen(Qt::white);
        painter->drawText(tile, Qt::AlignCenter, display.toString());
    }
    painter->restore();
}

bool RoutingTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                       const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    // A press on a disabled cell changes nothing but is still reported as handled.
    if (index.flags().testFlag(Qt::ItemIsEnabled))
        model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
    return true;
}

} // namespace ZlineCon
