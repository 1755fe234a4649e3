#pragma once

#include "tebik/dsp/geometry/planeprojection.h"

#include <QLineF>
#include <QPointF>
#include <QVector3D>

#include <qwt_plot.h>

class QString;

namespace Tebil {
class AbstractPersistentObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * A plot of a vertical plane through the plan: the x axis is the distance d
 * along the plane, the y axis the height z. Its items learn the plane only
 * from projectionLine() and convert with the operations here.
 */
class AbstractProjectedPlot : public QwtPlot
{
    Q_OBJECT

public:
    explicit AbstractProjectedPlot(QWidget *parent = nullptr);

    //! From the plane's origin in plan (metres) to the point 1 m along the plane.
    virtual QLineF projectionLine() const = 0;

    //! Axes: the plane's direction and up; single precision.
    Tebik::PlaneProjection planeProjection() const;
    //! (d, z) of the point; d is measured to the foot of its perpendicular.
    QPointF toPlane(const QVector3D &point) const;
    //! The point of plane coordinates (d, z).
    QVector3D toWorld(const QPointF &planePoint) const;
    //! The point's horizontal distance from the plane, in single precision.
    float distanceFromPlane(const QVector3D &point) const;
};

/*!
 * Writes the plan position of the foot of the perpendicular from the point
 * onto the view's plane into the object's two keys (single precision); the
 * height is left alone. Nothing without object or view.
 */
void moveOntoPlane(Tebil::AbstractPersistentObject *object, const QVector3D &position,
                   const AbstractProjectedPlot *view, const QString &xKey, const QString &yKey);

} // namespace Dad
} // namespace Zuv
