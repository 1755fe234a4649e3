#pragma once

#include "tebil/scenario/audience/listenerareaobject.h"

namespace Tebil {

/*!
 * What the two trapezoidal audience areas share: a front edge through the
 * reference point, depth L ("geom.pos_x") along the direction, a front width
 * W1 ("geom.pos_y") and a back width W2 ("geom2.pos_y") across it, and a
 * plane surface rising by H ("geom.pos_z") from the front edge to the back.
 *
 * The shapes differ in where their sides lie: a1 and a2 are the distances of
 * the left side from the axis at the front and at the back, b1 and b2 those
 * of the right side, and in how many points a row of the grid holds.
 */
class ListenerAreaTrapezoid : public ListenerAreaObject
{
    Q_OBJECT

public:
    //! fl, fr, br, bl, fl.
    QPolygonF outline() override;
    //! Rises with the distance from the line of the front edge, on either side.
    double heightAt(const QPointF &point) override;
    std::function<double(const QPointF &)> heightField() override;
    QPointF centre() override;
    bool isPolygonal() const override { return true; }
    //! Rows across the area from the front to the back, round(sqrt(L^2 + H^2) r) + 3 of them.
    QList<QVector3D> mappingGrid(double resolution) override;
    double surfaceArea() override;
    QVector3D normal() override;
    //! Back centre, the corners fl, fr, br, bl, front centre, right side, back centre, left side.
    QList<QPointF> handles() override;
    QSet<QString> moveHandle(int index, const QPointF &point) override;

protected:
    ListenerAreaTrapezoid(ListenerObjectsModel *model, const QSqlRecord &record);

    //! The columns of one moment, computed on in double precision.
    struct Shape : Placement
    {
        double length = 0.0;
        double frontWidth = 0.0;
        double backWidth = 0.0;
        double rise = 0.0;
        //! Distances of the left (a) and right (b) side from the axis, front (1) and back (2).
        double a1 = 0.0;
        double b1 = 0.0;
        double a2 = 0.0;
        double b2 = 0.0;

        QPointF frontLeft() const { return p0 + a1 * n; }
        QPointF frontRight() const { return p0 - b1 * n; }
        QPointF backCentre() const { return p0 + length * d; }
        QPointF backLeft() const { return backCentre() + a2 * n; }
        QPointF backRight() const { return backCentre() - b2 * n; }
        //! The distance of the axis from a side where the area is half as deep.
        double quarterWidths() const { return (frontWidth + backWidth) / 4; }
    };
    Shape shape();

    //! Places the sides of the shape for its widths (a1, b1, a2, b2).
    virtual void placeSides(Shape &shape) = 0;
    //! The number of points of a grid row of the width.
    virtual long rowPointCount(double width, double resolution) const = 0;
    //! A corner or side handle (1 to 4, 6, 8, any other index): the new reference point and sizes.
    virtual void reshape(Shape &shape, int index, const QPointF &point) = 0;

    //! "l_total"; other names give an invalid value.
    QVariant calculatedValue(const QString &name) override;
    //! Every name is taken as "l_total": the depth from the sloped length.
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;
    void adjustValue(const QString &column, QVariant &value) override;

private:
    //! Clamps the shape's reference point and sizes and writes them.
    QSet<QString> store(const Shape &shape);
};

} // namespace Tebil
