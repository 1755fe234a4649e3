#pragma once

#include "tebik/dsp/planeprojection.h"

#include <QLineF>
#include <QPointF>
#include <QVector3D>

#include <qwt_plot.h>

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

} // namespace Dad
} // namespace Zuv
