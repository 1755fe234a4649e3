/*
 * Turns the side, index and kind of a curve into pens and brushes. The index picks the hue of an
 * output while inputs share one; the side picks saturation and value, and the kind chooses among
 * the resulting colours, the width and the dash pattern. Nothing is stored, so equal ids give
 * equal styles.
 */
#include "tebik/widgets/plots/curvestyle.h"

#include <QLinearGradient>

namespace Tebil {

namespace {

bool isOutput(const FullCurveId &id)
{
    return id.side == FullCurveId::Output;
}

// Output 1 gets 97, and output 6 gets 397 - 360 = 37 again. The remainder of a negative number is
// negative in C++, so index -1 gives -23, and adding 360 makes it 337, a hue fromHsv accepts.
int hueOf(const FullCurveId &id)
{
    if (!isOutput(id))
        return 37;
    // Channels beyond the sixth wrap around the colour circle (negative ones too).
    return ((37 + 60 * id.index) % 360 + 360) % 360;
}

// Saturation and value of the two colour variants, by side.
struct Variant
{
    int saturation, value;
};

Variant variantA(const FullCurveId &id)
{
    return isOutput(id) ? Variant{135, 210} : Variant{5, 220};
}

Variant variantB(const FullCurveId &id)
{
    return isOutput(id) ? Variant{245, 210} : Variant{5, 250};
}

QPen makePen(const QColor &colour, qreal width, Qt::PenStyle style)
{
    return QPen(QBrush(colour), width, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QPen curvePen(const FullCurveId &id)
{
    const int h = hueOf(id);
    const Variant a = variantA(id);
    const Variant b = variantB(id);
    const QColor colourA = QColor::fromHsv(h, a.saturation, a.value);
    const QColor colourB = QColor::fromHsv(h, b.saturation, b.value);
    // For outputs both values are 210, so this equals colourA; for inputs both saturations are 5,
    // so it equals colourB.
    const QColor colourAB = QColor::fromHsv(h, a.saturation, b.value);
    switch (id.kind) {
    case FullCurveId::Measurement:
        return makePen(colourA, 2.0, Qt::DotLine);
    case FullCurveId::Iir:
        return makePen(colourA, 1.0, Qt::DashLine);
    case FullCurveId::Fir:
        return makePen(colourA, 1.0, Qt::DashDotLine);
    case FullCurveId::Net:
        return makePen(colourB, 2.0, Qt::SolidLine);
    case FullCurveId::NetFilter:
        return makePen(colourB, 1.0, Qt::SolidLine);
    case FullCurveId::NetFilterPlusAmp:
        return makePen(colourB, 2.0, Qt::DashLine);
    case FullCurveId::Sum:
        return makePen(colourA, 1.0, Qt::SolidLine);
    case FullCurveId::ExtraCurve:
        return makePen(QColor::fromHsv(217, 90, 200), 2.0, Qt::SolidLine);
    case FullCurveId::MasterEq:
        return makePen(colourA, 1.0, Qt::DashLine);
    case FullCurveId::RoomEq:
        return makePen(colourAB, 1.0, Qt::DashLine);
    case FullCurveId::Target:
        return makePen(colourAB, 2.0, Qt::DotLine);
    default:
        return makePen(colourA, 1.0, Qt::SolidLine);
    }
}

QBrush curveBrush(const FullCurveId &id)
{
    switch (id.kind) {
    case FullCurveId::Iir:
    case FullCurveId::Fir:
    case FullCurveId::NetFilter:
    case FullCurveId::NetFilterPlusAmp:
    case FullCurveId::MasterEq:
    case FullCurveId::RoomEq:
        // Alpha 40 of 255 lets the grid and other fills show through.
        return QBrush(QColor::fromHsv(hueOf(id), isOutput(id) ? 130 : 5, 200, 40));
    default:
        return QBrush();
    }
}

QPen outputNetCurvePen(int channel)
{
    return curvePen(FullCurveId{FullCurveId::Net, FullCurveId::Output, channel});
}

QPen firCoefficientPen(const FullCurveId &id)
{
    const bool output = isOutput(id);
    return makePen(QColor::fromHsv(hueOf(id), output ? 130 : 5, output ? 200 : 90), 1.0, Qt::SolidLine);
}

// The gradient is centred on y 0, so the painter's origin has to lie at the middle of the shape;
// beyond either end the end colour goes on.
QBrush verticalGradientBrush(const QColor &top, const QColor &bottom, int halfHeight)
{
    QLinearGradient gradient(0, -halfHeight, 0, halfHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return QBrush(gradient);
}

} // namespace Tebil
