#pragma once

#include <QList>
#include <QObject>
#include <QVector3D>

#include <utility>

namespace Tebik {
struct JsonObjectJP;
}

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

private:
    QList<Edge> mEdges;
};

} // namespace Tebil
