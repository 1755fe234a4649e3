/*
 * A listener area between two radii around a common centre, limited by two edge angles. Most
 * methods take a Shape snapshot from shape() and calculate on it; moveHandle() changes its
 * snapshot and stores the affected values, returning the changed keys. The handle order is shared:
 * an index passed to moveHandle() is a position in the list from handles(). Dragging and
 * adjustValue() apply the same limits to the radii.
 */
#include "tebil/scenario/audience/listenerareaannularsector.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

// For this shape the two position columns hold radii.
const QString kInner = QStringLiteral("geom.pos_x");
const QString kOuter = QStringLiteral("geom2.pos_x");
// The least difference between the radii; it keeps outer minus inner, a divisor in surfaceArea(),
// above zero.
const double kGap = 0.01;
const double kMaximumRadius = 5000.0;

} // namespace

ListenerAreaAnnularSector::ListenerAreaAnnularSector(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaCircular(model, record)
{
    dependencies.insert(kOuter, {QStringLiteral("calc.l_total")});
    // Called here and not left to the base constructor, during which virtual calls would not yet
    // reach this class's icon functions.
    repaintShapeIcon(colour());
}

QString ListenerAreaAnnularSector::outerRadiusKey() const
{
    return kOuter;
}

double ListenerAreaAnnularSector::innerRadius()
{
    return value(kInner).toDouble();
}

double ListenerAreaAnnularSector::surfaceArea()
{
    // The flat annular sector whose radii are the slope lengths from the cone's apex.
    const Shape s = shape();
    // These are heights below or above the apex: inner 5, outer 10 and rise 2 give 4 and 2, which
    // differ by the rise. Squared and added to the squared radius, they give the squared slope
    // length.
    const double outerSlope = s.rise * s.outer / (s.outer - s.inner);
    const double innerSlope = s.rise * s.inner / (s.outer - s.inner);
    return M_PI * s.opening / 360.0
        * ((outerSlope * outerSlope + s.outer * s.outer) - (innerSlope * innerSlope + s.inner * s.inner));
}

QList<QPointF> ListenerAreaAnnularSector::handles()
{
    const Shape s = shape();
    const double middle = (s.inner + s.outer) / 2;
    const QPointF outerMiddle = s.at(s.outer, s.phi);
    // The outer middle appears twice on purpose: index 0 aims the area, index 6 changes the outer
    // radius.
    return {outerMiddle,
            s.at(s.outer, s.plusEdge()),
            s.at(s.outer, s.minusEdge()),
            s.at(s.inner, s.plusEdge()),
            s.at(s.inner, s.minusEdge()),
            s.at(s.inner, s.phi),
            outerMiddle,
            s.at(middle, s.plusEdge()),
            s.at(middle, s.minusEdge())};
}

QPainterPath ListenerAreaAnnularSector::painterPath()
{
    // Qt's arcs turn clockwise in plan coordinates: a scenario angle is negated.
    const Shape s = shape();
    const auto square = [&s](double radius) {
        return QRectF(s.p0 - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    };
    QPainterPath path;
    path.arcMoveTo(square(s.inner), -s.plusEdge());
    // arcTo() draws the straight edge to the arc's start itself. With edges at 30 and -30 and an
    // opening of 60, the outer arc runs from -30 to 30 and the inner one back from 30 to -30,
    // which closes the outline.
    path.arcTo(square(s.outer), -s.plusEdge(), s.opening);
    path.arcTo(square(s.inner), -s.minusEdge(), -s.opening);
    return path;
}

QSet<QString> ListenerAreaAnnularSector::moveHandle(int index, const QPointF &t)
{
    if (index == 0)
        return aimAt(t);
    Shape s = shape();
    enum { NoRadius, Inner, Outer } radius = NoRadius;
    switch (index) {
    case 2:
        moveMinusEdge(s, t);
        radius = Outer;
        break;
    case 3:
        movePlusEdge(s, t);
        radius = Inner;
        break;
    case 4:
        moveMinusEdge(s, t);
        radius = Inner;
        break;
    case 5:
        radius = Inner;
        break;
    case 6:
        radius = Outer;
        break;
    case 7:
        movePlusEdge(s, t);
        break;
    case 8:
        moveMinusEdge(s, t);
        break;
    // Handle 1, the outer corner on the plus edge.
    default:
        movePlusEdge(s, t);
        radius = Outer;
        break;
    }
    QSet<QString> changed;
    if (radius != NoRadius) {
        const double distance = QLineF(s.p0, t).length();
        if (radius == Inner) {
            s.inner = distance;
        } else {
            s.outer = std::min(distance, kMaximumRadius);
            // Written as a negation so that a NaN distance also ends at the lower limit.
            if (!(s.outer > s.inner + kGap))
                s.outer = s.inner + kGap;
        }
        // The dragged radius gives way, not the other one. With radii 4 and 10, pulling the inner
        // to 12 stores 9.99 and pulling the outer to 3 stores 4.01.
        s.inner = std::max(std::min(s.inner, s.outer - kGap), 0.0);
        s.outer = std::max(std::min(s.outer, kMaximumRadius), s.inner + kGap);
        changed += updateValue(radius == Inner ? kInner : kOuter, radius == Inner ? s.inner : s.outer);
    }
    // Handles 5 and 6 change a radius alone, so the edges stay untouched.
    if (index != 5 && index != 6)
        changed += storeEdges(s);
    return changed;
}

void ListenerAreaAnnularSector::adjustValue(const QString &column, QVariant &newValue)
{
    // Upper limit first, then the lower one for values not above it: a NaN becomes the lower limit.
    if (column == kOuter) {
        const double lowest = innerRadius() + kGap;
        // The argument order matters: std::min returns its first argument when a comparison with
        // NaN fails, so the NaN gets through to the test below.
        const double radius = std::min(newValue.toDouble(), kMaximumRadius);
        newValue = radius > lowest ? radius : lowest;
    } else if (column == kInner) {
        // The limit comes from the stored outer radius. To go from radii 1 and 2 to 5 and 8, the
        // outer one has to be set first, or the inner one is cut to 1.99.
        double highest = value(kOuter).toDouble() - kGap;
        if (!(highest > 0.0))
            highest = 0.0;
        const double radius = std::min(newValue.toDouble(), highest);
        newValue = radius > 0.0 ? radius : 0.0;
    } else {
        ListenerAreaCircular::adjustValue(column, newValue);
    }
}

QSize ListenerAreaAnnularSector::shapeIconSize() const
{
    return QSize(32, 22);
}

void ListenerAreaAnnularSector::drawShapeIcon(QPainter &painter) const
{
    QPainterPath path;
    // Both circles are centred on (16, 32), with radii 31 and 16. Drawn from 60 to 120 degrees,
    // the sector is symmetric in the 32-pixel width and its lowest points, near y = 18, fit the
    // height of 22.
    path.arcMoveTo(QRectF(-15, 1, 62, 62), 120);
    path.arcTo(QRectF(0, 16, 32, 32), 120, -60);
    path.arcTo(QRectF(-15, 1, 62, 62), 60, 60);
    painter.drawPath(path);
}

} // namespace Tebil
