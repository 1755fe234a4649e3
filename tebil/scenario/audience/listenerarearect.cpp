/*
 * Lays out a rectangle from its front centre, direction, length and width, and turns dragged
 * handles and typed corner coordinates back into those columns. Each operation works on a Shape, a
 * copy of the columns; an edit recomputes the copy around the corner or edge that stays, and
 * store() clamps and writes it. Typed corners have their sides limited before the reference point
 * is placed, dragged ones only in store(). The computed corners and sloped length are derived anew
 * on each read.
 */
#include "tebil/scenario/audience/listenerarearect.h"

#include <QPainter>

#include <cmath>

namespace Tebil {

namespace {

const QString kDepth = QStringLiteral("rect.pos_x");
const QString kWidth = QStringLiteral("rect.pos_y");
const QString kRise = QStringLiteral("rect.pos_z");

} // namespace

//! The columns of one moment, computed on in double precision.
struct ListenerAreaRect::Shape : Placement
{
    double length = 0.0;
    double width = 0.0;
    double rise = 0.0;

    // Left is the side n points to, which is the left hand of someone facing the front. With phi
    // 90, p0 at the origin and width 4, the front left corner is (2, 0).
    QPointF frontLeft() const { return p0 + width / 2 * n; }
    QPointF frontRight() const { return p0 - width / 2 * n; }
    QPointF backLeft() const { return p0 + length * d + width / 2 * n; }
    QPointF backRight() const { return p0 + length * d - width / 2 * n; }
    QPointF backCentre() const { return p0 + length * d; }

    //! Front-left corner to t with the back-right corner fixed; \a side bounds each side before the reference
    //! point is placed by it.
    void moveFrontLeft(const QPointF &t, double (*side)(double) = asComputed)
    {
        // Must be taken before the sides change, as it is computed from them. For phi 0, p0 (0,
        // 0), length 10 and width 4 it is (10, 2); moving the front left corner to (2, -4) gives
        // length 8, width 6 and p0 (2, -1).
        const QPointF br = backRight();
        length = side(dot(br - t, d));
        width = side(-dot(br - t, n));
        p0 = br - length * d + width / 2 * n;
    }
    //! Back-right corner to t with the front-left corner fixed; \a side as for moveFrontLeft.
    void moveBackRight(const QPointF &t, double (*side)(double) = asComputed)
    {
        const QPointF fl = frontLeft();
        length = side(dot(t - fl, d));
        // Negated because the way from front left to back right runs against n.
        width = side(-dot(t - fl, n));
        p0 = fl - width / 2 * n;
    }
    //! A side as the corner makes it: a corner dragged past what the sides keep takes the area along.
    static double asComputed(double side) { return side; }
};

ListenerAreaRect::ListenerAreaRect(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerAreaObject(model, record)
{
    const QStringList corners{QStringLiteral("calc.fl_x"), QStringLiteral("calc.br_x"), QStringLiteral("calc.fl_y"),
                              QStringLiteral("calc.br_y")};
    // A shift along x leaves the y coordinates of the corners alone, so only the x keys are
    // listed.
    dependencies.insert(QStringLiteral("pos_x"), {QStringLiteral("calc.fl_x"), QStringLiteral("calc.br_x")});
    dependencies.insert(QStringLiteral("pos_y"), {QStringLiteral("calc.fl_y"), QStringLiteral("calc.br_y")});
    dependencies.insert(QStringLiteral("dir_phi"), corners);
    dependencies.insert(kDepth, corners + QStringList{QStringLiteral("calc.l_total")});
    dependencies.insert(kWidth, corners);
    // The corners are plan positions, so the rise changes none of them.
    dependencies.insert(kRise, {QStringLiteral("calc.l_total")});
    // Needs to run in this constructor, where the virtual icon functions already resolve to the
    // rectangle's own.
    repaintShapeIcon(colour());
}

ListenerAreaRect::Shape ListenerAreaRect::shape()
{
    Shape s;
    static_cast<Placement &>(s) = placement();
    s.length = value(kDepth).toDouble();
    s.width = value(kWidth).toDouble();
    s.rise = value(kRise).toDouble();
    return s;
}

QSet<QString> ListenerAreaRect::store(Shape s)
{
    QSet<QString> changed = storeReferencePoint(s.p0);
    // The sides are limited after p0 has been placed. Dragging the front edge 3 behind the back
    // edge gives a length of -3, stored as 0.01, with p0 where the drag put it.
    changed += updateValue(kDepth, clampedLength(s.length));
    changed += updateValue(kWidth, clampedLength(s.width));
    return changed;
}

QPolygonF ListenerAreaRect::outline()
{
    const Shape s = shape();
    return QPolygonF({s.frontLeft(), s.frontRight(), s.backRight(), s.backLeft(), s.frontLeft()});
}

double ListenerAreaRect::heightAt(const QPointF &point)
{
    return heightField()(point);
}

std::function<double(const QPointF &)> ListenerAreaRect::heightField()
{
    const Shape s = shape();
    // The slope times the distance from the front edge: with length 10, rise 2 and z0 1, a point 5
    // behind the front lies at 2.
    return [s](const QPointF &point) { return s.z0 + s.rise / s.length * distanceToLine(s.frontLeft(), s.frontRight(), point); };
}

QPointF ListenerAreaRect::centre()
{
    const Shape s = shape();
    return s.p0 + s.length / 2 * s.d;
}

QList<QVector3D> ListenerAreaRect::mappingGrid(double resolution)
{
    const Shape s = shape();
    const std::function<double(const QPointF &)> height = heightField();
    const long across = std::lround(s.width * resolution) + 3;
    // Uses the sloped length, so a steep area gets more rows: length 8 and rise 6 count as 10 and
    // give 13 rows at resolution 1.
    const long along = std::lround(std::sqrt(s.length * s.length + s.rise * s.rise) * resolution) + 3;
    QList<QVector3D> grid;
    // Happens when width times resolution is -2.5 or less, as lround then gives at most -3.
    if (across <= 0)
        return grid;
    const QPointF fr = s.frontRight();
    const QPointF frontEdge = s.frontLeft() - fr;
    const QPointF depth = s.length * s.d;
    for (long i = 0; i < across; ++i) {
        for (long j = 0; j < along; ++j) {
            // Each point is the middle of its cell, so none lies on the outline. With width 4 and
            // 7 columns, the first is 2/7 from the right edge.
            const QPointF point = fr + (i + 0.5) / across * frontEdge + (j + 0.5) / along * depth;
            grid << QVector3D(float(point.x()), float(point.y()), float(height(point)));
        }
    }
    return grid;
}

double ListenerAreaRect::surfaceArea()
{
    const Shape s = shape();
    return std::sqrt(s.length * s.length + s.rise * s.rise) * s.width;
}

QVector3D ListenerAreaRect::normal()
{
    const Shape s = shape();
    const float h = float(s.rise);
    const float w = float(s.width);
    const float l = float(s.length);
    // Its length is width times sloped length, the same as surfaceArea(). The vertical part is
    // negative for positive sides, so it points down.
    return QVector3D(h * w * float(s.d.x()), h * w * float(s.d.y()), -l * w);
}

QList<QPointF> ListenerAreaRect::handles()
{
    const Shape s = shape();
    const QPointF halfDepth = s.length / 2 * s.d;
    // The order is the index moveHandle() switches on, so both have to change together. The back
    // centre appears twice: index 0 turns the area, index 7 changes its length.
    return {s.backCentre(), s.frontLeft(),          s.frontRight(), s.backRight(),          s.backLeft(),
            s.p0,           s.frontRight() + halfDepth, s.backCentre(), s.frontLeft() + halfDepth};
}

QSet<QString> ListenerAreaRect::moveHandle(int index, const QPointF &t)
{
    if (index == 0)
        return aimAt(t);
    Shape s = shape();
    // The anchors are taken before the switch, because the cases change the sides and p0 they are
    // computed from.
    const QPointF fl = s.frontLeft();
    const QPointF fr = s.frontRight();
    const QPointF bl = s.backLeft();
    const QPointF bc = s.backCentre();
    switch (index) {
    case 2:
        // Front right corner, with back left fixed. The way between them runs along both d and n,
        // so neither product is negated, unlike in moveFrontLeft().
        s.length = dot(bl - t, s.d);
        s.width = dot(bl - t, s.n);
        s.p0 = bl - s.length * s.d - s.width / 2 * s.n;
        break;
    case 3:
        s.moveBackRight(t);
        break;
    case 4:
        s.length = dot(t - fr, s.d);
        s.width = dot(t - fr, s.n);
        s.p0 = fr + s.width / 2 * s.n;
        break;
    case 5:
        // Only the part of the drag along d counts. For phi 0 and a back centre at (10, 0), a
        // point at (3, 5) gives length 7 and p0 (3, 0).
        s.length = dot(bc - t, s.d);
        s.p0 = bc - s.length * s.d;
        break;
    case 6:
        s.width = -dot(t - fl, s.n);
        s.p0 = fl - s.width / 2 * s.n;
        break;
    case 7:
        // The front edge stays, so p0 needs no update here.
        s.length = dot(t - s.p0, s.d);
        break;
    case 8:
        s.width = dot(t - fr, s.n);
        s.p0 = fr + s.width / 2 * s.n;
        break;
    default:
        // Index 1, and also any index without a case of its own.
        s.moveFrontLeft(t);
        break;
    }
    return store(s);
}

QVariant ListenerAreaRect::calculatedValue(const QString &name)
{
    const Shape s = shape();
    if (name == QLatin1String("l_total"))
        return std::sqrt(s.length * s.length + s.rise * s.rise);
    if (name == QLatin1String("fl_x"))
        return s.frontLeft().x();
    if (name == QLatin1String("fl_y"))
        return s.frontLeft().y();
    if (name == QLatin1String("br_x"))
        return s.backRight().x();
    if (name == QLatin1String("br_y"))
        return s.backRight().y();
    return QVariant();
}

AbstractPersistentObject::WriteResult ListenerAreaRect::writeCalculatedValue(const QString &name,
                                                                            const QVariant &value)
{
    WriteResult result;
    Shape s = shape();
    const double v = value.toDouble();
    if (name == QLatin1String("l_total"))
        return writeSlopedLength(kDepth, v, s.rise, 0.0, 2.5e7);
    const bool frontLeft = name == QLatin1String("fl_x") || name == QLatin1String("fl_y");
    const bool corner = frontLeft || name == QLatin1String("br_x") || name == QLatin1String("br_y");
    if (!corner) {
        // An unknown name changes no column and hands the value back as it came.
        result.value = value;
        return result;
    }
    const QPointF current = frontLeft ? s.frontLeft() : s.backRight();
    const bool isX = name.endsWith(QLatin1String("_x"));
    // The other coordinate is kept, so the corner moves along a plan axis. In a turned area that
    // can change both length and width.
    const QPointF target = isX ? QPointF(v, current.y()) : QPointF(current.x(), v);
    // A corner typed beyond the longest or the shortest side stops there, and the opposite corner stays where
    // its boxes show it, rather than moving by what the side lost.
    if (frontLeft)
        s.moveFrontLeft(target, clampedLength);
    else
        s.moveBackRight(target, clampedLength);
    result.changedColumns = store(s);
    // Reads the columns back because store() may have limited them. With the front left corner at
    // x = 0 and phi 0, a typed br_x of 6000 comes back as 5000.
    const Shape stored = shape();
    const QPointF moved = frontLeft ? stored.frontLeft() : stored.backRight();
    result.value = isX ? moved.x() : moved.y();
    return result;
}

void ListenerAreaRect::adjustValue(const QString &column, QVariant &value)
{
    if (column == kDepth || column == kWidth) {
        value = clampedLength(value.toDouble());
    } else if (column == kRise) {
        value = clampedRise(value.toDouble());
    } else {
        ListenerAreaObject::adjustValue(column, value);
    }
}

QSize ListenerAreaRect::shapeIconSize() const
{
    return QSize(32, 15);
}

void ListenerAreaRect::drawShapeIcon(QPainter &painter) const
{
    // Inset by 1 so that the pen of width 2 just fits into the 32 by 15 pixmap.
    painter.drawRect(QRectF(1, 1, 30, 13));
}

} // namespace Tebil
