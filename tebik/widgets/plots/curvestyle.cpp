#include "tebik/widgets/plots/curvestyle.h"

#include <QLinearGradient>

namespace Tebil {

namespace {

constexpr int netKind = 4;
constexpr int outputSide = 1;

int hueOf(const FullCurveId &id)
{
    return id.side == outputSide ? (37 + 60 * id.index) % 360 : 37;
}

} // namespace

QPen curvePen(const FullCurveId &id)
{
    QColor colour;
    qreal width = 1.0;
    if (id.kind == netKind) {
        const bool output = id.side == outputSide;
        colour = QColor::fromHsv(hueOf(id), output ? 245 : 5, output ? 210 : 250);
        width = 2.0;
    } else {
        colour = QColor::fromHsv(hueOf(id), 5, 220);
    }
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QBrush verticalGradientBrush(const QColor &top, const QColor &bottom, int halfHeight)
{
    QLinearGradient gradient(0, -halfHeight, 0, halfHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return QBrush(gradient);
}

} // namespace Tebil
