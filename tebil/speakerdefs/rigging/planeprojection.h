#pragma once

#include <QPointF>
#include <QVector3D>

namespace Tebik {

/*!
 * Projection of 3D points onto a view plane spanned by two axis vectors:
 * a point p lands at (u·p, v·p). The axes are neither normalised nor checked
 * for orthogonality, so a scaled or sheared view is a plain projection too.
 */
class PlaneProjection
{
public:
    PlaneProjection(const QVector3D &u, const QVector3D &v) : mU(u), mV(v) {}

    QPointF project(const QVector3D &p) const
    {
        return QPointF(QVector3D::dotProduct(mU, p), QVector3D::dotProduct(mV, p));
    }

    const QVector3D &u() const { return mU; }
    const QVector3D &v() const { return mV; }

private:
    QVector3D mU;
    QVector3D mV;
};

} // namespace Tebik
