#pragma once

#include "tebik/dsp/geometry/point3d.h"

#include <QLineF>
#include <QPointF>
#include <QVector3D>

namespace Tebik {

/*!
 * The projection of space onto a view plane spanned by two axis vectors u
 * and v: a point p lands at (u·p, v·p). Computed in single precision, as the
 * views draw it. The axes are neither normalised nor checked for
 * orthogonality, so a scaled or sheared view is a plain projection too.
 */
class PlaneProjection
{
public:
    PlaneProjection() = default;
    PlaneProjection(const QVector3D &u, const QVector3D &v)
        : u(u)
        , v(v)
    {
    }

    QPointF project(const QVector3D &point) const;
    //! The line between the projections of both points, each taken in single precision.
    QLineF project(const Point3d &from, const Point3d &to) const;

    QVector3D u;
    QVector3D v;
};

} // namespace Tebik
