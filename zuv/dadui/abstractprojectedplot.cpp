/*
 * Converts between world positions and the (d, z) coordinates of a vertical plane. Each conversion
 * asks the subclass for projectionLine() again, so a moved plane takes effect at once. That line
 * must be 1 m long, because its length is used as the unit of d.
 */
#include "zuv/dadui/abstractprojectedplot.h"

#include "tebil/db/persistence/abstractpersistentobject.h"

#include <QVector2D>

namespace Zuv {
namespace Dad {

AbstractProjectedPlot::AbstractProjectedPlot(QWidget *parent)
    : QwtPlot(parent)
{
}

Tebik::PlaneProjection AbstractProjectedPlot::planeProjection() const
{
    const QLineF line = projectionLine();
    return Tebik::PlaneProjection(QVector3D(float(line.dx()), float(line.dy()), 0.0f), QVector3D(0.0f, 0.0f, 1.0f));
}

QPointF AbstractProjectedPlot::toPlane(const QVector3D &point) const
{
    const QLineF line = projectionLine();
    // The dot product with a unit direction is the distance along it. For a line from (1, 0) to
    // (1, 1), the point (4, 5, 2) gives d = 5, and toWorld() turns (5, 2) into (1, 5, 2).
    const float d = (point.x() - float(line.x1())) * float(line.dx()) + (point.y() - float(line.y1())) * float(line.dy());
    return QPointF(d, point.z());
}

QVector3D AbstractProjectedPlot::toWorld(const QPointF &planePoint) const
{
    const QPointF plan = projectionLine().pointAt(planePoint.x());
    return QVector3D(float(plan.x()), float(plan.y()), float(planePoint.y()));
}

float AbstractProjectedPlot::distanceFromPlane(const QVector3D &point) const
{
    const QLineF line = projectionLine();
    const QVector2D origin(line.p1());
    const QVector2D direction(float(line.dx()), float(line.dy()));
    const QVector2D p(point.x(), point.y());
    // A line without length has no direction, so the distance to its origin is returned.
    if (direction.isNull())
        return (p - origin).length();
    const QVector2D foot = origin + QVector2D::dotProduct(p - origin, direction) * direction;
    return (p - foot).length();
}

void moveOntoPlane(Tebil::AbstractPersistentObject *object, const QVector3D &position,
                   const AbstractProjectedPlot *view, const QString &xKey, const QString &yKey)
{
    if (!object || !view)
        return;
    // Going to the plane and back drops the offset across it.
    const QVector3D onPlane = view->toWorld(view->toPlane(position));
    object->setValue(xKey, static_cast<double>(onPlane.x()));
    object->setValue(yKey, static_cast<double>(onPlane.y()));
}

} // namespace Dad
} // namespace Zuv
