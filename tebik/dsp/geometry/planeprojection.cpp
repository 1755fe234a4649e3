/*
 * Projects points and lines onto a view plane by two dot products, narrowing double coordinates to
 * float first.
 */
#include "tebik/dsp/geometry/planeprojection.h"

namespace Tebik {

namespace {

QVector3D singlePrecision(const Point3d &point)
{
    return QVector3D(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
}

} // namespace

QPointF PlaneProjection::project(const QVector3D &point) const
{
    // With u = (1, 0, 0) and v = (0, 0, 1), the point (3, 4, 5) lands at (3, 5).
    return QPointF(QVector3D::dotProduct(u, point), QVector3D::dotProduct(v, point));
}

QLineF PlaneProjection::project(const Point3d &from, const Point3d &to) const
{
    return QLineF(project(singlePrecision(from)), project(singlePrecision(to)));
}

} // namespace Tebik
