#pragma once

#include "tebil/scenario/audience/listenerareaobject.h"

namespace Tebil {

/*!
 * What the two circular audience areas share: a part of a ring about the
 * reference point between an inner radius (0 for the sector) and an outer
 * radius, opening by the angle alpha ("geom.pos_y", degrees) symmetrically
 * about the direction. The surface is a cone about the vertical through the
 * centre, rising by H ("geom.pos_z") from the inner to the outer arc.
 *
 * The edges of the opening lie at phi + alpha/2 (the plus edge) and
 * phi - alpha/2 (the minus edge). Handles move edges and radii; the centre
 * never moves through a handle. The outline is the painter path flattened.
 */
class ListenerAreaCircular : public ListenerAreaObject
{
    Q_OBJECT

public:
    QPolygonF outline() override;
    //! Rises with the horizontal distance from the centre.
    double heightAt(const QPointF &point) override;
    std::function<double(const QPointF &)> heightField() override;
    QPointF centre() override;
    bool isPolygonal() const override { return false; }
    //! Rings from the inside out, round(sloped length r) + 3 of them; points spaced along the arcs.
    QList<QVector3D> mappingGrid(double resolution) override;
    QVector3D normal() override;

protected:
    ListenerAreaCircular(ListenerObjectsModel *model, const QSqlRecord &record);

    //! The columns of one moment, computed on in double precision.
    struct Shape : Placement
    {
        double opening = 0.0;
        double rise = 0.0;
        double inner = 0.0;
        double outer = 0.0;

        QPointF at(double radius, double degrees) const { return p0 + radius * unitVector(degrees); }
        double plusEdge() const { return phi + opening / 2; }
        double minusEdge() const { return phi - opening / 2; }
    };
    Shape shape();

    //! The key of the outer radius.
    virtual QString outerRadiusKey() const = 0;
    //! The inner radius; 0 for the sector.
    virtual double innerRadius() = 0;

    //! The plus edge to the point with the minus edge fixed.
    static void movePlusEdge(Shape &shape, const QPointF &point);
    //! The minus edge to the point with the plus edge fixed.
    static void moveMinusEdge(Shape &shape, const QPointF &point);
    //! Writes the direction and the opening of the shape; the changed keys.
    QSet<QString> storeEdges(const Shape &shape);

    //! "l_total"; other names give an invalid value.
    QVariant calculatedValue(const QString &name) override;
    //! Every name is taken as "l_total": the outer radius from the sloped length.
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;
    //! The rise; the shapes clamp their radii.
    void adjustValue(const QString &column, QVariant &value) override;
};

} // namespace Tebil
