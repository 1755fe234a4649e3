#include "zuv/dadui/geomgraphicsitem.h"

#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"

#include <QPainter>

#include <qwt_scale_map.h>

namespace Zuv {
namespace Dad {

GeomGraphicsItem::GeomGraphicsItem(std::shared_ptr<const Tebil::GeomJsonRenderer> geometry, const QwtText &title)
    : QwtPlotItem(title)
    , mGeometry(std::move(geometry))
    , mProjection(QVector3D(1, 0, 0), QVector3D(0, 0, 1))
{
    updateBounds();
}

void GeomGraphicsItem::setProjection(const Tebik::PlaneProjection &projection)
{
    mProjection = projection;
    updateBounds();
}

void GeomGraphicsItem::updateBounds()
{
    const QRectF edges = mGeometry ? mGeometry->boundingRect(mProjection) : QRectF();
    mLocalBounds = edges.adjusted(-BoundsMargin, -BoundsMargin, BoundsMargin, BoundsMargin);
}

QRectF GeomGraphicsItem::boundingRect() const
{
    return mTransform.mapRect(mLocalBounds);
}

void GeomGraphicsItem::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &) const
{
    if (!mGeometry)
        return;
    painter->setPen(mPen);
    painter->setRenderHint(QPainter::Antialiasing);
    const double x0 = xMap.transform(0.0);
    const double y0 = yMap.transform(0.0);
    const QTransform toPixels(xMap.transform(1.0) - x0, 0, 0, yMap.transform(1.0) - y0, x0, y0);
    mGeometry->draw(painter, mProjection, mTransform * toPixels);
}

} // namespace Dad
} // namespace Zuv
