#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QVector3D>

#include <utility>

class QPainter;
class QTransform;

namespace Tebik {
struct JsonObjectJP;
class PlaneProjection;
} // namespace Tebik

namespace Tebil {

/*!
 * The outline drawing of a cabinet or frame: straight 3D edges read from a
 * geometry entry of a definition archive. Immutable after construction and
 * shared between the copies of a part's information block.
 */
class GeomJsonRenderer : public QObject
{
public:
    using Edge = std::pair<QVector3D, QVector3D>;

    //! Throws Tebik::ConfigurationErrorJP at the offending place of json.
    explicit GeomJsonRenderer(const Tebik::JsonObjectJP &json, QObject *parent = nullptr);

    //! Start point first, in file order.
    const QList<Edge> &edges() const { return mEdges; }

    //! Encloses every projected edge; a null rectangle for an empty outline.
    QRectF boundingRect(const Tebik::PlaneProjection &projection) const;
    //! One line per edge, projected and then mapped; pen and hints are the caller's.
    void draw(QPainter *painter, const Tebik::PlaneProjection &projection, const QTransform &transform) const;

private:
    QList<Edge> mEdges;
};

} // namespace Tebil
