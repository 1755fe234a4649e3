/*
 * Supplies the side placement, handle geometry and orientation switch that the shared trapezoid
 * code leaves open, for an area with one straight side. The sign of one column decides which side
 * that is: orientation() reads it, and placeSides() and reshape() branch on it. The base class
 * fills a Shape and calls placeSides(); for a dragged corner or side it calls reshape() and then
 * writes the reference point, depth and widths. Both methods must follow the same axis rule, or a
 * corner meant to stay would jump on the next read.
 */
#include "tebil/scenario/audience/listenerarearighttrapezium.h"

#include <QPainter>

#include <cmath>

namespace Tebil {

namespace {

const QString kSign = QStringLiteral("geom2.pos_z");

} // namespace

ListenerAreaRightTrapezium::ListenerAreaRightTrapezium(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaTrapezoid(model, record)
{
    dependencies.insert(kSign, {QStringLiteral("calc.orientation")});
    repaintShapeIcon(colour());
}

int ListenerAreaRightTrapezium::orientation()
{
    // A missing row reads as 0: the straight side on the right.
    return value(kSign).toDouble() < 0.0 ? 0 : 1;
}

void ListenerAreaRightTrapezium::placeSides(Shape &s)
{
    // With widths 10 and 6, u is 4 and the slanted side lies 6 from the axis in front and 2 at the
    // back, 4 on average. A width below u makes its slanted distance negative: that corner then
    // lies across the axis.
    const double u = s.quarterWidths();
    const double straight = u;
    const double frontSlanted = s.frontWidth - u;
    const double backSlanted = s.backWidth - u;
    if (orientation() == 1) {
        s.a1 = frontSlanted;
        s.a2 = backSlanted;
        s.b1 = s.b2 = straight;
    } else {
        s.a1 = s.a2 = straight;
        s.b1 = frontSlanted;
        s.b2 = backSlanted;
    }
}

long ListenerAreaRightTrapezium::rowPointCount(double width, double resolution) const
{
    return std::lround(width * resolution);
}

void ListenerAreaRightTrapezium::reshape(Shape &s, int index, const QPointF &t)
{
    // The corner or side opposite the dragged one stays where it is.
    const Shape old = s;
    const QPointF fl = old.frontLeft();
    const QPointF fr = old.frontRight();
    const QPointF bl = old.backLeft();
    const QPointF br = old.backRight();
    const bool straightRight = orientation() == 1;
    // Captures s by reference, so it is to be called only after the new widths are set: p0 depends
    // on the new quarter, not the old one.
    const auto newQuarter = [&s] { return s.quarterWidths(); };
    switch (index) {
    case 2:
        s.length = dot(br - t, s.d);
        if (straightRight) {
            // The left corners keep their place across, and the straight right side through t
            // gives both widths. bl lies backWidth - u to the left of the axis, which yields p0.
            s.frontWidth = dot(fl - t, s.n);
            s.backWidth = dot(bl - t, s.n);
            s.p0 = bl - s.length * s.d - (s.backWidth - newQuarter()) * s.n;
        } else {
            s.frontWidth = dot(bl - t, s.n);
            s.p0 = bl - s.length * s.d - newQuarter() * s.n;
        }
        break;
    case 3:
        s.length = dot(t - old.p0, s.d);
        if (straightRight) {
            // The back-left corner of the old shape at the new depth.
            const QPointF movedBackLeft = old.p0 + s.length * s.d + old.a2 * s.n;
            s.frontWidth = dot(fl - t, s.n);
            s.backWidth = dot(movedBackLeft - t, s.n);
            s.p0 = fl - (s.frontWidth - newQuarter()) * s.n;
        } else {
            s.backWidth = dot(fl - t, s.n);
            s.p0 = fl - newQuarter() * s.n;
        }
        break;
    case 4:
        s.length = dot(t - old.p0, s.d);
        if (straightRight) {
            s.backWidth = dot(t - fr, s.n);
            s.p0 = fr + newQuarter() * s.n;
        } else {
            const QPointF movedBackRight = old.p0 + s.length * s.d - old.b2 * s.n;
            s.frontWidth = dot(t - fr, s.n);
            s.backWidth = dot(t - movedBackRight, s.n);
            s.p0 = fr + (s.frontWidth - newQuarter()) * s.n;
        }
        break;
    case 6:
        s.frontWidth = dot(fl - t, s.n);
        s.backWidth = dot(bl - t, s.n);
        s.p0 = fl - (s.frontWidth - newQuarter()) * s.n;
        break;
    case 8: {
        // With the straight side on the right, t marks the middle of the slanted side, so across
        // is the mean width and half of it the new u. From widths 10 and 6, a drag from 8 to 9
        // gives 11 and 7, with u at 4.5.
        const double across = dot(t - fr, s.n);
        const double halfDifference = (old.frontWidth - old.backWidth) / 2;
        s.frontWidth = across + halfDifference;
        s.backWidth = across - halfDifference;
        s.p0 = fr + across / 2 * s.n;
        break;
    }
    default:
        s.length = dot(bl - t, s.d);
        if (straightRight) {
            s.frontWidth = dot(t - br, s.n);
            s.p0 = br - s.length * s.d + newQuarter() * s.n;
        } else {
            s.frontWidth = dot(t - fr, s.n);
            s.backWidth = dot(t - br, s.n);
            s.p0 = br - s.length * s.d + (s.backWidth - newQuarter()) * s.n;
        }
        break;
    }
}

QVariant ListenerAreaRightTrapezium::calculatedValue(const QString &name)
{
    if (name == QLatin1String("orientation"))
        return orientation();
    return ListenerAreaTrapezoid::calculatedValue(name);
}

AbstractPersistentObject::WriteResult ListenerAreaRightTrapezium::writeCalculatedValue(const QString &name,
                                                                                      const QVariant &value)
{
    if (name == QLatin1String("l_total"))
        return ListenerAreaTrapezoid::writeCalculatedValue(name, value);
    WriteResult result;
    // Any nonzero value is stored as 0.0 and zero as -1.0, the two cases orientation() tells
    // apart.
    result.changedColumns = updateValue(kSign, value.toInt() != 0 ? 0.0 : -1.0);
    result.value = value;
    return result;
}

QSize ListenerAreaRightTrapezium::shapeIconSize() const
{
    return QSize(32, 20);
}

void ListenerAreaRightTrapezium::drawShapeIcon(QPainter &painter) const
{
    painter.drawPolygon(QPolygonF({{1, 1}, {21, 1}, {31, 18}, {1, 18}, {1, 1}}));
}

} // namespace Tebil
