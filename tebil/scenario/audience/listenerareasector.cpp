/*
 * Adds to the circular area code the radius column, the closed pie outline and the handles of a
 * sector that reaches its apex. Geometry comes from a fresh shape() on each call, and a drag goes
 * back as column values. The handle order is a shared rule: moveHandle() interprets an index by
 * the position handles() gives it.
 */
#include "tebil/scenario/audience/listenerareasector.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace Tebil {

namespace {

const QString kRadius = QStringLiteral("geom.pos_x");

} // namespace

ListenerAreaSector::ListenerAreaSector(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaCircular(model, record)
{
    repaintShapeIcon(colour());
}

QString ListenerAreaSector::outerRadiusKey() const
{
    return kRadius;
}

double ListenerAreaSector::surfaceArea()
{
    // The flat sector whose radius is the slope length from the apex.
    const Shape s = shape();
    return M_PI * (s.outer * s.outer + s.rise * s.rise) * s.opening / 360.0;
}

QList<QPointF> ListenerAreaSector::handles()
{
    const Shape s = shape();
    const QPointF middle = s.at(s.outer, s.phi);
    // Indices 0 and 3 share the arc middle: in moveHandle() the first aims the area at the point
    // and the second changes only the radius.
    return {middle, s.at(s.outer, s.plusEdge()), s.at(s.outer, s.minusEdge()), middle,
            s.at(s.outer / 2, s.plusEdge()), s.at(s.outer / 2, s.minusEdge())};
}

QPainterPath ListenerAreaSector::painterPath()
{
    // Qt's arcs turn clockwise in plan coordinates: a scenario angle is negated.
    const Shape s = shape();
    const QRectF square(s.p0 - QPointF(s.outer, s.outer), QSizeF(2 * s.outer, 2 * s.outer));
    QPainterPath path(s.p0);
    // arcTo() first joins the apex to the start of the arc. With edges at 30 and -30 degrees and
    // an opening of 60, it starts at -30 and sweeps to 30, the negated minus edge.
    path.arcTo(square, -s.plusEdge(), s.opening);
    path.closeSubpath();
    return path;
}

QSet<QString> ListenerAreaSector::moveHandle(int index, const QPointF &t)
{
    if (index == 0)
        return aimAt(t);
    Shape s = shape();
    bool radius = true;
    bool edges = true;
    switch (index) {
    case 1:
        movePlusEdge(s, t);
        break;
    case 2:
        moveMinusEdge(s, t);
        break;
    case 3:
        edges = false;
        break;
    case 4:
        movePlusEdge(s, t);
        // A half-way handle lies at half the radius, so taking its distance from the apex as the
        // new radius would halve the sector.
        radius = false;
        break;
    default:
        moveMinusEdge(s, t);
        radius = false;
        break;
    }
    QSet<QString> changed;
    if (radius)
        changed += updateValue(kRadius, clampedLength(QLineF(s.p0, t).length()));
    if (edges)
        changed += storeEdges(s);
    return changed;
}

void ListenerAreaSector::adjustValue(const QString &column, QVariant &value)
{
    if (column == kRadius)
        value = clampedLength(value.toDouble());
    else
        ListenerAreaCircular::adjustValue(column, value);
}

QSize ListenerAreaSector::shapeIconSize() const
{
    return QSize(32, 22);
}

void ListenerAreaSector::drawShapeIcon(QPainter &painter) const
{
    const int radius = 29;
    // Apex at (1, 11); angles in sixteenths of a degree.
    painter.drawPie(QRectF(1 - radius, 11 - radius, 2 * radius, 2 * radius), -20 * 16, 40 * 16);
}

} // namespace Tebil
