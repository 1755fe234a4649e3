#pragma once

#include "tebil/scenario/audience/listenerareaobject.h"

namespace Tebil {

/*!
 * A rectangular audience area: the front edge centred on the reference
 * point, depth L ("rect.pos_x") along the direction, width W ("rect.pos_y")
 * across it, and a plane surface rising by H ("rect.pos_z") from the front
 * edge to the back edge. Its corners are also computed keys ("calc.fl_x",
 * "calc.fl_y", "calc.br_x", "calc.br_y"), so that it can be edited by two
 * opposite corners.
 */
class ListenerAreaRect : public ListenerAreaObject
{
    Q_OBJECT

public:
    ListenerAreaRect(ListenerObjectsModel *model, const QSqlRecord &record);

    QPolygonF outline() override;
    //! Rises with the distance from the line of the front edge, on either side.
    double heightAt(const QPointF &point) override;
    std::function<double(const QPointF &)> heightField() override;
    QPointF centre() override;
    bool isPolygonal() const override { return true; }
    //! Centres of equal cells: round(W r) + 3 across by round(sqrt(L^2 + H^2) r) + 3 along.
    QList<QVector3D> mappingGrid(double resolution) override;
    double surfaceArea() override;
    QVector3D normal() override;
    //! Back centre, the corners fl, fr, br, bl, front centre, right side, back centre, left side.
    QList<QPointF> handles() override;
    QSet<QString> moveHandle(int index, const QPointF &point) override;

protected:
    QVariant calculatedValue(const QString &name) override;
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;
    void adjustValue(const QString &column, QVariant &value) override;
    QSize shapeIconSize() const override;
    void drawShapeIcon(QPainter &painter) const override;

private:
    struct Shape;
    Shape shape();
    //! Clamps the shape's reference point and lengths and writes them.
    QSet<QString> store(Shape shape);
};

} // namespace Tebil
