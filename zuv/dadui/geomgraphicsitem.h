#pragma once

#include "tebik/dsp/geometry/planeprojection.h"

#include <QImage>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <qwt_plot_item.h>

#include <memory>

namespace Tebil {
class GeomJsonRenderer;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * The wireframe of a cabinet or frame, drawn to scale: each 3D edge of the
 * component's geometry projected onto a view plane, then placed by the item
 * transform. Seen from the side unless told otherwise.
 */
class GeomGraphicsItem : public QwtPlotItem
{
public:
    //! What the local bounds add on every side, in metres.
    static constexpr double BoundsMargin = 0.02;

    GeomGraphicsItem(std::shared_ptr<const Tebil::GeomJsonRenderer> geometry, const QwtText &title);

    void setProjection(const Tebik::PlaneProjection &projection);
    const Tebik::PlaneProjection &projection() const { return mProjection; }
    void setTransform(const QTransform &transform);
    const QTransform &transform() const { return mTransform; }
    void setPen(const QPen &pen);
    const QPen &pen() const { return mPen; }
    const std::shared_ptr<const Tebil::GeomJsonRenderer> &geometry() const { return mGeometry; }

    //! The projected edges' bounds with the margin, before the item transform.
    QRectF localBounds() const { return mLocalBounds; }
    QRectF boundingRect() const override;
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;
    //! Paints the convex hull of the projected edges with the brush, no outline: what lies under the part.
    void fill(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QBrush &brush) const;

    //! Whether the last draw came from the kept picture (for tests).
    bool lastDrawWasKept() const { return mLastDrawWasKept; }

private:
    void updateBounds();
    bool drawKept(QPainter *painter, const QTransform &toPixels) const;

    std::shared_ptr<const Tebil::GeomJsonRenderer> mGeometry;
    Tebik::PlaneProjection mProjection;
    QTransform mTransform;
    QPen mPen{Qt::white};
    QRectF mLocalBounds;

    // A plan view replots for every level of its maps while the wireframes
    // stand still: each one keeps its antialiased picture, in device pixels,
    // for as long as neither it nor the scales change.
    mutable QImage mKept;
    mutable QTransform mKeptFor;
    mutable QPoint mKeptOrigin;
    mutable bool mLastDrawWasKept = false;
};

} // namespace Dad
} // namespace Zuv
