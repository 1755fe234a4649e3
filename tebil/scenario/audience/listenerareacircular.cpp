/*
 * Turns the stored columns of a ring-shaped audience area into heights, grid points, a normal and
 * edited edges. Each calculation takes a fresh copy from shape(), which asks the subclass for the
 * inner radius and the key of the outer one. An edge drag changes such a copy first and reaches
 * the columns only through storeEdges(). The sloped length is not kept as a column: it is derived
 * on reading and turned back into an outer radius on writing.
 */
#include "tebil/scenario/audience/listenerareacircular.h"

#include <QVector2D>

#include <cmath>

namespace Tebil {

namespace {

const QString kOpening = QStringLiteral("geom.pos_y");
const QString kRise = QStringLiteral("geom.pos_z");

//! Brings an angle that left [0, 360] by less than a turn back into it.
double wrappedOnce(double degrees)
{
    // Exactly 360 passes unchanged, so a full circle does not collapse to an opening of 0; -30
    // becomes 330.
    if (degrees < 0.0)
        return degrees + 360.0;
    if (degrees > 360.0)
        return degrees - 360.0;
    return degrees;
}

double degreesTowards(const QPointF &from, const QPointF &to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180.0 / M_PI;
}

} // namespace

ListenerAreaCircular::ListenerAreaCircular(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaObject(model, record)
{
    dependencies.insert(QStringLiteral("geom.pos_x"), {QStringLiteral("calc.l_total")});
    dependencies.insert(kRise, {QStringLiteral("calc.l_total")});
}

ListenerAreaCircular::Shape ListenerAreaCircular::shape()
{
    Shape s;
    static_cast<Placement &>(s) = placement();
    s.opening = value(kOpening).toDouble();
    s.rise = value(kRise).toDouble();
    s.inner = innerRadius();
    s.outer = value(outerRadiusKey()).toDouble();
    return s;
}

QPolygonF ListenerAreaCircular::outline()
{
    return outlineFromPath();
}

double ListenerAreaCircular::heightAt(const QPointF &point)
{
    return heightField()(point);
}

std::function<double(const QPointF &)> ListenerAreaCircular::heightField()
{
    const Shape s = shape();
    // The copy of the shape keeps the function independent of later column changes. With radii 2
    // and 10, rise 4 and z0 1, a point at distance 6 lies at 1 + 4/8 * 4 = 3.
    return [s](const QPointF &point) {
        const double distance = QVector2D(point).distanceToPoint(QVector2D(s.p0));
        return s.z0 + s.rise / (s.outer - s.inner) * (distance - s.inner);
    };
}

QPointF ListenerAreaCircular::centre()
{
    const Shape s = shape();
    return s.p0 + (s.inner + s.outer) / 2 * s.d;
}

QList<QVector3D> ListenerAreaCircular::mappingGrid(double resolution)
{
    const Shape s = shape();
    const std::function<double(const QPointF &)> height = heightField();
    const double depth = s.outer - s.inner;
    // Counted along the slope but spaced evenly in plan: depth 8 and rise 6 give a slope of 10, so
    // 13 rings at resolution 1.
    const long rings = std::lround(std::sqrt(depth * depth + s.rise * s.rise) * resolution) + 3;
    const double opening = s.opening * M_PI / 180.0;
    QList<QVector3D> grid;
    for (long i = 0; i < rings; ++i) {
        const double radius = s.inner + (i + 0.5) * depth / rings;
        // The arc length times the resolution, without margin points.
        const long count = long(std::ceil(radius * opening * resolution));
        for (long j = 0; j < count; ++j) {
            // Half steps keep points off both edges: radius 6 and 90 degrees give an arc of 9.42,
            // so 10 points, the first 4.5 degrees from the minus edge.
            const QPointF point = s.at(radius, s.minusEdge() + (j + 0.5) / count * s.opening);
            grid << QVector3D(float(point.x()), float(point.y()), float(height(point)));
        }
    }
    return grid;
}

QVector3D ListenerAreaCircular::normal()
{
    const Shape s = shape();
    // The arc length at the mean radius. Times the depth it is the plan area, which becomes the
    // vertical component.
    const float k = float((s.inner + s.outer) * (s.opening * M_PI / 180.0) / 2);
    const float h = float(s.rise);
    return QVector3D(-h * k * float(s.d.x()), -h * k * float(s.d.y()), float(s.outer - s.inner) * k);
}

void ListenerAreaCircular::movePlusEdge(Shape &s, const QPointF &t)
{
    // Read before the opening changes, as minusEdge() depends on it. With edges at 60 and 120 and
    // the point at 150, the opening becomes 90 and phi 105.
    const double minus = s.minusEdge();
    s.opening = wrappedOnce(degreesTowards(s.p0, t) - minus);
    s.phi = wrappedOnce(minus + s.opening / 2);
}

void ListenerAreaCircular::moveMinusEdge(Shape &s, const QPointF &t)
{
    const double plus = s.plusEdge();
    // With the plus edge at 30 and the point at -60, the opening is 90 and phi goes from -15 to
    // 345.
    s.opening = wrappedOnce(plus - degreesTowards(s.p0, t));
    s.phi = wrappedOnce(plus - s.opening / 2);
}

QSet<QString> ListenerAreaCircular::storeEdges(const Shape &s)
{
    QSet<QString> changed = updateValue(QStringLiteral("dir_phi"), s.phi);
    changed += updateValue(kOpening, s.opening);
    return changed;
}

QVariant ListenerAreaCircular::calculatedValue(const QString &name)
{
    if (name != QLatin1String("l_total"))
        return QVariant();
    const Shape s = shape();
    const double depth = s.outer - s.inner;
    return std::sqrt(depth * depth + s.rise * s.rise);
}

AbstractPersistentObject::WriteResult ListenerAreaCircular::writeCalculatedValue(const QString &,
                                                                                const QVariant &value)
{
    const Shape s = shape();
    // Keeps the outer radius within 5000, since the length written is added to the inner radius.
    const double room = 5000.0 - s.inner;
    return writeSlopedLength(outerRadiusKey(), value.toDouble(), s.rise, s.inner, room * room);
}

void ListenerAreaCircular::adjustValue(const QString &column, QVariant &value)
{
    if (column == kRise)
        value = clampedRise(value.toDouble());
    else
        ListenerAreaObject::adjustValue(column, value);
}

} // namespace Tebil
