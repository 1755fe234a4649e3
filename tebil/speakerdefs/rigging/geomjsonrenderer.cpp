/*
 * Turns a JSON list of 3D edges into pairs of float points and draws them as lines on a plane. The
 * constructor does all the checking and throws on bad input, so the drawing methods can rely on
 * complete edges. boundingRect measures in projected units, before the transform that draw applies
 * on top, so its result can serve to work out that transform.
 */
#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"

#include "tebik/dsp/geometry/planeprojection.h"

#include "tebik/preset/util/jsonjp.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace Tebil {

namespace {

QVector3D toPoint(const Tebik::JsonArrayJP &point)
{
    const Tebik::JsonVec3 v = Tebik::jsonToVec3(point);
    return QVector3D(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

} // namespace

GeomJsonRenderer::GeomJsonRenderer(const Tebik::JsonObjectJP &json, QObject *parent)
    : QObject(parent)
{
    const int version = json.getInt(QStringLiteral("format_version"));
    // Checked before the edges are read, so that data of another format is refused instead of
    // being taken for this layout.
    if (version != 1)
        throw Tebik::ConfigurationErrorJP(json.path.child(QStringLiteral("format_version")),
                                          QStringLiteral("Unsupported version: %1").arg(version));
    const QList<Tebik::JsonArrayJP> edges = json.getArray(QStringLiteral("edges")).arrays();
    QList<Edge> read;
    read.reserve(edges.size());
    for (const Tebik::JsonArrayJP &edge : edges) {
        // Guards points[0] and points[1] below; the error carries the path of the single edge, not
        // of the list.
        if (edge.array.size() != 2)
            throw Tebik::ConfigurationErrorJP(edge.path,
                                              QStringLiteral("edge has %1 elements (needs 2)").arg(edge.array.size()));
        const QList<Tebik::JsonArrayJP> points = edge.arrays();
        read.append(Edge(toPoint(points[0]), toPoint(points[1])));
    }
    mEdges = read;
}

QRectF GeomJsonRenderer::boundingRect(const Tebik::PlaneProjection &projection) const
{
    if (mEdges.isEmpty())
        return QRectF();
    // Taken over the corners rather than with QRectF::united, which skips
    // rectangles of no width and height and so would drop a point-sized edge.
    const QPointF first = projection.project(mEdges.first().first);
    // Starts from a real corner rather than from 0: an outline projected to x from 5 to 7 gets
    // left 5, where a start at 0 would stretch the rectangle to the origin.
    double left = first.x();
    double right = first.x();
    double top = first.y();
    double bottom = first.y();
    for (const Edge &edge : mEdges) {
        for (const QVector3D &point : {edge.first, edge.second}) {
            const QPointF p = projection.project(point);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void GeomJsonRenderer::draw(QPainter *painter, const Tebik::PlaneProjection &projection,
                            const QTransform &transform) const
{
    for (const Edge &edge : mEdges)
        painter->drawLine(transform.map(QLineF(projection.project(edge.first), projection.project(edge.second))));
}

} // namespace Tebil
