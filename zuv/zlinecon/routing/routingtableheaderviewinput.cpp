#include "zuv/zlinecon/routing/routingtableheaderviewinput.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/zlinecon/routingroles.h"

#include <QPainter>

#include <algorithm>

namespace ZlineCon {

namespace {

QColor dimmedRoutingColour(const QColor &c)
{
    return QColor::fromHsl(c.hslHue(), int(c.hslSaturation() * 0.5), int((c.lightness() + 51) * 0.5), 255);
}

// The tile's text starts this far in; the name follows the outputs after at least nameOffset.
constexpr int textInset = 7;
constexpr int nameOffset = 17;

QFont boldOf(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

//! Where the name starts, for outputs of that drawn width.
int nameStart(int outputsWidth)
{
    return textInset + std::max(outputsWidth + 2, nameOffset);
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
    const QRect header = rect.adjusted(0, 2, 0, -2);

    painter->save();
    const QColor tile = dimmed ? dimmedRoutingColour(colour) : colour;
    painter->setBrush(tile);
    painter->setPen(Qt::NoPen);
    // Rounded, then squared again right of the first 2 pixels: only the left corners stay round.
    painter->drawRoundedRect(header, 2, 2);
    painter->drawRect(header.adjusted(2, 0, 0, 0));

    // The dimmed tile says the channel is not the one at hand; dimmed ink on it would no longer read.
    painter->setPen(Tebik::GlobalStyleParams::instance()->contrastColour(tile));
    // The header's own font, which a window's style sheet sizes, in which the section is measured too.
    painter->setFont(boldOf(font()));
    QRect bounds;
    painter->drawText(header.adjusted(textInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, outputs, &bounds);
    painter->setFont(font());
    painter->drawText(header.adjusted(nameStart(bounds.width()), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

QSize RoutingTableHeaderViewInput::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QAbstractItemModel *m = model();
    if (!m)
        return size;
    const QString name = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QString outputs = m->headerData(logicalIndex, orientation(), OutputsTextRole).toString();
    const int outputsWidth =
        QFontMetrics(boldOf(font())).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, outputs).width();
    const int width = nameStart(outputsWidth) + fontMetrics().horizontalAdvance(name) + textInset;
    size.setWidth(std::max(size.width(), width));
    return size;
}

} // namespace ZlineCon
