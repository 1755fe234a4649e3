/*
 * Paints a row header section as a coloured tile with the outputs in bold and the channel name
 * after them. All content is fetched from the model by role on each paint, so the header stores
 * nothing. The name's position depends on the drawn width of the outputs, which therefore have to
 * be painted first.
 */
#include "zuv/zlinecon/routingtableheaderviewinput.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/zlinecon/routingroles.h"

#include <QPainter>

#include <algorithm>

namespace ZlineCon {

namespace {

// Halves the saturation and moves the lightness halfway towards 51, so light colours darken and
// very dark ones lighten: 151 becomes 101, 0 becomes 25. A grey has hue -1, which fromHsl()
// accepts.
QColor dimmedRoutingColour(const QColor &c)
{
    return QColor::fromHsl(c.hslHue(), int(c.hslSaturation() * 0.5), int((c.lightness() + 51) * 0.5), 255);
}

} // namespace

RoutingTableHeaderViewInput::RoutingTableHeaderViewInput(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
}

RoutingTableHeaderViewInput::~RoutingTableHeaderViewInput() = default;

void RoutingTableHeaderViewInput::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return;
    const QColor colour = m->headerData(logicalIndex, orientation(), Qt::BackgroundRole).value<QColor>();
    const QString name = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QString outputs = m->headerData(logicalIndex, orientation(), OutputsTextRole).toString();
    const bool dimmed = m->headerData(logicalIndex, orientation(), DimmedRole).toBool();
    // Two pixels off the top and bottom leave a gap of four between neighbouring tiles.
    const QRect header = rect.adjusted(0, 2, 0, -2);

    painter->save();
    painter->setBrush(dimmed ? dimmedRoutingColour(colour) : colour);
    painter->setPen(Qt::NoPen);
    // Rounded, then squared again right of the first 2 pixels: only the left corners stay round.
    painter->drawRoundedRect(header, 2, 2);
    painter->drawRect(header.adjusted(2, 0, 0, 0));

    QColor ink = Tebik::GlobalStyleParams::instance()->contrastColour(colour);
    if (dimmed)
        ink = dimmedRoutingColour(ink);
    painter->setPen(ink);
    QFont font;
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    QRect bounds;
    painter->drawText(header.adjusted(7, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, outputs, &bounds);
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    // The name starts at least 17 pixels after the outputs' start, so names line up while the
    // outputs are short: outputs 12 wide put it at 7 + 17 = 24, outputs 30 wide at 7 + 32 = 39.
    painter->drawText(header.adjusted(7 + std::max(bounds.width() + 2, 17), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
    painter->restore();
}

} // namespace ZlineCon
