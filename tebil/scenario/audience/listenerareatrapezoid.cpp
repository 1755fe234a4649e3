/*
 * Computes outline, heights, grid, area and handles for both trapezoidal shapes from one snapshot
 * of the columns. shape() reads the columns and lets the subclass place the sides, and the
 * geometry methods work on that copy. A drag goes through moveHandle(), which handles the edge
 * centres itself and passes corners and sides to reshape(), and ends in store(), where the sizes
 * are clamped.
 */
#include "tebil/scenario/audience/listenerareatrapezoid.h"

#include <cmath>

namespace Tebil {

namespace {

const QString kDepth = QStringLiteral("geom.pos_x");
const QString kFrontWidth = QStringLiteral("geom.pos_y");
const QString kRise = QStringLiteral("geom.pos_z");
const QString kBackWidth = QStringLiteral("geom2.pos_y");

} // namespace

ListenerAreaTrapezoid::ListenerAreaTrapezoid(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaObject(model, record)
{
    dependencies.insert(kDepth, {QStringLiteral("calc.l_total")});
    dependencies.insert(kRise, {QStringLiteral("calc.l_total")});
}

ListenerAreaTrapezoid::Shape ListenerAreaTrapezoid::shape()
{
    Shape s;
    static_cast<Placement &>(s) = placement();
    s.length = value(kDepth).toDouble();
    s.frontWidth = value(kFrontWidth).toDouble();
    s.rise = value(kRise).toDouble();
    s.backWidth = value(kBackWidth).toDouble();
    // Comes last, since the subclasses derive the side distances from the widths read above.
    placeSides(s);
    return s;
}

QSet<QString> ListenerAreaTrapezoid::store(const Shape &s)
{
    // The rise is left out because no handle changes it, and a1 to b2 because shape() derives them
    // again on the next read.
    QSet<QString> changed = storeReferencePoint(s.p0);
    changed += updateValue(kDepth, clampedLength(s.length));
    changed += updateValue(kFrontWidth, clampedLength(s.frontWidth));
    changed += updateValue(kBackWidth, clampedLength(s.backWidth));
    return changed;
}

QPolygonF ListenerAreaTrapezoid::outline()
{
    const Shape s = shape();
    return QPolygonF({s.frontLeft(), s.frontRight(), s.backRight(), s.backLeft(), s.frontLeft()});
}

double ListenerAreaTrapezoid::heightAt(const QPointF &point)
{
    return heightField()(point);
}

std::function<double(const QPointF &)> ListenerAreaTrapezoid::heightField()
{
    const Shape s = shape();
    // Captures the shape by value, so the function outlives later column changes but keeps
    // describing the old surface. With length 10 and rise 2, a point 5 from the front line lies at
    // z0 + 1.
    return [s](const QPointF &point) { return s.z0 + s.rise / s.length * distanceToLine(s.frontLeft(), s.frontRight(), point); };
}

QPointF ListenerAreaTrapezoid::centre()
{
    const Shape s = shape();
    return s.p0 + s.length / 2 * s.d;
}

QList<QVector3D> ListenerAreaTrapezoid::mappingGrid(double resolution)
{
    const Shape s = shape();
    const std::function<double(const QPointF &)> height = heightField();
    const long rows = std::lround(std::sqrt(s.length * s.length + s.rise * s.rise) * resolution) + 3;
    QList<QVector3D> grid;
    for (long i = 0; i < rows; ++i) {
        // Rows sit in the middle of equal strips, so none falls on the front or back edge. A
        // length of 8 and a rise of 6 at resolution 1 give 13 rows, the first at e = 0.5/13.
        const double e = (i + 0.5) / rows;
        const QPointF axis = s.p0 + e * s.length * s.d;
        const double left = (1 - e) * s.a1 + e * s.a2;
        const double right = (1 - e) * s.b1 + e * s.b2;
        const QPointF start = axis + left * s.n;
        const QPointF across = (axis - right * s.n) - start;
        // May be 0 for a narrow row; the loop below then does not run, so nothing is divided by
        // it.
        const long count = rowPointCount(left + right, resolution);
        for (long j = 0; j < count; ++j) {
            const QPointF point = start + (j + 0.5) / count * across;
            grid << QVector3D(float(point.x()), float(point.y()), float(height(point)));
        }
    }
    return grid;
}

double ListenerAreaTrapezoid::surfaceArea()
{
    const Shape s = shape();
    return (s.frontWidth + s.backWidth) * (std::sqrt(s.length * s.length + s.rise * s.rise) / 2);
}

QVector3D ListenerAreaTrapezoid::normal()
{
    const Shape s = shape();
    const float h = float(s.rise);
    const float m = float((s.frontWidth + s.backWidth) / 2);
    const float l = float(s.length);
    // Points down, and its length equals surfaceArea(): length 8, rise 6 and widths 10 and 6 give
    // 48 along d and -64 in z, a length of 80.
    return QVector3D(h * m * float(s.d.x()), h * m * float(s.d.y()), -l * m);
}

QList<QPointF> ListenerAreaTrapezoid::handles()
{
    const Shape s = shape();
    const QPointF fl = s.frontLeft();
    const QPointF fr = s.frontRight();
    const QPointF bl = s.backLeft();
    const QPointF br = s.backRight();
    // moveHandle() goes by this order. Indices 0 and 7 coincide, but 0 aims the area at the point
    // while 7 sets its depth.
    return {s.backCentre(), fl, fr, br, bl, s.p0, (fr + br) / 2, s.backCentre(), (fl + bl) / 2};
}

QSet<QString> ListenerAreaTrapezoid::moveHandle(int index, const QPointF &t)
{
    if (index == 0)
        return aimAt(t);
    Shape s = shape();
    const QPointF bc = s.backCentre();
    switch (index) {
    // The back edge stays and the front edge slides along the axis; movement of t across it has no
    // effect.
    case 5:
        s.length = dot(bc - t, s.d);
        s.p0 = bc - s.length * s.d;
        break;
    case 7:
        s.length = dot(t - s.p0, s.d);
        break;
    default:
        reshape(s, index, t);
        break;
    }
    return store(s);
}

QVariant ListenerAreaTrapezoid::calculatedValue(const QString &name)
{
    if (name != QLatin1String("l_total"))
        return QVariant();
    const Shape s = shape();
    return std::sqrt(s.length * s.length + s.rise * s.rise);
}

AbstractPersistentObject::WriteResult ListenerAreaTrapezoid::writeCalculatedValue(const QString &,
                                                                                 const QVariant &value)
{
    // The present rise is needed for the conversion: a sloped length of 10 over a rise of 6
    // corresponds to a depth of 8.
    return writeSlopedLength(kDepth, value.toDouble(), shape().rise, 0.0, 2.5e7);
}

void ListenerAreaTrapezoid::adjustValue(const QString &column, QVariant &value)
{
    if (column == kDepth || column == kFrontWidth || column == kBackWidth)
        value = clampedLength(value.toDouble());
    else if (column == kRise)
        value = clampedRise(value.toDouble());
    else
        ListenerAreaObject::adjustValue(column, value);
}

} // namespace Tebil
