/*
 * Draws a projected wireframe as a plot item, and can fill the convex hull of the same edges.
 * Geometry and projection give the local bounds, the item transform places them in the plot, and
 * the scale maps take them to pixels. draw() first tries a small cached picture through drawKept()
 * and otherwise strokes the edges. The setters drop that picture, because its key holds the
 * combined transform but neither the pen nor the projection.
 */
#include "zuv/dadui/geomgraphicsitem.h"

#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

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

void GeomGraphicsItem::setTransform(const QTransform &transform)
{
    // The local bounds are taken before this transform, so they stay valid and only the picture
    // goes.
    mTransform = transform;
    mKept = QImage();
}

void GeomGraphicsItem::setPen(const QPen &pen)
{
    mPen = pen;
    mKept = QImage();
}

void GeomGraphicsItem::updateBounds()
{
    mKept = QImage();
    // Without geometry the bounds are still not empty: the margin alone makes a square of 0.04
    // around the origin.
    const QRectF edges = mGeometry ? mGeometry->boundingRect(mProjection) : QRectF();
    mLocalBounds = edges.adjusted(-BoundsMargin, -BoundsMargin, BoundsMargin, BoundsMargin);
}

QRectF GeomGraphicsItem::boundingRect() const
{
    return mTransform.mapRect(mLocalBounds);
}

void GeomGraphicsItem::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                            const QRectF &canvasRect) const
{
    mLastDrawWasKept = false;
    if (!mGeometry)
        return;
    // Two samples per axis, at 0 and 1, give offset and slope, which describes a linear scale
    // completely. If 0 to 10 runs over pixels 0 to 500 in x and 500 to 0 in y, the slopes are 50
    // and -50, and the point (2, 3) lands on (100, 350).
    const double x0 = xMap.transform(0.0);
    const double y0 = yMap.transform(0.0);
    const QTransform toPixels(xMap.transform(1.0) - x0, 0, 0, yMap.transform(1.0) - y0, x0, y0);
    // Nothing of an outline beside the canvas would be seen.
    if (!canvasRect.isEmpty() && !(mTransform * toPixels).mapRect(mLocalBounds).intersects(canvasRect))
        return;
    if (drawKept(painter, toPixels)) {
        mLastDrawWasKept = true;
        return;
    }
    painter->setPen(mPen);
    painter->setRenderHint(QPainter::Antialiasing);
    mGeometry->draw(painter, mProjection, mTransform * toPixels);
}

void GeomGraphicsItem::fill(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                            const QBrush &brush) const
{
    if (!mGeometry || brush.style() == Qt::NoBrush)
        return;
    const double x0 = xMap.transform(0.0);
    const double y0 = yMap.transform(0.0);
    const QTransform toPixels(xMap.transform(1.0) - x0, 0, 0, yMap.transform(1.0) - y0, x0, y0);
    const QTransform placed = mTransform * toPixels;
    QVector<QPointF> points;
    for (const Tebil::GeomJsonRenderer::Edge &edge : mGeometry->edges()) {
        points << placed.map(mProjection.project(edge.first)) << placed.map(mProjection.project(edge.second));
    }
    // Monotone chain: the lower and then the upper hull over the points sorted by x, then y.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    // Cross product of o to a and o to b: positive for a turn from the x axis towards the y axis,
    // zero for points in line. (0,0), (1,0), (1,1) gives 1. Popping at zero as well removes
    // duplicates and points in the middle of an edge.
    const auto turn = [](const QPointF &o, const QPointF &a, const QPointF &b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QPolygonF hull;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass may pop only its own points, never those of the finished lower hull.
        const int start = hull.size();
        for (int i = 0; i < points.size(); ++i) {
            const QPointF &p = points.at(pass == 0 ? i : points.size() - 1 - i);
            while (hull.size() >= start + 2 && turn(hull.at(hull.size() - 2), hull.last(), p) <= 0.0)
                hull.removeLast();
            hull << p;
        }
        // The last point of each pass is the first point of the other one, so it is dropped here
        // to occur once.
        if (!hull.isEmpty())
            hull.removeLast();
    }
    // No edges, or edges that project onto a single line, enclose nothing to fill.
    if (hull.size() < 3)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPolygon(hull);
    painter->restore();
}

// Returns false when the caller has to draw the lines itself. A kept picture is reused while the
// whole way from item to device pixels is unchanged; panning or zooming changes it and renders a
// new one. The painter adds its own translation again, which is why that is subtracted when the
// picture is drawn.
bool GeomGraphicsItem::drawKept(QPainter *painter, const QTransform &toPixels) const
{
    // Only where a picture in device pixels draws exactly what the lines
    // would: a raster device of plain pixels, moved but not scaled (so the
    // lines, already in pixels, keep their width), and a thin pen. A printer
    // or a vector file gets its lines.
    constexpr int largest = 128;
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = painter->device();
    const QTransform toDevice = painter->deviceTransform();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devicePixelRatioF() != 1.0
        || toDevice.type() > QTransform::TxTranslate || mPen.widthF() > 2.0
        || painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform placed = mTransform * toPixels * toDevice;
    if (mKept.isNull() || placed != mKeptFor) {
        // An antialiased line reaches a pixel beyond its end on each side.
        const QRectF bounds = placed.mapRect(mLocalBounds).adjusted(-3, -3, 3, 3);
        // Rounded outwards to whole pixels: bounds from 10.4 to 50.2 start at 10 and are 51 - 10 =
        // 41 wide.
        const QPoint origin(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
        const QSize size(int(std::ceil(bounds.right())) - origin.x(), int(std::ceil(bounds.bottom())) - origin.y());
        // A picture above the limit in either direction is not kept, and the old one is released
        // since it no longer fits.
        if (size.isEmpty() || size.width() > largest || size.height() > largest) {
            mKept = QImage();
            return false;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter drawing(&image);
        drawing.setPen(mPen);
        drawing.setRenderHint(QPainter::Antialiasing);
        mGeometry->draw(&drawing, mProjection, placed * QTransform::fromTranslate(-origin.x(), -origin.y()));
        // Painting has to end before the image is assigned, as a QImage copied under an active
        // painter is copied in full.
        drawing.end();
        mKept = image;
        mKeptFor = placed;
        mKeptOrigin = origin;
    }
    // The picture's corner lands on a whole device pixel: no resampling.
    painter->drawImage(QPointF(mKeptOrigin) - QPointF(toDevice.dx(), toDevice.dy()), mKept);
    return true;
}

} // namespace Dad
} // namespace Zuv
