#include "tebil/speakerdefs/geomjsonrenderer.h"

#include "tebik/preset/jsonjp.h"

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
    if (version != 1)
        throw Tebik::ConfigurationErrorJP(json.path.child(QStringLiteral("format_version")),
                                          QStringLiteral("Unsupported version: %1").arg(version));
    const QList<Tebik::JsonArrayJP> edges = json.getArray(QStringLiteral("edges")).arrays();
    QList<Edge> read;
    read.reserve(edges.size());
    for (const Tebik::JsonArrayJP &edge : edges) {
        if (edge.array.size() != 2)
            throw Tebik::ConfigurationErrorJP(edge.path,
                                              QStringLiteral("edge has %1 elements (needs 2)").arg(edge.array.size()));
        const QList<Tebik::JsonArrayJP> points = edge.arrays();
        read.append(Edge(toPoint(points[0]), toPoint(points[1])));
    }
    mEdges = read;
}

} // namespace Tebil
