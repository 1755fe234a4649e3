/*
 * Supplies the symmetric side placement, the row density and the corner and side drags for the
 * shared trapezoid code. placeSides() puts half of each width on either side of the axis, and
 * reshape() relies on that symmetry when it turns a dragged point into widths and a reference
 * point.
 */
#include "tebil/scenario/audience/listenerareatrapezium.h"

#include <QPainter>

#include <cmath>

namespace Tebil {

ListenerAreaTrapezium::ListenerAreaTrapezium(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaTrapezoid(model, record)
{
    repaintShapeIcon(colour());
}

void ListenerAreaTrapezium::placeSides(Shape &s)
{
    s.a1 = s.b1 = s.frontWidth / 2;
    s.a2 = s.b2 = s.backWidth / 2;
}

long ListenerAreaTrapezium::rowPointCount(double width, double resolution) const
{
    return long(std::ceil(width * resolution));
}

void ListenerAreaTrapezium::reshape(Shape &s, int index, const QPointF &t)
{
    const QPointF fl = s.frontLeft();
    const QPointF fr = s.frontRight();
    const QPointF bl = s.backLeft();
    const QPointF br = s.backRight();
    // Taken before the switch because backCentre() depends on p0 and length, which the front
    // corner cases change while the back edge has to stay.
    const QPointF bc = s.backCentre();
    switch (index) {
    case 2:
        s.frontWidth = -2 * dot(t - s.p0, s.n);
        s.length = dot(bc - t, s.d);
        s.p0 = bc - s.length * s.d;
        break;
    case 3:
        s.length = dot(t - s.p0, s.d);
        s.backWidth = -2 * dot(t - s.p0, s.n);
        break;
    case 4:
        s.length = dot(t - s.p0, s.d);
        s.backWidth = 2 * dot(t - s.p0, s.n);
        break;
    // Measured across the axis with widths 10 and 6, fl is at 5, bl at 3 and the handle at -4. A
    // drag to -6 gives 7.5 + 6 - 1.5 = 12 and 4.5 + 6 - 2.5 = 8, and p0 moves by half the drag, to
    // -1.
    case 6:
        // The left side stays: W1 - W2 keeps its value.
        s.frontWidth = dot(1.5 * fl - t - 0.5 * bl, s.n);
        s.backWidth = dot(1.5 * bl - t - 0.5 * fl, s.n);
        s.p0 = fl - s.frontWidth / 2 * s.n;
        break;
    case 8:
        s.frontWidth = dot(t - 1.5 * fr + 0.5 * br, s.n);
        s.backWidth = dot(t - 1.5 * br + 0.5 * fr, s.n);
        s.p0 = fr + s.frontWidth / 2 * s.n;
        break;
    default:
        s.frontWidth = 2 * dot(t - s.p0, s.n);
        s.length = dot(bc - t, s.d);
        s.p0 = bc - s.length * s.d;
        break;
    }
}

QSize ListenerAreaTrapezium::shapeIconSize() const
{
    return QSize(32, 20);
}

void ListenerAreaTrapezium::drawShapeIcon(QPainter &painter) const
{
    painter.drawPolygon(QPolygonF({{6, 1}, {26, 1}, {31, 18}, {1, 18}, {6, 1}}));
}

} // namespace Tebil
